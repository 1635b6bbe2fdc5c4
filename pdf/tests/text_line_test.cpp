// Single-line text elements drawn into a job cell: values, placement,
// colours, failures and fonts, read back with pdftotext, MuPDF, qpdf,
// pdffonts and Ghostscript.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <fstream>
#include <thread>

#include "app/gsapi.h"
#include "app/job_globals.h"
#include "platform/pdflib/tests/damaged_font.h"
#include "testsupport/program_folder.h"
#include "text_fixture.h"
#include "vcl/graphics.h"

using namespace texttests;

namespace {

// The dark dots (grey below 128) a text element leaves on a white 300 dpi
// plate, as the first and last column and row they reach; x1 stays -1 when
// nothing was drawn.
struct Dots {
    int x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
};

Dots plateDots(htext& t)
{
    Job j;
    j.settings.tiff = 2;
    j.settings.xDPI = 300;
    TBitmap plate(1200, 800);
    plate.Canvas()->Brush->Color = clWhite;
    plate.Canvas()->FillRect(TRect(0, 0, 1200, 800));
    j.job.small_bitmap[0] = &plate;
    j.job.DrawTextA(nullptr, 0, 0, &t);
    const QImage& img = plate.image();
    Dots d;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                d.x0 = std::min(d.x0, x), d.y0 = std::min(d.y0, y), d.x1 = std::max(d.x1, x), d.y1 = std::max(d.y1, y);
            }
    return d;
}

std::string squeeze(const std::string& s)
{
    std::string o;
    for (char ch : s)
        if (ch != ' ' && ch != '\n' && ch != '\r' && ch != '\f') o += ch;
    return o;
}

}  // namespace

// Each value case drawn as a line on its own page reads back exactly.
TEST(Lines, ValuesReadBackFromThePage)
{
    struct {
        const char* expstr;
        const char* run;
        int recno;
        const char* expected;
    } cases[] = {
        {"", "【名称】", 1, "产品A1"},
        {"", "No. [pageno]", 1, "No. 7"},
        {"", "[Missing]", 1, "[Missing]"},
        {"", "[Name]", 0, "[Name]"},
        {"【Name】", "x", 1, "Widget (big) $5"},
        {"[Quote]", "x", 1, "say \"hi\""},
        {"(【Price】*2)", "x", 1, "25"},
        {"'No.'+ RECNO", "x", 1, "No.1"},
        {"COUNT(1,9,1,4)", "x", 1, "0005"},
        {"'No.'+RECNO", "x", 1, "'No.'+1"},
        {"abc", "x", 1, "abc"},
        {"\"1.5#-2#text\"+\"hwoffset\".substring(0,0)", "x", 1, "text"},
        {"\"A$B\"", "x", 1, "AB"},
    };
    Job j({"名称", "Name", "Price", "Quote"}, {{"产品A1", "Widget (big) $5", "12.5", "say \"hi\""}});
    j.job.pageno = 7;
    PAGENO = 5;
    Cell cell("values.pdf");
    int page = 0;
    for (const auto& c : cases) {
        if (page++) cell.nextpage();
        j.job.recno = c.recno;
        htext t;
        plain(t, c.run, "5");
        t.expstr = c.expstr;
        j.job.DrawTextA(cell.p, 0, 0, &t);
    }
    cell.finish();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(squeeze(pdftotext(cell.path, int(i) + 1)), squeeze(cases[i].expected)) << cases[i].expected;
    EXPECT_TRUE(j.job.errors.empty());
    EXPECT_EQ(j.job.errorstr, "");
}

// Every alignment at every right angle, fitted three ways: the ink stays in
// the element's box (which is the same page box at every angle) and on the
// side its alignment names, in the element's turned frame.
TEST(Lines, PlacementKeepsTheInkInTheBoxOnItsSide)
{
    const char* hs[] = {"left", "center", "right"};
    const char* vs[] = {"top", "center", "bottom"};
    const int angles[] = {0, 90, 180, 270};
    const char* types[] = {"5", "6", "7"};  // meet, entire, auto
    struct Case {
        int h, v, angle;
        const char* type;
    };
    std::vector<Case> cases;
    Job j;
    Cell cell("placement.pdf");
    for (const char* type : types)
        for (int angle : angles)
            for (int h = 0; h < 3; ++h)
                for (int v = 0; v < 3; ++v) {
                    if (!cases.empty()) cell.nextpage();
                    cases.push_back({h, v, angle, type});
                    htext t;
                    plain(t, "Hg", type);
                    t.rtf = rtfof("Hg", 12);
                    if (h == 1) t.rtf.qt().replace("\\pard", "\\pard\\qc");
                    if (h == 2) t.rtf.qt().replace("\\pard", "\\pard\\qr");
                    t.vposition = vs[v];
                    t.degree = angle;
                    j.job.DrawTextA(cell.p, 0, 0, &t);
                }
    cell.finish();
    const int dpi = 72;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(hs[c.h]) + " " + vs[c.v] + " " + std::to_string(c.angle) + " type " + c.type);
        Ink k = inkof(testsupport::renderPdfPageGray(cell.path, int(i), dpi), dpi);
        ASSERT_TRUE(k.any);
        SCOPED_TRACE("ink " + std::to_string(k.left) + " " + std::to_string(k.top) + " " + std::to_string(k.right) + " " +
                     std::to_string(k.bottom));
        EXPECT_GE(k.left, 20 - 0.8);
        EXPECT_LE(k.right, 80 + 0.8);
        EXPECT_GE(k.top, 20 - 0.8);
        EXPECT_LE(k.bottom, 40 + 0.8);
        // The ink's centre and extent in the element's own frame (y up).
        double a = -c.angle * M_PI / 180, dx = k.cx() - 50, dy = 30 - k.cy();
        double lx = dx * std::cos(a) - dy * std::sin(a), ly = dx * std::sin(a) + dy * std::cos(a);
        bool turned = c.angle == 90 || c.angle == 270;
        double ex = turned ? k.bottom - k.top : k.right - k.left, ey = turned ? k.right - k.left : k.bottom - k.top;
        double bw = turned ? 20 : 60, bh = turned ? 60 : 20;
        if (std::string(c.type) == "6") continue;  // entire: the text fills the box
        if (ex < bw - 4) {
            if (c.h == 0) { EXPECT_LT(lx, -(bw - ex) / 2 + 2); }
            if (c.h == 1) { EXPECT_NEAR(lx, 0, 2); }
            if (c.h == 2) { EXPECT_GT(lx, (bw - ex) / 2 - 2); }
        }
        if (ey < bh - 4) {
            // The line's box holds the font's ascender and descender beside the ink.
            if (c.v == 0) { EXPECT_GT(ly, (bh - ey) / 2 - 3.5); }
            if (c.v == 1) { EXPECT_NEAR(ly, 0, 2.5); }
            if (c.v == 2) { EXPECT_LT(ly, -(bh - ey) / 2 + 3.5); }
        }
    }
}

// "qrtext" quarters each take their colour, centred in their quarter.
TEST(Lines, QrtextQuartersAreColouredSideBySide)
{
    Job j;
    j.job.qrcolor[0] = 0x0000FF;  // red (low byte)
    j.job.qrcolor[1] = 0x00FF00;
    j.job.qrcolor[2] = 0xFF0000;
    j.job.qrcolor[3] = 0x000000;
    Cell cell("qrtext.pdf");
    htext t;
    plain(t, "1234567890ABCDEF", "5");
    t.rtf = rtfof("1234567890ABCDEF");
    t.rtf.qt().replace("\\pard", "{\\*\\qrtext}\\pard");
    t.rtf.qt().append(" qrtext");
    j.job.DrawTextA(cell.p, 0, 0, &t);
    cell.finish();
    EXPECT_EQ(squeeze(pdftotext(cell.path)), "1234567890ABCDEF");
    const int dpi = 150;
    auto img = testsupport::renderPdfPageRgb(cell.path, 0, dpi);
    ASSERT_GT(img.width, 0);
    // Count the dominant ink colour in each quarter of the box (15 mm wide).
    const int want[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    for (int q = 0; q < 4; ++q) {
        int hits = 0, other = 0;
        for (double xm = 20 + q * 15 + 0.5; xm < 20 + (q + 1) * 15 - 0.5; xm += 0.1)
            for (double ym = 20.5; ym < 39.5; ym += 0.1) {
                const uint8_t* px = img.at(int(xm / 25.4 * dpi), int(ym / 25.4 * dpi));
                if (std::min({px[0], px[1], px[2]}) > 75) continue;  // paper and the glyphs' soft edges
                bool match = std::abs(px[0] - want[q][0]) < 90 && std::abs(px[1] - want[q][1]) < 90 &&
                             std::abs(px[2] - want[q][2]) < 90;
                (match ? hits : other)++;
            }
        EXPECT_GT(hits, 50) << "quarter " << q;
        EXPECT_LT(other, hits / 10 + 5) << "quarter " << q;
    }
}

TEST(Lines, OpacityAndOverprintGoIntoTheGraphicsState)
{
    Job j;
    Cell cell("gstate.pdf");
    htext t;
    plain(t, "Opacity");
    t.opacity = 50;
    t.overprintfill = true;
    j.job.DrawTextA(cell.p, 0, 0, &t);
    cell.finish();
    std::string q = qdf(cell.path);
    EXPECT_NE(q.find("/ca 0.5"), std::string::npos);
    EXPECT_NE(q.find("/CA 0.5"), std::string::npos);
    EXPECT_NE(q.find("/op true"), std::string::npos);
    EXPECT_NE(q.find("/OP true"), std::string::npos);
    // Overprinting keeps the process inks beneath a black text.
    EXPECT_NE(q.find("/OPM 1"), std::string::npos);
}

// A spot-coloured text, fill and outline, lands alone on its own separation.
TEST(Lines, SpotTextIsAloneOnItsPlate)
{
    testsupport::ProgramFolder folder;
    Job j;
    Cell cell("spot.pdf");
    htext t;
    plain(t, "SPOT", "6");
    t.color = "fillcolor={cmyk 0 1 1 0}";
    t.spotcolor = "Tavik Red";
    // Outlined in the spot colour too: its handle is the document's first, 0.
    t.pathwidth = 12;
    t.strokecolor = "strokecolor={cmyk 0 0 0 1}";  // what a text without a spot colour would take
    j.job.DrawTextA(cell.p, 0, 0, &t);
    cell.finish();
    QDir().mkpath(folder.path("temp"));
    String prefix = String(folder.path("temp/spot"));
    gsapi(String(cell.path), prefix, 4, "0", "1", "72", "72");
    auto plate = [&](const char* name) {
        QImage img(prefix.qt() + "_(" + name + ").tif");
        EXPECT_FALSE(img.isNull()) << name;
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(plate("Tavik Red"), 100);
    EXPECT_EQ(plate("Magenta"), 0);
    EXPECT_EQ(plate("Yellow"), 0);
    EXPECT_EQ(plate("Black"), 0);
}

// A font that cannot be opened is the job's error, ends its paragraph and
// leaves the frame so that the next element stands where it should.
TEST(Lines, MissingFontEndsTheParagraphAndTheNextElementStandsInPlace)
{
    Job j;
    Cell cell("badfont.pdf");
    htext bad;
    plain(bad, "Broken");
    bad.fontname = "Broken";
    bad.fontsize = "12";
    bad.degree = 30;
    j.job.DrawTextA(cell.p, 0, 0, &bad);
    EXPECT_GT(j.job.errorstr.Pos("Couldn't open font file"), 0) << j.job.errorstr;
    String first = j.job.errorstr;
    htext good;
    plain(good, "OK");
    good.l = 5;
    good.t = 5;
    good.w = 20;
    good.h = 10;
    j.job.DrawTextA(cell.p, 0, 0, &good);
    EXPECT_EQ(j.job.errorstr, first);  // a later good line does not clear it
    cell.finish();
    Ink k = inkof(testsupport::renderPdfPageGray(cell.path, 0, 150), 150);
    ASSERT_TRUE(k.any);
    EXPECT_GE(k.left, 5 - 0.5);
    EXPECT_LE(k.right, 25 + 0.5);
    EXPECT_GE(k.top, 5 - 0.5);
    EXPECT_LE(k.bottom, 15 + 0.5);
}

TEST(Lines, MissingGlyphIsReportedAndTheRestDrawn)
{
    Job j;
    Cell cell("glyph.pdf");
    htext t;
    plain(t, String(u"AB\u0F00CD"));
    j.job.DrawTextA(cell.p, 0, 0, &t);
    cell.finish();
    ASSERT_FALSE(j.job.errors.empty());
    EXPECT_GT(j.job.errors[0].Pos("U+0F00"), 0) << j.job.errors[0];
    std::string txt = squeeze(pdftotext(cell.path));
    EXPECT_NE(txt.find("AB"), std::string::npos);
    EXPECT_NE(txt.find("CD"), std::string::npos);
}

// A template's font whose digits are damaged in the file (a reader would
// draw nothing for them) is as one that lacks them: the shipped fallback
// fonts draw them, and without fallback fonts the line is an error of its
// element and record.
TEST(Lines, GlyphADamagedFontCannotDrawIsAsAMissingOne)
{
    for (auto d : {damagedfont::Damage::LocaPastTheEnd, damagedfont::Damage::ZeroedGlyf,
                   damagedfont::Damage::CompositeRing}) {
        SCOPED_TRACE(damagedfont::name(d));
        const String font = String(damagedfont::make(d, tempfile("damaged.ttf")));
        for (bool fallbacks : {true, false}) {
            SCOPED_TRACE(fallbacks ? "shipped fallback fonts" : "no fallback fonts");
            Job j;
            if (!fallbacks) j.settings.fallbackfonts = "";
            Cell cell("damaged-glyph.pdf");
            htext t;
            plain(t, "EAN 5901234123457");
            t.fontname = font;
            t.fontsize = "12";
            j.job.DrawTextA(cell.p, 0, 0, &t);
            cell.finish();
            // drawn or as .notdef, each character extracts as itself
            EXPECT_EQ(squeeze(pdftotext(cell.path)), "EAN5901234123457");
            const int notdefs = testsupport::notdefGlyphs(cell.path);
            if (fallbacks) {
                EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
                EXPECT_EQ(notdefs, 0);
                continue;
            }
            // the 13 digits (and with the zeroed table the letters too)
            EXPECT_EQ(notdefs, d == damagedfont::Damage::ZeroedGlyf ? 16 : 13);
            ASSERT_EQ(j.job.errors.size(), 1u) << j.job.errorstr;
            const String& said = j.job.errors[0];
            EXPECT_EQ(said.Pos("第"), 1) << said;  // page, record and element first
            EXPECT_GT(said.Pos("text："), 0) << said;
            EXPECT_GT(said.Pos("no glyph for "), 0) << said;
            EXPECT_GT(said.Pos("U+0035 U+0039 U+0030 U+0031 U+0032 U+0033 U+0034 U+0037 in font"), 0) << said;
            EXPECT_GT(said.Pos("damaged"), 0) << said;
        }
    }
}

// A pattern handle serves only the writer and document that made it.
TEST(Lines, PatternIsMadeAgainForEveryDocumentAndWriter)
{
    testsupport::ProgramFolder folder;
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::black);
    ASSERT_TRUE(tile.save(folder.path("tile.png")));
    Job j;
    htext t;
    plain(t, "PATTERN", "6");
    t.pattern = String(folder.path("tile.png"));
    t.xlines = 10;
    t.ylines = 20;
    auto draw = [&](Cell& cell) {
        j.job.DrawTextA(cell.p, 0, 0, &t);
        EXPECT_GE(t.patternid, 0);
        cell.finish();
        EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
        Ink k = inkof(testsupport::renderPdfPageGray(cell.path, 0, 72), 72);
        EXPECT_TRUE(k.any) << cell.path;
    };
    Cell first("pattern1.pdf");
    draw(first);
    ++j.job.docno;
    Cell second("pattern2.pdf");
    draw(second);
    Cell twin("pattern-twin.pdf");  // the twin writer, same document count
    draw(twin);
}

// On the plates a plain line lies inside the element's rectangle in dots.
TEST(Lines, PlateTextLiesInItsRectangle)
{
    htext t;
    plain(t, "Plate");
    t.l = 10, t.t = 20, t.w = 30, t.h = 10;
    t.align = "center";
    const Dots d = plateDots(t);
    ASSERT_GE(d.x1, 0);
    EXPECT_GE(d.x0, 118);
    EXPECT_GE(d.y0, 236);
    EXPECT_LE(d.x1, 472);
    EXPECT_LE(d.y1, 354);
}

TEST(Lines, FontsAreEmbeddedSubsetsAndVerticalTextIsIdentityV)
{
    Job j;
    Cell cell("fonts.pdf");
    htext a;
    plain(a, "中文 Latin");
    j.job.DrawTextA(cell.p, 0, 0, &a);
    htext v;
    plain(v, "竖排");
    v.vertical = true;
    v.fontname = "宋体";
    v.fontsize = "12";
    j.job.DrawTextA(cell.p, 0, 0, &v);
    cell.finish();
    auto r = testsupport::runTool({"pdffonts", cell.path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Identity-V"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Identity-H"), std::string::npos) << r.output;
    std::istringstream lines(r.output);
    std::string line;
    int fonts = 0;
    while (std::getline(lines, line)) {
        if (line.find("CID") == std::string::npos) continue;
        ++fonts;
        EXPECT_NE(line.find('+'), std::string::npos) << line;  // subset tag
        EXPECT_NE(line.find("yes yes"), std::string::npos) << line;  // embedded, subset
    }
    EXPECT_GE(fonts, 2);
}

// Chinese text in a font without CJK glyphs, or with no font name at all,
// is set in 宋体.
TEST(Lines, ChineseTextFallsBackToSongti)
{
    Job j;
    Cell cell("songti.pdf");
    for (const char* font : {"Arial", ""}) {
        htext t;
        plain(t, "中文", "5");
        t.rtf = rtfof("中文", 12, font);
        j.job.DrawTextA(cell.p, 0, 0, &t);
        cell.nextpage();
    }
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
    EXPECT_EQ(squeeze(pdftotext(cell.path, 1)), "中文");
    EXPECT_EQ(squeeze(pdftotext(cell.path, 2)), "中文");
}

// A failure that ends an element (a counter that is no number) still leaves
// the frame as it was, so the next element stands in place.
TEST(Lines, AnElementThatFailsLeavesTheFrame)
{
    Job j;
    Cell cell("throws.pdf");
    htext bad;
    plain(bad, "x");
    bad.expstr = "COUNT(a)";
    bad.degree = 90;
    EXPECT_THROW(j.job.DrawTextA(cell.p, 0, 0, &bad), EConvertError);
    ASSERT_NO_FATAL_FAILURE(drawNextInPlace(j, cell));
}

// An element with its own font settings draws only its first paragraph;
// the next element's paragraphs are all drawn again.
TEST(Lines, FirstParagraphOnlyHoldsForItsOwnElement)
{
    Job j;
    j.settings.textmode = 1;
    Cell cell("textmode.pdf");
    const char* two = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\pard\\f0\\fs24 {\\i One}\\par\\pard Two\\par}";
    htext line;
    plain(line, "", "5");
    line.rtf = two;
    line.t = 5, line.h = 10;
    j.job.DrawTextA(cell.p, 0, 0, &line);
    htext flow;
    plain(flow, "", "1");
    flow.rtf = two;
    flow.t = 30, flow.h = 20;
    j.job.DrawTextA(cell.p, 0, 0, &flow);
    cell.finish();
    EXPECT_EQ(squeeze(pdftotext(cell.path)), "OneOneTwo");
}

// Text turned by 90 degrees reaches the plates turned, inside its rectangle.
TEST(Lines, TurnedPlateTextStaysInItsRectangle)
{
    htext t;
    plain(t, "Upwards");
    t.l = 10, t.t = 20, t.w = 10, t.h = 30;
    t.degree = 90;
    t.align = "center";
    const Dots d = plateDots(t);
    ASSERT_GE(d.x1, 0);
    EXPECT_GE(d.x0, 118);
    EXPECT_GE(d.y0, 236);
    EXPECT_LE(d.x1, 236);
    EXPECT_LE(d.y1, 590);
    EXPECT_GT(d.y1 - d.y0, d.x1 - d.x0);  // runs up the plate
}

// A job draws the same elements record after record: a line drawn after
// lines of other settings comes out exactly as it does when drawn first.
TEST(Lines, EachSettingOfALineComesOutTheSameAfterOthersWereDrawn)
{
    struct {
        const char* what;
        void (*change)(htext&, DesignSettings&);
    } cases[] = {
        {"plain", [](htext&, DesignSettings&) {}},
        // The rich text's own font: the line does not change, but its style
        // now comes from the element (the cases after it).
        {"own font", [](htext& t, DesignSettings&) { t.fontname = "Arial"; }},
        {"own font size", [](htext& t, DesignSettings&) { t.fontname = "Arial", t.fontsize = "14"; }},
        {"other font", [](htext& t, DesignSettings&) { t.fontname = "SimHei"; }},
        {"colour", [](htext& t, DesignSettings&) { t.color = "fillcolor={cmyk 1 0 0 0}"; }},
        {"rich-text size", [](htext& t, DesignSettings&) { t.rtf = rtfof("Lot 42", 20); }},
        {"Chinese text", [](htext& t, DesignSettings&) { t.rtf = rtfof("批次 42"); }},
        {"width", [](htext& t, DesignSettings&) { t.w = 40; }},
        {"height", [](htext& t, DesignSettings&) { t.h = 4; }},
        {"alignment", [](htext& t, DesignSettings&) { t.rtf.qt().replace("\\pard", "\\pard\\qr"); }},
        {"fit", [](htext& t, DesignSettings&) { t.type = "6"; }},
        {"turn", [](htext& t, DesignSettings&) { t.degree = 90; }},
        {"letter spacing", [](htext& t, DesignSettings&) { t.letterspace = 20; }},
        {"horizontal scale", [](htext& t, DesignSettings&) { t.horizscale = 50; }},
        {"slant", [](htext& t, DesignSettings&) { t.angle = 10; }},
        {"bold", [](htext& t, DesignSettings&) { t.fontname = "Arial", t.stroke = true; }},
        {"underline", [](htext& t, DesignSettings&) { t.fontname = "Arial", t.underline = true; }},
        {"outline", [](htext& t, DesignSettings&) { t.pathwidth = 0.5; }},
        {"hollow", [](htext& t, DesignSettings&) { t.hollow = true; }},
        {"design font scale", [](htext&, DesignSettings& s) { s.fscale = 50; }},
        {"shrink limit", [](htext& t, DesignSettings& s) { t.type = "7", t.w = 8, s.shrinklimit = "90"; }},
        // Not in the line's font: from the shipped fallback fonts.
        {"fallback fonts", [](htext& t, DesignSettings&) { t.rtf = rtfof("Lot 가"); }},
    };
    const size_t n = std::size(cases);
    Job j;
    Cell cell("settings.pdf");
    auto draw = [&](size_t i) {
        DesignSettings kept = j.settings;
        htext t;
        plain(t, "Lot 42", "5");
        cases[i].change(t, j.settings);
        j.job.DrawTextA(cell.p, 0, 0, &t);
        j.settings = kept;
        cell.nextpage();
    };
    // First each case alone, in a thread that has drawn nothing before;
    // then all of them one after the other.
    for (size_t i = 0; i < n; ++i) std::thread([&] { draw(i); }).join();
    for (size_t i = 0; i < n; ++i) draw(i);
    cell.finish();
    ASSERT_TRUE(j.job.errors.empty()) << j.job.errors[0].toStdString();
    // Each page's content stream, as qpdf writes them in page order.
    std::string all = qdf(cell.path);
    std::vector<std::string> pages;
    for (size_t at = all.find("%% Contents for page"); at != std::string::npos;) {
        size_t next = all.find("%% Contents for page", at + 1);
        std::string page = all.substr(at, next == std::string::npos ? std::string::npos : next - at);
        page = page.substr(page.find("\nstream\n"));  // without the object's number
        pages.push_back(page.substr(0, page.find("endstream")));
        at = next;
    }
    ASSERT_EQ(pages.size(), 2 * n + 1);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(pages[n + i], pages[i]) << cases[i].what;
        if (i > 0 && std::string(cases[i].what) != "own font") {
            EXPECT_NE(pages[i], pages[0]) << cases[i].what;  // the case does change the line
        }
    }
}
