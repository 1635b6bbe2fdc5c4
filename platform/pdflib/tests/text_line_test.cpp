// Single text lines: fonts, embedding, fitting, styles, vertical writing and
// text on paths, checked with qpdf, pdffonts, pdftotext and MuPDF renders.
#include <cmath>
#include <cstring>

#include "damaged_font.h"
#include "text_state.h"
#include "text_testing.h"

using namespace texttest;

namespace {

const char* kLatin = "Tavik Label 2025";
const char* kChinese = "\xE4\xB8\xAD\xE6\x96\x87\xE6\xA0\x87\xE7\xAD\xBE";  // 中文标签

int darkPixels(const testsupport::GrayImage& img)
{
    int n = 0;
    for (auto v : img.pixels) n += v < 128;
    return n;
}

}  // namespace

TEST(TextLine, FontsOfEveryKindAreEmbeddedAsSubsetsAndTextExtractsExactly)
{
    Page pg("fonts.pdf", 400, 300);
    PDF* p = pg.p;
    // A collection face through a registered resource, families through fontconfig,
    // and an OpenType CFF font; Chinese text under encoding=winansi.
    PDF_set_option(p, "FontOutline={font0=wqy-microhei.ttc}");
    struct Row {
        const char* font;
        const char* text;
        const char* extra = "";
    } rows[] = {
        {"font0:0", kChinese},
        {"DejaVu Sans", kLatin},
        // BOM + 测试 ABC; the Latin letters come from the fallback font
        {"Droid Sans Fallback", "\xEF\xBB\xBF\xE6\xB5\x8B\xE8\xAF\x95 ABC", " fallbackfonts={{fontname={DejaVu Sans}}}"},
        {"Cantarell", "Cantarell OTF"},
        {"WenQuanYi Micro Hei", "\xE6\xB7\xB7\xE5\x90\x88 mixed 123"},
    };
    double y = 250;
    for (const Row& r : rows) {
        std::string opts = std::string("fontname={") + r.font + "} encoding=winansi embedding=true fontsize=20" + r.extra;
        PDF_fit_textline(p, r.text, 0, 20, y, opts.c_str());
        EXPECT_EQ(PDF_get_errnum(p), 0) << r.font << ": " << PDF_get_errmsg(p);
        y -= 45;
    }
    pg.finish();

    std::string report;
    EXPECT_TRUE(testsupport::qpdfCheck(pg.path, &report)) << report;
    auto fonts = pdffonts(pg.path);
    ASSERT_EQ(fonts.size(), 4u);  // WenQuanYi twice (resource and family) is one face, one font
    bool sawCff = false;
    for (const FontRow& f : fonts) {
        EXPECT_TRUE(f.embedded && f.subset && f.unicode) << f.name << " " << f.type;
        EXPECT_EQ(f.name.size() > 7 ? f.name[6] : ' ', '+') << f.name;
        sawCff = sawCff || f.type.find("Type 0C") != std::string::npos;
    }
    EXPECT_TRUE(sawCff);
    std::string text = pdftotext(pg.path);
    for (const Row& r : rows) {
        std::string want = r.text;
        if (want.rfind("\xEF\xBB\xBF", 0) == 0) want.erase(0, 3);
        EXPECT_NE(squeeze(text).find(squeeze(want)), std::string::npos) << want << " in:\n" << text;
    }
}

TEST(TextLine, ChineseSubsetStaysSmall)
{
    Page pg("small.pdf");
    PDF_fit_textline(pg.p, kChinese, 0, 10, 100, "fontname={Droid Sans Fallback} fontsize=12");
    pg.finish();
    // The whole face is several megabytes; four glyphs are a few kilobytes.
    EXPECT_LT(std::filesystem::file_size(pg.path), 40000u);
}

TEST(TextLine, FittedInkLiesInsideItsBox)
{
    Page pg("fit.pdf", 400, 400);
    PDF* p = pg.p;
    struct Case {
        const char* method;
        const char* font;
        const char* text;
        double x, y, w, h;
    } cases[] = {
        {"meet", "DejaVu Sans", "Wide gypsy text for meet", 20, 330, 200, 40},
        {"meet", "WenQuanYi Micro Hei", kChinese, 250, 330, 120, 60},
        {"entire", "DejaVu Sans", "Entire jig", 20, 240, 300, 50},
        {"entire", "Droid Sans Fallback", kChinese, 20, 160, 150, 60},
        {"auto", "DejaVu Sans", "A rather long line squeezed by auto fitting", 20, 90, 160, 25},
        {"auto", "WenQuanYi Micro Hei", "\xE8\x87\xAA\xE5\x8A\xA8\xE7\xBC\xA9\xE5\xB0\x8F\xE4\xB8\xAD\xE6\x96\x87", 220, 90, 60, 20},
        {"meet", "@WenQuanYi Micro Hei", kChinese, 340, 100, 40, 200},  // vertical, in a tall box
    };
    for (const Case& c : cases) {
        std::string o = std::string("fontname={") + c.font + "} fontsize=40 fitmethod=" + c.method +
                        " shrinklimit=50% position={center center} boxsize={" + std::to_string(c.w) + " " +
                        std::to_string(c.h) + "}";
        PDF_fit_textline(p, c.text, 0, c.x, c.y, o.c_str());
        ASSERT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    }
    pg.finish();
    ASSERT_TRUE(testsupport::qpdfCheck(pg.path));
    const int dpi = 144;
    auto img = render(pg.path, 0, dpi);
    for (const Case& c : cases) {
        // Look a little around the box: ink found there must still be inside the box.
        Ink ink = inkIn(img, dpi, 400, c.x - 15, c.y - 15, c.x + c.w + 15, c.y + c.h + 15);
        ASSERT_TRUE(ink.any) << c.method << " " << c.text;
        const double tol = 1.0;
        EXPECT_GE(ink.x0, c.x - tol) << c.method << " " << c.text;
        EXPECT_LE(ink.x1, c.x + c.w + tol) << c.method << " " << c.text;
        EXPECT_GE(ink.y0, c.y - tol) << c.method << " " << c.text;
        EXPECT_LE(ink.y1, c.y + c.h + tol) << c.method << " " << c.text;
        if (std::string(c.method) == "entire") {  // stretched over the whole box
            EXPECT_GT(ink.x1 - ink.x0, c.w * 0.9) << c.text;
            EXPECT_GT(ink.y1 - ink.y0, c.h * 0.6) << c.text;
        } else {  // meet/auto: the box is used along at least one side
            EXPECT_TRUE(ink.x1 - ink.x0 > c.w * 0.85 || ink.y1 - ink.y0 > c.h * 0.6) << c.method << " " << c.text;
        }
    }
}

TEST(TextLine, TextWidthIsThePlacedWidth)
{
    Page pg("width.pdf");
    PDF* p = pg.p;
    const char* base = "fontname={DejaVu Sans} fontsize=10";
    double a = PDF_info_textline(p, "AB", 0, "textwidth", base);
    double b = PDF_info_textline(p, "CD", 0, "textwidth", base);
    double ab = PDF_info_textline(p, "ABCD", 0, "textwidth", base);
    EXPECT_GT(a, 10);
    EXPECT_NEAR(ab, a + b, 1e-6);  // no kerning asked: widths add up
    // Stretched into a box, the text is as wide as the box.
    EXPECT_NEAR(PDF_info_textline(p, "AB", 0, "textwidth", "fontname={DejaVu Sans} fontsize=10 boxsize={50 20} fitmethod=entire"),
                50, 1e-6);
    // Character spacing in percent of the font size adds between characters.
    double spaced = PDF_info_textline(p, "ABCD", 0, "textwidth", "fontname={DejaVu Sans} fontsize=10 charspacing=10%");
    EXPECT_NEAR(spaced, ab + 3 * 1.0, 1e-6);
    double scaled = PDF_info_textline(p, "ABCD", 0, "textwidth", "fontname={DejaVu Sans} fontsize=10 horizscaling=50%");
    EXPECT_NEAR(scaled, ab / 2, 1e-6);
    double kerned = PDF_info_textline(p, "AVAV", 0, "textwidth", "fontname={DejaVu Sans} fontsize=10 kerning=true");
    double plain = PDF_info_textline(p, "AVAV", 0, "textwidth", base);
    EXPECT_LT(kerned, plain);
    // Shaped for vertical writing first, the same text still kerns across.
    PDF_info_textline(p, "VAVA", 0, "textwidth", "fontname={@DejaVu Sans} fontsize=10 kerning=true");
    EXPECT_LT(PDF_info_textline(p, "VAVA", 0, "textwidth", "fontname={DejaVu Sans} fontsize=10 kerning=true"),
              PDF_info_textline(p, "VAVA", 0, "textwidth", base));
    EXPECT_EQ(PDF_info_textline(p, "AVAV", 0, "textwidth", "fontname={DejaVu Sans} fontsize=10 kerning=true"), kerned);
    pg.finish();
}

// The descender tells where the baseline of a line placed by its bottom lies:
// fonts with very different descenders, and a line scaled into a box.
TEST(TextLine, DescenderPutsTheBaselineOfALinePlacedByItsBottom)
{
    Page pg("descender.pdf");
    PDF* p = pg.p;
    const char* cases[] = {
        "fontname={Liberation Sans} fontsize=20",
        "fontname={Noto Serif CJK SC} fontsize=20",
        "fontname={Noto Serif CJK SC} fontsize=20 boxsize={200 10} fitmethod=meet",
    };
    double d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = PDF_info_textline(p, "Ag", 0, "descender", cases[i]);
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
        EXPECT_LT(d[i], 0) << cases[i];
        PDF_fit_textline(p, "Ag", 0, 20, 50, cases[i]);
        pg.nextPage();
    }
    pg.finish();
    EXPECT_GT(std::abs(d[1] - d[0]), 0.5);  // the fonts differ enough to show a fixed guess
    for (int i = 0; i < 3; ++i) {
        auto g = testsupport::pageGlyphs(pg.path, i + 1);
        ASSERT_FALSE(g.empty()) << cases[i];
        EXPECT_NEAR(pg.height - g[0].y, 50 - d[i], 0.05) << cases[i];
    }
    EXPECT_EQ(PDF_info_textline(p, "Ag", 0, "ascender", "fontname={Liberation Sans} fontsize=20"), 0);
    EXPECT_NE(PDF_get_errnum(p), 0);
}

TEST(TextLine, ErrorsGiveTheirMessageAndDrawNothing)
{
    Page pg("errors.pdf");
    PDF* p = pg.p;
    PDF_set_option(p, "FontOutline={font7=no-such-font-file.ttf}");
    PDF_fit_textline(p, "x", 0, 10, 10, "fontname={font7} fontsize=10");
    EXPECT_GT(PDF_get_errnum(p), 0);
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "Couldn't open font file"), nullptr) << PDF_get_errmsg(p);
    EXPECT_EQ(PDF_load_font(p, "/nonexistent/folder/x.ttf", 0, "winansi", ""), -1);
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "Couldn't open font file"), nullptr) << PDF_get_errmsg(p);

    // A successful call clears the error.
    PDF_fit_textline(p, "ok", 0, 10, 150, "fontname={DejaVu Sans} fontsize=10");
    EXPECT_EQ(PDF_get_errnum(p), 0);
    EXPECT_STREQ(PDF_get_errmsg(p), "");

    // An empty text: nothing drawn, no error.
    PDF_fit_textline(p, "", 0, 10, 10, "fontname={DejaVu Sans} fontsize=10");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);

    // A zero-size box cannot take a fitted text.
    PDF_fit_textline(p, "zero", 0, 10, 10, "fontname={DejaVu Sans} fontsize=10 boxsize={0 10} fitmethod=meet");
    EXPECT_GT(PDF_get_errnum(p), 0);
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "too small"), nullptr) << PDF_get_errmsg(p);

    // A glyph the font lacks, without a fallback: the rest is drawn, the
    // character is reported.
    PDF_fit_textline(p, "A\xE4\xB8\xAD", 0, 10, 100, "fontname={DejaVu Sans} fontsize=10");
    EXPECT_EQ(PDF_get_errnum(p), 2700);
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "U+4E2D"), nullptr) << PDF_get_errmsg(p);
    // A fallback font that has it: no error, and the reader gets the text.
    PDF_fit_textline(p, "B\xE4\xB8\xAD", 0, 10, 60,
                     "fontname={DejaVu Sans} fontsize=10 fallbackfonts={{fontname={Droid Sans Fallback} encoding=unicode}}");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    // Bad options name what is wrong.
    PDF_fit_textline(p, "x", 0, 10, 10, "fontname={DejaVu Sans} fontsize=10 textrendering=9");
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "textrendering"), nullptr) << PDF_get_errmsg(p);
    pg.finish();

    EXPECT_TRUE(testsupport::qpdfCheck(pg.path));
    std::string text = squeeze(pdftotext(pg.path));
    EXPECT_NE(text.find("ok"), std::string::npos) << text;
    EXPECT_NE(text.find("B\xE4\xB8\xAD"), std::string::npos) << text;
    EXPECT_NE(text.find("A\xE4\xB8\xAD"), std::string::npos) << text;  // .notdef still extracts as the character
    EXPECT_EQ(text.find("zero"), std::string::npos) << text;
}

TEST(TextLine, EightBitCodePageTextShowsTheSameCharacters)
{
    Page pg("gbk.pdf");
    // 中文 in GBK, and the font name 文泉驿微米黑 in GBK in the option list.
    const char gbkText[] = "\xD6\xD0\xCE\xC4";
    std::string opts = "fontname={\xCE\xC4\xC8\xAA\xD2\xDD\xCE\xA2\xC3\xD7\xBA\xDA} fontsize=20 encoding=winansi";
    PDF_fit_textline(pg.p, gbkText, 0, 20, 100, opts.c_str());
    EXPECT_EQ(PDF_get_errnum(pg.p), 0) << PDF_get_errmsg(pg.p);
    pg.finish();
    EXPECT_EQ(squeeze(pdftotext(pg.path)), "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST(TextLine, StylesChangeTheInkAsAsked)
{
    // Each style on its own page, compared with the plain line.
    struct Case {
        const char* opts;
        int expect;  // +1 more ink than plain, -1 less
    } cases[] = {
        {"fontstyle=bold", +1},          // no bold face behind a file resource: synthetic bold
        {"fakebold=true", +1},
        {"underline=true", +1},
        {"textrendering=1 strokewidth=0.3", -1},  // outline only
        {"textrendering=3", -1},                  // invisible
    };
    Page pg("styles.pdf", 300, 80);
    PDF* p = pg.p;
    PDF_set_option(p, "FontOutline={font1=DejaVuSans.ttf}");
    const char* plain = "fontname={font1} fontsize=30 fillcolor={gray 0}";
    PDF_fit_textline(p, "Styled", 0, 20, 30, plain);
    for (const Case& c : cases) {
        pg.nextPage();
        std::string o = std::string(plain) + " " + c.opts;
        PDF_fit_textline(p, "Styled", 0, 20, 30, o.c_str());
        EXPECT_EQ(PDF_get_errnum(p), 0) << c.opts << ": " << PDF_get_errmsg(p);
    }
    pg.finish();
    ASSERT_TRUE(testsupport::qpdfCheck(pg.path));
    int base = darkPixels(render(pg.path, 0, 72));
    ASSERT_GT(base, 100);
    for (size_t i = 0; i < std::size(cases); ++i) {
        int n = darkPixels(render(pg.path, static_cast<int>(i) + 1, 72));
        if (cases[i].expect > 0) EXPECT_GT(n, base * 1.05) << cases[i].opts;
        else EXPECT_LT(n, base * 0.8) << cases[i].opts;
    }
    // Italic slants: the ink of a slanted "l" is wider than the upright one.
    Page it("italic.pdf", 100, 100);
    PDF_fit_textline(it.p, "l", 0, 20, 20, "fontname={DejaVu Sans} fontsize=60");
    it.nextPage();
    PDF_fit_textline(it.p, "l", 0, 20, 20, "fontname={DejaVu Sans} fontsize=60 italicangle=-20");
    it.finish();
    Ink up = inkIn(render(it.path, 0, 144), 144, 100), slant = inkIn(render(it.path, 1, 144), 144, 100);
    EXPECT_GT(slant.x1 - slant.x0, (up.x1 - up.x0) + 10);
}

TEST(TextLine, VerticalTextRunsDownwards)
{
    Page pg("vertical.pdf", 200, 300);
    PDF* p = pg.p;
    // 二 (wide) above two 丨 (tall strokes): which one comes first shows the direction.
    PDF_fit_textline(p, "\xE4\xBA\x8C\xE4\xB8\xA8\xE4\xB8\xA8", 0, 80, 40,
                     "fontname={@WenQuanYi Micro Hei} fontsize=40 encoding=winansi");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    pg.finish();
    ASSERT_TRUE(testsupport::qpdfCheck(pg.path));
    auto fonts = testsupport::runTool({"pdffonts", pg.path});
    EXPECT_NE(fonts.output.find("Identity-V"), std::string::npos) << fonts.output;
    auto img = render(pg.path, 0, 72);
    Ink all = inkIn(img, 72, 300);
    ASSERT_TRUE(all.any);
    EXPECT_GT(all.y1 - all.y0, 2.5 * (all.x1 - all.x0));  // a column, not a row
    EXPECT_GE(all.y0, 40 - 1);                             // placed above the reference point
    // The top cell holds the wide character, the bottom one a tall stroke.
    Ink top = inkIn(img, 72, 300, 0, all.y1 - 28, 200, 300);
    Ink bottom = inkIn(img, 72, 300, 0, 0, 200, all.y0 + 28);
    EXPECT_GT(top.x1 - top.x0, top.y1 - top.y0);
    EXPECT_LT(bottom.x1 - bottom.x0, 0.5 * (bottom.y1 - bottom.y0));
    EXPECT_EQ(squeeze(pdftotext(pg.path)), "\xE4\xBA\x8C\xE4\xB8\xA8\xE4\xB8\xA8");
}

TEST(TextLine, TextFollowsACircularArcPath)
{
    Page pg("arc.pdf", 300, 200);
    PDF* p = pg.p;
    // The arc of a 120-wide element bulging 40 upwards, relative to (90, 60).
    int path = PDF_add_path_point(p, -1, 0, 0, "move", "");
    ASSERT_GE(path, 0);
    EXPECT_EQ(PDF_add_path_point(p, path, 60, 40, "control", ""), path);
    EXPECT_EQ(PDF_add_path_point(p, path, 120, 0, "circular", ""), path);
    std::string o = "fontname={DejaVu Sans} fontsize=14 fitmethod=entire boxsize={120 30} position={center top} textpath={path=" +
                    std::to_string(path) + "}";
    PDF_fit_textline(p, "ARCHED TEXT", 0, 90, 60, o.c_str());
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_fit_textline(p, "x", 0, 90, 60, "fontname={DejaVu Sans} fontsize=14 textpath={path=99}");
    EXPECT_GT(PDF_get_errnum(p), 0);
    PDF_fit_textline(p, "x", 0, 90, 60, "fontname={DejaVu Sans} fontsize=14 textpath={path=1e300}");
    EXPECT_NE(std::string(PDF_get_errmsg(p)).find("Path handle 1e+300 is not valid"), std::string::npos)
        << PDF_get_errmsg(p);
    EXPECT_EQ(PDF_add_path_point(p, path, 1, 1, "bezier", ""), -1);
    pg.finish();
    ASSERT_TRUE(testsupport::qpdfCheck(pg.path));
    auto img = render(pg.path, 0, 144);
    Ink ink = inkIn(img, 144, 200);
    ASSERT_TRUE(ink.any);
    // Hanging below the arc: the ink stays under its top (100) and spreads along its width.
    EXPECT_LE(ink.y1, 100 + 1);
    EXPECT_GT(ink.x1 - ink.x0, 90);
    // The ends of the arc are low, its middle high.
    Ink left = inkIn(img, 144, 200, ink.x0, 0, ink.x0 + 15, 200);
    Ink middle = inkIn(img, 144, 200, 140, 0, 160, 200);
    EXPECT_GT(middle.y1, left.y1 + 15);
}

TEST(TextLine, FitsInTheJobsMillimetreFrameWhenRotated)
{
    // As the job draws: millimetre units, origin at the element's centre, rotated.
    const double k = 2.83465;
    Page pg("frame.pdf", 100 * k, 60 * k);
    PDF* p = pg.p;
    PDF_scale(p, k, k);
    PDF_translate(p, 50, 30);
    PDF_rotate(p, 90);
    PDF_fit_textline(p, kChinese, 0, -15, -5,
                     "fontname={WenQuanYi Micro Hei} fontsize=8 boxsize={30 10} fitmethod=meet position={center center}");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    pg.finish();
    auto img = render(pg.path, 0, 144);
    Ink ink = inkIn(img, 144, 60 * k);
    ASSERT_TRUE(ink.any);
    // The 30 x 10 box turned upright: 45..55 mm across, 15..45 mm up.
    EXPECT_GE(ink.x0, 45 * k - 1);
    EXPECT_LE(ink.x1, 55 * k + 1);
    EXPECT_GE(ink.y0, 15 * k - 1);
    EXPECT_LE(ink.y1, 45 * k + 1);
    EXPECT_GT(ink.y1 - ink.y0, 25 * k);  // meet: the text uses the box's length
}

TEST(TextLine, GridCharactersStayInTheirCellsWithEveryPlacement)
{
    // The random grid's option lists as written: a fixed head with double
    // blanks, a colour, the cell's box, one of six placements and a style.
    const std::string head = "fitmethod=entire fontname={Arial} embedding=true  encoding=winansi horizscaling=100 "
                             "italicangle=0 kerning=true charspacing=0%  fontsize=10 fillcolor={rgb 0 0 0.501960784313725}";
    const char* placements[] = {"stamp=ll2ur", "stamp=ul2lr", "orientate=north",
                                "orientate=east", "orientate=south", "orientate=west"};
    const char* styles[] = {"fontstyle=normal", "fontstyle=italic"};
    struct Cell {
        std::string opts;
        double x, y;  // the box's lower-left corner; the box is 32 x 32
    };
    std::vector<Cell> cells;
    Page pg("grid.pdf", 520, 200);
    PDF* p = pg.p;
    for (int i = 0; i < 12; ++i) {
        Cell c{head + " boxsize={32 32} " + placements[i % 6] + " " + styles[i / 6], 10 + 42.0 * (i % 12), 130};
        PDF_fit_textline(p, "W", 0, c.x, c.y, c.opts.c_str());
        EXPECT_EQ(PDF_get_errnum(p), 0) << c.opts << ": " << PDF_get_errmsg(p);
        cells.push_back(c);
    }
    // A long stamp runs along its box's diagonal.
    PDF_fit_textline(p, "ABCDEFGHIJKL", 0, 10, 10, (head + " boxsize={240 100} stamp=ll2ur").c_str());
    PDF_fit_textline(p, "ABCDEFGHIJKL", 0, 270, 10, (head + " boxsize={240 100} stamp=ul2lr").c_str());
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    EXPECT_NEAR(PDF_info_textline(p, "AB", 0, "textwidth", "fontname={DejaVu Sans} fontsize=10 boxsize={100 100} stamp=ll2ur"),
                PDF_info_textline(p, "AB", 0, "textwidth", "fontname={DejaVu Sans} fontsize=10 boxsize={100 100} stamp=ul2lr"),
                1e-9);
    PDF_fit_textline(p, "W", 0, 10, 10, (head + " boxsize={32 32} stamp=diagonal").c_str());
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "'stamp'"), nullptr) << PDF_get_errmsg(p);
    pg.finish();
    ASSERT_TRUE(testsupport::qpdfCheck(pg.path));

    const int dpi = 144;
    auto img = render(pg.path, 0, dpi);
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.opts);
        Ink ink = inkIn(img, dpi, 200, c.x - 4, c.y - 4, c.x + 36, c.y + 36);
        ASSERT_TRUE(ink.any);
        // Upright characters keep to the box; the synthetic slant of italic
        // leans past it, but stays in the cell's margin of a tenth (4 units).
        const double tol = c.opts.find("italic") == std::string::npos ? 1 : 4;
        EXPECT_GE(ink.x0, c.x - tol);
        EXPECT_LE(ink.x1, c.x + 32 + tol);
        EXPECT_GE(ink.y0, c.y - tol);
        EXPECT_LE(ink.y1, c.y + 32 + tol);
        EXPECT_GT(ink.x1 - ink.x0, 32 * 0.4);  // fitted to the cell, not left at ten units
        EXPECT_GT(ink.y1 - ink.y0, 32 * 0.4);
    }
    for (double x0 : {10.0, 270.0}) {
        SCOPED_TRACE(x0);
        Ink all = inkIn(img, dpi, 200, x0 - 5, 5, x0 + 245, 115);
        ASSERT_TRUE(all.any);
        EXPECT_GE(all.x0, x0 - 1);
        EXPECT_LE(all.x1, x0 + 241);
        EXPECT_GE(all.y0, 9);
        EXPECT_LE(all.y1, 111);
        EXPECT_GT(all.x1 - all.x0, 150);  // as large as the box allows
        Ink left = inkIn(img, dpi, 200, x0, 5, x0 + 60, 115), right = inkIn(img, dpi, 200, x0 + 180, 5, x0 + 240, 115);
        ASSERT_TRUE(left.any && right.any);
        const double rise = (right.y0 + right.y1) / 2 - (left.y0 + left.y1) / 2;
        if (x0 < 100) EXPECT_GT(rise, 30);  // lower left to upper right
        else EXPECT_LT(rise, -30);          // upper left to lower right
    }
}

TEST(TextLine, PathsOfARecordEndWithItsPageAndEarlierOnesStay)
{
    std::string out = tempFile("paths.pdf");
    PDF* p = PDF_new();
    ASSERT_EQ(PDF_begin_document(p, out.c_str(), 0, ""), 1);
    // made before any page: serves every page of the document
    int shared = PDF_add_path_point(p, -1, 0, 0, "move", "");
    PDF_add_path_point(p, shared, 100, 0, "control", "");
    const char* opts = "fontname={DejaVu Sans} fontsize=10 textpath={path=%d}";
    char buf[128];
    int last = -1;
    for (int record = 0; record < 500; ++record) {
        PDF_begin_page_ext(p, 200, 100, "");
        // an arc per record, as the arched-text renderer builds it, never deleted
        last = PDF_add_path_point(p, -1, 0, 0, "move", "");
        PDF_add_path_point(p, last, 50, 20, "control", "");
        PDF_add_path_point(p, last, 100, 0, "circular", "");
        std::snprintf(buf, sizeof buf, opts, last);
        PDF_fit_textline(p, "arc", 0, 20, 20, buf);
        std::snprintf(buf, sizeof buf, opts, shared);
        PDF_fit_textline(p, "line", 0, 20, 60, buf);
        EXPECT_EQ(PDF_get_errnum(p), 0) << record << ": " << PDF_get_errmsg(p);
        PDF_end_page_ext(p, "");
    }
    EXPECT_EQ(pdflib::textState(p).paths.size(), 1u);  // the shared one
    PDF_begin_page_ext(p, 200, 100, "");
    std::snprintf(buf, sizeof buf, opts, last);
    PDF_fit_textline(p, "gone", 0, 20, 20, buf);
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "unknown"), nullptr) << PDF_get_errmsg(p);
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_delete(p);
    EXPECT_TRUE(testsupport::qpdfCheck(out));
    EXPECT_EQ(testsupport::pdfPageCount(out), 501);
}

TEST(TextLine, TheSameJobWritesTheSameFileWhateverOrderTheFontsWereLoadedIn)
{
    // Two writers draw the same page; the second loaded its fonts the other
    // way round first, so its faces lie elsewhere in memory.
    const char* fonts[] = {"DejaVu Sans", "WenQuanYi Micro Hei", "Droid Sans Fallback", "Cantarell"};
    const char* texts[] = {kLatin, kChinese, kChinese, kLatin};
    std::string files[2];
    for (int w = 0; w < 2; ++w) {
        files[w] = tempFile("same" + std::to_string(w) + ".pdf");
        PDF* p = PDF_new();
        if (w == 1) {
            for (int i = 3; i >= 0; --i) EXPECT_GE(PDF_load_font(p, fonts[i], 0, "unicode", ""), 0) << fonts[i];
        }
        ASSERT_EQ(PDF_begin_document(p, files[w].c_str(), 0, ""), 1) << PDF_get_errmsg(p);
        PDF_begin_page_ext(p, 300, 200, "");
        double y = 170;
        for (int i = 0; i < 4; ++i) {
            std::string o = std::string("fontname={") + fonts[i] + "} fontsize=12";
            PDF_fit_textline(p, texts[i], 0, 10, y, o.c_str());
            EXPECT_EQ(PDF_get_errnum(p), 0) << fonts[i] << ": " << PDF_get_errmsg(p);
            y -= 30;
        }
        PDF_end_page_ext(p, "");
        PDF_end_document(p, "");
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
        PDF_delete(p);
    }
    EXPECT_TRUE(testsupport::qpdfCheck(files[0]));
    EXPECT_EQ(readback::readBytes(files[0]), readback::readBytes(files[1]));
}

// A job's writer keeps the last subset of each face for its next
// document; each document must still embed the glyphs of its own texts,
// as a writer that wrote nothing before it would.
TEST(TextLine, EveryDocumentOfAWriterEmbedsItsOwnGlyphs)
{
    const char* kCjk = "fontname={Noto Serif CJK SC} fontsize=14";
    const char* kCjkVertical = "fontname={@Noto Serif CJK SC} fontsize=14";
    const char* kLatinFont = "fontname={Liberation Sans} fontsize=14";
    struct Line {
        const char* text;
        const char* options;
    };
    // 产品 (product) with digits; 批号 (batch number).
    const std::vector<std::vector<Line>> docs = {
        {{"\xE4\xBA\xA7\xE5\x93\x81" "123", kCjk}, {"B000123", kLatinFont}},
        {{"\xE4\xBA\xA7\xE5\x93\x81" "312", kCjk}, {"B000321", kLatinFont}},     // the same glyphs
        {{"\xE4\xBA\xA7\xE5\x93\x81" "124", kCjk}, {"B000124", kLatinFont}},     // as many, one other
        {{"\xE6\x89\xB9\xE5\x8F\xB7", kCjkVertical}, {"\xE4\xBA\xA7\xE5\x93\x81" "124", kCjk}},  // both directions
        {{"\xE4\xBA\xA7\xE5\x93\x81", kCjk}},                                   // fewer, Latin font unused
        {{"\xE4\xBA\xA7\xE5\x93\x81" "123", kCjk}, {"B000123", kLatinFont}},     // the first ones again
    };
    auto write = [](PDF* p, const std::string& path, const std::vector<Line>& lines) {
        ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1) << PDF_get_errmsg(p);
        PDF_begin_page_ext(p, 300, 200, "");
        double y = 20;
        for (const Line& l : lines) {
            PDF_fit_textline(p, l.text, 0, 20, y, l.options);
            EXPECT_EQ(PDF_get_errnum(p), 0) << l.text << ": " << PDF_get_errmsg(p);
            y += 60;
        }
        PDF_end_page_ext(p, "");
        PDF_end_document(p, "");
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    };
    PDF* job = PDF_new();
    for (size_t d = 0; d < docs.size(); ++d) {
        SCOPED_TRACE("document " + std::to_string(d));
        const std::string kept = tempFile("kept" + std::to_string(d) + ".pdf");
        const std::string fresh = tempFile("fresh" + std::to_string(d) + ".pdf");
        write(job, kept, docs[d]);
        PDF* alone = PDF_new();
        write(alone, fresh, docs[d]);
        PDF_delete(alone);
        std::string report;
        EXPECT_TRUE(testsupport::qpdfCheck(kept, &report)) << report;
        EXPECT_EQ(readback::readBytes(kept), readback::readBytes(fresh));
        std::string want;
        for (const Line& l : docs[d]) want += l.text;
        EXPECT_EQ(squeeze(pdftotext(kept)), squeeze(want));
    }
    PDF_delete(job);
}

// Jobs hand the writer the same option list record after record: a font
// that failed on one call must be tried again on the next, and a list that
// fails fails every time.
TEST(TextLine, ARepeatedOptionListTriesFailedFontsAgain)
{
    Page pg("repeated-options.pdf", 300, 80);
    PDF* p = pg.p;
    // A font that cannot be opened fails; registered again, the same list draws.
    const char* late = "fontname={font7} fontsize=20";
    PDF_set_option(p, "FontOutline={font7=no-such-font-file.ttf}");
    PDF_fit_textline(p, "Late", 0, 10, 40, late);
    EXPECT_NE(std::strstr(PDF_get_errmsg(p), "Couldn't open font file"), nullptr) << PDF_get_errmsg(p);
    PDF_set_option(p, "FontOutline={font7=DejaVuSans.ttf}");
    PDF_fit_textline(p, "Late", 0, 10, 40, late);
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);

    // Likewise a fallback font that could not be opened when the list was
    // first used.
    const char* fallback = "fontname={DejaVu Sans} fontsize=20 fallbackfonts={{fontname={font8} encoding=unicode}}";
    PDF_set_option(p, "FontOutline={font8=no-such-fallback.ttf}");
    PDF_fit_textline(p, "\xE4\xB8\xAD", 0, 150, 40, fallback);
    EXPECT_EQ(PDF_get_errnum(p), 2700) << PDF_get_errmsg(p);
    PDF_set_option(p, "FontOutline={font8=DroidSansFallbackFull.ttf}");
    PDF_fit_textline(p, "\xE4\xB8\xAD", 0, 150, 40, fallback);
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);

    // A box that does not read as numbers fails on every use, drawing nothing.
    const char* badbox = "fontname={DejaVu Sans} fontsize=20 boxsize={wide 10} fitmethod=meet";
    for (int i = 0; i < 2; ++i) {
        PDF_fit_textline(p, "Never", 0, 10, 10, badbox);
        EXPECT_NE(std::strstr(PDF_get_errmsg(p), "boxsize"), nullptr) << PDF_get_errmsg(p);
        EXPECT_EQ(PDF_info_textline(p, "Never", 0, "textwidth", badbox), 0);
        EXPECT_GT(PDF_get_errnum(p), 0);
    }

    pg.finish();

    ASSERT_TRUE(testsupport::qpdfCheck(pg.path));
    const std::string text = squeeze(pdftotext(pg.path, 1));
    EXPECT_NE(text.find("Late"), std::string::npos);
    EXPECT_EQ(text.find("Never"), std::string::npos);
}

// Text elements ask for the same graphics states record after record: each
// writer hands out its own handle for a list, and a list it refused is read
// again.
TEST(TextLine, KeptGraphicsStatesAreTheirWritersOwn)
{
    const char* list = "opacityfill=0.5 opacitystroke=0.5";
    PDF* none = PDF_new();
    EXPECT_EQ(PDF_create_text_gstate(none, list), -1);  // no document yet
    EXPECT_EQ(PDF_create_text_gstate(none, "opacityfill=7"), -1);
    PDF_delete(none);

    Page a("gstate-a.pdf"), b("gstate-b.pdf");
    int inA = PDF_create_text_gstate(a.p, list);
    ASSERT_GE(inA, 0) << PDF_get_errmsg(a.p);
    EXPECT_EQ(PDF_create_text_gstate(a.p, list), inA);
    EXPECT_EQ(PDF_create_gstate(a.p, list), inA);
    // The second writer has made other states first: its handles differ.
    PDF_create_gstate(b.p, "opacityfill=0.25");
    int inB = PDF_create_text_gstate(b.p, list);
    EXPECT_EQ(inB, PDF_create_gstate(b.p, list));
    // A bad list fails every time, and a good one after it clears the error.
    EXPECT_EQ(PDF_create_text_gstate(b.p, "opacityfill=7"), -1);
    EXPECT_EQ(PDF_create_text_gstate(b.p, "opacityfill=7"), -1);
    EXPECT_GT(PDF_get_errnum(b.p), 0);
    EXPECT_EQ(PDF_create_text_gstate(b.p, list), inB);
    EXPECT_EQ(PDF_get_errnum(b.p), 0);
    PDF_set_gstate(b.p, inB);
    EXPECT_EQ(PDF_get_errnum(b.p), 0) << PDF_get_errmsg(b.p);
    a.finish();
    b.finish();
}

// A font whose digits' glyphs are damaged in the file draws nothing for
// them in a reader: each line of them is reported as a missing glyph is
// (error 2700, the characters named, the rest drawn). A fallback font with
// sound digits draws them instead, with no error; a text flow reports them
// the same way.
TEST(TextLine, GlyphsADamagedFontCannotDrawAreReportedAsMissingOnes)
{
    const std::string digits = "5901234123457";
    const std::string listed = "U+0035 U+0039 U+0030 U+0031 U+0032 U+0033 U+0034 U+0037";
    for (auto d : {damagedfont::Damage::LocaPastTheEnd, damagedfont::Damage::ZeroedGlyf,
                   damagedfont::Damage::CompositeRing}) {
        SCOPED_TRACE(damagedfont::name(d));
        const std::string font = damagedfont::make(d, tempFile("damaged.ttf"));
        Page pg("damaged.pdf", 300, 150);
        PDF* p = pg.p;
        const std::string opts = "fontname={" + font + "} fontsize=20";
        PDF_fit_textline(p, ("EAN " + digits).c_str(), 0, 10, 110, opts.c_str());
        EXPECT_EQ(PDF_get_errnum(p), 2700);
        const std::string said = PDF_get_errmsg(p);
        EXPECT_NE(said.find("no glyph for "), std::string::npos) << said;
        EXPECT_NE(said.find(listed + " in font '" + font + "'"), std::string::npos) << said;
        EXPECT_NE(said.find("damaged"), std::string::npos) << said;
        const int tf = PDF_create_textflow(p, digits.c_str(), 0, opts.c_str());
        ASSERT_GE(tf, 0) << PDF_get_errmsg(p);
        EXPECT_STREQ(PDF_fit_textflow(p, tf, 10, 60, 290, 100, ""), "_error");
        EXPECT_NE(std::string(PDF_get_errmsg(p)).find(listed + " in the text flow's fonts"), std::string::npos)
            << PDF_get_errmsg(p);
        PDF_fit_textline(p, digits.c_str(), 0, 10, 20,
                         (opts + " fallbackfonts={{fontname={DejaVu Sans} encoding=unicode}}").c_str());
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
        pg.finish();
        EXPECT_TRUE(testsupport::qpdfCheck(pg.path));
        // The fallback's digits are on the page and read back.
        const Ink ink = inkIn(render(pg.path, 0, 100), 100, 150, 0, 0, 300, 50);
        EXPECT_TRUE(ink.any);
        EXPECT_GT(ink.x1 - ink.x0, 100);
        const std::string text = squeeze(pdftotext(pg.path));
        EXPECT_NE(text.find(digits), std::string::npos) << text;
    }
    // The font the damaged ones were made from draws them all.
    Page pg("sound.pdf", 300, 60);
    PDF_fit_textline(pg.p, digits.c_str(), 0, 10, 20, ("fontname={" + damagedfont::sourceFont() + "} fontsize=20").c_str());
    EXPECT_EQ(PDF_get_errnum(pg.p), 0) << PDF_get_errmsg(pg.p);
    pg.finish();
}
