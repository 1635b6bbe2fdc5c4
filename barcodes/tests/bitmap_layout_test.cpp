// The bitmap twins' layout: bars painted as laid out, turned by the element's
// rotation, and read back by ZXing, on the design page and on plates.
#include <gtest/gtest.h>

#include "barcodes/encode/element.h"
#include "barcodes/render/bitmap_layout.h"
#include "encode_support.h"
#include "testsupport/zxing_decode.h"

namespace barcodes {
namespace {

// A stand-in for the canvas font: 0.6 em wide, 1.2 em high characters.
std::pair<int, int> measure(const std::string& text, int points)
{
    const int px = points * 96 / 72;
    return {int(text.size()) * px * 6 / 10, px * 12 / 10};
}

// Paints the layout's bars black and turns the picture as the twins do.
testsupport::GrayImage paint(const BitmapLayout& L, int degree)
{
    testsupport::GrayImage up(L.width, L.height);
    for (const PixelRect& r : L.bars)
        for (int y = std::max(0, r.top); y < std::min(L.height, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(L.width, r.right); ++x) up.at(x, y) = 0;
    const bool turned = degree == 90 || degree == 270;
    testsupport::GrayImage out(turned ? L.height : L.width, turned ? L.width : L.height);
    for (int y = 0; y < L.height; ++y)
        for (int x = 0; x < L.width; ++x) {
            const auto [tx, ty] = rotatedPixel(x, y, L.width, L.height, degree);
            if (tx >= 0 && ty >= 0 && tx < out.width && ty < out.height) out.at(tx, ty) = up.at(x, y);
        }
    // A white margin, as the page around the element gives.
    testsupport::GrayImage framed(out.width + 80, out.height + 80);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) framed.at(x + 40, y + 40) = out.at(x, y);
    return framed;
}

struct Case {
    int index;
    const char* data;
    const char* format;
    const char* decoded;
    int degree;
    bool raster;
};

const Case kCases[] = {
    {kEan13, "400638133393", "EAN13", "4006381333931", 0, false},
    {kEan13, "590123412345", "EAN13", "5901234123457", 90, true},
    {kEan8, "9638507", "EAN8", "96385074", 180, false},
    {kUpcA, "03600029145", "UPCA", "036000291452", 270, false},
    {kUpcE, "0123456", "UPCE", "01234565", 0, true},
    {kCode39, "ABC-123", "Code39", "ABC-123", 90, false},
    {kCode93, "TEST93", "Code93", "TEST93", 0, true},
    {kCodabar, "40156", "Codabar", "40156", 180, false},
    {kItf14, "1540014128876", "ITF", "15400141288763", 0, true},
    {kItf, "12345678", "ITF", "12345678", 270, false},
    {kCode128A, "HELLO", "Code128", "HELLO", 0, false},
    {kCode128B, "Hello", "Code128", "Hello", 90, true},
    {kCode128C, "123456", "Code128", "123456", 0, false},
    {kCode128Auto, "abc123456", "Code128", "abc123456", 180, true},
    {kGs1_128, "(01)09501101530003(10)A1", "Code128", "0109501101530003" "10A1", 0, true},
    {kGs1_128, "10ABC<gs>21XYZ", "Code128", "10ABC\x1d" "21XYZ", 90, false},
    {kUccEan128, "(10)AB12(17)140704(21)7", "Code128", "10AB12\x1d" "17140704" "217", 270, true},
    {kCode128C, "1234567", "Code128", "1234567", 180, true},
    {kSupervision, "12345678901234567890", "Code128", "2112345678901234567890", 0, true},
};

TEST(BitmapLayout, BarsDecodeOnTheDesignPageAndOnPlates)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + c.data + " at " + std::to_string(c.degree));
        CodeInput in;
        in.caption = c.data;
        const bool turned = c.degree == 90 || c.degree == 270;
        in.w = turned ? 20 : 80;  // the element's box as it stands on the page
        in.h = turned ? 80 : 20;
        in.degree = c.degree;
        BitmapSettings set;
        set.raster = c.raster;
        set.xDPI = 300;
        set.screenX = 0.1;  // a fine screen: 800 pixels for 80 mm
        set.controlWidth = turned ? 200 : 800;
        set.controlHeight = turned ? 800 : 200;
        const BitmapLayout L = layoutBitmap(c.index, in, set, measure);
        EXPECT_EQ(L.width, c.raster ? 944 : 800);  // 80 mm at 300 dpi, or the control's width
        const auto d = testsupport::decode(paint(L, c.degree), c.format);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, c.decoded);
        ASSERT_FALSE(L.text.empty());
    }
}

TEST(BitmapLayout, DesignPageGeometry)
{
    // A 226-pixel EAN-13 element: 2 pixels a module, guard bars at 18-19 and 22-23.
    CodeInput in;
    in.caption = "123456789012";
    BitmapSettings set;
    set.controlWidth = 226;
    set.controlHeight = 100;
    const BitmapLayout L = layoutBitmap(kEan13, in, set, measure);
    EXPECT_EQ(L.moduleWidth, 2);
    ASSERT_GE(L.bars.size(), 2u);
    EXPECT_EQ(L.bars[0].left, 18);
    EXPECT_EQ(L.bars[0].right, 20);
    EXPECT_EQ(L.bars[1].left, 22);
    EXPECT_EQ(L.text.size(), 13u);
    EXPECT_EQ(L.caption, "123456789012");
    // Short data is completed and handed back for the element.
    in.caption = "12345";
    EXPECT_EQ(layoutBitmap(kEan13, in, set, measure).caption, "123450000000");

    // Fixed module width: thin 0.3 at 0.25 mm a pixel is 1.2 pixels, 2.4 at 200 %.
    CodeInput c39;
    c39.caption = "AB";
    c39.autothin = 0;
    c39.thin = 0.3;
    set.screenX = 0.25;
    set.controlWidth = 400;
    EXPECT_FLOAT_EQ(layoutBitmap(kCode39, c39, set, measure).moduleWidth, 1.2f);
    set.zoom = 2;
    EXPECT_FLOAT_EQ(layoutBitmap(kCode39, c39, set, measure).moduleWidth, 2.4f);
    // At 200 % the EAN-13 text band of 9 points is mmtoscreen(6.35 mm) = 25
    // pixels, the guard bars stop half of it above the bottom, and the canvas
    // font is 18 points.
    CodeInput ean;
    ean.caption = "123456789012";
    ean.fontsize = 9;
    const BitmapLayout Z = layoutBitmap(kEan13, ean, set, measure);
    EXPECT_EQ(Z.bars[0].bottom, 100 - 25 / 2);
    EXPECT_EQ(Z.bars[2].bottom, 100 - 25 - 7);
    EXPECT_EQ(Z.fontPoints, 18);
    // On plates: 0.254 mm at 600 dpi is 6 pixels; 50.8 mm is 1200 pixels.
    set.raster = true;
    c39.thin = 0.254;
    c39.w = 50.8;
    const BitmapLayout R = layoutBitmap(kCode39, c39, set, measure);
    EXPECT_FLOAT_EQ(R.moduleWidth, 6);
    EXPECT_EQ(R.width, 1200);
}

// Where each kind puts its first bar and its digits in the upright picture.
// Design page 800 x 200 pixels at 0.25 mm a pixel: the 9-point text band is
// mmtoscreen(3.175 mm) = 13 pixels; every box is centred, so its left edge is 0.
TEST(BitmapLayout, FirstBarAndDigitsStandWhereEachKindPutsThem)
{
    struct Spot {
        int index;
        const char* data;
        double modules;     // box width in modules
        int barLeft, barRight, barBottom;  // the first (guard) bar
        int firstX, firstY;                // top-left corner of the first digit
        int secondX, secondY;
        int lastX;
        size_t secondSlot;  // colour grid entry of the second digit
    };
    const Spot spots[] = {
        // 113 modules: guard at module 9 down to H - s/2; digit 1 at module 0,
        // 6 pixels lower than digits 2 to 13 (modules 14, 21, ... 60, ... 95).
        {kEan13, "123456789012", 113, 63, 70, 200 - 13 / 2, 0, 200 - 13 - 4, 99, 200 - 13 - 10, 672, 1},
        // 81 modules; digits at modules 14 ... 67, all on H - s; digit p takes entry p.
        {kEan8, "9638507", 81, 88, 98, 200 - 13 / 2, 138, 187, 207, 187, 661, 2},
        // Outlined bars a rounded 7 pixels wide; digits at modules 0, 21, ... 106, tops at H - 2 s.
        {kUpcA, "03600029145", 113, 63, 70, 200 - 13 - 2, 0, 174, 148, 174, 750, 0},
        // UPC-E: each data digit two modules into its own character (14, 21, ...),
        // the check digit right of the end guard at module 62.
        {kUpcE, "0123456", 71, 101, 112, 200 - 13 - 2, 0, 174, 157, 174, 698, 0},
    };
    for (const Spot& c : spots) {
        SCOPED_TRACE(c.data);
        CodeInput in;
        in.caption = c.data;
        BitmapSettings set;
        set.controlWidth = 800;
        set.controlHeight = 200;
        const BitmapLayout L = layoutBitmap(c.index, in, set, measure);
        EXPECT_FLOAT_EQ(L.moduleWidth, float(800 / c.modules));
        ASSERT_FALSE(L.bars.empty());
        EXPECT_EQ(L.bars[0].left, c.barLeft);
        EXPECT_EQ(L.bars[0].right, c.barRight);
        EXPECT_EQ(L.bars[0].bottom, c.barBottom);
        ASSERT_GE(L.text.size(), 8u);
        EXPECT_EQ(L.text[0].x, c.firstX);
        EXPECT_EQ(L.text[0].y, c.firstY);
        EXPECT_EQ(L.text[1].x, c.secondX);
        EXPECT_EQ(L.text[1].y, c.secondY);
        EXPECT_EQ(L.text.back().x, c.lastX);
        EXPECT_EQ(L.text[1].colorSlot, c.secondSlot);
        EXPECT_EQ(L.outlinedBars, c.index == kUpcA || c.index == kUpcE);
        EXPECT_TRUE(L.blackBars);  // EAN/UPC bars are black whatever the element's bar colour
        EXPECT_TRUE(L.gridText);
    }

    // Code 39 *AB* (51 modules): n + 10 modules centred on a whole pixel, the
    // first module 5 modules in, bars ending 2 pixels above the text.
    CodeInput c39;
    c39.caption = "AB";
    BitmapSettings set;
    set.controlWidth = 800;
    set.controlHeight = 200;
    const BitmapLayout C = layoutBitmap(kCode39, c39, set, measure);
    const float mw = 800.0f / 61;
    EXPECT_FLOAT_EQ(C.moduleWidth, mw);
    EXPECT_EQ(C.bars[0].left, int(5 * mw));
    EXPECT_EQ(C.bars[0].bottom, 200 - measure("*AB*", 9).second - 2);

    // The supervision code (167 modules in 40 - 2 * 5 mm = 120 pixels) starts
    // five modules right of the centred position; its 23 characters share
    // the 162 modules from the first bar on.
    CodeInput mon;
    mon.caption = "00000000000000000000";
    const BitmapLayout S = layoutBitmap(kSupervision, mon, set, measure);
    const float m = 120.0f / 167;
    EXPECT_FLOAT_EQ(S.moduleWidth, m);
    const double x0 = 400 - 167 * double(m) / 2;
    EXPECT_EQ(S.bars[0].left, int(x0 + 5 * m));
    ASSERT_EQ(S.text.size(), 23u);
    EXPECT_EQ(S.text[0].x, int(x0 + 5 * m + 1));
    EXPECT_EQ(S.text[1].x, int(x0 + 5 * m + 1 + 162 * double(m) / 23));
    EXPECT_EQ(S.text[5].text, " ");
}

// The frame of the other kinds, kind by kind: where the first and the last
// bar stand, where the bars end above the text, where the text starts and
// which colours bars and text take. Design page of 800 x 200 pixels at 0.25 mm
// a pixel, or plates at 300 dpi; the stand-in font is 14 pixels high at 9 points
// on screen (44 on plates, where the font is 9 * 300 / 96 points).
TEST(BitmapLayout, EachKindPlacesBarsAndTextInItsFrame)
{
    struct Row {
        const char* name;
        int index;
        const char* data;
        double w;  // element width, mm: the automatic module width of most kinds follows it
        bool raster;
        int firstLeft, firstRight, lastLeft, lastRight, barBottom;
        int textX, textY;
        bool gridText;
    };
    const Row rows[] = {
        // Code 93: W / (n + 10) = 8 pixels, 5 modules in; the termination bar
        // is the last; its text is the encoded *TEST93+6*, 72 pixels wide.
        {"Code 93", kCode93, "TEST93", 200, false, 40, 48, 760, 768, 200 - 14 - 2, 365, 186, true},
        // Code 39 *AB*: W / (n + 10) = 13.11 pixels; its text is black.
        {"Code 39", kCode39, "AB", 200, false, 65, 78, 721, 734, 200 - 14 - 2, 387, 186, false},
        // Codabar A40156D (72 modules): mmtoscreen(w - 2 barspace) / n = 10
        // pixels; barspace modules of quiet zone each side of the bars.
        {"Codabar", kCodabar, "40156", 190, false, 40, 50, 740, 750, 200 - 14 - 2, 383, 186, true},
        // Interleaved 2 of 5, 64 modules of 10 pixels, centred without rounding.
        {"ITF", kItf, "12345678", 170, false, 80, 90, 710, 720, 200 - 14 - 2, 372, 186, true},
        // Code 2 of 5, 51 modules of 10 pixels after barspace modules.
        {"Code 2 of 5", kCode25, "123", 137.5, false, 145, 165, 635, 655, 200 - 14 - 2, 390, 186, true},
        // Code 128 B, 90 modules of 8 pixels, centred on a whole pixel.
        {"Code 128 B", kCode128B, "Hello", 190, false, 40, 56, 744, 760, 200 - 14 - 2, 383, 186, true},
        // Plates: 100 x 20 mm at 300 dpi is 1181 x 236 pixels; ITF-14 takes
        // its text band from the text size at the plates' resolution
        // (9 * 300 / 72 = 37 pixels), and its bars end 7 pixels above it.
        {"ITF-14 plate", kItf14, "1540014128876", 100, true, 58, 68, 1111, 1121, 236 - 37 - 7, 436, 236 - 37, true},
        // Code 2 of 5 on plates: quiet zones of barspace millimetres at 300 dpi
        // around the centred bars, the first module barspace modules in.
        {"Code 2 of 5 plate", kCode25, "123", 60, true, 57, 80, 624, 648, 236 - 44 - 7, 0, 236 - 44, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CodeInput in;
        in.caption = r.data;
        in.w = r.w;
        in.h = 20;
        BitmapSettings set;
        set.raster = r.raster;
        set.xDPI = 300;
        set.controlWidth = 800;
        set.controlHeight = 200;
        const BitmapLayout L = layoutBitmap(r.index, in, set, measure);
        ASSERT_GE(L.bars.size(), 2u);
        EXPECT_EQ(L.bars.front().left, r.firstLeft);
        EXPECT_EQ(L.bars.front().right, r.firstRight);
        EXPECT_EQ(L.bars.back().left, r.lastLeft);
        EXPECT_EQ(L.bars.back().right, r.lastRight);
        for (const PixelRect& b : L.bars) {
            EXPECT_EQ(b.top, 0);
            EXPECT_EQ(b.bottom, r.barBottom);
        }
        ASSERT_FALSE(L.text.empty());
        if (r.textX) {
            EXPECT_EQ(L.text[0].x, r.textX);
        }
        EXPECT_EQ(L.text[0].y, r.textY);
        EXPECT_EQ(L.gridText, r.gridText);
        EXPECT_FALSE(L.blackBars);  // these kinds paint their bars in the element's colour
    }
}

// On plates the EAN-13 data bars stop 7 pixels above the text band, 12 with
// four ink plates; the band follows the plates' resolution.
TEST(BitmapLayout, Ean13DataBarsOnPlates)
{
    CodeInput in;
    in.caption = "123456789012";
    in.w = 80;
    in.h = 30;
    BitmapSettings set;
    set.raster = true;
    set.xDPI = 300;
    const int band = 9 * 300 / 72;
    for (int planes : {1, 4}) {
        set.colorPlane = planes;
        const BitmapLayout L = layoutBitmap(kEan13, in, set, measure);
        ASSERT_EQ(L.height, 354);
        ASSERT_GE(L.bars.size(), 3u);
        EXPECT_EQ(L.bars[0].bottom, 354 - band / 2);                         // guard
        EXPECT_EQ(L.bars[2].bottom, 354 - band - (planes == 4 ? 12 : 7)) << planes;  // first data bar
    }
}

TEST(BitmapLayout, Code25BarsAreZintsOnTheDesignPageAndOnPlates)
{
    // No reader here knows Code 2 of 5: the painted bars are held against
    // zint's symbol, narrow and wide (zint draws 3 : 1, this system 2 : 1).
    const std::string expected =
        testing::elementClasses(testing::modulesFromZintDump(testing::zintDump("7", "0123456789")));
    ASSERT_EQ(expected.size(), 2u * (3 + 50 + 3) - 1);  // bars and spaces of start, ten digits, stop
    for (bool raster : {false, true}) {
        SCOPED_TRACE(raster ? "plates" : "design page");
        CodeInput in;
        in.caption = "0123456789";
        in.w = 80;
        in.h = 20;
        in.hasText = false;
        BitmapSettings set;
        set.raster = raster;
        set.xDPI = 300;
        set.screenX = 0.1;
        set.controlWidth = 800;
        set.controlHeight = 200;
        const BitmapLayout L = layoutBitmap(kCode25, in, set, measure);
        const testsupport::GrayImage img = paint(L, 0);
        EXPECT_EQ(testing::barClasses(img, 40 + L.height / 2, L.moduleWidth), expected);
    }
}

TEST(BitmapLayout, RotationMapsCornersAsTheElementTurns)
{
    // A 4 x 2 picture: pixel (0, 0) is the top-left corner.
    EXPECT_EQ(rotatedPixel(0, 0, 4, 2, 90), std::make_pair(0, 3));   // counter-clockwise: to the bottom-left
    EXPECT_EQ(rotatedPixel(0, 0, 4, 2, 270), std::make_pair(1, 0));  // clockwise: to the top-right
    EXPECT_EQ(rotatedPixel(0, 0, 4, 2, 180), std::make_pair(3, 1));
    EXPECT_EQ(rotatedPixel(1, 1, 4, 2, 45), std::make_pair(1, 1));
}

// Automatic Code 128 shows 22-character data as four groups of five from the
// third character; the characters share the width of the data's own text.
TEST(BitmapLayout, Code128AutoRegroupsTwentyTwoCharacters)
{
    struct Row {
        int index;
        const char* data;
        const char* shown;
    };
    const Row rows[] = {
        {kCode128Auto, "0123456789012345678901", "23456 78901 23456 78901"},
        {kCode128Auto, "012345678901234567890", "012345678901234567890"},     // 21: as it is
        {kCode128Auto, "01234567890123456789012", "01234567890123456789012"}, // 23: as it is
        {kCode128B, "0123456789012345678901", "0123456789012345678901"},      // set B: as it is
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.data);
        for (const bool raster : {false, true}) {
            CodeInput in;
            in.caption = r.data;
            in.hasText = true;
            in.fontPoints = 9;
            in.w = 80;
            in.h = 20;
            BitmapSettings set;
            set.raster = raster;
            set.controlWidth = 800;
            set.controlHeight = 200;
            set.screenX = 0.1;
            const BitmapLayout L = layoutBitmap(r.index, in, set, measure);
            std::string shown;
            for (const TextItem& t : L.text) shown += t.text;
            EXPECT_EQ(shown, r.shown);
            ASSERT_EQ(L.text.size(), std::string(r.shown).size());
            const int textW = measure(r.data, L.fontPoints).first;
            const int advance = textW / int(L.text.size());
            for (size_t i = 1; i < L.text.size(); ++i) EXPECT_EQ(L.text[i].x - L.text[i - 1].x, advance) << i;
            EXPECT_EQ(L.text.back().colorSlot, L.text.size() - 1);  // the blanks take their colour slots too
        }
    }
}

TEST(BitmapLayout, RefusedDataLaysOutNothing)
{
    CodeInput in;
    BitmapSettings set;
    set.controlWidth = 300;
    set.controlHeight = 100;
    for (const auto& [index, data] : {std::pair{kEan13, "12345678901X"}, {kUpcE, "5123456"}, {kCode128A, "ab"}}) {
        in.caption = data;
        EXPECT_THROW(layoutBitmap(index, in, set, measure), InvalidData) << data;
    }
}

}  // namespace
}  // namespace barcodes
