// The cell grid the job start hands to the engine: records per cell in the
// imposition order, the backs of double-sided jobs on their own sheets, and
// the set-ups that cannot be encoded.
#include <gtest/gtest.h>

#include "pdf/job_grid.h"

namespace {

// A sheet as "side:record" per cell (record from 1), "-" for an empty cell.
std::vector<std::string> sheets(const JobGrid& g, int cells)
{
    std::vector<std::string> out;
    for (int s = 0; s < g.sheets(); ++s) {
        std::string t;
        for (int i = 0; i < cells; ++i) {
            long e = g.entry((long long)s * cells + i);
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

// The grid written out entry by entry, as the job start once held it whole:
// the reference that the grid worked out per entry must match.
struct Expanded {
    std::vector<std::int32_t> cells;
    int sheets = 0;
};

Expanded expand(const GridRequest& rq)
{
    constexpr long step = 6553600;
    Expanded g;
    const long cells = long(rq.rows) * rq.cols;
    if (rq.records <= 0) return g;
    auto entry = [](int side, long record) { return std::int32_t(side * step + record + 1); };
    const bool mirrorcols = (rq.mindex == 0 && rq.sheetW < rq.sheetH) || (rq.mindex == 1 && rq.sheetW > rq.sheetH);
    const bool mirrorrows = (rq.mindex == 0 && rq.sheetW > rq.sheetH) || (rq.mindex == 1 && rq.sheetW < rq.sheetH);
    auto skipped = [&rq](int s, int group) { return rq.istep > 0 ? long(s / std::max(group, 1)) * rq.istep : 0L; };
    if (!rq.repeats.empty()) {
        std::vector<std::int32_t> sequence;
        for (size_t i = 0; i < rq.repeats.size(); ++i)
            for (int n = 0; n < rq.repeats[i]; ++n) sequence.push_back(entry(int(i), rq.firstrecord));
        const long total = long(sequence.size());
        g.sheets = int((total + cells - 1) / cells);
        g.cells.assign(size_t(g.sheets) * size_t(cells), 0);
        layout::CellOrder order(g.sheets, rq.rows, rq.cols, rq.igroup < 2 ? g.sheets : rq.igroup, rq.order, rq.mindex,
                                rq.sheetW, rq.sheetH);
        for (int s = 0; s < g.sheets; ++s)
            for (int r = 0; r < rq.rows; ++r)
                for (int c = 0; c < rq.cols; ++c) {
                    long i = order.record(s, r, c);
                    if (i >= 0 && i < total) g.cells[size_t(s * cells + r * rq.cols + c)] = sequence[size_t(i)];
                }
        return g;
    }
    if (rq.sides == 2 && rq.backs && !rq.plain && !rq.sidemajor) {
        const int fronts = int((rq.records + cells - 1) / cells);
        const int group = rq.igroup < 2 ? fronts : rq.igroup;
        g.sheets = 2 * fronts;
        g.cells.assign(size_t(g.sheets) * size_t(cells), 0);
        layout::CellOrder order(fronts, rq.rows, rq.cols, group, rq.order, 3, rq.sheetW, rq.sheetH);
        for (int f = 0; f < fronts; ++f)
            for (int r = 0; r < rq.rows; ++r)
                for (int c = 0; c < rq.cols; ++c) {
                    long k = order.record(f, r, c) + skipped(f, group);
                    if (k >= rq.records) continue;
                    g.cells[size_t((2 * f) * cells + r * rq.cols + c)] = entry(0, rq.firstrecord + k);
                    int br = mirrorrows ? rq.rows - 1 - r : r;
                    int bc = mirrorcols ? rq.cols - 1 - c : c;
                    g.cells[size_t((2 * f + 1) * cells + br * rq.cols + bc)] = entry(1, rq.firstrecord + k);
                }
        return g;
    }
    const long total = rq.records * rq.sides;
    const long pagestep = rq.order.olevel >= 3 && !rq.plain ? std::max(rq.pagestep, 0) : 0;
    g.sheets = int((total + cells + pagestep - 1) / (cells + pagestep));
    const int group = rq.igroup < 2 ? g.sheets : rq.igroup;
    g.cells.assign(size_t(g.sheets) * size_t(cells), 0);
    layout::CellOrder order(g.sheets, rq.rows, rq.cols, group, rq.order, rq.mindex, rq.sheetW, rq.sheetH);
    for (int s = 0; s < g.sheets; ++s)
        for (int r = 0; r < rq.rows; ++r)
            for (int c = 0; c < rq.cols; ++c) {
                long i = rq.plain ? long(s) * cells + long(r) * rq.cols + c
                                  : order.record(s, r, c) + skipped(s, group) * rq.sides + long(s) * pagestep;
                if (i >= total) continue;
                g.cells[size_t(s * cells + r * rq.cols + c)] =
                    rq.sidemajor ? entry(int(i / rq.records), rq.firstrecord + i % rq.records)
                                 : entry(int(i % rq.sides), rq.firstrecord + i / rq.sides);
            }
    return g;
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
        EXPECT_EQ(g.size(), (long long)g.sheets() * k.rq.rows * k.rq.cols);
        EXPECT_EQ(sheets(g, k.rq.rows * k.rq.cols), k.expected);
    }
}

// Every entry the grid works out equals the entry of the written-out grid,
// for each kind of job and each fill order, mirror and sheet shape.
TEST(JobGrid, EntriesMatchTheWrittenOutGrid)
{
    const layout::FillOrder orders[] = {
        {1, 2, 3, false, false, false},  // rising
        {2, 1, 3, true, false, false},   // columns first, right to left
        {2, 3, 1, false, true, false},   // cut and stack, bottom to top
        {3, 1, 2, false, false, true},   // stack before rows, back to front
        {1, 3, 2, true, true, true},
        {3, 2, 1, true, false, true},
    };
    struct Sheet {
        double w, h;
    } shapes[] = {{200, 300}, {300, 200}, {250, 250}};
    // The kinds of job, on an upright sheet in rising order; the loops below
    // try each with every order, mirror mode and sheet shape.
    const GridRequest kinds[] = {
        grid(1, 0, 23, 3, 4, 1, {}, 3, 0, 0),                          // one side, last sheet part-filled
        grid(1, 7, 24, 3, 4, 1, {}, 3, 0, 0),                          // from the eighth record, sheets full
        grid(3, 0, 11, 2, 3, 1, {}, 3, 0, 0),                          // three sides per record
        grid(2, 5, 17, 3, 2, 1, {}, 0, 0, 0),                          // fronts and backs, mirror 0
        grid(2, 0, 13, 2, 5, 1, {}, 1, 0, 0),                          // fronts and backs, mirror 1
        grid(2, 0, 1, 1, 1, 1, {}, 0, 0, 0),                           // one record, one cell
        grid(2, 0, 40, 2, 3, 3, {}, 0, 0, 0, 2),                       // backs in blocks with steps
        grid(1, 0, 50, 2, 2, 2, {}, 3, 0, 0, 3),                       // blocks of two sheets, steps
        grid(3, 2, 29, 2, 2, 3, {}, 1, 0, 0, 2),                       // sides in blocks with steps
        grid(1, 0, 30, 1, 3, 1, {}, 3, 0, 0, 0, 2),                    // page step
        grid(2, 0, 30, 2, 3, 1, {}, 3, 0, 0, 0, 4, {}, false, false, false),  // sides after each other, page step
        grid(4, 3, 9, 2, 2, 1, {}, 3, 0, 0, 0, 0, {3, 0, 5, 2}),       // pages by quantity
        grid(2, 0, 9, 3, 3, 2, {}, 0, 0, 0, 0, 0, {10, 7}),            // quantities in blocks
        grid(2, 0, 7, 2, 3, 2, {}, 0, 0, 0, 2, 3, {}, true),           // page files: plain order
        grid(3, 1, 8, 2, 2, 1, {}, 3, 0, 0, 0, 0, {}, false, true),    // continuous: sides in turn
        grid(2, 0, 10, 2, 2, 2, {}, 1, 0, 0, 1, 0, {}, false, true),   // continuous, two sides
    };
    for (size_t n = 0; n < std::size(kinds); ++n)
        for (const layout::FillOrder& order : orders)
            for (const Sheet& shape : shapes) {
                GridRequest rq = kinds[n];
                rq.order = order;
                rq.sheetW = shape.w;
                rq.sheetH = shape.h;
                SCOPED_TRACE(testing::Message() << "kind " << n << ", order " << order.hlevel << order.vlevel
                                                << order.olevel << ", sheet " << shape.w << "x" << shape.h);
                const Expanded want = expand(rq);
                JobGrid g;
                std::string error;
                ASSERT_TRUE(buildgrid(rq, g, error)) << error;
                ASSERT_EQ(g.sheets(), want.sheets);
                ASSERT_EQ(g.size(), (long long)want.cells.size());
                ASSERT_GT(g.size(), 0);
                long long differ = 0;
                for (long long i = 0; i < g.size(); ++i)
                    if (g.entry(i) != want.cells[size_t(i)] && differ++ == 0)
                        ADD_FAILURE() << "entry " << i << ": " << g.entry(i) << ", written out " << want.cells[size_t(i)];
                EXPECT_EQ(differ, 0);
                EXPECT_EQ(g.entry(-1), 0);
                EXPECT_EQ(g.entry(g.size()), 0);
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
        EXPECT_TRUE(g.empty());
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
