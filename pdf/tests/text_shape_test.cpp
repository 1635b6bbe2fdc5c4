// Text on arcs and waves, arched characters, justified label boxes and
// curved micro-text, read back with MuPDF's text extraction.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "text_fixture.h"

using namespace texttests;
using testsupport::pageGlyphs;
using testsupport::PageGlyph;

namespace {

const double kPt = 2.83465;

// Glyph origin in the label's millimetres with y up from the label's centre.
struct P {
    double x, y;
};
P local(const PageGlyph& g) { return {g.x / kPt - 50, 30 - g.y / kPt}; }

// A 40 x 10 mm element centred on the label.
void shape(htext& t, const String& text, int patternindex, int rangle)
{
    plain(t, text, "5");
    t.l = 30, t.t = 25, t.w = 40, t.h = 10;
    t.patternindex = patternindex;
    t.rangle = rangle;
}

}  // namespace

// Arc of w 40 and rangle 30: bulge b = 11.9999998 (with pi taken as
// 3.1415926). Every glyph stands on one circle concentric with it.
TEST(Shapes, ArcGlyphsStandOnTheArc)
{
    Job j;
    Cell cell("arc.pdf");
    for (int rangle : {30, -30}) {
        htext t;
        shape(t, "ARCHEDTEXTLINE", 1, rangle);
        j.job.DrawTextA(cell.p, 0, 0, &t);
        cell.nextpage();
    }
    htext coloured;
    shape(coloured, "ARCHEDTEXTLINE", 1, 30);
    coloured.randomchk = 1;
    coloured.codecolor = "255_0_0";
    j.job.DrawTextA(cell.p, 0, 0, &coloured);
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
    const double b = 20 * 1.2 * std::sin(30 * 3.1415926 / 180);
    EXPECT_NEAR(b, 11.9999998, 1e-7);
    for (int page : {1, 2, 3}) {
        SCOPED_TRACE(page);
        // The circle through the path's three points, relative to the fit
        // point (-20, -5): (0, 0), (20, b), (40, 0) or (0, b), (20, 0), (40, b).
        const double R = (20 * 20 + b * b) / (2 * b);
        const bool up = page != 2;
        const P centre = up ? P{0, -5 + b - R} : P{0, -5 + R};
        std::vector<double> d;
        for (const auto& g : pageGlyphs(cell.path, page)) {
            if (g.c == U" ") continue;
            P o = local(g);
            d.push_back(std::hypot(o.x - centre.x, o.y - centre.y));
        }
        ASSERT_GE(d.size(), 14u);
        auto [lo, hi] = std::minmax_element(d.begin(), d.end());
        // The coloured copies are masked with blanks, so each copy's width
        // (and so its fitted size) varies a little with its character.
        EXPECT_LT(*hi - *lo, page == 3 ? 0.5 : 0.2) << *lo << " .. " << *hi;
        if (page == 3)
            for (const auto& g : pageGlyphs(cell.path, 3))
                if (g.c != U" ") { EXPECT_EQ(g.color, 0xFF0000u); }
    }
}

// No bend: every shape sets its text on one straight line.
TEST(Shapes, NoBendGivesStraightText)
{
    Job j;
    Cell cell("straight.pdf");
    for (int shapeindex : {1, 2, 3}) {
        htext t;
        shape(t, "STRAIGHT", shapeindex, 0);
        j.job.DrawTextA(cell.p, 0, 0, &t);
        cell.nextpage();
    }
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
    for (int page : {1, 2, 3}) {
        auto g = pageGlyphs(cell.path, page);
        ASSERT_EQ(g.size(), 8u) << page;
        for (const auto& x : g) EXPECT_NEAR(x.y, g[0].y, 0.05) << page;
    }
}

// Wave of rangle 150: two arcs of swing a = r - e, the first up, the second
// down; the glyphs of each half keep one distance from its arc's centre.
TEST(Shapes, WaveGlyphsFollowItsTwoArcs)
{
    Job j;
    Cell cell("wave.pdf");
    htext t;
    shape(t, "WAVYWAVYWAVYWAVYWAVY", 3, 150);
    j.job.DrawTextA(cell.p, 0, 0, &t);
    cell.finish();
    const double s = std::sin(75 * 3.1415926 / 180);
    const double a = 20 / s - std::abs(20 * s);
    const double R = (10 * 10 + a * a) / (2 * a);
    std::vector<double> left, right;
    for (const auto& g : pageGlyphs(cell.path)) {
        P o = local(g);
        double x = o.x + 20, y = o.y + 5;  // relative to the fit point
        if (x < 19) left.push_back(std::hypot(x - 10, y - (a - R)) - R);
        else if (x > 21) right.push_back(R - std::hypot(x - 30, y - (R - a)));
    }
    ASSERT_GE(left.size(), 5u);
    ASSERT_GE(right.size(), 5u);
    auto spread = [](const std::vector<double>& v) {
        auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return *hi - *lo;
    };
    EXPECT_LT(spread(left), 0.2);
    EXPECT_LT(spread(right), 0.2);
}

// Arched characters, n = 4, w 40, rangle 60: boxes 10 wide, the middle two
// a = 4.0888172 taller, each standing on the box's bottom edge.
TEST(Shapes, ArchedCharactersGrowTowardsTheMiddle)
{
    Job j;
    j.job.numcolor = "0_0_0_100:255_0_0:0_0_255";
    Cell cell("arched.pdf");
    htext t;
    shape(t, "IIII", 2, 60);
    j.job.DrawTextA(cell.p, 0, 0, &t);
    cell.nextpage();
    htext digits;
    shape(digits, "20 1", 2, 60);
    digits.colorstart = 1;
    j.job.DrawTextA(cell.p, 0, 0, &digits);
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
    auto g = pageGlyphs(cell.path, 1);
    ASSERT_EQ(g.size(), 4u);
    const double a = 4.0888172;
    const double tops[4] = {0, a, a, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(g[i].qy0 / kPt, 25 - tops[i], 0.2);  // box top: h/2 + a above the centre
        EXPECT_NEAR(g[i].qy1 / kPt, 35, 0.2);            // box bottom on the element's
        EXPECT_NEAR(g[i].qx0 / kPt, 30 + 10 * i, 0.2);
    }
    std::vector<unsigned> colours;
    for (const auto& d : pageGlyphs(cell.path, 2))
        if (d.c != U" ") colours.push_back(d.color);
    EXPECT_EQ(colours, (std::vector<unsigned>{0x0000FF, 0x000000, 0xFF0000}));
}

// A label of two items: names spread over a = 30, a full-width colon, values
// from a wrapping at the box's right edge, items one advance apart.
TEST(Labels, NamesSpreadValuesWrapItemsAdvance)
{
    Job j({"Label"}, {{"品名:Apple juice from concentrate with pulp and more#规格:500ml"}});
    Cell cell("label.pdf");
    htext t;
    plain(t, "", "5");
    t.Text = "Label";
    t.expstr = "justify(30,0,0)";
    t.fontname = "宋体";
    t.fontsize = "12";
    j.job.DrawTextA(cell.p, 0, 0, &t);
    cell.nextpage();
    htext one;
    plain(one, "", "5");
    one.Text = "X:value";
    one.expstr = "justify(30,0,0)";
    one.fontname = "宋体";
    one.fontsize = "0";
    one.rtf = rtfof("x", 20);
    one.pathwidth = 1;
    one.color = "fillcolor={rgb 1 0 0}";
    j.job.DrawTextA(cell.p, 0, 0, &one);
    cell.finish();
    EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
    auto g = pageGlyphs(cell.path, 1);
    auto at = [&](char32_t c) -> const PageGlyph& {
        for (const auto& x : g)
            if (x.c == std::u32string(1, c)) return x;
        ADD_FAILURE() << "no glyph " << int(c);
        return g.front();
    };
    const PageGlyph &pin = at(U'品'), &ming = at(U'名'), &apple = at(U'A'), &gui = at(U'规'), &five = at(U'5');
    const double cw = 12 * 0.3528;  // one full-width character
    EXPECT_NEAR(pin.x / kPt, 20, 0.3);
    EXPECT_NEAR(ming.x / kPt + cw, 20 + 30 - cw, 0.3);  // the name ends where the colon starts
    EXPECT_NEAR(apple.x / kPt, 50, 0.3);                 // values start at a
    EXPECT_NEAR(five.x / kPt, 50, 0.3);
    double right = 0, firstline = apple.y, lastline = apple.y;
    for (const auto& x : g)
        if (x.x / kPt >= 49.5 && x.y < gui.y - 0.1) {
            right = std::max(right, x.qx1 / kPt);
            lastline = std::max(lastline, x.y);
        }
    EXPECT_LE(right, 80.3);
    EXPECT_GT(lastline, firstline + 1);  // the value wrapped
    const double advance = cw * kPt;     // rowspace 0
    EXPECT_NEAR(gui.y - lastline, advance, 0.5);
    EXPECT_NEAR(pin.y, apple.y, 0.5);
    // One character at the column start; fontsize "0" takes the run's 20 points;
    // the outline is the fill colour.
    auto o = pageGlyphs(cell.path, 2);
    ASSERT_FALSE(o.empty());
    EXPECT_EQ(o[0].c, U"X");
    EXPECT_NEAR(o[0].x / kPt, 20, 0.3);
    EXPECT_NEAR(o[0].size, 20, 0.3);
    std::string q = qdf(cell.path);
    EXPECT_NE(q.find("1 0 0 RG"), std::string::npos);
}

TEST(CurveText, IsReportedAsNotDrawn)
{
    Job j;
    Cell cell("curve.pdf");
    hcurvetext c;
    c.id = "c1";
    EXPECT_EQ(j.job.DrawCurveText(cell.p, 0, 0, &c), 0);
    cell.finish();
    ASSERT_EQ(j.job.errors.size(), 1u);
    EXPECT_GT(j.job.errors[0].Pos("c1"), 0);
}
