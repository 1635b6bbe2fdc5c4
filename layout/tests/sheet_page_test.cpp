// Page-number texts and places, page presets and units, one-to-n counts.
#include <gtest/gtest.h>

#include <map>

#include "layout/sheet/page_numbers.h"
#include "layout/sheet/page_setup.h"
#include "sheet_fixture.h"

using namespace layout;

TEST(PageNumberText, PagesTotalsAndFields)
{
    const std::map<String, String> record = {{"name", "Anton tint"}, {"名称", "茶n叶t"}};
    FieldLookup field = [&](const String& n, String& v) {
        auto it = record.find(n);
        if (it == record.end()) return false;
        v = it->second;
        return true;
    };
    struct Row {
        const char *content, *hint;
        int page, total;
        const char* expect;
    };
    const Row rows[] = {
        {"第n页共t页", "", 1, 3, "第1页共3页"},
        {"第n页共t页", "", 3, 3, "第3页共3页"},
        {"", "n/t", 2, 12, "2/12"},
        {"[name] n", "", 4, 9, "Anton tint 4"},          // the value keeps its n and t
        {"【名称】-n", "共t页", 5, 7, "茶n叶t-5共7页"},
        {"[name", "", 1, 2, "[1ame"},                    // no closing bracket: plain text
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.content);
        EXPECT_EQ(pageNumberText(r.content, r.hint, r.page, r.total, field), String(r.expect));
    }
}

TEST(PageNumberText, ManyBracketsAreReadInOnePass)
{
    int lookups = 0;
    FieldLookup field = [&](const String&, String&) {
        ++lookups;
        return false;
    };
    const String many = String::StringOfChar(u'[', 300000) + "]";
    String out = pageNumberText(many, "", 1, 1, field);
    EXPECT_EQ(out.Length(), many.Length());
    EXPECT_EQ(lookups, 256);   // only brackets close enough to name a field
}

TEST(PageNumberPlace, EdgesOfTheSheet)
{
    const double k = kPointsPerMm;
    struct Row {
        int orient;
        double x, y;
        bool west;
        double boxW;
    };
    const Row rows[] = {
        {0, 28 * k, 279 * k, false, 210 * k},
        {1, 28 * k, 18 * k, false, 210 * k},
        {2, 28 * k, 18 * k, true, 297 * k},
        {3, 182 * k, 18 * k, true, 297 * k},
        {7, 28 * k, 18 * k, false, 210 * k},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.orient);
        PageNumberPlace p = pageNumberPlace(r.orient, 28, 18, 210, 297, 5);
        EXPECT_NEAR(p.x, r.x, 1e-9);
        EXPECT_NEAR(p.y, r.y, 1e-9);
        EXPECT_EQ(p.west, r.west);
        EXPECT_NEAR(p.boxW, r.boxW, 1e-9);
        EXPECT_NEAR(p.boxH, 5 * k, 1e-9);
    }
    EXPECT_EQ(pageNumberOptions(true, 100, 20, 7, "left"),
              "orientate=west fontname={font0:0} embedding=true  encoding=winansi italicangle=0 kerning=true "
              "charspacing=0%  fontsize=7 fillcolor={cmyk 0 0 0 1} fontstyle=normal position={left bottom} "
              "boxsize={100 20} ");
}

TEST(PageNumberPlace, ColumnAndRowHeads)
{
    SheetGeometry g = evenSheet(210, 297, 100, 50, 2, 5, 5);
    fillSimpleGaps(g.hgap, 3, 2);
    fillSimpleGaps(g.vgap, 3, 5);
    double x = 0, y = 0;
    columnHeadPlace(g, 2, 4, 2, x, y);
    EXPECT_DOUBLE_EQ(x, 5 + 103 + 4);
    EXPECT_DOUBLE_EQ(y, 295);
    rowHeadPlace(g, 1, 4, 2, x, y);
    EXPECT_DOUBLE_EQ(x, 4);
    EXPECT_DOUBLE_EQ(y, 297 - 5 - 53 - 2);
    EXPECT_EQ(columnHeadText("A", 2), String("A 第2行"));
    EXPECT_EQ(rowHeadText("R", 1, 5, 2), String("R12"));
}

TEST(PageSetup, PresetsAreComparedAsText)
{
    struct Row {
        bool inches;
        const char *w, *h;
        int index;
        bool landscape;
    };
    const Row rows[] = {
        {false, "210", "297", 1, false}, {false, "297", "210", 1, true},  {false, "297", "420", 0, false},
        {false, "297.0", "420", 6, false}, {false, "50", "90", 5, false}, {true, "8.268", "11.693", 1, false},
        {true, "1.969", "3.543", 5, false}, {true, "3.543", "1.969", 5, true}, {true, "1.9685", "3.543", 6, false},
        {false, "100", "100", 6, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.w) + " x " + r.h);
        bool land = false;
        EXPECT_EQ(pagePresetOf(r.inches, r.w, r.h, land), r.index);
        if (r.index != kPageCustom) {
            EXPECT_EQ(land, r.landscape);
        }
    }
    String w, h;
    pagePresetTexts(5, true, w, h);
    EXPECT_EQ(w, String("1.9685"));
    EXPECT_EQ(h, String("3.543"));

    EXPECT_EQ(sheetPresetOf("420", "297"), 0);
    EXPECT_EQ(sheetPresetOf("210", "297"), 1);
    EXPECT_EQ(sheetPresetOf("297.0", "210"), 4);
}

TEST(PageSetup, UnitsRoundTrip)
{
    EXPECT_EQ(mmToInchText(300), String("11.811"));
    EXPECT_EQ(inchToMmText(11.811), String("300"));
    EXPECT_EQ(mmToInchText(210), String("8.268"));
    EXPECT_EQ(inchToMmText(8.268), String("210"));
    EXPECT_EQ(mmToInchText(25.4), String("1"));
    for (int mm = 1; mm <= 1200; ++mm)
        ASSERT_EQ(inchToMmText(StrToFloat(mmToInchText(mm))), IntToStr(mm)) << mm;
}

TEST(OneToN, CountsAndRefusals)
{
    O2nCounts c;
    String msg;
    ASSERT_TRUE(o2nCounts(4, 1, 2, 2, 6, 17, c, msg));
    EXPECT_EQ(c.cellsPerGroup, 6);
    EXPECT_EQ(c.rowsPerGroup, 3);
    EXPECT_EQ(c.groupsPerSheet, 2);
    EXPECT_EQ(c.sheets, 3);
    EXPECT_EQ(c.cells, 36);

    // The defaults (100 small labels, a 1 x 2 big label) on a 2 x 10 sheet:
    // no group fits, which would divide by zero.
    EXPECT_FALSE(o2nCounts(100, 1, 2, 2, 10, 500, c, msg));
    EXPECT_FALSE(msg.IsEmpty());
    msg = "";
    EXPECT_FALSE(o2nCounts(0, 1, 2, 2, 10, 500, c, msg));
    EXPECT_FALSE(msg.IsEmpty());
    EXPECT_FALSE(o2nCounts(4, 1, 2, 0, 10, 500, c, msg));

    // Big labels whose cell count passes an int: 65536 x 65536 wraps to 0,
    // which with 8 small labels would look like an 8-cell group.
    struct Big {
        int num, rows, cols;
    } bigs[] = {{8, 65536, 65536}, {1, 46341, 46341}, {2147483647, 1, 1}, {8, 2, 2147483647}};
    for (const Big& b : bigs) {
        msg = "";
        EXPECT_FALSE(o2nCounts(b.num, b.rows, b.cols, 4, 100, 500, c, msg)) << b.rows << " x " << b.cols;
        EXPECT_EQ(msg, String("一拖几设置错误：一个大版放不下一组大包和小包标签！"));
        EXPECT_EQ(c.cellsPerGroup, 0);
    }
}
