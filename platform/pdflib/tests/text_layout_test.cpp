// Line breaking and placement of text flows, on items of known widths.
#include <gtest/gtest.h>

#include "text_break.h"
#include "text_encoding.h"
#include "text_flow.h"

using namespace pdflib;

namespace {

// Every character one unit wide, one run of size 1, leading 1.2.
struct Items {
    std::vector<FlowItem> items;
    std::vector<RunMetrics> runs{RunMetrics{}};
    explicit Items(const std::u32string& text, RunMetrics m = {})
    {
        m.size = 1;
        m.leading = m.leading == 10 ? 1.2 : m.leading;
        m.ascender = 0.8;
        m.descender = -0.2;
        runs[0] = m;
        std::vector<bool> br = lineBreaks(text);
        for (size_t i = 0; i < text.size(); ++i) {
            FlowItem it;
            it.kind = text[i] == U'\n' ? FlowItem::Newline : text[i] == U' ' ? FlowItem::Space : FlowItem::Glyph;
            it.g.cp = text[i];
            it.width = it.kind == FlowItem::Newline ? 0 : 1;
            it.breakBefore = br[i];
            items.push_back(it);
        }
    }
    LayoutResult lay(double width, double height = 100, FirstLineDist f = {}, bool force = true)
    {
        return layoutFlow(items, runs, 0, 1, FlowBox{0, 0, width, height}, f, force);
    }
    std::string text(const LayoutResult& r) { return toUtf8(placedText(r, items)); }
};

RunMetrics with(Align a, Adjust adj = Adjust::None)
{
    RunMetrics m;
    m.align = a;
    m.adjust = adj;
    return m;
}

}  // namespace

TEST(FlowLayout, BreaksFollowTheUnicodeRulesAndFittextMarksEveryBreak)
{
    struct Row {
        const char32_t* text;
        double width;
        const char* placed;
    } rows[] = {
        {U"aaa bbb ccc", 7.5, "aaa bbb\nccc"},            // at blanks, the blank dropped at the break
        {U"aa\nbbb ccc", 5, "aa\nbbb\nccc"},              // a line feed and an automatic break
        {U"abcdefgh", 3, "abc\ndef\ngh"},                 // a word longer than the line is cut
        {U"中文，标点", 2, "中\n文，\n标点"},             // never before the comma
        {U"Tavik标签打印", 5.5, "Tavik\n标签打印"},         // between Latin and ideographs
        {U"one two\n", 20, "one two\n"},                  // the line feed at the end is kept
    };
    for (const Row& row : rows) {
        Items it{row.text, with(Align::Left, Adjust::None)};
        LayoutResult r = it.lay(row.width);
        EXPECT_TRUE(r.complete) << toUtf8(row.text);
        EXPECT_EQ(it.text(r), row.placed) << toUtf8(row.text);
    }
}

TEST(FlowLayout, AlignmentAndJustification)
{
    {  // justify widens the word space of every line but the paragraph's last
        Items it{U"aa bb cc dd", with(Align::Justify)};
        LayoutResult r = it.lay(6.5);
        ASSERT_EQ(r.lines.size(), 2u);
        EXPECT_DOUBLE_EQ(r.lines[0].width, 6.5);
        EXPECT_DOUBLE_EQ(r.lines[0].spaceExtra, 1.5);
        auto xs = itemPositions(r.lines[0], it.items, 1);
        EXPECT_DOUBLE_EQ(xs[3], 4.5);  // "bb" starts at 2 + 1 + 1.5
        EXPECT_DOUBLE_EQ(r.lines[1].spaceExtra, 0);
        EXPECT_DOUBLE_EQ(r.lines[1].x, 0);
    }
    {  // without blanks (Chinese), the room goes between characters
        Items it{U"中文中文中", with(Align::Justify)};
        LayoutResult r = it.lay(3.5);
        ASSERT_GE(r.lines.size(), 2u);
        EXPECT_DOUBLE_EQ(r.lines[0].gapExtra, 0.25);
        auto xs = itemPositions(r.lines[0], it.items, 1);
        EXPECT_DOUBLE_EQ(xs[2] + 1, 3.5);  // the last character ends at the right edge
    }
    {  // maxspacing caps the blank, the rest goes between characters
        RunMetrics m = with(Align::Justify);
        m.maxspacing = 2;  // a blank may grow to twice its width
        Items it{U"ab cd efghij", m};
        LayoutResult r = it.lay(9);
        EXPECT_DOUBLE_EQ(r.lines[0].spaceExtra, 1);
        EXPECT_NEAR(r.lines[0].gapExtra, 3.0 / 4, 1e-12);
    }
    for (auto [align, x] : {std::pair{Align::Right, 6.0}, std::pair{Align::Center, 3.0}}) {
        Items it{U"abcd", with(align)};
        EXPECT_DOUBLE_EQ(it.lay(10).lines[0].x, x);
    }
    {  // indents narrow the line from both sides
        RunMetrics m = with(Align::Left);
        m.leftindent = 2;
        m.rightindent = 1;
        Items it{U"aa bb cc", m};
        LayoutResult r = it.lay(7);
        EXPECT_EQ(it.text(r), "aa\nbb\ncc");
        EXPECT_DOUBLE_EQ(r.lines[1].x, 2);
    }
}

TEST(FlowLayout, AdjustMethodsGetOneMoreWordOnTheLine)
{
    RunMetrics autoM = with(Align::Left, Adjust::Auto);
    autoM.minspacing = 0.5;
    Items a{U"aaaa bbbb", autoM};
    LayoutResult ra = a.lay(8.5);
    EXPECT_EQ(a.text(ra), "aaaa bbbb");
    EXPECT_DOUBLE_EQ(ra.lines[0].spaceFactor, 0.5);

    RunMetrics shrinkM = with(Align::Left, Adjust::Shrink);
    shrinkM.shrinklimit = 0.85;
    Items s{U"aaaa bbbb", shrinkM};
    LayoutResult rs = s.lay(8.5);
    EXPECT_EQ(s.text(rs), "aaaa bbbb");
    EXPECT_NEAR(rs.lines[0].shrink, 8.5 / 9, 1e-12);
    EXPECT_EQ(s.text(s.lay(7)), "aaaa\nbbbb");  // beyond the shrink limit: a break

    Items n{U"aaaa bbbb", with(Align::Left, Adjust::None)};
    EXPECT_EQ(n.text(n.lay(8.5)), "aaaa\nbbbb");
}

TEST(FlowLayout, VerticalPlacementAndBoxesLowerThanALine)
{
    Items it{U"aa bb cc", with(Align::Left)};
    FirstLineDist pct{FirstLineDist::Percent, 100};
    {  // firstlinedist=100%: first baseline one font size under the top
        LayoutResult r = it.lay(2, 10, pct);
        ASSERT_EQ(r.lines.size(), 3u);
        EXPECT_DOUBLE_EQ(r.lines[0].baseline, 9);
        EXPECT_NEAR(r.lines[1].baseline, 7.8, 1e-12);
        EXPECT_DOUBLE_EQ(r.textEndX, 2);
        EXPECT_NEAR(r.textEndY, 6.6, 1e-12);
        // bottom alignment moves the lines down onto the box's bottom
        alignVertically(r, FlowBox{0, 0, 2, 10}, 1);
        EXPECT_NEAR(r.lines[2].baseline, 0.2, 1e-12);
        EXPECT_NEAR(r.textEndY, 0.2, 1e-12);
    }
    {  // a box lower than a line, and an inverted one: the first line still
       // stands one font size under the top; nothing more is placed
        for (double lly : {9.5, 12.0}) {
            LayoutResult r = layoutFlow(it.items, it.runs, 0, 1, FlowBox{0, lly, 2, 10}, pct, true);
            ASSERT_EQ(r.lines.size(), 1u) << lly;
            EXPECT_DOUBLE_EQ(r.lines[0].baseline, 9);
            EXPECT_FALSE(r.complete);
            EXPECT_EQ(r.next, 3u);
            // without forcing (a fitting try) nothing fits
            EXPECT_TRUE(layoutFlow(it.items, it.runs, 0, 1, FlowBox{0, lly, 2, 10}, pct, false).lines.empty());
        }
    }
    {  // lines stop at the bottom; the next fit goes on where this one ended
        LayoutResult r = it.lay(2, 2.7);
        ASSERT_EQ(r.lines.size(), 2u);  // baselines 1.5 and 0.3; a third would reach below 0
        EXPECT_EQ(it.text(r), "aa\nbb\n");
        LayoutResult rest = layoutFlow(it.items, it.runs, r.next, 1, FlowBox{0, 0, 2, 2.7}, {}, true);
        EXPECT_EQ(toUtf8(placedText(rest, it.items)), "cc");
        EXPECT_TRUE(rest.complete);
    }
}
