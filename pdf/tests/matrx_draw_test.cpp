// DataMatrix elements drawn by the job, read back by ZXing: the data for
// the record, GS1 separators, the largest size, every angle, the failures
// and the plates.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QImage>

#include "pdf/tests/code_fixture.h"
#include "testsupport/element_page.h"
#include "testsupport/zxing_decode.h"
#include "vcl/graphics.h"

namespace {

using texttests::Cell;
using texttests::Job;
using codetests::grayof;

// Places a square black DataMatrix of `size` mm at (l, t). Only the caption is set as data: a test
// that wants a column, an expression, GS1 or a fixed size sets colname, expstr, gs1 or ver after
// this call.
void placedm(hdatamatrx& d, const String& data, double l = 30, double t = 10, double size = 40, int degree = 0)
{
    codetests::placebox(d, "datamatrx", l, t, size, size, degree);
    d.caption = data;
    d.forecolor = "0_0_0_100";
}

TEST(DrawMatrxCode, DecodesToItsDataAtEveryAngle)
{
    struct Row {
        const char* name;
        const char* caption;
        const char* gs1;
        int ver;
        const char* decoded;
    };
    // The decoded strings are split after \x1d because a hex escape takes in every hex digit that
    // follows: "\x1d21" would be read as one escape, not as the separator and "21".
    const Row rows[] = {
        {"ascii", "Tavik DataMatrix 123", "0", 0, "Tavik DataMatrix 123"},
        {"GS1 separators", "01095011015300031714070410AB<gs>21XYZ", "1", 0, "01095011015300031714070410AB\x1d" "21XYZ"},
        {"leading separator dropped", "<gs>10ABC<gs>21X", "1", 0, "10ABC\x1d" "21X"},
        {"144 x 144", "largest size", "0", 24, "largest size"},
        {"zero", "0", "0", 0, "0"},
    };
    for (const Row& r : rows)
        for (int degree : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(degree));
            Job j;
            Cell cell("dm.pdf");
            hdatamatrx d;
            // At 46 mm and 600 dpi the 144-module symbol still gets about 7.5 pixels a module (46
            // / 25.4 * 600 / 144), enough for the reader.
            placedm(d, r.caption, 30, 7, 46, degree);
            d.gs1 = r.gs1;
            d.ver = r.ver;
            ASSERT_EQ(j.job.DrawMatrxCode(cell.p, 0, 0, &d), 0);
            cell.finish();
            const auto got = testsupport::decode(testsupport::renderPdfPageGray(cell.path, 0, 600), "DataMatrix");
            ASSERT_TRUE(got.ok) << got.error;
            EXPECT_EQ(got.bytes, r.decoded);
            // "]d2" is the identifier of a symbol that opens with FNC1, so this tells real GS1
            // encoding from plain data that merely holds the same bytes.
            if (*r.gs1 == '1') {
                EXPECT_EQ(got.symbologyIdentifier, "]d2");
            }
            if (degree != 0 || r.ver != 24) continue;
            // The largest size really is 144 modules across.
            const auto img = testsupport::renderPdfPageGray(cell.path, 0, 600);
            const auto ink = texttests::inkof(img, 600);
            // A module is 46 / 144 = 0.32 mm here, so a tolerance of 0.2 mm still catches one edge
            // column too few or too many.
            EXPECT_NEAR(ink.right - ink.left, 46, 0.2);
        }
}

TEST(DrawMatrxCode, DataForTheRecordAndFailures)
{
    Job j({"Code", "Empty"}, {{"AB", ""}});
    {
        Cell cell("dm-data.pdf");
        hdatamatrx bound;
        placedm(bound, "stored");
        bound.colname = "Empty";
        // The bound column wins even when its value is empty: the result is 1, with no fall back
        // to the caption "stored".
        EXPECT_EQ(j.job.DrawMatrxCode(cell.p, 0, 0, &bound), 1);
        hdatamatrx quoted;  // a plain token evaluates to itself
        placedm(quoted, "x", 5, 5, 30);
        // The expression takes the place of the caption "x"; its placeholder becomes the record's
        // "AB".
        quoted.expstr = "【Code】";
        EXPECT_EQ(j.job.DrawMatrxCode(cell.p, 0, 0, &quoted), 0);
        cell.finish();
        const auto got = testsupport::decode(testsupport::renderPdfPageGray(cell.path, 0, 300), "DataMatrix");
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.bytes, "AB");
    }
    Cell cell("dm-fail.pdf");
    hdatamatrx toolong;
    // This element and the bad colour below are turned, by 90 and 180 degrees, so that a rotation
    // left on the page by either exception would shift the upright element drawn last.
    placedm(toolong, String(std::string(200, 'x')), 10, 10, 20, 90);
    toolong.ver = 1;
    try {
        j.job.DrawMatrxCode(cell.p, 0, 0, &toolong);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // Pos counts from 1 and gives 0 when the text is not found.
        EXPECT_NE(e.Message.Pos("版本号太低！"), 0);
    }
    hdatamatrx badcolour;
    placedm(badcolour, "x", 10, 10, 20, 180);
    badcolour.forecolor = "red";
    EXPECT_THROW(j.job.DrawMatrxCode(cell.p, 0, 0, &badcolour), EConvertError);
    hdatamatrx after;  // lands in place after both failures
    placedm(after, "after", 5, 10, 20);
    after.forecolor = "255_0_0";
    EXPECT_EQ(j.job.DrawMatrxCode(cell.p, 0, 0, &after), 0);
    cell.finish();
    const auto img = testsupport::renderPdfPageGray(cell.path, 0, 300);
    const auto ink = texttests::inkof(img, 300, 200);
    ASSERT_TRUE(ink.any);
    EXPECT_NEAR(ink.left, 5, 0.3);
    EXPECT_NEAR(ink.top, 10, 0.3);
    // ZXing finds a small symbol on a large page more surely in a part of it.
    testsupport::GrayImage part(600, 500);
    // The part is 600 x 500 pixels, 50.8 x 42.3 mm at 300 dpi, and so holds the whole symbol,
    // which spans 5 to 25 mm across and 10 to 30 mm down.
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) part.at(x, y) = img.at(x, y);
    const auto got = testsupport::decode(part, "DataMatrix");
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.bytes, "after");
}


TEST(DrawMatrxCodePlates, CmykGoesToItsPlatesAndRgbToTheOnePlate)
{
    for (int planes : {4, 1}) {
        SCOPED_TRACE(planes);
        Job j;
        codetests::JobPlates plates(j, planes);
        TBitmap* plate = plates.bitmap;
        hdatamatrx d;
        placedm(d, "on the plates", 12, 8, 30);
        // Four plates: magenta and black ink; one plate: the RGB colour.
        d.forecolor = planes == 4 ? "0_100_0_100" : "0_128_0";
        // There is no PDF page here: the job draws into the plates set up above.
        ASSERT_EQ(j.job.DrawMatrxCode(nullptr, 0, 0, &d), 0);
        // With four plates the order is cyan, magenta, yellow, black, so the symbol is read from
        // the black one.
        const QImage& first = plate[planes == 4 ? 3 : 0].image();
        const auto got = testsupport::decode(grayof(first), "DataMatrix");
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.bytes, "on the plates");
        // Module (0, 0) has its top-left pixel at (l, t).
        const QRect box = testsupport::inkBoxExcept(first, qRgb(255, 255, 255), 60);
        // Compared to the exact pixel: 12 mm gives 141.73 + 0.5, cut to 142, and 8 mm below gives
        // 94.49 + 0.5, cut to 94.
        EXPECT_EQ(box.left(), int(12 * 300 / 25.4 + 0.5));
        EXPECT_EQ(box.top(), int(8 * 300 / 25.4 + 0.5));
        if (planes == 4) {
            // Full magenta shows as pure black on its own plate, while the cyan and yellow plates
            // must stay white in every pixel.
            EXPECT_GT(testsupport::countColor(plate[1].image(), qRgb(0, 0, 0), 0), 1000);
            EXPECT_EQ(testsupport::countColor(plate[0].image(), qRgb(255, 255, 255), 0), plate[0].Width * plate[0].Height);
            EXPECT_EQ(testsupport::countColor(plate[2].image(), qRgb(255, 255, 255), 0), plate[2].Width * plate[2].Height);
        } else {
            EXPECT_GT(testsupport::countColor(first, qRgb(0, 128, 0), 0), 1000);
        }
    }
}

}  // namespace
