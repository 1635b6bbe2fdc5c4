// Cells that fit a sheet, gap tables, cell places, centring and cut marks,
// against sheets computed by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "layout/sheet/sheet.h"
#include "sheet_fixture.h"

using namespace layout;

namespace {

GapTable gaps(double g, int count)
{
    GapTable t{};
    if (g > 0) fillSimpleGaps(t, g, count);
    return t;
}

}  // namespace

TEST(SheetGrid, HandComputedSheets)
{
    struct Row {
        const char* name;
        double W, H, w, h, margin, gap;
        OrientChoice choice;
        int wantC, wantR;
        Fit keep, turned;
        int orient, cols, rows;
    };
    const Row rows[] = {
        {"A4 100x50 bare, as designed", 210, 297, 100, 50, 0, 0, OrientChoice::keep, 10, 10, {2, 5}, {4, 2}, 0, 2, 5},
        {"A4 100x50 bare, defaults 1x1", 210, 297, 100, 50, 0, 0, OrientChoice::keep, 1, 1, {2, 5}, {4, 2}, 0, 1, 1},
        {"A4 100x50 margin 6 gap 3, best", 210, 297, 100, 50, 6, 3, OrientChoice::best, 10, 10, {1, 5}, {3, 2}, 1, 3, 2},
        {"A4 margin 6 gap 3, turned", 210, 297, 100, 50, 6, 3, OrientChoice::turn, 10, 10, {1, 5}, {3, 2}, 1, 3, 2},
        {"A3 90x54 margin 6 gap 3, best", 297, 420, 90, 54, 6, 3, OrientChoice::best, 10, 10, {3, 7}, {5, 4}, 0, 3, 7},
        {"sheet 200 wide", 200, 297, 100, 50, 0, 0, OrientChoice::keep, 10, 10, {2, 5}, {4, 2}, 0, 2, 5},
        {"sheet 200.005 wide", 200.005, 297, 100, 50, 0, 0, OrientChoice::keep, 10, 10, {2, 5}, {4, 2}, 0, 2, 5},
        {"sheet 199.98 wide", 199.98, 297, 100, 50, 0, 0, OrientChoice::keep, 10, 10, {1, 5}, {3, 2}, 0, 1, 5},
        {"label wider than the sheet", 210, 297, 300, 50, 0, 0, OrientChoice::keep, 10, 10, {1, 1}, {1, 1}, 0, 1, 1},
        {"label taller than the sheet", 210, 297, 50, 400, 0, 0, OrientChoice::best, 10, 10, {1, 1}, {1, 1}, 0, 1, 1},
        {"tie chooses as designed", 210, 210, 100, 100, 0, 0, OrientChoice::best, 10, 10, {2, 2}, {2, 2}, 0, 2, 2},
        {"tiny label counts 999", 210, 297, 0.01, 0.01, 0, 0, OrientChoice::keep, 100, 100, {999, 999}, {999, 999}, 0, 100, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Margins m{float(r.margin), float(r.margin), float(r.margin), float(r.margin)};
        GapTable h = gaps(r.gap, 1), v = gaps(r.gap, 1);
        Grid g = calcGrid({r.W, r.H, r.w, r.h, r.wantC, r.wantR, r.choice}, m, h, v);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.keep.cols, r.keep.cols);
        EXPECT_EQ(g.keep.rows, r.keep.rows);
        EXPECT_EQ(g.turned.cols, r.turned.cols);
        EXPECT_EQ(g.turned.rows, r.turned.rows);
        EXPECT_EQ(g.orient, r.orient);
        EXPECT_EQ(g.cols, r.cols);
        EXPECT_EQ(g.rows, r.rows);
    }
}

TEST(SheetGrid, ZeroSizesAreRefused)
{
    GapTable z{};
    EXPECT_FALSE(calcGrid({210, 297, 0, 50, 1, 1, OrientChoice::best}, {}, z, z).ok);
    EXPECT_FALSE(calcGrid({210, 297, 100, 0, 1, 1, OrientChoice::best}, {}, z, z).ok);
    EXPECT_FALSE(calcGrid({0, 297, 100, 50, 1, 1, OrientChoice::best}, {}, z, z).ok);
}

TEST(SheetGaps, SimpleAndAdvancedTotalsAgree)
{
    GapTable h{}, v{};
    fillSimpleGaps(h, 3, 4);
    fillSimpleGaps(v, 3, 5);
    EXPECT_FLOAT_EQ(h[0], 9);
    EXPECT_FLOAT_EQ(v[0], 12);
    EXPECT_FLOAT_EQ(h[1], 3);
    EXPECT_FLOAT_EQ(h[999], 3);

    struct Row {
        const char* text;
        int count;
        float total;
        std::vector<float> first;   // entries 1, 2, ...
    };
    const Row rows[] = {
        {"1 2 3", 4, 6, {1, 2, 3, 0, 0}},
        {"1 2 3", 2, 1, {1, 2, 3, 0}},
        {"2", 4, 6, {2, 2, 2, 2, 2}},
        {"  2  ", 4, 6, {2, 2, 2, 2}},
        {"1.5\t2.5", 3, 4, {1.5f, 2.5f, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        GapTable t{};
        t.fill(9);   // what an earlier layout left
        ASSERT_EQ(fillAdvancedGaps(t, r.text, r.count), GapStatus::ok);
        EXPECT_FLOAT_EQ(t[0], r.total);
        for (size_t i = 0; i < r.first.size(); ++i) EXPECT_FLOAT_EQ(t[i + 1], r.first[i]) << "entry " << i + 1;
    }
    GapTable t{};
    t.fill(9);
    ASSERT_EQ(fillAdvancedGaps(t, "", 4), GapStatus::ok);
    EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](float x) { return x == 0; }));
}

TEST(SheetGaps, LongOrBadListsAreRefusedAndChangeNothing)
{
    String list999, list1000;
    for (int i = 0; i < 999; ++i) list999 += "1 ";
    list1000 = list999 + "1";
    GapTable t{};
    t.fill(4);
    EXPECT_EQ(fillAdvancedGaps(t, list999, 1000), GapStatus::ok);
    EXPECT_FLOAT_EQ(t[999], 1);
    EXPECT_FLOAT_EQ(t[0], 999);

    t.fill(4);
    EXPECT_EQ(fillAdvancedGaps(t, list1000, 10), GapStatus::tooMany);
    EXPECT_FLOAT_EQ(t[1], 4);
    EXPECT_EQ(fillAdvancedGaps(t, "1 a 3", 10), GapStatus::notNumber);
    EXPECT_FLOAT_EQ(t[1], 4);

    // An endless list is cut short at the first value past the table.
    String huge = String::StringOfChar(u'7', 1) ;
    for (int i = 0; i < 17; ++i) huge = huge + " " + huge;
    std::vector<double> values;
    EXPECT_EQ(parseGapList(huge, values), GapStatus::tooMany);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(parseGapList("1 " + String::StringOfChar(u'5', 1 << 20), values), GapStatus::notNumber);
}

TEST(SheetGeometry, CellPlacesFollowTheGapTables)
{
    // Label 100 x 50 on A4, margins 5, gaps 3 between columns and 1, 2, 3, ...
    // between rows.
    SheetGeometry g = evenSheet(210, 297, 100, 50, 2, 5, 5);
    fillSimpleGaps(g.hgap, 3, 2);
    ASSERT_EQ(fillAdvancedGaps(g.vgap, "1 2 3 4", 5), GapStatus::ok);
    CellRect c = g.cell(1, 1);
    EXPECT_DOUBLE_EQ(c.left, 108);
    EXPECT_DOUBLE_EQ(c.right, 208);
    EXPECT_DOUBLE_EQ(c.top, 297 - 5 - 51);
    EXPECT_DOUBLE_EQ(g.cell(4, 0).bottom, 297 - 5 - (4 * 50 + 1 + 2 + 3 + 4) - 50);
}

TEST(SheetGeometry, CentringUsesTheGapTotalAndTurnsWithTheCells)
{
    hspacearr.fill(0);
    vspacearr.fill(0);
    fillSimpleGaps(hspacearr, 3, 2);
    fillSimpleGaps(vspacearr, 3, 2);
    for (int orient : {0, 1}) {
        SCOPED_TRACE(orient);
        SheetGeometry g = currentSheet(210, 297, 100, 140, orient, 2, 2);
        float left = 0, top = 0;
        centreBlock(g.sheetW, g.sheetH, g.cellW, g.cellH, g.cols, g.rows, g.hgap[0], g.vgap[0], left, top);
        EXPECT_FLOAT_EQ(left, orient == 0 ? 3.5f : -36.5f);
        EXPECT_FLOAT_EQ(top, orient == 0 ? 7.0f : 47.0f);
    }
}

TEST(SheetGeometry, AJobKeepsItsCopyOfTheTables)
{
    fillSimpleGaps(hspacearr, 3, 4);
    lmargin = 6;
    SheetGeometry job = currentSheet(210, 297, 50, 50, 0, 4, 4);
    fillSimpleGaps(hspacearr, 9, 4);   // a calculation while the job runs
    lmargin = 1;
    EXPECT_FLOAT_EQ(job.hgap[1], 3);
    EXPECT_FLOAT_EQ(job.margins.left, 6);
}

TEST(SheetCutMarks, TwoByTwoGivesThirtyTwoStrokesOutsideTheBlock)
{
    SheetGeometry g = evenSheet(210, 297, 90, 54, 2, 2, 10);
    fillSimpleGaps(g.hgap, 4, 2);
    fillSimpleGaps(g.vgap, 4, 2);
    const double b = 1, o = 3, L = 10;
    std::vector<Stroke> s = cutMarks(g, b, o, L);
    ASSERT_EQ(s.size(), 32u);

    // The top-left corner of the first cell: its four strokes as drawn.
    const double cx = 10 + b, cy = 297 - 10 - b;
    auto has = [&](double x1, double y1, double x2, double y2) {
        return std::any_of(s.begin(), s.end(), [&](const Stroke& k) {
            auto eq = [](double a, double b) { return std::abs(a - b) < 1e-9; };
            return (eq(k.x1, x1) && eq(k.y1, y1) && eq(k.x2, x2) && eq(k.y2, y2)) ||
                   (eq(k.x1, x2) && eq(k.y1, y2) && eq(k.x2, x1) && eq(k.y2, y1));
        });
    };
    EXPECT_TRUE(has(cx - o - L, cy, cx - o, cy));
    EXPECT_TRUE(has(cx - o - L, cy + o, cx, cy + o));
    EXPECT_TRUE(has(cx, cy + o, cx, cy + o + L));
    EXPECT_TRUE(has(cx - o, cy, cx - o, cy + o + L));

    // No stroke enters the trim area of the block.
    const double left = 10 + b, right = 10 + 90 + 4 + 90 - b;
    const double top = 297 - 10 - b, bottom = 297 - 10 - 54 - 4 - 54 + b;
    for (const Stroke& k : s) {
        const double mx = (k.x1 + k.x2) / 2, my = (k.y1 + k.y2) / 2;
        EXPECT_FALSE(mx > left && mx < right && my > bottom && my < top) << mx << "," << my;
    }
}

TEST(SheetSpacing, FromTheMarginsDialogsTexts)
{
    struct Row {
        const char* name;
        SpacingTexts t;
        int cols, rows;
        GapStatus status;
        Margins m;
        float h0, v0, h1, h4;
    };
    SpacingTexts off;
    off.on = false;
    off.margin = "6";
    off.space = "3";
    SpacingTexts simple;
    simple.margin = "6";
    simple.space = "3";
    SpacingTexts noGap = simple;
    noGap.space = "";
    SpacingTexts adv;
    adv.advanced = true;
    adv.left = "1";
    adv.top = "2";
    adv.right = "";
    adv.bottom = "4.5";
    adv.hspace = "1 2 3";
    adv.vspace = " 2 ";
    SpacingTexts badMargin = simple;
    badMargin.margin = "a";
    SpacingTexts badList = adv;
    badList.hspace = "1 x";
    const Row rows[] = {
        {"no margins or marks", off, 4, 5, GapStatus::ok, {0, 0, 0, 0}, 0, 0, 0, 0},
        {"simple 6 and 3 on 4 x 5", simple, 4, 5, GapStatus::ok, {6, 6, 6, 6}, 9, 12, 3, 3},
        {"simple without a gap", noGap, 4, 5, GapStatus::ok, {6, 6, 6, 6}, 0, 0, 0, 0},
        {"advanced lists on 4 x 3", adv, 4, 3, GapStatus::ok, {1, 2, 0, 4.5f}, 6, 4, 1, 0},
        {"a margin that is no number", badMargin, 4, 5, GapStatus::notNumber, {9, 9, 9, 9}, 9, 9, 9, 9},
        {"a gap that is no number", badList, 4, 5, GapStatus::notNumber, {9, 9, 9, 9}, 9, 9, 9, 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Margins m{9, 9, 9, 9};
        GapTable h, v;
        h.fill(9);
        v.fill(9);
        ASSERT_EQ(sheetSpacing(r.t, r.cols, r.rows, m, h, v), r.status);
        EXPECT_FLOAT_EQ(m.left, r.m.left);
        EXPECT_FLOAT_EQ(m.top, r.m.top);
        EXPECT_FLOAT_EQ(m.right, r.m.right);
        EXPECT_FLOAT_EQ(m.bottom, r.m.bottom);
        EXPECT_FLOAT_EQ(h[0], r.h0);
        EXPECT_FLOAT_EQ(v[0], r.v0);
        EXPECT_FLOAT_EQ(h[1], r.h1);
        EXPECT_FLOAT_EQ(h[4], r.h4);
    }
}
