// The bitmap twins' layout: bars painted as laid out, turned by the element's
// rotation, and read back by ZXing, on the design page and on plates.
#include <gtest/gtest.h>

#include "barcodes/encode/element.h"
#include "barcodes/render/bitmap_layout.h"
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
    // On plates: 0.254 mm at 600 dpi is 6 pixels; 50.8 mm is 1200 pixels.
    set.raster = true;
    c39.thin = 0.254;
    c39.w = 50.8;
    const BitmapLayout R = layoutBitmap(kCode39, c39, set, measure);
    EXPECT_FLOAT_EQ(R.moduleWidth, 6);
    EXPECT_EQ(R.width, 1200);
}

TEST(BitmapLayout, RotationMapsCornersAsTheElementTurns)
{
    // A 4 x 2 picture: pixel (0, 0) is the top-left corner.
    EXPECT_EQ(rotatedPixel(0, 0, 4, 2, 90), std::make_pair(0, 3));   // counter-clockwise: to the bottom-left
    EXPECT_EQ(rotatedPixel(0, 0, 4, 2, 270), std::make_pair(1, 0));  // clockwise: to the top-right
    EXPECT_EQ(rotatedPixel(0, 0, 4, 2, 180), std::make_pair(3, 1));
    EXPECT_EQ(rotatedPixel(1, 1, 4, 2, 45), std::make_pair(1, 1));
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
