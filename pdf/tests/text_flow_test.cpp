// Text elements set as one text flow: the fits by type, the measured search,
// coloured, superscript, resized and font-expression runs, colour-grid
// pieces with their export, and failures; scattered characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "base/i18.h"
#include "app/job_globals.h"
#include "testsupport/program_folder.h"
#include "text_fixture.h"

using namespace texttests;
using testsupport::pageGlyphs;
using testsupport::PageGlyph;

namespace {

const double kPt = 2.83465;

std::string squeeze(const std::string& s)
{
    std::string o;
    for (char ch : s)
        if (ch != ' ' && ch != '\n' && ch != '\r' && ch != '\f') o += ch;
    return o;
}

std::u32string text32(const std::vector<PageGlyph>& g)
{
    std::u32string s;
    for (const auto& x : g) s += x.c;
    return s;
}

const PageGlyph* find(const std::vector<PageGlyph>& g, char32_t c)
{
    for (const auto& x : g)
        if (x.c == std::u32string(1, c)) return &x;
    return nullptr;
}

}  // namespace

// Each fitting type places the flow where its kind says, in the element's
// box of 60 x 20 mm at (20, 20).
TEST(Flows, TypesPlaceTheFlowInTheirBoxes)
{
    Job j;
    Cell cell("types.pdf");
    const char* types[] = {"0", "1", "2", "3", "4"};
    for (int i = 0; i < 5; ++i) {
        if (i) cell.nextpage();
        htext t;
        plain(t, i == 3 ? "one two three four five six seven eight nine ten eleven twelve" : "Flow text", types[i]);
        t.rtf = rtfof(i == 3 ? "one two three four five six seven eight nine ten eleven twelve" : "Flow text", i == 3 ? 40 : 12);
        t.vposition = "center";
        j.job.tmargin = 0;
        j.job.DrawTextA(cell.p, 0, 0, &t);
    }
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(std::string("type ") + types[i]);
        Ink k = inkof(testsupport::renderPdfPageGray(cell.path, i, 100), 100);
        ASSERT_TRUE(k.any);
        EXPECT_GE(k.left, 20 - 0.5);
        EXPECT_LE(k.right, 80 + 0.5);
        EXPECT_GE(k.top, 20 - 0.5);
        if (i <= 1) { EXPECT_LE(k.bottom, 40.5); }              // shrunk into the box
        if (i == 2) { EXPECT_NEAR(k.bottom, 40, 2.5); }         // bottom aligned
        if (i == 3) { EXPECT_GT(k.bottom, 41); }                // runs on below the box
        if (i == 4) { EXPECT_NEAR(k.cy(), 30, 1.5); }           // centred
        if (i == 1) { EXPECT_LT(k.top, 23); }                   // from the top
    }
    EXPECT_DOUBLE_EQ(j.job.offset, 0);
}

// With nowrap a text one line too long shrinks until it keeps its own
// lines; a text that never fits still ends and is placed.
TEST(Flows, NowrapShrinksUntilTheLinesStayWhole)
{
    Job j;
    j.settings.nowrap = 1;
    Cell cell("nowrap.pdf");
    Cell measure("measure.pdf");
    j.job.PDFlib_p = measure.p;
    htext t;
    const char* text = "AAAA BBBB CCCC DDDD EEEE FFFF GGGG\nshort";
    plain(t, text, "1");
    t.rtf = rtfof(text, 14);
    j.job.DrawTextA(cell.p, 0, 0, &t);
    cell.nextpage();
    htext never;
    plain(never, "WWWWWWWWWWWWWWWWWWWW", "1");
    never.w = 0.3;
    never.rtf = rtfof("WWWWWWWWWWWWWWWWWWWW", 14);
    j.job.DrawTextA(cell.p, 0, 0, &never);
    cell.finish();
    j.job.PDFlib_p = nullptr;
    measure.finish();
    auto g = pageGlyphs(cell.path, 1);
    ASSERT_FALSE(g.empty());
    // Two lines: every glyph of the first line on one baseline.
    const PageGlyph* a = find(g, U'A');
    const PageGlyph* gg = find(g, U'G');
    const PageGlyph* s = find(g, U's');
    ASSERT_TRUE(a && gg && s);
    EXPECT_NEAR(a->y, gg->y, 0.1);
    EXPECT_GT(s->y, a->y + 1);
    // Shrunk below the run's 14 points at scale 0.3528 (one point per point).
    EXPECT_LT(a->size, 14.0 - 0.2);
    EXPECT_GT(a->size, 14.0 * 0.5);
    EXPECT_FALSE(pageGlyphs(cell.path, 2).empty());
}

// A flow run in a font that cannot be opened stops the element with the
// quoted font name and the language text; the next element stands in place.
TEST(Flows, MissingFontStopsTheElementAndTheNextStandsInPlace)
{
    testsupport::ProgramFolder folder;
    Job j;
    j.job.recno = 5;
    Cell cell("flowfont.pdf");
    htext bad;
    plain(bad, "Broken", "1");
    bad.fontname = "Broken";
    bad.degree = 45;
    j.job.DrawTextA(cell.p, 0, 0, &bad);
    EXPECT_EQ(j.job.errorstr, "\"Broken\"" + geti18("336"));
    EXPECT_EQ(j.job.recno, 1);
    EXPECT_NE(geti18("336"), "页");
    ASSERT_NO_FATAL_FAILURE(drawNextInPlace(j, cell));
}

// Coloured, superscript and resized-character runs.
TEST(Flows, RunVariantsColourRaiseAndResizeCharacters)
{
    Job j({"Colour"}, {{""}});
    j.job.numcolor = "0_0_0_100:255_0_0:0_0_255";
    struct Case {
        const char* run;
        int colorstart;
        const char* colourvalue;
        const char* drawn;
        std::vector<unsigned> colours;
    } cases[] = {
        {"A12", 1, "", "12", {0xFF0000, 0x0000FF}},
        {"ab", 2, "#FF0000#00FF00", "ab", {0xFF0000, 0x00FF00}},
        {"a b", 2, "21", "ab", {0x0000FF, 0xFF0000}},
        {"ab", 2, "1", "a", {0xFF0000}},
        {" 1", 1, "", "1", {0xFF0000}},  // a leading blank takes the run's options
    };
    Cell cell("variants.pdf");
    int page = 0;
    for (const auto& c : cases) {
        if (page++) cell.nextpage();
        j.pages.page[0]->m_pDataTable->Strings[0] = c.colourvalue;
        htext t;
        plain(t, c.run, "1");
        t.colorstart = c.colorstart;
        t.color_colname = "Colour";
        j.job.DrawTextA(cell.p, 0, 0, &t);
    }
    // Superscript: m^2 -> 2 at half size, raised.
    cell.nextpage();
    htext sup;
    plain(sup, "m^2", "1");
    sup.supcheck = 1;
    j.job.DrawTextA(cell.p, 0, 0, &sup);
    // Resized character from a FONTSIZE value.
    cell.nextpage();
    htext big;
    plain(big, "x", "1");
    big.expstr = "\"3_20_ABCDE\"+\"FONTSIZE\".substring(0,0)";
    j.job.DrawTextA(cell.p, 0, 0, &big);
    cell.finish();
    EXPECT_EQ(j.job.errorstr, "");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].run);
        auto g = pageGlyphs(cell.path, int(i) + 1);
        std::u32string drawn;
        std::vector<unsigned> colours;
        for (const auto& x : g)
            if (x.c != U" ") drawn += x.c, colours.push_back(x.color);
        std::u32string want;
        for (const char* q = cases[i].drawn; *q; ++q) want += char32_t(*q);
        EXPECT_TRUE(drawn == want);
        EXPECT_EQ(colours, cases[i].colours);
    }
    auto s = pageGlyphs(cell.path, int(std::size(cases)) + 1);
    const PageGlyph* m = find(s, U'm');
    const PageGlyph* two = find(s, U'2');
    ASSERT_TRUE(m && two);
    EXPECT_NEAR(two->size, m->size / 2, 0.2);
    EXPECT_LT(two->y, m->y - 1);  // raised (y runs down the page)
    auto r = pageGlyphs(cell.path, int(std::size(cases)) + 2);
    ASSERT_EQ(text32(r), U"ABCDE");
    EXPECT_NEAR(r[2].size, 20 * 0.3528 * kPt, 0.3);
    EXPECT_NEAR(r[0].size, 12 * 0.3528 * kPt, 0.3);
    EXPECT_NEAR(r[4].size, r[0].size, 0.01);
}

// A "fontname(" expression sets the matches in its own font and size.
TEST(Flows, FontExpressionSplitsTheRunAtItsMatches)
{
    Job j({"Code", "Other"}, {{"ab12cd", "xy34"}});
    Cell cell("fontexpr.pdf");
    htext t;
    plain(t, "[Code]", "1");
    t.expstr = "fontname(\"SimHei|20|[0-9]+\")";
    j.job.obj->AddCode("function fontname(s) { return s; }");
    j.job.obj->EndCode();
    j.job.DrawTextA(cell.p, 0, 0, &t);
    // Fewer than three fields: no match, the run keeps its font.
    htext few;
    plain(few, "[Other]", "1");
    few.expstr = "fontname(\"SimHei|20\")";
    few.t = 45;
    few.h = 10;
    j.job.DrawTextA(cell.p, 0, 0, &few);
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
    auto g = pageGlyphs(cell.path);
    ASSERT_EQ(text32(g), U"ab12cdxy34");
    EXPECT_NEAR(g[2].size, 20 * 0.3528 * kPt, 0.3);
    EXPECT_NEAR(g[0].size, g[5].size, 0.01);
    EXPECT_LT(g[0].size, g[2].size);
    auto fonts = testsupport::runTool({"pdffonts", cell.path}).output;
    EXPECT_NE(fonts.find("NotoSansCJKsc"), std::string::npos) << fonts;   // SimHei's stand-in
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;  // Arial's
}

// Scattered characters: at most randrows x randcols of them, all inside
// the element's box.
TEST(Flows, ScatteredCharactersStayInTheBox)
{
    Job j;
    Cell cell("scatter.pdf");
    htext t;
    plain(t, "ABCDEFGHIJKLMNOPQRST", "5");
    t.randflag = true;
    j.job.DrawTextA(cell.p, 0, 0, &t);
    cell.finish();
    EXPECT_EQ(squeeze(pdftotext(cell.path)).size(), 16u);
    Ink k = inkof(testsupport::renderPdfPageGray(cell.path, 0, 150), 150, 250);
    ASSERT_TRUE(k.any);
    EXPECT_GE(k.left, 19.5);
    EXPECT_LE(k.right, 80.5);
    EXPECT_GE(k.top, 19.5);
    EXPECT_LE(k.bottom, 40.5);
}

// Paragraphs of a rich text each start a line of the flow.
TEST(Flows, ParagraphsStartNewLines)
{
    Job j;
    Cell cell("paragraphs.pdf");
    htext t;
    plain(t, "", "1");
    t.rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\pard\\f0\\fs24 {\\b First}\\par\\pard\\fs24 Second\\par}";
    j.job.DrawTextA(cell.p, 0, 0, &t);
    cell.finish();
    auto g = pageGlyphs(cell.path);
    const PageGlyph* f = find(g, U'F');
    const PageGlyph* s = find(g, U'S');
    ASSERT_TRUE(f && s);
    EXPECT_GT(s->y, f->y + 5);
    EXPECT_NEAR(s->x, f->x, 0.5);
}

// Font sizes of lines and flows: the run's size scaled by fscale, or the
// element's own size where it wins.
TEST(Flows, FontSizesFollowScaleAndElementSettings)
{
    struct {
        const char* type;
        int fscale, textmode;
        const char* fontname;
        const char* fontsize;
        int runsize;
        double points;
    } cases[] = {
        {"7", 50, 1, "", "", 12, 6},          // line: 12 pt at 50 %
        {"7", 100, 1, "Arial", "8", 12, 8},   // line: the element's size
        {"1", 150, 1, "", "", 10, 15},        // flow: 10 pt at 150 %
        {"1", 150, 0, "", "8", 10, 12},       // flow: the element's 8 pt at 150 %
        {"1", 100, 1, "", "8", 10, 10},       // flow: textmode 1 keeps the run's
    };
    Cell cell("sizes.pdf");
    int page = 0;
    for (const auto& c : cases) {
        if (page++) cell.nextpage();
        Job j;
        j.settings.fscale = c.fscale;
        j.settings.textmode = c.textmode;
        htext t;
        plain(t, "Size", c.type);
        t.rtf = rtfof("Size", c.runsize);
        t.fontname = c.fontname;
        t.fontsize = c.fontsize;
        j.job.DrawTextA(cell.p, 0, 0, &t);
    }
    cell.finish();
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto g = pageGlyphs(cell.path, int(i) + 1);
        ASSERT_FALSE(g.empty()) << i;
        // Flows scale points to millimetres by 0.3528, lines by 1 / 2.83465.
        double want = cases[i].type[0] == '1' ? cases[i].points * 0.3528 * kPt : cases[i].points;
        EXPECT_NEAR(g[0].size, want, 0.05) << i;
    }
}
