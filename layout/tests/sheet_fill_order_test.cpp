// The fill order of imposed sheets: priorities, directions, groups, mirror
// modes and the priority boxes' cycle.
#include <gtest/gtest.h>

#include <string>

#include "layout/sheet/fill_order.h"

using namespace layout;

namespace {

// "1 2 / 3 4" for one sheet of a cell table.
std::string sheetText(const std::vector<int>& cells, int sheet, int rows, int cols)
{
    std::string s;
    for (int r = 0; r < rows; ++r) {
        if (r) s += " / ";
        for (int c = 0; c < cols; ++c) {
            if (c) s += " ";
            s += std::to_string(cells[size_t(sheet) * rows * cols + r * cols + c]);
        }
    }
    return s;
}

std::string jobSheet(const CellOrder& order, int s)
{
    std::string t;
    for (int r = 0; r < order.rows(); ++r) {
        if (r) t += " / ";
        for (int c = 0; c < order.cols(); ++c) {
            if (c) t += " ";
            t += std::to_string(order.record(s, r, c) + 1);
        }
    }
    return t;
}

}  // namespace

TEST(FillOrder, PrioritiesAndDirectionsOnTwoSheets)
{
    struct Row {
        FillOrder f;
        const char *first, *second;
    };
    const Row rows[] = {
        {{1, 2, 3, false, false, false}, "1 2 / 3 4", "5 6 / 7 8"},
        {{2, 3, 1, false, false, false}, "1 3 / 5 7", "2 4 / 6 8"},
        {{1, 2, 3, true, false, false}, "2 1 / 4 3", "6 5 / 8 7"},
        {{1, 2, 3, false, true, false}, "3 4 / 1 2", "7 8 / 5 6"},
        {{1, 2, 3, false, false, true}, "5 6 / 7 8", "1 2 / 3 4"},
        {{2, 1, 3, false, false, false}, "1 3 / 2 4", "5 7 / 6 8"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first);
        std::vector<int> cells = numberCells(2, 2, 2, r.f);
        EXPECT_EQ(sheetText(cells, 0, 2, 2), r.first);
        EXPECT_EQ(sheetText(cells, 1, 2, 2), r.second);
        // A two-sheet job in one group fills as the preview shows.
        CellOrder job(2, 2, 2, 2, r.f, 2, 210, 297);
        EXPECT_EQ(jobSheet(job, 0), r.first);
        EXPECT_EQ(jobSheet(job, 1), r.second);
    }
}

TEST(FillOrder, GroupsSplitTheJobAndRestartTheCounters)
{
    EXPECT_EQ(groupSizes(7, 3), (std::vector<int>{3, 3, 1}));
    EXPECT_EQ(groupSizes(6, 3), (std::vector<int>{3, 3}));
    EXPECT_EQ(groupSizes(7, 1), (std::vector<int>{7}));
    EXPECT_EQ(groupSizes(7, 0), (std::vector<int>{7}));

    // Stack first: cut-and-stack within each group of three sheets.
    FillOrder stack{2, 3, 1, false, false, false};
    CellOrder job(7, 2, 2, 3, stack, 2, 210, 297);
    EXPECT_EQ(jobSheet(job, 0), "1 4 / 7 10");
    EXPECT_EQ(jobSheet(job, 2), "3 6 / 9 12");
    EXPECT_EQ(jobSheet(job, 3), "13 16 / 19 22");
    EXPECT_EQ(jobSheet(job, 6), "25 26 / 27 28");   // the last group has one sheet
    // Without groups the stack runs over all seven sheets.
    CellOrder whole(7, 2, 2, 1, stack, 2, 210, 297);
    EXPECT_EQ(jobSheet(whole, 1), "2 9 / 16 23");
}

TEST(FillOrder, MirrorReordersEverySecondSheet)
{
    struct Row {
        int mirror;
        double W, H;
        const char* second;   // sheet index 1 (and 3)
    };
    const FillOrder f;   // H1 V2 O3, all forward
    const Row rows[] = {
        {0, 210, 297, "6 5 / 8 7"},   // portrait: columns
        {0, 297, 210, "7 8 / 5 6"},   // landscape: rows
        {1, 210, 297, "7 8 / 5 6"},
        {1, 297, 210, "6 5 / 8 7"},
        {0, 250, 250, "5 6 / 7 8"},   // square: unchanged
        {2, 210, 297, "5 6 / 7 8"},
        {3, 210, 297, "5 6 / 7 8"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.mirror) + " " + std::to_string(r.W));
        CellOrder job(4, 2, 2, 0, f, r.mirror, r.W, r.H);
        EXPECT_EQ(jobSheet(job, 0), "1 2 / 3 4");
        EXPECT_EQ(jobSheet(job, 1), r.second);
        EXPECT_EQ(jobSheet(job, 2), "9 10 / 11 12");
        // Sheet 4 is mirrored as sheet 2 is: 13 14 / 15 16 reordered.
        std::string fourth = jobSheet(job, 3), expect = r.second;
        for (auto [from, to] : {std::pair{"5", "13"}, {"6", "14"}, {"7", "15"}, {"8", "16"}})
            expect.replace(expect.find(from), 1, to);
        EXPECT_EQ(fourth, expect);
    }
}

TEST(FillOrder, PriorityBoxesStayDistinct)
{
    struct Row {
        int h, v, o;
        Level changed;
        int eh, ev, eo;
    };
    const Row rows[] = {
        {1, 2, 1, Level::o, 3, 2, 1},   // OverLevel 1 from 1 2 3
        {1, 1, 3, Level::v, 2, 1, 3},   // VLevel 1
        {1, 2, 2, Level::o, 1, 3, 2},   // OverLevel 2
        {2, 2, 3, Level::h, 2, 1, 3},   // HLevel 2
        {3, 2, 3, Level::h, 3, 2, 1},   // HLevel 3
        {1, 2, 3, Level::h, 1, 2, 3},   // no clash
    };
    for (const Row& r : rows) {
        int h = r.h, v = r.v, o = r.o;
        keepLevelsDistinct(h, v, o, r.changed);
        EXPECT_EQ(h, r.eh) << r.h << r.v << r.o;
        EXPECT_EQ(v, r.ev) << r.h << r.v << r.o;
        EXPECT_EQ(o, r.eo) << r.h << r.v << r.o;
    }
}

TEST(FillOrder, PreviewLimit)
{
    EXPECT_TRUE(previewFits(70, 70));
    EXPECT_FALSE(previewFits(71, 71));
    EXPECT_TRUE(previewFits(0, 0));
}
