// Barcode, PDF417 and drug-supervision code elements drawn by the job: the
// data text for the record, the dispatch to the symbology's twin, the frame
// and page geometry on every way out, and the raster plates. ZXing reads
// every symbol back from MuPDF's rendering of the page or from the plates.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <QCoreApplication>
#include <QImage>

#include <atomic>
#include <thread>

#include "barcodes/encode/symbol.h"
#include "barcodes/tests/encode_support.h"
#include "dialogs/bardatabind.h"
#include "pdf/code_marks.h"
#include "pdf/tests/code_fixture.h"
#include "symbols/pdf417.h"
#include "testsupport/element_page.h"
#include "testsupport/ghostscript_plates.h"
#include "testsupport/zxing_decode.h"
#include "vcl/graphics.h"

extern TPDF417* pdf417;

namespace {

using texttests::Cell;
using texttests::Job;
using codetests::grayof;

struct CodeEnvironment : ::testing::Environment {
    void SetUp() override
    {
        testsupport::ensureQtApplication("pdf_tests");
        texttests::jobfonts();
        if (!BardataBind) BardataBind = new TBardataBind(nullptr);
        // Owned here: a test's main window puts its own encoder in the
        // global and clears it when it ends.
        static TPDF417 encoder;
        if (!pdf417) pdf417 = &encoder;
    }
};
[[maybe_unused]] ::testing::Environment* const codeEnv = ::testing::AddGlobalTestEnvironment(new CodeEnvironment);

// A barcode element of 56 x 22 mm at the label's centre; turned by 90 or
// 270 degrees its box on the label is 22 x 56 mm.
void place(hcode& c, int type, const String& data, int degree = 0)
{
    c.classname = "code";
    c.BarcodeType = type;
    c.caption = data;
    const bool turned = degree == 90 || degree == 270;
    c.l = turned ? 39 : 22;
    c.t = turned ? 2 : 19;
    c.w = turned ? 22 : 56;
    c.h = turned ? 56 : 22;
    c.degree = degree;
    c.fontname = "Arial";
    c.fontsize = "9";
    c.hasText = true;
    c.autothin = 1;
    c.thin = 0.3;
    c.BarcodeAlign = 1;
    c.rows = c.cols = 1;
    c.codecolor = "0_0_0_100";
    c.forecolor = "0_0_0_100";
    c.horizscaling = 100;
    c.PDF417ECLevel = 2;
}

void place417(hcode& c, const String& data, int degree = 0)
{
    place(c, 25, data, degree);
    c.thin = 0.3;
    c.rows = 6;  // the encoder's columns follow from the rows
}

testsupport::Decoded readpage(const std::string& path, int page, const char* format, int dpi = 600)
{
    const testsupport::GrayImage img = testsupport::renderPdfPageGray(path, page, dpi);
    EXPECT_GT(img.width, 0);
    return testsupport::decode(img, format);
}

struct TableRow {
    int type;
    const char* data;
    const char* format;
    const char* decoded;  // ZXing's raw bytes
};

const TableRow kTable[] = {
    {0, "400638133393", "EAN13", "4006381333931"},
    {1, "9638507", "EAN8", "96385074"},
    {4, "03600029145", "UPCA", "036000291452"},
    {5, "0123456", "UPCE", "01234565"},
    {6, "CODE-39", "Code39", "CODE-39"},
    {8, "abc123456", "Code128", "abc123456"},
    {9, "HELLO 12", "Code128", "HELLO 12"},
    {10, "Hello, job", "Code128", "Hello, job"},
    {11, "12345678", "Code128", "12345678"},
    {12, "(10)ABC(21)XYZ", "Code128", "10ABC\x1d" "21XYZ"},
    {15, "40156", "Codabar", "40156"},
    {17, "12345678", "ITF", "12345678"},
    {18, "1540014128876", "ITF", "15400141288763"},
    {22, "TEST93", "Code93", "TEST93"},
    {28, "(01)09501101530003(17)140704", "Code128", "0109501101530003" "17140704"},
    {25, "PDF417 of the job", "PDF417", "PDF417 of the job"},
};

TEST(DrawCode, EverySymbologyOfTheTableDecodesAtEveryAngle)
{
    Job j;
    Cell cell("codes.pdf");
    std::vector<std::pair<const TableRow*, int>> pages;
    for (size_t i = 0; i < std::size(kTable); ++i)
        for (int degree : {0, 90, 180, 270}) {
            const TableRow& row = kTable[i];
            // Every kind at one angle in turn; EAN-13, Code 128 and PDF417 at all four.
            const bool all = row.type == 0 || row.type == 8 || row.type == 25;
            if (!all && degree != int(i % 4) * 90) continue;
            hcode c;
            if (row.type == 25) place417(c, row.data, degree);
            else place(c, row.type, row.data, degree);
            if (!pages.empty()) cell.nextpage();
            EXPECT_FALSE(j.job.DrawCode(cell.p, 0, 0, &c));
            pages.push_back({&row, degree});
        }
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty());
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto& [row, degree] = pages[i];
        SCOPED_TRACE(std::to_string(row->type) + " " + row->data + " at " + std::to_string(degree));
        const auto d = readpage(cell.path, int(i), row->format);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, row->decoded);
    }
}

// No reader here knows Code 2 of 5: the bars the job draws are held against
// zint's symbol, narrow and wide, at every angle.
TEST(DrawCode, Code25BarsAreZintsAtEveryAngle)
{
    const std::string expected = barcodes::testing::elementClasses(
        barcodes::testing::modulesFromZintDump(barcodes::testing::zintDump("7", "0123456789")));
    ASSERT_FALSE(expected.empty());
    Job j;
    Cell cell("code25.pdf");
    const int degrees[] = {0, 90, 180, 270};
    for (int degree : degrees) {
        hcode c;
        place(c, 19, "0123456789", degree);
        c.autothin = 0;
        c.thin = 0.4;  // 135 modules: 54 mm
        if (degree) cell.nextpage();
        EXPECT_FALSE(j.job.DrawCode(cell.p, 0, 0, &c));
    }
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty());
    const double module = 0.4 / 25.4 * 600;
    auto px = [](double mm) { return int(mm / 25.4 * 600); };
    for (int page = 0; page < 4; ++page) {
        const int degree = degrees[page];
        SCOPED_TRACE(degree);
        testsupport::GrayImage img = testsupport::renderPdfPageGray(cell.path, page, 600);
        int line;
        if (degree % 180 == 0) {
            // Across the bars, a quarter of the box from its top edge as drawn.
            line = px(degree == 0 ? 24 : 36);
        } else {
            // Turned: read the column as a row of the transposed page.
            testsupport::GrayImage t(img.height, img.width);
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) t.at(y, x) = img.at(x, y);
            img = std::move(t);
            line = px(degree == 90 ? 44 : 56);
        }
        const std::string classes = barcodes::testing::barClasses(img, line, module);
        // A half turn, and a quarter turn read downwards, read from right to left.
        const bool reversed = degree == 180 || degree == 90;
        EXPECT_EQ(classes, reversed ? std::string(expected.rbegin(), expected.rend()) : expected);
    }
}

// Overprint as Ghostscript's separations show it: a black code over a cyan
// field keeps the cyan beneath with overprint on (the Code 128 element's
// flag, the DataMatrix setting), and knocks it out with overprint off.
TEST(DrawCode, OverprintKeepsTheInkBeneath)
{
    for (bool overprint : {true, false}) {
        for (bool matrix : {false, true}) {
            SCOPED_TRACE(std::string(matrix ? "DataMatrix" : "Code 128") + (overprint ? " overprinting" : " knocking out"));
            Job j;
            j.settings.overprintfill = overprint ? "true" : "false";
            Cell cell(matrix ? "overprint-dm.pdf" : "overprint-128.pdf");
            PDF_setcolor(cell.p, "fill", "cmyk", 1, 0, 0, 0);
            PDF_rect(cell.p, -50, -30, 100, 60);
            PDF_fill(cell.p);
            if (matrix) {
                hdatamatrx d;
                codetests::placebox(d, "datamatrx", 30, 10, 40, 40);
                d.caption = "overprint";
                d.forecolor = "0_0_0_100";
                EXPECT_EQ(j.job.DrawMatrxCode(cell.p, 0, 0, &d), 0);
            } else {
                hcode c;
                place(c, 10, "overprint");
                c.overprintfill = overprint;
                EXPECT_FALSE(j.job.DrawCode(cell.p, 0, 0, &c));
            }
            cell.finish();
            const auto dir = testsupport::writeSeparations(cell.path, 150);
            ASSERT_FALSE(dir.empty());
            QImage cyan((dir / "p(Cyan).tif").string().c_str()), black((dir / "p(Black).tif").string().c_str());
            ASSERT_FALSE(cyan.isNull());
            ASSERT_EQ(cyan.size(), black.size());
            int inked = 0, kept = 0;
            for (int y = 0; y < black.height(); ++y)
                for (int x = 0; x < black.width(); ++x) {
                    if (qGray(black.pixel(x, y)) > 64) continue;
                    ++inked;
                    kept += qGray(cyan.pixel(x, y)) < 64;
                }
            ASSERT_GT(inked, 100);
            EXPECT_EQ(kept, overprint ? inked : 0);
        }
    }
}

// The data text for the record, read back from the symbol.
TEST(DrawCode, DataTextComesFromTheRecordVariablesAndExpression)
{
    struct Row {
        const char* name;
        const char* colname;
        const char* caption;
        const char* expstr;
        int recno;
        const char* decoded;
    };
    const Row rows[] = {
        {"static caption", "", "CAP-1", "", 1, "CAP-1"},
        {"bound column", "Code", "stored", "", 1, "A\"1$x"},
        {"column not listed", "Missing", "stored", "", 1, "stored"},
        {"no current record keeps the stored caption", "Code", "stored", "", 0, "stored"},
        {"page number without script", "", "x", "[pageno]", 1, "7"},
        {"no trigger character: text as it stands", "", "x", "【Price】*2", 1, "5*2"},
        {"script", "", "x", "(【Price】*2)", 1, "10"},
        {"global variable in both forms", "", "x", "[batch]-【batch】", 1, "A1-A1"},
        {"data stays data in script", "", "x", "\"<\" + 【Code】 + \">\"", 1, "<A\"1$x>"},
        {"script error draws the caption", "", "CAP-2", "(nosuchname + 1)", 1, "CAP-2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Job j({"Code", "Price"}, {{"A\"1$x", "5"}});
        j.job.recno = r.recno;
        j.job.pageno = 7;
        j.job.vargrid = {{"batch", "A1"}};
        Cell cell("data.pdf");
        hcode c;
        place(c, 10, r.caption);
        c.colname = r.colname;
        c.expstr = r.expstr;
        EXPECT_FALSE(j.job.DrawCode(cell.p, 0, 0, &c));
        cell.finish();
        const auto d = readpage(cell.path, 0, "Code128", 300);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, r.decoded);
        EXPECT_EQ(j.job.errors.size(), std::string(r.name).rfind("script error", 0) == 0 ? 1u : 0u);
    }
}

TEST(DrawCode, ElementsWithoutDataDrawNothing)
{
    Job j;
    Cell cell("empty.pdf");
    hcode blank;
    place(blank, 10, "   ");
    EXPECT_TRUE(j.job.DrawCode(cell.p, 0, 0, &blank));
    hcode emptyresult;
    place(emptyresult, 10, "x");
    emptyresult.expstr = "(\"\")";
    EXPECT_TRUE(j.job.DrawCode(cell.p, 0, 0, &emptyresult));
    hcode zero;  // "0" is data
    place(zero, 10, "0");
    EXPECT_FALSE(j.job.DrawCode(cell.p, 0, 0, &zero));
    cell.finish();
    const auto d = readpage(cell.path, 0, "Code128", 300);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.bytes, "0");
}

// Failures: what the twin raises reaches the job, a kind nothing draws is
// reported, and the element after either lands where it belongs.
TEST(DrawCode, FailuresReachTheJobAndTheNextElementLandsInPlace)
{
    Job j;
    Cell cell("fail.pdf");
    hcode bad;
    place(bad, 0, "12AB");
    EXPECT_THROW(j.job.DrawCode(cell.p, 0, 0, &bad), barcodes::InvalidData);
    hcode undrawn;
    place(undrawn, 7, "ABC");
    EXPECT_FALSE(j.job.DrawCode(cell.p, 0, 0, &undrawn));
    ASSERT_EQ(j.job.errors.size(), 1u);
    EXPECT_NE(j.job.errors[0].Pos("7"), 0);
    hcode badfont;
    place(badfont, 10, "X");
    badfont.fontsize = "nine";
    EXPECT_THROW(j.job.DrawCode(cell.p, 0, 0, &badfont), EConvertError);
    double w = 0, h = 0;
    EXPECT_FALSE(BarcodeJobPage::current(w, h));

    hcode good;
    place(good, 10, "PLACE");
    good.l = 5;
    good.t = 5;
    good.w = 40;
    good.h = 15;
    good.hasText = false;
    j.settings.poffseth = 10;  // codes move with the page offset like every element
    j.job.DrawCode(cell.p, 0, 0, &good);
    cell.finish();
    const auto img = testsupport::renderPdfPageGray(cell.path, 0, 300);
    const auto ink = texttests::inkof(img, 300);
    ASSERT_TRUE(ink.any);
    EXPECT_NEAR(ink.top, 15, 0.3);
    EXPECT_NEAR(ink.bottom, 30, 0.3);
    EXPECT_GT(ink.left, 5);
    EXPECT_LT(ink.right, 45);
    const auto d = testsupport::decode(img, "Code128");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.bytes, "PLACE");
}

TEST(DrawCode, Pdf417CarriesMidLengthDataUnpadded)
{
    Job j;
    Cell cell("pdf417.pdf");
    std::string data;
    for (int i = 0; i < 120; ++i) data += char('A' + i % 26);
    hcode c;
    place417(c, String(data));
    c.l = 5;
    c.w = 90;
    c.t = 10;
    c.h = 40;
    c.rows = 10;
    EXPECT_FALSE(j.job.DrawCode(cell.p, 0, 0, &c));
    cell.finish();
    const auto d = readpage(cell.path, 0, "PDF417");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.bytes, data);
}

// Runs f on a thread of its own, as the job runs, while this thread answers
// the job's calls to the user-interface thread.
template <typename F>
void onjobthread(F f)
{
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread t([&] {
        try {
            f();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    t.join();
    if (error) std::rethrow_exception(error);
}


int darkpixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
}

struct Plates : codetests::JobPlates {
    Plates(Job& j, int planes) : JobPlates(j, planes)
    {
        for (int k = 0; k < planes; ++k) BardataBind->bitmap[k] = &bitmap[k];
        BardataBind->environment = [planes] {
            BarcodeEnvironment env;
            env.xDPI = 300;
            env.colorPlane = planes;
            env.gray = 0;
            return env;
        };
    }
    ~Plates()
    {
        for (TBitmap*& b : BardataBind->bitmap) b = nullptr;
        BardataBind->environment = nullptr;
    }
};

// On four plates each ink goes to its own plate, the element's rotation and
// colours carried; PDF417 goes onto the plates too.
TEST(DrawCodePlates, FourPlatesTakeTheElementsRotationAndInks)
{
    Job j;
    Plates plates(j, 4);
    hcode bars;
    place(bars, 10, "Plates 90", 90);
    bars.forecolor = "100_0_0_0";  // cyan bars
    bars.hasText = false;
    hcode code417;
    place417(code417, "PDF417 on the plates", 0);
    code417.l = 2;
    code417.t = 2;
    code417.w = 60;
    code417.h = 14;
    onjobthread([&] {
        EXPECT_FALSE(j.job.DrawCode(nullptr, 0, 0, &bars));
        EXPECT_FALSE(j.job.DrawCode(nullptr, 0, 0, &code417));
    });
    const QImage& cyan = plates.bitmap[0].image();
    const auto c = testsupport::decode(grayof(cyan), "Code128");
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.bytes, "Plates 90");
    // Turned: the bars run across, inside the element's own footprint
    // (22 mm wide, 56 mm high about the centre (50, 30)).
    const QRect box = testsupport::inkBoxExcept(cyan, qRgb(255, 255, 255), 100);
    const double mm = 25.4 / 300;
    EXPECT_GT(box.height() * mm, box.width() * mm * 1.5);
    EXPECT_NEAR((box.left() + box.right()) / 2.0 * mm, 50, 1.5);
    EXPECT_NEAR((box.top() + box.bottom()) / 2.0 * mm, 30, 1.5);
    EXPECT_EQ(darkpixels(plates.bitmap[1].image()) + darkpixels(plates.bitmap[2].image()), 0);
    const auto k = testsupport::decode(grayof(plates.bitmap[3].image()), "PDF417");
    ASSERT_TRUE(k.ok) << k.error;
    EXPECT_EQ(k.bytes, "PDF417 on the plates");
}

// The bitmap twins paint the single plate's bars black, whatever colour
// the element has.
TEST(DrawCodePlates, OnePlateTakesTheSymbol)
{
    Job j;
    Plates plates(j, 1);
    hcode bars;
    place(bars, 8, "RGB plate");
    bars.forecolor = "0_0_255";
    bars.hasText = false;
    onjobthread([&] { EXPECT_FALSE(j.job.DrawCode(nullptr, 0, 0, &bars)); });
    const QImage& plate = plates.bitmap[0].image();
    EXPECT_GT(testsupport::countColor(plate, qRgb(0, 0, 0), 0), 1000);
    const auto d = testsupport::decode(grayof(plate), "Code128");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.bytes, "RGB plate");
}

void moncode(hmoncode& m, const String& data, int degree = 0)
{
    m.classname = "moncode";
    m.caption = data;
    m.l = 10;
    m.t = 15;
    m.w = 80;
    m.h = 30;
    m.degree = degree;
    m.fontname = "Arial";
    m.fontsize = "9";
    m.autothin = 1;
    m.thin = 0.3;
}

TEST(DrawMonCode, TwentyDigitsPrintInGroupsOfFiveAndDecode)
{
    struct Row {
        const char* name;
        const char* caption;
        const char* expstr;
        int degree;
        const char* decoded;
        const char* printed;
    };
    const Row rows[] = {
        {"static", "12345678901234567890", "", 0, "2112345678901234567890", "12345 67890 12345 67890"},
        {"turned", "12345678901234567890", "", 270, "2112345678901234567890", ""},
        {"digits quoted as a string", "x", "11112222333344445555", 180, "2111112222333344445555", ""},
        {"script joins", "x", "\"1234567890\" + \"0987654321\"", 0, "2112345678900987654321", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Job j;
        Cell cell("moncode.pdf");
        hmoncode m;
        moncode(m, r.caption, r.degree);
        m.expstr = r.expstr;
        j.job.DrawMonCode(cell.p, 0, 0, &m);
        cell.finish();
        const auto d = readpage(cell.path, 0, "Code128");
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, r.decoded);
        if (*r.printed) {
            EXPECT_NE(texttests::pdftotext(cell.path).find(r.printed), std::string::npos);
        }
    }
}

// A drug code the job cannot print fails to the job's handler, which names
// it; nothing of it is drawn, neither a blank symbol nor a line.
TEST(DrawMonCode, WhatCannotPrintFailsAndDrawsNothing)
{
    struct Row {
        const char* name;
        const char* caption;
        int autothin;
        double thin;
        const char* fontsize;
        bool conversion;  // EConvertError, else the symbol's refusal
    };
    const Row rows[] = {
        {"empty data", "", 1, 0.3, "9", false},
        {"nineteen digits", "1234567890123456789", 1, 0.3, "9", false},
        // a template that stored no width: every module on one line
        {"no narrow-bar width", "81234567890123456789", 0, 0, "9", false},
        {"size with a decimal point", "12345678901234567890", 1, 0.3, "9.5", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Job j;
        Cell cell("moncode-fail.pdf");
        hmoncode m;
        moncode(m, r.caption);
        m.autothin = r.autothin;
        m.thin = r.thin;
        m.fontsize = r.fontsize;
        if (r.conversion) EXPECT_THROW(j.job.DrawMonCode(cell.p, 0, 0, &m), EConvertError);
        else EXPECT_THROW(j.job.DrawMonCode(cell.p, 0, 0, &m), barcodes::InvalidData);
        cell.finish();
        EXPECT_FALSE(texttests::inkof(testsupport::renderPdfPageGray(cell.path, 0, 300), 300).any);
    }
}

// Touching squares are joined into larger rectangles, down a column and then
// side by side: what is filled must stay exactly the squares, with gaps,
// other sizes and outlines left as they were drawn.
TEST(MarkWriter, JoinedSquaresFillExactlyTheirArea)
{
    Cell cell("marks-join.pdf");
    {
        coderender::MarkWriter out(cell.p);
        out.colour(coderender::Ink::ofcmyk(0, 0, 0, 100));
        // A column drawn top to bottom as the QR modules are: 4..6, 2..4, 0..2,
        // then a gap and -4..-2, then a narrower square touching it below.
        for (double y : {4.0, 2.0, 0.0, -4.0}) out.rect(-10, y, 2, 2);
        out.rect(-10, -5, 1, 1);
        out.rect(-8, 4, 2, 2);        // the next column, beside the top square
        out.rect(0, 2, 2, 2, true);   // outlined squares stay two
        out.rect(0, 0, 2, 2, true);
        // Side by side: two equal columns joined into one 4 x 4 block, a
        // gap, a single square, and beside it a column twice its height.
        for (double x : {10.0, 12.0})
            for (double y : {2.0, 0.0}) out.rect(x, y, 2, 2);
        out.rect(16, 0, 2, 2);
        out.rect(18, 2, 2, 2);
        out.rect(18, 0, 2, 2);
    }
    cell.finish();
    // 10 pixels per mm; (x, y) in the label's centred frame, y upwards.
    const auto page = testsupport::renderPdfPageGray(cell.path, 0, 254);
    ASSERT_GT(page.width, 0);
    auto dark = [&](double x, double y) { return page.at(int((x + 50) * 10), int((30 - y) * 10)) < 128; };
    struct Probe {
        double x, y;
        bool dark;
    } probes[] = {
        {-9, 5.5, true},    {-9, 3, true},    {-9, 0.5, true},  {-9, 6.5, false},  // the joined run
        {-9, -1, false},    {-9, -3, true},   {-9.5, -4.5, true}, {-8.5, -4.5, false},
        {-7, 5, true},      {-7, 3, false},   {-9, -6, false},
        {1, 1, true},       {1, 3, true},     {3, 1, false},
        {10.5, 3.5, true},  {13.5, 0.5, true}, {12, 2, true},   {13.5, 4.5, false}, {9.5, 1, false},
        {15, 1, false},     {17, 1, true},    {17, 3, false},   {19, 3, true},      {20.5, 1, false},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(dark(probe.x, probe.y), probe.dark) << "at " << probe.x << ", " << probe.y;
}

}  // namespace
