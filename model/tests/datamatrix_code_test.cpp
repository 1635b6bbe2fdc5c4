// The Data Matrix element control on a design page: its preview decodes to
// the element's data in square and rectangular sizes, at every rotation and
// zoom; data too long for the chosen size keeps the picture and says so; a
// control without width shows its note instead of dividing by zero.
#include "model/tests/code_controls_support.h"

#include "model/datamatrix_code.h"
#include "symbols/datamatrix.h"
#include "testsupport/element_page.h"

namespace {

using testsupport::ElementPage;

struct DmEnvironment : ::testing::Environment {
    void SetUp() override { codetest::ensureApp(); }
};
[[maybe_unused]] ::testing::Environment* const dmEnv = ::testing::AddGlobalTestEnvironment(new DmEnvironment);

TEST(DataMatrixPreview, DecodesSquareAndRectangularSizesAtEveryRotation)
{
    struct Row {
        const char* name;
        double w, h;  // mm, as placed on the page at 0 degrees
        int ver;
        const char* text;
        int cols, rows;  // the symbol's modules
    } rows[] = {
        {"automatic square", 30, 30, 0, "DM-0001", 12, 12},
        {"fixed 20 x 20", 30, 30, 6, "GBK 数据 12", 20, 20},
        {"automatic rectangle", 48, 12, 0, "RECT123", 32, 8},
        {"8 x 18", 36, 16, 25, "AB12", 18, 8},
        {"12 x 26", 52, 24, 27, "rect 12x26", 26, 12},
        {"16 x 36", 57.15, 25.4, 29, "rectangular 16x36 data", 36, 16},
        {"16 x 48", 63.5, 21.1667, 30, "rectangular 16x48", 48, 16},
    };
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom, 700, 700);
        for (const Row& r : rows)
            for (int degree : {0, 90, 180, 270}) {
                SCOPED_TRACE(testing::Message() << r.name << " at " << degree << " degrees, zoom " << zoom);
                TMatrxCode c(nullptr);
                const bool turned = degree == 90 || degree == 270;
                // The page holds the element turned: a 90-degree element is
                // as tall as the upright one is wide.
                page.place(&c, 5, 5, turned ? r.h : r.w, turned ? r.w : r.h);
                c.degree = degree;
                c.ver = r.ver;
                c.setdata(String(r.text));
                EXPECT_EQ(c.datamatrx->fw, r.cols);
                EXPECT_EQ(c.datamatrx->fh, r.rows);
                EXPECT_EQ(c.caption, String(r.text));
                const auto d = codetest::decode(page.grab(&c), "DataMatrix");
                ASSERT_TRUE(d.ok) << d.error;
                EXPECT_EQ(d.bytes, vcl::toAnsi(QString::fromUtf8(r.text)).toStdString());
            }
    }
}

// Boxes whose pixel size is no multiple of the symbol's modules, at the
// window's zooms: every module is a square of the same whole number of
// pixels, on one grid, holding the encoder's module; the symbol sits in the
// middle and falls short of the box by less than a pixel a module.
TEST(DataMatrixPreview, ModulesAreEqualWholePixelSquaresFillingTheBox)
{
    struct Row {
        double w, h;
        int ver;
        const char* text;
    } rows[] = {
        {12, 12, 4, "DM16x16"},
        {12.2, 12.2, 2, "DM12"},
        {25, 25, 0, "DM-中文-001"},
        {32.3, 14.4, 29, "rectangular 16x36 data"},
        {40.7, 13.5, 30, "rectangular 16x48"},
    };
    for (double zoom : {1.0, 1.5, 2.0, 4.0}) {
        ElementPage page(zoom, 700, 700);
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.w << " x " << r.h << " mm, zoom " << zoom);
            TMatrxCode c(nullptr);
            page.place(&c, 5, 5, r.w, r.h);
            c.ver = r.ver;
            c.setdata(String(r.text));
            const int fw = c.datamatrx->fw, fh = c.datamatrx->fh;
            const QImage img = page.grab(&c);
            const QRect ink = testsupport::inkBoxExcept(img, qRgb(255, 255, 255));
            ASSERT_FALSE(ink.isEmpty());
            ASSERT_EQ(ink.width() % fw, 0) << ink.width() << " pixels for " << fw << " modules";
            const int side = ink.width() / fw;
            ASSERT_EQ(ink.height(), side * fh);
            EXPECT_TRUE(img.width() - ink.width() < fw || img.height() - ink.height() < fh)
                << ink.width() << " x " << ink.height() << " of " << img.width() << " x " << img.height();
            EXPECT_LE(std::abs(ink.left() - (img.width() - 1 - ink.right())), 1);
            EXPECT_LE(std::abs(ink.top() - (img.height() - 1 - ink.bottom())), 1);
            for (int j = 0; j < fh; ++j)
                for (int i = 0; i < fw; ++i) {
                    const QRgb want = c.datamatrx->m[size_t(j * fw + i)] ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                    const QRect module(ink.left() + i * side, ink.top() + j * side, side, side);
                    ASSERT_EQ(testsupport::countColor(img.copy(module), want), side * side)
                        << "module (" << i << ", " << j << ")";
                }
            const auto d = codetest::decode(img, "DataMatrix");
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.bytes, vcl::toAnsi(QString::fromUtf8(r.text)).toStdString());
        }
    }
}

// A box with less than a pixel a module still shows the
// symbol, spread over the whole box: its solid edges reach the box's left
// and bottom sides.
TEST(DataMatrixPreview, ABoxUnderAPixelAModuleStillShowsTheSymbol)
{
    ElementPage page(1, 300, 300);
    TMatrxCode c(nullptr);
    page.place(&c, 5, 5, 10, 10);
    c.SetBounds(c.GetLeft(), c.GetTop(), 13, 13);
    c.ver = 4;  // 16 x 16
    c.setdata("DM16x16");
    EXPECT_EQ(c.datamatrx->fw, 16);
    const QImage img = page.grab(&c);
    EXPECT_EQ(testsupport::inkBoxExcept(img, qRgb(255, 255, 255)).left(), 0);
    EXPECT_EQ(testsupport::inkBoxExcept(img, qRgb(255, 255, 255)).bottom(), 12);
}

// The encoder's proportions: 100 wide, the aspect in percent rounded down to
// tens and one less when not square.
TEST(DataMatrixPreview, ShapesTheEncoderFromTheElementsAspect)
{
    struct Row {
        int width, height, degree, encoderHeight;
    } rows[] = {{100, 100, 0, 100}, {200, 100, 0, 49}, {100, 200, 90, 49}, {150, 100, 0, 59}, {100, 300, 0, 300}};
    ElementPage page(1, 400, 400);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << " x " << r.height << " at " << r.degree);
        TMatrxCode c(nullptr);
        page.place(&c, 0, 0, 10, 10);
        c.SetBounds(0, 0, r.width, r.height);
        c.degree = r.degree;
        c.setdata("ASPECT");
        EXPECT_EQ(c.datamatrx->Width, 100);
        EXPECT_EQ(c.datamatrx->Height, r.encoderHeight);
    }
}

TEST(DataMatrixPreview, Gs1DataReadsAsGs1)
{
    ElementPage page(1, 300, 300);
    TMatrxCode c(nullptr);
    page.place(&c, 5, 5, 30, 30);
    c.gs1 = "1";
    c.setdata("01034531200000111719112510ABCD1234<gs>2110");
    const auto d = codetest::decode(page.grab(&c), "DataMatrix");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.symbologyIdentifier, "]d2");
    EXPECT_EQ(d.text, "01034531200000111719112510ABCD1234\x1d" "2110");
}

TEST(DataMatrixPreview, TooSmallAVersionSaysSoAndKeepsThePicture)
{
    codetest::Boxes boxes;
    ElementPage page(1, 300, 300);
    TMatrxCode c(nullptr);
    page.place(&c, 5, 5, 30, 30);
    c.setdata("FIRST");
    const QImage before = page.grab(&c);
    c.ver = 1;  // 10 x 10 holds 3 data codewords
    c.setdata("MUCH TOO LONG FOR TEN");
    ASSERT_EQ(boxes.texts, std::vector<std::string>{kVersionTooLow});
    EXPECT_EQ(c.caption, String("FIRST"));
    EXPECT_EQ(page.grab(&c), before);
    const auto d = codetest::decode(before, "DataMatrix");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "FIRST");
}

TEST(DataMatrixPreview, RefusesHugeDataAndBoxesQuickly)
{
    codetest::Boxes boxes;
    ElementPage page(1, 300, 300);
    TMatrxCode c(nullptr);
    const QRect box = page.place(&c, 5, 5, 30, 30);
    c.setdata("KEEP");
    const QImage kept = page.grab(&c);
    c.setdata(String(QString(1 << 20, QChar('x'))));  // larger than 144 x 144 holds
    EXPECT_EQ(boxes.texts, std::vector<std::string>{kVersionTooLow});
    c.SetBounds(box.left(), box.top(), 300000, 200000);
    c.setdata("HUGE");
    c.SetBounds(box.left(), box.top(), box.width(), box.height());
    EXPECT_EQ(page.grab(&c), kept);
    EXPECT_EQ(c.caption, String("KEEP"));
}

TEST(DataMatrixPreview, ZeroWidthShowsTheNoteWithoutDividing)
{
    ElementPage page(1, 300, 300);
    for (int degree : {0, 90}) {
        TMatrxCode c(nullptr);
        page.place(&c, 5, 5, 30, 30);
        c.degree = degree;
        c.SetBounds(c.GetLeft(), c.GetTop(), 0, 120);
        c.setdata("ZERO");  // an integer division by zero would end the process here
        EXPECT_EQ(c.Picture()->Width(), 0);
        c.SetBounds(c.GetLeft(), c.GetTop(), 120, 0);
        c.setdata("ZERO");
        EXPECT_EQ(c.Picture()->Height(), 0);
    }
}

}  // namespace
