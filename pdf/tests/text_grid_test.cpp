// Colour grids of text: single lines cut into coloured cells and flows cut
// into coloured pieces, with the colour export read back by Python's csv
// module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "text_fixture.h"

using namespace texttests;
using testsupport::pageGlyphs;
using testsupport::PageGlyph;

namespace {

// One page's glyphs without blanks. The three lists run in step: index k is the same character in
// each, so a colour or position can be looked up by the character's place in the text.
struct Drawn {
    std::u32string text;
    std::vector<unsigned> colours;
    std::vector<PageGlyph> glyphs;
};

// `page` counts from 1 here, while the page renderers used below count from 0.
Drawn drawn(const std::string& path, int page)
{
    Drawn d;
    for (const auto& g : pageGlyphs(path, page)) {
        // Blanks are dropped so that colour lists need no entry for them: "ab cdef" is compared as
        // the six characters "abcdef".
        if (g.c == U" ") continue;
        d.text += g.c;
        d.colours.push_back(g.color);
        d.glyphs.push_back(g);
    }
    return d;
}

// Widens byte by byte, which is right for ASCII only.
std::u32string u32(const char* s)
{
    std::u32string o;
    for (; *s; ++s) o += char32_t(*s);
    return o;
}

// The rows Python's csv module reads from the export file (GBK).
std::string csvrows(const std::string& file)
{
    // With newline='' the csv module sees the file's own line ends. Fields come back joined by
    // "|", so a test text must not hold that character.
    auto r = testsupport::runTool({"python3", "-c",
                                   "import csv,sys\n"
                                   "for row in csv.reader(open(sys.argv[1], encoding='gbk', newline='')):\n"
                                   "    print('|'.join(row))\n",
                                   file});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

// One grid and what its page must show. `randomchk` is 0 for colours in list order and 2 for a
// gradient; `colours` are 0xRRGGBB.
struct GridCase {
    const char* name;
    const char* type;  // "5": single-line cells; "1": flow pieces
    const char* text;
    int rows, cols, randomchk;
    const char* codecolor;
    const char* drawn;
    std::vector<unsigned> colours;  // per drawn character; empty: not compared
};

// Entry i is drawn on page i + 1, and the test below picks pages 1 and 4 by number, so new entries
// belong at the end. A gradient moves on with each character and stops short of its end colour:
// over four characters red is 0, 1/4, 2/4 and 3/4 of 255, that is 00, 40, 80, BF. Seven characters
// in three pieces fall 2, 2, 3. In a grid of 2 x 3 the colour index runs on from row to row, so
// with three colours the second row starts at red again.
const GridCase kGrids[] = {
    {"line cells in list order", "5", "ABCDEF", 1, 3, 0, "255_0_0:0_255_0:0_0_255", "ABCDEF",
     {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF}},
    {"line gradient from cmyk to rgb", "5", "ABCD", 1, 2, 2, "0_0_0_100:255_0_0", "ABCD", {0x000000, 0x400000, 0x800000, 0xBF0000}},
    {"line held-back black rows", "5", "ABCDEF", 3, 1, 0, "0_0_0_100", "ABCDEF", {0, 0, 0, 0, 0, 0}},
    {"line index past the list wraps", "5", "ABCDEF", 2, 1, 0, "255_0_0", "ABCDEF", {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}},
    {"flow pieces in list order", "1", "abcdef", 1, 3, 0, "255_0_0:0_255_0:0_0_255", "abcdef",
     {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF}},
    {"flow piece widened by its blank", "1", "ab cdef", 1, 3, 0, "255_0_0:0_255_0:0_0_255", "abcdef",
     {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF}},
    {"flow rows", "1", "abcdef", 2, 1, 0, "0_0_0_100:255_0_0", "abcdef", {0, 0, 0, 0xFF0000, 0xFF0000, 0xFF0000}},
    {"flow gradient", "1", "abcd", 1, 2, 2, "0_0_0:255_255_255", "abcd", {0x000000, 0x404040, 0x808080, 0xBFBFBF}},
    {"flow row rest joins the last piece", "1", "abcdefg", 1, 3, 0, "255_0_0:0_255_0:0_0_255", "abcdefg",
     {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, 0x0000FF}},
    // Grids of two rows and two columns or more make a flow of any type.
    {"type 5 grid of 2 x 2 as a flow", "5", "abcd", 2, 2, 0, "255_0_0:0_255_0:0_0_255:0_0_0", "abcd",
     {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}},
    {"type 6 grid of 2 x 3 as a flow", "6", "abcdef", 2, 3, 0, "255_0_0:0_255_0:0_0_255", "abcdef",
     {0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000, 0x00FF00, 0x0000FF}},
};

// Allows each channel a difference of 3 for rounding, so 0xFC0000 still passes for 0xFF0000 but
// 0xFB0000 does not.
bool near(unsigned a, unsigned b)
{
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 3) return false;
    return true;
}

}  // namespace

// Draws all grids into one document first, then reads each page back twice: as glyphs for text and
// colours, and as a rendering to prove that ink reaches the page.
TEST(Grids, CellsAndPiecesTakeTheirColours)
{
    Job j;
    Cell cell("grids.pdf");
    int page = 0;
    for (const auto& c : kGrids) {
        if (page++) cell.nextpage();
        htext t;
        plain(t, c.text, c.type);
        t.rows = c.rows;
        t.cols = c.cols;
        t.randomchk = c.randomchk;
        t.codecolor = c.codecolor;
        t.align = "left";
        j.job.DrawTextA(cell.p, 0, 0, &t);
    }
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
    for (size_t i = 0; i < std::size(kGrids); ++i) {
        const GridCase& c = kGrids[i];
        SCOPED_TRACE(c.name);
        Drawn d = drawn(cell.path, int(i) + 1);
        EXPECT_TRUE(d.text == u32(c.drawn));
        EXPECT_TRUE(inkof(testsupport::renderPdfPageGray(cell.path, int(i), 100), 100).any) << "nothing drawn";
        if (c.colours.empty()) continue;
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same k.
        ASSERT_EQ(d.colours.size(), c.colours.size());
        for (size_t k = 0; k < c.colours.size(); ++k)
            EXPECT_TRUE(near(d.colours[k], c.colours[k])) << k << ": " << std::hex << d.colours[k];
    }
    // The first grid's cells in an RGB rendering: red, green, blue thirds of its ink.
    {
        const int dpi = 150;
        auto img = testsupport::renderPdfPageRgb(cell.path, 0, dpi);
        Ink k = inkof(testsupport::renderPdfPageGray(cell.path, 0, dpi), dpi);
        ASSERT_TRUE(k.any);
        const int want[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        for (int third = 0; third < 3; ++third) {
            int hits = 0, other = 0;
            // Samples the middle 80 % of each third, e.g. 3.3 % to 30 % of the ink's width for the
            // first, to keep clear of the borders between colours.
            double x0 = k.left + (k.right - k.left) * (third + 0.1) / 3, x1 = k.left + (k.right - k.left) * (third + 0.9) / 3;
            for (double xm = x0; xm < x1; xm += 0.1)
                for (double ym = k.top; ym < k.bottom; ym += 0.1) {
                    // Millimetres to pixels: 25.4 mm is pixel 150 at 150 dpi. A step of 0.1 mm is
                    // about 0.6 pixel, so hits count samples, not distinct pixels.
                    const uint8_t* px = img.at(int(xm / 25.4 * dpi), int(ym / 25.4 * dpi));
                    // Pure red passes with 255, while a pale edge such as (255, 128, 128) reaches
                    // only 127 and is skipped.
                    if (std::max({255 - px[0], 255 - px[1], 255 - px[2]}) < 180) continue;  // paper, soft edges
                    bool match = std::abs(px[0] - want[third][0]) < 100 && std::abs(px[1] - want[third][1]) < 100 &&
                                 std::abs(px[2] - want[third][2]) < 100;
                    (match ? hits : other)++;
                }
            EXPECT_GT(hits, 50) << third;
            EXPECT_LT(other, hits / 10 + 5) << third;
        }
    }
    // Line cells follow each other; rows stand in bands from the top.
    Drawn cells = drawn(cell.path, 1);
    for (size_t k = 1; k < cells.glyphs.size(); ++k) EXPECT_GT(cells.glyphs[k].x, cells.glyphs[k - 1].x);
    Drawn rows = drawn(cell.path, 4);
    // Index 3 is D; y grows down the page.
    EXPECT_GT(rows.glyphs[3].y, rows.glyphs[0].y + 5);  // C D E F in the second band
}

// The order itself is not fixed, so only the absence of repeats within a round of three colours is
// checked.
TEST(Grids, RandomOrderTakesEveryColourBeforeRepeating)
{
    Job j;
    Cell cell("random.pdf");
    htext t;
    plain(t, "ABCDEF", "5");
    t.rows = 1;
    t.cols = 6;
    t.randomchk = 1;
    t.codecolor = "255_0_0:0_255_0:0_0_255";
    j.job.DrawTextA(cell.p, 0, 0, &t);
    htext f;
    plain(f, "abcdef", "1");
    // Sets the flow below the line's box, which ends at 40 mm, on the same page.
    f.t = 42, f.h = 10;
    f.rows = 1;
    f.cols = 3;
    f.randomchk = 1;
    f.codecolor = "255_0_0:0_255_0:0_0_255";
    j.job.DrawTextA(cell.p, 0, 0, &f);
    cell.finish();
    Drawn d = drawn(cell.path, 1);
    // Six characters of the line, then six of the flow; the ranges and indexes below rely on this
    // count.
    ASSERT_EQ(d.colours.size(), 12u);
    // Equal colours collapse in a set, so a size of 3 means three different ones.
    std::set<unsigned> first(d.colours.begin(), d.colours.begin() + 3), second(d.colours.begin() + 3, d.colours.begin() + 6);
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(second.size(), 3u);
    // Each flow piece holds two characters, so 6, 8 and 10 are the first characters of the three
    // pieces.
    std::set<unsigned> pieces = {d.colours[6], d.colours[8], d.colours[10]};
    EXPECT_EQ(pieces.size(), 3u);
}

TEST(Grids, ExportLinesReadBackWithCsv)
{
    Job j;
    j.settings.excelexport = 1;
    std::string file = tempfile("colors.csv");
    j.job.fp = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(j.job.fp);
    Cell cell("export.pdf");
    htext line;
    // The blank and the quote mark test the quoting: both must survive the csv reader unchanged.
    plain(line, "A \"B", "5");
    line.rows = 1;
    line.cols = 2;
    line.codecolor = "0_0_0_100";
    j.job.DrawTextA(cell.p, 0, 0, &line);
    htext flow;
    plain(flow, "ab", "1");
    flow.rows = 1;
    flow.cols = 1;
    flow.codecolor = "255_0_0";
    j.job.DrawTextA(cell.p, 0, 0, &flow);
    cell.finish();
    // Closing flushes the rows, so it has to come before Python opens the file; the pointer is
    // then cleared so that the job keeps no closed stream.
    std::fclose(j.job.fp);
    j.job.fp = nullptr;
    // Rows come in drawing order, each with an apostrophe before its text and then its colours,
    // written as CMYK or RGB as the element's list gave them.
    EXPECT_EQ(csvrows(file),
              "'A \"B|CMYK(0,0,0,100)|CMYK(0,0,0,100)|CMYK(0,0,0,100)\n"
              "'ab|RGB(255,0,0)|RGB(255,0,0)\n");
}
