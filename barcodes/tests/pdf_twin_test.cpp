// The PDF twins: every symbology drawn into a page, rendered by MuPDF at
// 600 dpi and read back by ZXing.
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/scratch.h"
#include "barcodes/encode/element.h"
#include "barcodes/encode/symbol.h"
#include "barcodes/render/pdf_twin.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/tool_run.h"
#include "encode_support.h"
#include "testsupport/zxing_decode.h"
#include "platform/pdflib/tests/damaged_font.h"

#include <cctype>
#include <set>

namespace barcodes {
namespace {

constexpr double kPageW = 90, kPageH = 90;  // mm

std::string tempPath(const std::string& name) { return testsupport::scratchPath(name); }

// A page whose user space is in millimetres with its origin at the centre, as
// a job sets it up before it draws an element.
void beginMillimetrePage(PDF* p)
{
    PDF_begin_page_ext(p, kPageW / 25.4 * 72, kPageH / 25.4 * 72, "");
    PDF_translate(p, kPageW / 25.4 * 72 / 2, kPageH / 25.4 * 72 / 2);
    PDF_scale(p, 72 / 25.4, 72 / 25.4);
}

// An element with its data and box (mm from the page's top-left corner).
CodeInput placed(const char* data, double l, double t, double w, double h)
{
    CodeInput in;
    in.caption = data;
    in.l = l;
    in.t = t;
    in.w = w;
    in.h = h;
    return in;
}

RenderSettings pageSettings()
{
    RenderSettings set;
    set.pageWidth = kPageW;
    set.pageHeight = kPageH;
    return set;
}

struct Case {
    int index;
    const char* data;
    const char* format;   // ZXing
    const char* decoded;  // ZXing's raw bytes
    const char* printed;  // the human-readable text, blanks left out
    int degree = 0;
    const char* offset = "";
    double w = 70;
    double h = 30;
    int points = 9;  // text size; the 2-of-5 text box is only as wide as the bars
};

const Case kCases[] = {
    {kEan13, "400638133393", "EAN13", "4006381333931", "4006381333931"},
    {kEan13, "590123412345", "EAN13", "5901234123457", "5901234123457", 90},
    {kEan13, "1234567890128", "EAN13", "1234567890128", "1234567890128", 180, "20"},
    {kEan8, "9638507", "EAN8", "96385074", "96385074", 270},
    {kUpcA, "03600029145", "UPCA", "036000291452", "036000291452"},
    {kUpcE, "0123456", "UPCE", "01234565", "01234565", 90},
    {kCode39, "CODE-39", "Code39", "CODE-39", "*CODE-39*", 0, "30"},
    {kCode93, "TEST93", "Code93", "TEST93", "TEST93", 180},
    {kCodabar, "40156", "Codabar", "40156", "40156"},
    {kItf14, "1540014128876", "ITF", "15400141288763", "15400141288763", 0, "", 85, 30, 6},
    {kItf, "12345678", "ITF", "12345678", "12345678", 270, "", 70, 30, 6},
    {kCode128A, "HELLO 12:30", "Code128", "HELLO 12:30", "HELLO12:30"},
    {kCode128B, "Hello, world", "Code128", "Hello, world", "Hello,world", 90, "20"},
    {kCode128C, "1234567", "Code128", "1234567", "1234567"},
    {kCode128Auto, "abc123456", "Code128", "abc123456", "abc123456", 180},
    {kGs1_128, "(01)09501101530003(17)140704(10)AB-123", "Code128",
     "010950110153000317140704" "10AB-123", "(01)09501101530003(17)140704(10)AB-123", 0, "", 85},
    {kUccEan128, "(10)ABC(21)XYZ", "Code128", "10ABC\x1d" "21XYZ", "(10)ABC(21)XYZ", 270},
    // The text line shows the data as typed, its separator marker included.
    {kGs1_128, "10ABC<gs>21XYZ", "Code128", "10ABC\x1d" "21XYZ", "10ABC<gs>21XYZ"},
    // A variable field, then a fixed one that ends without separator before the last.
    {kGs1_128, "(10)AB12(17)140704(21)7", "Code128", "10AB12\x1d" "17140704" "217",
     "(10)AB12(17)140704(21)7", 90, "", 85},
    {kCode93, "#A!B", "Code93", "\x01" "b", "#A!B", 270},
    {kSupervision, "12345678901234567890", "Code128", "2112345678901234567890", "12345678901234567890"},
};

std::string writeCases(const std::string& name)
{
    const std::string path = tempPath(name);
    PDF* p = PDF_new();
    EXPECT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0) << PDF_get_errmsg(p);
    for (const Case& c : kCases) {
        beginMillimetrePage(p);
        CodeInput in = placed(c.data, (kPageW - c.w) / 2, (kPageH - c.h) / 2, c.w, c.h);
        in.degree = c.degree;
        in.offset = c.offset;
        in.fontPoints = c.points;
        if (c.index == kSupervision) in.type = 100;
        BarColorMemory colors;
        drawLinearPdf(p, c.index, in, pageSettings(), &colors);
        EXPECT_EQ(PDF_get_errnum(p), 0) << c.data << ": " << PDF_get_errmsg(p);
        PDF_end_page_ext(p, "");
    }
    PDF_end_document(p, "");
    PDF_delete(p);
    return path;
}

TEST(LinearPdf, EverySymbologyDecodesFromTheRenderedPage)
{
    const std::string path = writeCases("tavik_linear_pdf.pdf");
    std::string report;
    EXPECT_TRUE(testsupport::qpdfCheck(path, &report)) << report;
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(std::to_string(c.index) + " " + c.data + " at " + std::to_string(c.degree));
        const testsupport::GrayImage img = testsupport::renderPdfPageGray(path, int(i), 600);
        ASSERT_GT(img.width, 0);
        const auto d = testsupport::decode(img, c.format);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, c.decoded);
        // The human-readable text is text in the PDF, not paths.
        const auto text = testsupport::runTool({"pdftotext", "-f", std::to_string(i + 1), "-l",
                                                std::to_string(i + 1), path, "-"});
        std::string printed;
        for (char ch : text.output)
            if (!std::isspace(static_cast<unsigned char>(ch)) && ch != '\f') printed += ch;
        EXPECT_EQ(printed, c.printed);
    }
}

// The 2-of-5 kinds fill their element as the design page shows them: the
// bars take the element's width less the quiet zones of barspace modules.
TEST(LinearPdf, TwoOfFiveSymbolsFillTheirElement)
{
    struct Row {
        int index;
        const char* data;
        double w;
        const char* format;  // "" for Code 2 of 5, which no reader here knows
        const char* decoded;
    };
    const Row rows[] = {
        {kItf, "12345678", 60, "ITF", "12345678"},
        {kItf14, "1540014128876", 85, "ITF", "15400141288763"},
        {kCode25, "123", 60, "", ""},
    };
    const std::string path = tempPath("tavik_two_of_five_fill.pdf");
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0) << PDF_get_errmsg(p);
    for (const Row& r : rows) {
        beginMillimetrePage(p);
        CodeInput in = placed(r.data, (kPageW - r.w) / 2, 30, r.w, 30);
        in.fontPoints = 6;
        drawLinearPdf(p, r.index, in, pageSettings());
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
        PDF_end_page_ext(p, "");
    }
    PDF_end_document(p, "");
    PDF_delete(p);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.data);
        const testsupport::GrayImage img = testsupport::renderPdfPageGray(path, int(i), 600);
        ASSERT_GT(img.width, 0);
        if (*r.format) {
            const auto d = testsupport::decode(img, r.format);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.bytes, r.decoded);
        }
        // The dark extent along a row through the bars, against the modules'
        // share of the element: w x L / (L + 2 barspace).
        const int y = int(40 / 25.4 * 600);
        int first = -1, last = -1;
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y) < 128) {
                if (first < 0) first = x;
                last = x;
            }
        ASSERT_GE(first, 0);
        const double modules = double(encodeElement(r.index, r.data).symbol.modules.size());
        const double expected = r.w * modules / (modules + 10);
        EXPECT_NEAR((last - first + 1) * 25.4 / 600, expected, 0.3);
    }
}

TEST(LinearPdf, RefusedDataDrawsNothing)
{
    const std::string path = tempPath("tavik_linear_refused.pdf");
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0);
    PDF_begin_page_ext(p, 200, 200, "");
    const std::pair<int, const char*> bad[] = {
        {kEan13, "12345678901X"}, {kUpcE, "2123456"}, {kCode39, "abc"}, {kItf, "123"},
        {kCode128C, "12AB"},      {kGs1_128, "(01)12345678901234"}, {kSupervision, "123"},
        {kCode39Extended, "ABC"},
        {kEan13, "12345"},        {kEan13, ""},
        // empty data is no symbol, for every kind
        {kCode128Auto, ""},       {kCode128B, ""},      {kItf, ""},          {kCode25, ""},
    };
    for (const auto& [index, data] : bad) {
        CodeInput in;
        in.caption = data;
        EXPECT_THROW(drawLinearPdf(p, index, in, RenderSettings{}), InvalidData) << data;
    }
    // A fixed narrow bar of no width (what an element that never stored one
    // reads): every module would fall on one line.
    const std::pair<int, const char*> unwidthed[] = {
        {kSupervision, "81234567890123456789"}, {kCode128Auto, "ABC"}, {kCode39, "ABC"}, {kEan13, "400638133393"},
        {kItf, "1234"},
    };
    for (const auto& [index, data] : unwidthed) {
        CodeInput in;
        in.caption = data;
        in.autothin = 0;
        in.thin = 0;
        in.type = index == kSupervision ? 100 : 0;
        try {
            drawLinearPdf(p, index, in, RenderSettings{});
            ADD_FAILURE() << data << " drawn";
        } catch (const InvalidData& e) {
            EXPECT_STREQ(e.what(), kNoModuleWidthMessage) << data;
        }
    }
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    PDF_delete(p);
    const testsupport::GrayImage img = testsupport::renderPdfPageGray(path, 0, 72);
    ASSERT_GT(img.width, 0);
    for (uint8_t v : img.pixels) ASSERT_EQ(v, 255);
}

// Dark runs along row y of the picture.
int darkRuns(const testsupport::GrayImage& img, int y)
{
    int runs = 0;
    bool dark = false;
    for (int x = 0; x < img.width; ++x) {
        const bool d = img.at(x, y) < 128;
        if (d && !dark) ++runs;
        dark = d;
    }
    return runs;
}

TEST(LinearPdf, BarWidthReductionNarrowsBarsWithoutSplittingWideOnes)
{
    struct Row {
        int index;
        const char* data;
        const char* format;
        int bars;
    };
    const Row rows[] = {
        {kEan13, "400638133393", "EAN13", 30},
        {kUpcA, "03600029145", "UPCA", 30},
        {kUpcE, "0123456", "UPCE", 17},
        {kCode128B, "Hello", "Code128", 3 * 7 + 4},  // start, 5 characters, check; stop
    };
    const std::string path = tempPath("tavik_linear_reduction.pdf");
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0);
    for (const Row& r : rows)
        for (const char* offset : {"", "100"}) {
            beginMillimetrePage(p);
            CodeInput in = placed(r.data, 10, 10, 70, 30);  // modules of 0.3 mm and more
            in.hasText = false;
            in.offset = offset;
            drawLinearPdf(p, r.index, in, pageSettings());
            PDF_end_page_ext(p, "");
        }
    PDF_end_document(p, "");
    PDF_delete(p);
    const int row = int((10 + 15) / 25.4 * 600);  // through the middle of the bars
    for (size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].data);
        const auto plain = testsupport::renderPdfPageGray(path, int(2 * k), 600);
        const auto reduced = testsupport::renderPdfPageGray(path, int(2 * k + 1), 600);
        EXPECT_EQ(darkRuns(plain, row), rows[k].bars);
        EXPECT_EQ(darkRuns(reduced, row), rows[k].bars);  // no wide bar split in two
        int inkPlain = 0, inkReduced = 0;
        for (int x = 0; x < plain.width; ++x) {
            inkPlain += plain.at(x, row) < 128;
            inkReduced += reduced.at(x, row) < 128;
        }
        // Every bar 0.1 mm (2.36 pixels) narrower.
        EXPECT_NEAR(inkPlain - inkReduced, rows[k].bars * 0.1 / 25.4 * 600, rows[k].bars / 2.0);
        const auto d = testsupport::decode(reduced, rows[k].format);
        EXPECT_TRUE(d.ok) << d.error;
    }
}

TEST(LinearPdf, Code25BarsAreZints)
{
    // No reader here knows Code 2 of 5: the rendered bars are held against
    // zint's symbol, narrow and wide (zint draws 3 : 1, this system 2 : 1).
    const std::string expected =
        testing::elementClasses(testing::modulesFromZintDump(testing::zintDump("7", "0123456789")));
    const std::string path = tempPath("tavik_linear_code25.pdf");
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0);
    for (int degree : {0, 180}) {
        beginMillimetrePage(p);
        CodeInput in = placed("0123456789", 5, 10, 80, 30);
        in.degree = degree;
        in.autothin = 0;
        in.thin = 0.4;  // 135 modules: 54 mm
        drawLinearPdf(p, kCode25, in, pageSettings());
        PDF_end_page_ext(p, "");
    }
    PDF_end_document(p, "");
    PDF_delete(p);
    const double module = 0.4 / 25.4 * 600;
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const auto img = testsupport::renderPdfPageGray(path, page, 600);
        const std::string classes = testing::barClasses(img, int(25 / 25.4 * 600), module);
        // Turned by a half turn the symbol reads from right to left.
        EXPECT_EQ(classes, page == 0 ? expected : std::string(expected.rbegin(), expected.rend()));
    }
}

TEST(LinearPdf, Code39BarColoursOfALastSymbolAreReplayed)
{
    const std::string path = tempPath("tavik_linear_colours.pdf");
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0);
    BarColorMemory colors;
    for (const char* data : {"COLOUR", "COLOUR", "OTHER", "COLOUR"}) {
        beginMillimetrePage(p);
        CodeInput in = placed(data, 10, 10, 70, 30);
        in.hasText = false;
        in.codecolor = "255_0_0:0_0_255";  // red and blue bars, chosen at random
        in.rows = 2;
        drawLinearPdf(p, kCode39, in, pageSettings(), &colors);
        PDF_end_page_ext(p, "");
    }
    PDF_end_document(p, "");
    PDF_delete(p);
    const auto first = testsupport::renderPdfPageGray(path, 0, 150);
    const auto again = testsupport::renderPdfPageGray(path, 1, 150);
    const auto afterOther = testsupport::renderPdfPageGray(path, 3, 150);
    EXPECT_EQ(first.pixels, again.pixels);
    // After another symbol, the colours are chosen afresh.
    EXPECT_NE(first.pixels, afterOther.pixels);
    std::set<int> greys;
    const int row = int(25 / 25.4 * 150);
    for (int x = 0; x < first.width; ++x)
        if (first.at(x, row) < 200) greys.insert(first.at(x, row) / 16);
    EXPECT_GE(greys.size(), 2u);  // both colours are used
    EXPECT_TRUE(testsupport::decode(first, "Code39").ok);
}

TEST(LinearPdf, AFailingElementLeavesThePageAsItFoundIt)
{
    const std::string path = tempPath("tavik_linear_restore.pdf");
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0);
    beginMillimetrePage(p);
    CodeInput bad = placed("ABC", 5, 5, 30, 10);
    bad.degree = 90;
    bad.codecolor = "0_0_x_100";  // found only when the text is drawn
    EXPECT_THROW(drawLinearPdf(p, kCode39, bad, pageSettings()), InvalidData);
    CodeInput good = placed("400638133393", 10, 50, 70, 30);
    good.hasText = false;
    drawLinearPdf(p, kEan13, good, pageSettings());
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    PDF_delete(p);
    const auto img = testsupport::renderPdfPageGray(path, 0, 600);
    EXPECT_EQ(darkRuns(img, int((50 + 15) / 25.4 * 600)), 30);  // where it belongs, upright
    EXPECT_TRUE(testsupport::decode(img, "EAN13").ok);
}

// A code whose readable text the font cannot draw (the digits damaged in
// the font file, or missing) fails as an element: its digits would be empty
// boxes or nothing at all. The same font with its digits whole draws them.
TEST(LinearPdf, DigitsTheFontCannotDrawFailTheElement)
{
    const std::string path = tempPath("tavik_linear_glyphs.pdf");
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0);
    beginMillimetrePage(p);
    for (auto d : {damagedfont::Damage::LocaPastTheEnd, damagedfont::Damage::ZeroedGlyf,
                   damagedfont::Damage::CompositeRing}) {
        SCOPED_TRACE(damagedfont::name(d));
        CodeInput in = placed("590123412345", 10, 10, 70, 30);
        in.fontName = damagedfont::make(d, tempPath("tavik_damaged_digits.ttf"));
        try {
            drawLinearPdf(p, kEan13, in, pageSettings());
            ADD_FAILURE() << "drawn";
        } catch (const InvalidData& e) {
            EXPECT_NE(std::string(e.what()).find("no glyph for"), std::string::npos) << e.what();
        }
    }
    CodeInput whole = placed("590123412345", 10, 10, 70, 30);
    whole.fontName = damagedfont::sourceFont();
    EXPECT_NO_THROW(drawLinearPdf(p, kEan13, whole, pageSettings()));
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    PDF_delete(p);
}

TEST(LinearPdf, OptionNumbersUseTheGeneralFormat)
{
    EXPECT_EQ(optNumber(double(float(9 * 25.4 / 72))), "3.17499995231628");
    EXPECT_EQ(optNumber(double(float(30) / 100.0f)), "0.300000011920929");
    EXPECT_EQ(optNumber(1), "1");
    EXPECT_EQ(colorOption("255_0_0"), "{rgb 1 0 0}");
    EXPECT_EQ(colorOption("0_0_0_100"), "{cmyk 0 0 0 1}");
    EXPECT_EQ(colorOption("1_2"), "");
    EXPECT_THROW(colorOption("a_0_0"), InvalidData);
}

}  // namespace
}  // namespace barcodes
