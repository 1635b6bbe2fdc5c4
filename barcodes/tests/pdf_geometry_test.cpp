// Where the PDF twins put their marks: the move to the symbol, the white box,
// the first bar and its reach, and the baselines of the EAN/UPC digits, read
// back from the page content that qpdf writes out uncompressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/scratch.h"
#include "barcodes/encode/element.h"
#include "barcodes/render/pdf_twin.h"
#include "testsupport/tool_run.h"

namespace barcodes {
namespace {

struct Marks {
    std::vector<std::vector<double>> cm, re, tm;  // operands of each operator, in order
    std::vector<double> tf;                       // font sizes
};

// The operators of one page's content that the twins' geometry shows in.
Marks parseContent(const std::string& content)
{
    Marks m;
    std::istringstream in(content);
    std::vector<double> nums;
    std::string tok;
    while (in >> tok) {
        char* end = nullptr;
        const double v = std::strtod(tok.c_str(), &end);
        if (end != tok.c_str() && *end == '\0') {
            nums.push_back(v);
            continue;
        }
        auto last = [&](size_t k) {
            return nums.size() >= k ? std::vector<double>(nums.end() - long(k), nums.end()) : std::vector<double>{};
        };
        if (tok == "cm") m.cm.push_back(last(6));
        else if (tok == "re") m.re.push_back(last(4));
        else if (tok == "Tm") m.tm.push_back(last(6));
        else if (tok == "Tf" && !nums.empty()) m.tf.push_back(nums.back());
        nums.clear();
    }
    return m;
}

// Page contents of a PDF, uncompressed by qpdf.
std::vector<std::string> pageContents(const std::string& path)
{
    const std::string all = testsupport::qdf(path);
    std::vector<std::string> pages;
    for (int page = 1;; ++page) {
        const size_t at = all.find("%% Contents for page " + std::to_string(page) + "\n");
        if (at == std::string::npos) break;
        const size_t from = all.find("stream\n", at) + 7;
        pages.push_back(all.substr(from, all.find("endstream", from) - from));
    }
    return pages;
}

constexpr double kPage = 200;  // page width and height, mm

// An element 20 mm high at l = 10, t = 20 of a 200 mm page.
CodeInput element(const char* data, double w)
{
    CodeInput in;
    in.caption = data;
    in.l = 10;
    in.t = 20;
    in.w = w;
    in.h = 20;
    return in;
}

// The baseline the writer gives a text line placed at y = 0 in the digits'
// font (9 points): the digits must share it, lifted by y0 + offseth.
void referenceBaseline(PDF* p)
{
    PDF_begin_page_ext(p, 600, 600, "");
    PDF_fit_textline(p, "1", 0, 0, 0, "fontname={Arial} encoding=winansi kerning=true fontsize=3.17499995231628");
    PDF_end_page_ext(p, "");
}

// Draws each element on a page of its own (and, when asked, the reference
// text line on one more) and returns the pages' contents.
std::vector<std::string> drawPages(const std::string& name, const std::vector<std::pair<int, CodeInput>>& elements,
                                   bool reference = false)
{
    const std::string path = testsupport::scratchPath(name);
    PDF* p = PDF_new();
    EXPECT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0) << PDF_get_errmsg(p);
    for (const auto& [index, in] : elements) {
        PDF_begin_page_ext(p, 600, 600, "");
        RenderSettings set;
        set.pageWidth = set.pageHeight = kPage;
        drawLinearPdf(p, index, in, set);
        EXPECT_EQ(PDF_get_errnum(p), 0) << in.caption << ": " << PDF_get_errmsg(p);
        PDF_end_page_ext(p, "");
    }
    if (reference) referenceBaseline(p);
    PDF_end_document(p, "");
    PDF_delete(p);
    return pageContents(path);
}
// Characters of a text as MuPDF extracts them: the character and its origin
// on the page, in points from the page's top-left corner.
struct PlacedChar {
    char c;
    double x, y;
};

std::vector<PlacedChar> extractChars(const std::string& path, int page)
{
    const auto r = testsupport::runTool({"mutool", "draw", "-F", "stext", "-o", "-", path, std::to_string(page)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<PlacedChar> chars;
    auto attribute = [](const std::string& line, const std::string& name) {
        const size_t at = line.find(" " + name + "=\"");
        if (at == std::string::npos) return std::string();
        const size_t from = at + name.size() + 3;
        return line.substr(from, line.find('"', from) - from);
    };
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<char ") == std::string::npos) continue;
        const std::string c = attribute(line, "c");
        if (c.size() != 1 || c[0] == ' ') continue;  // MuPDF adds blanks between close glyphs
        chars.push_back({c[0], std::stod(attribute(line, "x")), std::stod(attribute(line, "y"))});
    }
    return chars;
}

constexpr double kTol = 2e-5;  // the writer's five decimals

struct Case {
    const char* name;
    int index;
    const char* data;
    double w;
    int align;
    double tx;          // the move to the symbol
    bool background;    // a white box comes first
    double backX, backW;
    double barX, barY;  // lower left corner of the first bar
    double barH;
    double digitX = 0;  // EAN/UPC: first digit's baseline start, and the last digit's x
    double lastDigitX = 0;
    double offseth = 0;
};

// Module widths of the kinds whose automatic width has no round value.
const double kM93 = 40 / 100.5;
const double kM25 = double(float(60.0 / (51 + 10)));
const double kMItf14 = 150.0 / (106 + 10);

// l = 10, t = 20, h = 20, Font 9 points, fontsize 9, barspace 5, offsetvpc 3;
// so ty = 100 - 20 - 10 = 70 and the box's bottom y0 = -10.
const Case kCases[] = {
    // EAN-13, m = 30/95: box of 95 modules from -15; guards reach down to
    // half the text band; digit 1 nine modules left of the box, rounded to 0.001.
    {"EAN-13 centre", kEan13, "123456789012", 40, 1, -70, true, -15, 30, -15, -10 + 3.175 / 2, 20 - 3.175 / 2,
     -17.842, -15 + 86 * (30.0 / 95)},
    {"EAN-13 left", kEan13, "123456789012", 80, 0, 10 + 95 * 0.66 / 2 - 100, true, -95 * 0.66 / 2, 95 * 0.66,
     -95 * 0.66 / 2, -10 + 3.175 / 2, 20 - 3.175 / 2, -31.35 - 9 * 0.66, -31.35 + 86 * 0.66},
    {"EAN-13 right", kEan13, "123456789012", 20, 2, 10 + 20 - 95 * 0.264 / 2 - 100, true, -12.54, 95 * 0.264, -12.54,
     -10 + 3.175 / 2, 20 - 3.175 / 2, -12.54 - 9 * 0.264, -12.54 + 86 * 0.264},
    // EAN-8, m = 40/81: 81 modules from -40.5 m, guards at module 9, digits at
    // modules 13 ... 67.
    {"EAN-8", kEan8, "9638507", 40, 1, -70, true, -20, 40, -20 + 9 * (40.0 / 81), -10 + 3.175 / 2, 20 - 3.175 / 2,
     -20 + 13 * (40.0 / 81), -20 + 67 * (40.0 / 81), 1.5},
    // UPC-A, m = 0.5: 113 modules; each module is a line centred on its left
    // edge, so the first guard covers modules 8.5 to 9.5; the outer digits
    // stand at modules 0 and 107.
    {"UPC-A", kUpcA, "03600029145", 56.5, 1, -61.75, true, -28.25, 56.5, -28.25 + 8.5 * 0.5, -10 + 3.175 / 3,
     20 - 3.175 / 3, -28.25, -28.25 + 107 * 0.5},
    // UPC-E, m = 0.5: 71 modules, 8 characters 4 modules apart from module 16.
    {"UPC-E", kUpcE, "0123456", 35.5, 0, 10 + 35.5 / 2 - 100, true, -17.75, 35.5, -17.75 + 8.5 * 0.5,
     -10 + 3.175 / 3, 20 - 3.175 / 3, -17.75 + 16 * 0.5, -17.75 + 44 * 0.5},
    // Code 39 *AB*, 51 modules: mw = 30/61 limited to 0.4; a box of n + 10.5
    // modules, the first line at 5 modules (its bar from 4.5), white box
    // n mw + 10 mm wide, bars end two modules above the text.
    {"Code 39 centre", kCode39, "AB", 30, 1, -75, true, -12.3, 51 * 0.4 + 10, -12.3 + 4.5 * 0.4,
     -10 + 3.175 + 0.8, 20 - 3.175 - 0.8},
    {"Code 39 left", kCode39, "AB", 30, 0, 10 - 100 + 12.3, true, -12.3, 51 * 0.4 + 10, -12.3 + 4.5 * 0.4,
     -10 + 3.175 + 0.8, 20 - 3.175 - 0.8},
    {"Code 39 right", kCode39, "AB", 30, 2, 10 - 100 + 30 - 12.3, true, -12.3, 51 * 0.4 + 10, -12.3 + 4.5 * 0.4,
     -10 + 3.175 + 0.8, 20 - 3.175 - 0.8},
    // Code 128, 57 modules in 40 - 2 * 5 mm: the quiet zones are millimetres.
    // The automatic set takes the text lift into the bars' bottom, set B not.
    {"Code 128 auto", kCode128Auto, "AB", 40, 1, -70, true, -20, 40, -15, -10 + 3.175 + 0.4 + 1, 20 - 3.175 - 0.4 - 1,
     0, 0, 1},
    {"Code 128 B", kCode128B, "AB", 40, 0, 10 - 100 + 20, true, -20, 40, -15, -10 + 3.175 + 0.4, 20 - 3.175 - 0.4,
     0, 0, 1},
    // Code 93 *TEST93+6*, 90 modules and the termination bar: mw = w / (n +
    // 10.5), a white box n mw + 10.5 wide; the bars end two modules above the
    // text band.
    {"Code 93", kCode93, "TEST93", 40, 1, -70, true, -20, 90 * kM93 + 10.5, -20 + 4.5 * kM93,
     -10 + 3.175 + 2 * kM93, 20 - 3.175 - 2 * kM93},
    // Code 2 of 5 "123", 51 modules: mw = w / (n + 2 barspace) in single
    // precision, quiet zones of barspace modules; right alignment puts the
    // end of the right quiet zone on the element's right edge. No white box.
    {"Code 2 of 5 right", kCode25, "123", 60, 2, 10 - 100 + 60 - 61 * kM25 / 2, false, 0, 0, -61 * kM25 / 2 + 5 * kM25,
     -10 + 3.175 + 2 * kM25, 20 - 3.175 - 2 * kM25},
    // ITF-14, 106 modules in double precision: left alignment puts the left
    // quiet zone (barspace modules) on the element's left edge.
    {"ITF-14 left", kItf14, "1540014128876", 150, 0, 10 - 100 + 116 * kMItf14 / 2, false, 0, 0,
     -116 * kMItf14 / 2 + 5 * kMItf14, -10 + 3.175 + 2 * kMItf14, 20 - 3.175 - 2 * kMItf14},
};

TEST(LinearPdfGeometry, MarksStandWhereTheLayoutOfEachKindPutsThem)
{
    std::vector<std::pair<int, CodeInput>> elements;
    for (const Case& c : kCases) {
        CodeInput in = element(c.data, c.w);
        in.align = c.align;
        in.offseth = c.offseth;
        elements.emplace_back(c.index, in);
    }
    const std::vector<std::string> pages = drawPages("tavik_linear_geometry.pdf", elements, true);
    ASSERT_EQ(pages.size(), std::size(kCases) + 1);
    const Marks reference = parseContent(pages.back());
    ASSERT_FALSE(reference.tm.empty());
    const double baseline = reference.tm[0][5];
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.name);
        const Marks m = parseContent(pages[i]);
        ASSERT_FALSE(m.cm.empty());
        EXPECT_NEAR(m.cm[0][4], c.tx, kTol);
        EXPECT_NEAR(m.cm[0][5], 70, kTol);
        ASSERT_GE(m.re.size(), 2u);
        size_t bar = 0;
        if (c.background) {
            EXPECT_NEAR(m.re[0][0], c.backX, kTol);
            EXPECT_NEAR(m.re[0][1], -10, kTol);
            EXPECT_NEAR(m.re[0][2], c.backW, kTol);
            EXPECT_NEAR(m.re[0][3], 20, kTol);
            bar = 1;
        }
        EXPECT_NEAR(m.re[bar][0], c.barX, kTol);
        EXPECT_NEAR(m.re[bar][1], c.barY, kTol);
        EXPECT_NEAR(m.re[bar][3], c.barH, kTol);
        if (c.digitX != 0) {
            ASSERT_FALSE(m.tm.empty());
            EXPECT_NEAR(m.tm.front()[4], c.digitX, 1e-3);
            for (const auto& tm : m.tm) EXPECT_NEAR(tm[5], baseline - 10 + c.offseth, kTol);
            // Where a reader finds the first and the last digit: the same
            // element drawn with the origin moved onto the page (whose
            // units are points, as the element's here).
            const std::string path = testsupport::scratchPath("tavik_linear_digit_ends.pdf");
            PDF* p = PDF_new();
            ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0);
            PDF_begin_page_ext(p, 600, 600, "");
            PDF_translate(p, 300, 300);
            RenderSettings set;
            set.pageWidth = set.pageHeight = kPage;
            drawLinearPdf(p, c.index, elements[i].second, set);
            PDF_end_page_ext(p, "");
            PDF_end_document(p, "");
            PDF_delete(p);
            const std::vector<PlacedChar> chars = extractChars(path, 1);
            ASSERT_GE(chars.size(), 2u);
            EXPECT_NEAR(chars.front().x, 300 + c.tx + c.digitX, 1e-3);
            EXPECT_NEAR(chars.back().x, 300 + c.tx + c.lastDigitX, 1e-3);
        }
    }
}

// Interleaved 2 of 5 and Codabar count their quiet zones in modules: the bars
// are centred on the move, with `barspace` modules each side.
TEST(LinearPdfGeometry, QuietZonesInModulesCentreTheBars)
{
    struct Q {
        int index;
        const char* data;
        double w;
        bool background;
        double mw;  // expected, from the element width
    };
    const size_t itf = encodeElement(kItf, "12345678").symbol.modules.size();
    const size_t codabar = encodeElement(kCodabar, "40156").symbol.modules.size();
    const Q cases[] = {
        // w / (n + 2 barspace): the symbol and its quiet zones fill the element
        {kItf, "12345678", 60, false, 60.0 / double(itf + 10)},
        {kItf, "12345678", 300, false, 300.0 / double(itf + 10)},
        // below the 0.16 mm floor
        {kItf, "12345678", 10, false, 0.16},
        {kCodabar, "40156", 30, true, float(30.0 / double(codabar + 10))},
    };
    std::vector<std::pair<int, CodeInput>> elements;
    for (const Q& c : cases) elements.emplace_back(c.index, element(c.data, c.w));
    const std::vector<std::string> pages = drawPages("tavik_linear_quiet.pdf", elements);
    ASSERT_EQ(pages.size(), std::size(cases));
    for (size_t i = 0; i < pages.size(); ++i) {
        const Q& c = cases[i];
        SCOPED_TRACE(std::to_string(c.index) + " w " + std::to_string(c.w));
        const double n = double(c.index == kItf ? itf : codabar);
        const Marks m = parseContent(pages[i]);
        const double x0 = -(n + 10) * c.mw / 2;
        size_t bar = 0;
        if (c.background) {
            EXPECT_NEAR(m.re[0][0], x0, kTol);
            EXPECT_NEAR(m.re[0][2], n * c.mw + 10, kTol);  // the quiet zones as millimetres here
            bar = 1;
        }
        ASSERT_GT(m.re.size(), bar);
        EXPECT_NEAR(m.re[bar][0], x0 + 5 * c.mw, kTol);
        EXPECT_NEAR(m.re[bar][1], -10 + 3.175 + 2 * c.mw, 1e-4);
        // The last mark (a bar) ends where the right quiet zone begins.
        const auto& last = m.re.back();
        EXPECT_NEAR(last[0] + last[2], -x0 - 5 * c.mw, 1e-4);
    }
}

// The Code 128 kinds with a text offset of 1.5 mm: every kind starts its bars
// one quiet zone (barspace millimetres) inside the white box; the automatic
// set lifts its bars' ends and its text by the offset, the other kinds keep
// both at the text band (their text box only loses its lower part).
TEST(LinearPdfGeometry, Code128KindsPlaceBarsAndTextByTheirOwnRules)
{
    struct Row {
        int index;
        const char* data;
        double lift;  // of the bars' ends and the baseline
    };
    const Row rows[] = {
        {kCode128Auto, "abc123456", 1.5}, {kCode128A, "HELLO", 0},        {kCode128B, "Hello", 0},
        {kCode128C, "123456", 0},         {kUccEan128, "(10)ABC", 0},     {kGs1_128, "(10)ABC", 0},
        {kSupervision, "12345678901234567890", 0},
    };
    std::vector<std::pair<int, CodeInput>> elements;
    for (const Row& r : rows) {
        CodeInput in = element(r.data, 60);
        in.offseth = 1.5;
        if (r.index == kSupervision) in.type = 100;
        elements.emplace_back(r.index, in);
    }
    const std::vector<std::string> pages = drawPages("tavik_linear_code128.pdf", elements);
    ASSERT_EQ(pages.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.data);
        const Marks m = parseContent(pages[i]);
        ASSERT_GE(m.re.size(), 2u);
        const auto& box = m.re[0];
        EXPECT_NEAR(box[1], -10, kTol);
        EXPECT_NEAR(box[3], 20, kTol);
        EXPECT_NEAR(m.re[1][0], box[0] + 5, kTol);  // the first bar after the quiet zone
        EXPECT_NEAR(m.re[1][1], -10 + 3.175 + 0.4 + r.lift, kTol);
        EXPECT_NEAR(m.re[1][1] + m.re[1][3], 10, kTol);  // up to the element's top
        ASSERT_FALSE(m.tm.empty());
        for (const auto& tm : m.tm) EXPECT_NEAR(tm[5], -10 + r.lift, 1e-4);
    }
}

// The human-readable EAN/UPC digits where MuPDF finds them on a millimetre
// page: each digit at its module position from the symbol box's left edge,
// moved by its group's shift, all on one baseline.
TEST(LinearPdfGeometry, DigitsStandAtTheirModulesWithTheirGroupShifts)
{
    struct Row {
        int index;
        const char* data;
        const char* digits;
        double w;       // so that the module width is 0.5 mm (EAN-13: 0.6 mm)
        double boxModules;
        std::vector<double> modules;  // each digit's x in modules from the box's left edge
        std::vector<int> shift;       // 1 offsetx1 (element), 2, 3, 4 offsetx2 ... offsetx4
    };
    const Row rows[] = {
        {kEan13, "400638133393", "4006381333931", 95 * 0.6 + 10, 95,
         {-9, 4, 11, 18, 25, 32, 39, 51, 58, 65, 72, 79, 86}, {1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3}},
        {kEan8, "9638507", "96385074", 40.5, 81, {13, 20, 27, 34, 46, 53, 60, 67}, {2, 2, 2, 2, 3, 3, 3, 3}},
        {kUpcA, "03600029145", "036000291452", 56.5, 113, {0, 22, 28, 34, 40, 46, 61, 67, 73, 79, 85, 107},
         {1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4}},
        {kUpcE, "0123456", "01234565", 35.5, 71, {16, 20, 24, 28, 32, 36, 40, 44}, {2, 2, 2, 2, 2, 2, 2, 2}},
    };
    constexpr double kSide = 100;  // page, mm
    const double shifts[5] = {0, 0.5, 0.25, -0.25, 0.75};
    const std::string path = testsupport::scratchPath("tavik_linear_digits_at.pdf");
    PDF* p = PDF_new();
    ASSERT_GE(PDF_begin_document(p, path.c_str(), 0, ""), 0);
    for (const Row& r : rows) {
        PDF_begin_page_ext(p, kSide / 25.4 * 72, kSide / 25.4 * 72, "");
        PDF_translate(p, kSide / 25.4 * 72 / 2, kSide / 25.4 * 72 / 2);
        PDF_scale(p, 72 / 25.4, 72 / 25.4);
        CodeInput in = element(r.data, r.w);
        in.fontsize = 6;  // small enough to keep the digits apart
        in.offsetx1 = shifts[1];
        RenderSettings set;
        set.pageWidth = set.pageHeight = kSide;
        set.offsetx2 = shifts[2];
        set.offsetx3 = shifts[3];
        set.offsetx4 = shifts[4];
        drawLinearPdf(p, r.index, in, set);
        PDF_end_page_ext(p, "");
    }
    PDF_end_document(p, "");
    PDF_delete(p);
    for (size_t page = 0; page < std::size(rows); ++page) {
        const Row& r = rows[page];
        SCOPED_TRACE(r.data);
        const std::vector<PlacedChar> chars = extractChars(path, int(page) + 1);
        ASSERT_EQ(chars.size(), r.modules.size());
        const double m = r.index == kEan13 ? 0.6 : 0.5;
        const double boxLeft = 10 + r.w / 2 - r.boxModules * m / 2;  // the symbol box is centred in the element
        for (size_t i = 0; i < chars.size(); ++i) {
            EXPECT_EQ(chars[i].c, r.digits[i]) << i;
            const double mm = boxLeft + r.modules[i] * m + shifts[r.shift[i]];
            EXPECT_NEAR(chars[i].x, mm / 25.4 * 72, 0.01) << "digit " << i;
            EXPECT_NEAR(chars[i].y, chars[0].y, 0.01) << "digit " << i;
        }
    }
}

// The EAN/UPC digit option lists: the font size in single precision, the
// reduced outer UPC digits from it in double precision, the digit colours
// cycling through the list.
TEST(LinearPdfGeometry, DigitFontSizesAndColours)
{
    std::vector<std::pair<int, CodeInput>> elements;
    for (int index : {kUpcA, kUpcE}) {
        CodeInput in = element(index == kUpcA ? "03600029145" : "0123456", 56.5);
        in.fontsize = 6;
        in.upcscale = true;
        in.codecolor = "255_0_0:0_0_255";
        elements.emplace_back(index, in);
    }
    const std::vector<std::string> pages = drawPages("tavik_linear_digits.pdf", elements);
    ASSERT_EQ(pages.size(), 2u);
    const double normal = double(float(6 * 25.4 / 72)), reduced = normal * 0.75;
    const Marks upca = parseContent(pages[0]);
    ASSERT_EQ(upca.tf.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR(upca.tf[i], i == 0 || i == 11 ? reduced : normal, kTol) << i;
    const Marks upce = parseContent(pages[1]);
    ASSERT_EQ(upce.tf.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(upce.tf[i], i == 0 ? reduced : normal, kTol) << i;
    // red, blue, red, ... from the left
    size_t red = 0, blue = 0;
    for (size_t at = 0; (at = pages[0].find(" rg", at)) != std::string::npos; ++at) {
        const std::string op = pages[0].substr(pages[0].rfind('\n', at) + 1, at - pages[0].rfind('\n', at) - 1);
        red += op == "1 0 0";
        blue += op == "0 0 1";
    }
    EXPECT_EQ(red, 6u);
    EXPECT_EQ(blue, 6u);
}

// Codes drawn one after another on one thread, each with a setting of its
// own: every code's digits take its own font size, colour and place, also
// when a code with the settings before comes back.
TEST(LinearPdfGeometry, EachCodesDigitsFollowItsOwnSettings)
{
    struct Row {
        const char* what;
        void (*change)(CodeInput&);
    };
    const Row rows[] = {
        {"plain", [](CodeInput&) {}},
        {"font size", [](CodeInput& in) { in.fontsize = 8; }},
        {"colour", [](CodeInput& in) { in.codecolor = "255_0_0"; }},
        {"first digit shift", [](CodeInput& in) { in.offsetx1 = 1; }},
        {"module width", [](CodeInput& in) { in.w = 95 * 0.4 + 10; }},
        {"plain again", [](CodeInput&) {}},
    };
    std::vector<std::pair<int, CodeInput>> elements;
    for (const Row& r : rows) {
        CodeInput in = element("400638133393", 95 * 0.6 + 10);
        in.fontsize = 6;
        r.change(in);
        elements.emplace_back(kEan13, in);
    }
    const std::vector<std::string> pages = drawPages("tavik_linear_digit_settings.pdf", elements);
    ASSERT_EQ(pages.size(), std::size(rows));
    std::vector<Marks> marks;
    for (const std::string& page : pages) marks.push_back(parseContent(page));
    const double six = double(float(6 * 25.4 / 72)), eight = double(float(8 * 25.4 / 72));
    for (size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].what);
        ASSERT_FALSE(marks[k].tf.empty());
        ASSERT_FALSE(marks[k].tm.empty());
        for (double size : marks[k].tf) EXPECT_NEAR(size, k == 1 ? eight : six, kTol);
        EXPECT_EQ(pages[k].find("1 0 0 rg") != std::string::npos, k == 2);
    }
    // The first digit stands 9 modules left of the box, which is centred.
    const double plainX = marks[0].tm[0][4];
    EXPECT_NEAR(marks[3].tm[0][4] - plainX, 1, 1e-3);
    EXPECT_NEAR(marks[4].tm[0][4] - plainX, (95 + 18) * (0.6 - 0.4) / 2, 1e-3);
    EXPECT_EQ(pages[5], pages[0]);
}

}  // namespace
}  // namespace barcodes
