// The cell grid the job start hands to the engine: records per cell in the
// imposition order, the backs of double-sided jobs on their own sheets, and
// the set-ups that cannot be encoded.
#include <gtest/gtest.h>

#include "output/job_grid.h"

namespace {

// A sheet as "side:record" per cell (record from 1), "-" for an empty cell.
std::vector<std::string> sheets(const JobGrid& g, int cells)
{
    std::vector<std::string> out;
    for (int s = 0; s < g.sheets; ++s) {
        std::string t;
        for (int i = 0; i < cells; ++i) {
            long e = g.cells[size_t(s * cells + i)];
            if (i) t += " ";
            t += e == 0 ? "-" : std::to_string(e / 6553600) + ":" + std::to_string(e % 6553600);
        }
        out.push_back(t);
    }
    return out;
}


// A request by its members in their order; those left out keep their
// defaults.
GridRequest grid(int sides, long firstrecord, long records, int rows, int cols, int igroup, layout::FillOrder order,
                 int mindex, double sheetW, double sheetH, long istep = 0, int pagestep = 0,
                 std::vector<int> repeats = {}, bool plain = false, bool sidemajor = false, bool backs = true)
{
    GridRequest r;
    r.sides = sides, r.firstrecord = firstrecord, r.records = records, r.rows = rows, r.cols = cols;
    r.igroup = igroup, r.order = order, r.mindex = mindex, r.sheetW = sheetW, r.sheetH = sheetH;
    r.istep = istep, r.pagestep = pagestep, r.repeats = std::move(repeats);
    r.plain = plain, r.sidemajor = sidemajor, r.backs = backs;
    return r;
}

}  // namespace

TEST(JobGrid, RecordsLandInTheImpositionOrder)
{
    layout::FillOrder rising{1, 2, 3, false, false, false};
    layout::FillOrder stack{2, 3, 1, false, false, false};
    layout::FillOrder backward{1, 2, 3, true, false, false};
    struct Case {
        const char* name;
        GridRequest rq;
        std::vector<std::string> expected;
    } cases[] = {
        {"rising, last sheet part-filled", grid(1, 0, 10, 2, 2, 1, rising, 3, 200, 300),
         {"0:1 0:2 0:3 0:4", "0:5 0:6 0:7 0:8", "0:9 0:10 - -"}},
        {"cut and stack", grid(1, 0, 8, 2, 2, 1, stack, 3, 200, 300), {"0:1 0:3 0:5 0:7", "0:2 0:4 0:6 0:8"}},
        {"columns right to left", grid(1, 0, 4, 1, 4, 1, backward, 3, 200, 300), {"0:4 0:3 0:2 0:1"}},
        {"from the third record", grid(1, 2, 3, 1, 2, 1, rising, 3, 200, 300), {"0:3 0:4", "0:5 -"}},
        // Five records on four cells need four sheets, the backs mirrored
        // left to right on an upright sheet.
        {"double-sided", grid(2, 0, 5, 2, 2, 1, rising, 0, 200, 300),
         {"0:1 0:2 0:3 0:4", "1:2 1:1 1:4 1:3", "0:5 - - -", "- 1:5 - -"}},
        {"double-sided on a wide sheet: mirrored top to bottom", grid(2, 0, 2, 2, 1, 1, rising, 0, 300, 200),
         {"0:1 0:2", "1:2 1:1"}},
        {"no data: the engine prints each page once", grid(1, 0, 0, 2, 2, 1, rising, 3, 200, 300), {}},
        // Blocks of two sheets, two records left out after each block.
        {"steps between blocks", grid(1, 0, 12, 1, 2, 2, rising, 3, 200, 300, 2),
         {"0:1 0:2", "0:3 0:4", "0:7 0:8", "0:9 0:10", "- -", "- -"}},
        {"double-sided steps between blocks", grid(2, 0, 4, 1, 1, 2, rising, 3, 200, 300, 1),
         {"0:1", "1:1", "0:2", "1:2", "0:4", "1:4", "-", "-"}},
        // Two entries left out after each sheet of a rising job; in
        // cut-and-stack order the step has no effect.
        {"page step", grid(1, 0, 10, 1, 2, 1, rising, 3, 200, 300, 0, 2), {"0:1 0:2", "0:5 0:6", "0:9 0:10"}},
        {"page step ignored when stacking", grid(1, 0, 4, 1, 2, 1, stack, 3, 200, 300, 0, 2), {"0:1 0:3", "0:2 0:4"}},
        // Pages of a background as often as their quantities say, with the
        // first record; a quantity of 0 leaves its page out.
        {"pages by quantity", grid(3, 4, 9, 2, 2, 1, rising, 3, 200, 300, 0, 0, {2, 0, 3}),
         {"0:5 0:5 2:5 2:5", "2:5 - - -"}},
        {"pages by quantity in cut-and-stack order", grid(2, 0, 5, 2, 1, 1, stack, 3, 200, 300, 0, 0, {1, 2}),
         {"0:1 1:1", "1:1 -"}},
        // Imported page files keep their sequence: no stacking, no steps,
        // two sides after each other rather than fronts and backs.
        {"page files in cut-and-stack set-up", grid(1, 0, 5, 1, 2, 2, stack, 3, 200, 300, 1, 2, {}, true),
         {"0:1 0:2", "0:3 0:4", "0:5 -"}},
        {"two-sided page files", grid(2, 0, 2, 1, 2, 1, rising, 0, 200, 300, 0, 0, {}, true),
         {"0:1 1:1", "0:2 1:2"}},
        {"continuous: each side's records in turn", grid(2, 0, 3, 1, 2, 1, rising, 3, 200, 300, 0, 0, {}, false, true),
         {"0:1 0:2", "0:3 1:1", "1:2 1:3"}},
        {"two sides of a layout follow each other", grid(2, 0, 2, 1, 2, 1, rising, 3, 200, 300, 0, 0, {}, false, false, false),
         {"0:1 1:1", "0:2 1:2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        JobGrid g;
        std::string error;
        ASSERT_TRUE(buildgrid(k.rq, g, error)) << error;
        EXPECT_EQ(g.cells.size(), size_t(g.sheets) * k.rq.rows * k.rq.cols);
        EXPECT_EQ(sheets(g, k.rq.rows * k.rq.cols), k.expected);
    }
}

TEST(JobGrid, SetUpsThatCannotBeEncodedAreRefused)
{
    layout::FillOrder rising{1, 2, 3, false, false, false};
    struct Case {
        const char* name;
        GridRequest rq;
        const char* error;
    } cases[] = {
        {"record index past the encoding", grid(1, 6553000, 1000, 2, 2, 1, rising, 3, 200, 300), "记录数超出范围！"},
        {"too many sides", grid(328, 0, 1, 2, 2, 1, rising, 3, 200, 300), "记录数超出范围！"},
        {"no cells", grid(1, 0, 5, 0, 2, 1, rising, 3, 200, 300), "版面行列数无效！"},
        {"quantity for a page the design lacks", grid(1, 0, 5, 2, 2, 1, rising, 3, 200, 300, 0, 0, {1, 1}),
         "记录数超出范围！"},
        {"quantities past the encoding", grid(2, 0, 5, 2, 2, 1, rising, 3, 200, 300, 0, 0, {6553599, 1}),
         "记录数超出范围！"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        JobGrid g;
        std::string error;
        EXPECT_FALSE(buildgrid(k.rq, g, error));
        EXPECT_EQ(error, k.error);
        EXPECT_TRUE(g.cells.empty());
    }
}

// The one-to-n record total, and the set-ups whose formula divides by 0.
TEST(JobGrid, OneToNTotal)
{
    struct Case {
        long total;
        int rows, cols, num, C, R;
        bool ok;
        long result;
    } cases[] = {
        {100, 2, 2, 4, 4, 8, true, 7 * 8 * 4},  // x = 2, y = 4, ceil(100 / 16) = 7
        {10, 1, 1, 1, 4, 2, false, 0},          // x = 0
        {10, 2, 2, 4, 4, 1, false, 0},          // y = 0
        {10, 2, 2, 0, 4, 8, false, 0},          // no copies
        {10, 2, 2, 4, 0, 8, false, 0},          // no columns
    };
    for (const Case& k : cases) {
        long result = 0;
        EXPECT_EQ(o2ntotal(k.total, k.rows, k.cols, k.num, k.C, k.R, result), k.ok) << k.rows << "x" << k.cols;
        if (k.ok) {
            EXPECT_EQ(result, k.result);
        }
    }
}
