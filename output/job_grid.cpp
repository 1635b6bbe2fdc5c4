#include "output/job_grid.h"

#include <algorithm>

namespace {

constexpr long kSideStep = 6553600;

bool mirrorcols(const GridRequest& rq)
{
    return (rq.mindex == 0 && rq.sheetW < rq.sheetH) || (rq.mindex == 1 && rq.sheetW > rq.sheetH);
}

bool mirrorrows(const GridRequest& rq)
{
    return (rq.mindex == 0 && rq.sheetW > rq.sheetH) || (rq.mindex == 1 && rq.sheetW < rq.sheetH);
}

}  // namespace

bool buildgrid(const GridRequest& rq, JobGrid& grid, std::string& error)
{
    grid = JobGrid();
    const long cells = long(rq.rows) * rq.cols;
    if (rq.rows < 1 || rq.cols < 1 || rq.sides < 1) {
        error = "版面行列数无效！";
        return false;
    }
    if (rq.sides > 327 || rq.firstrecord + rq.records > kSideStep - 1) {
        error = "记录数超出范围！";
        return false;
    }
    if (rq.records <= 0) return true;  // the engine prints each design page once
    // The checks above keep every entry within 4 bytes.
    auto entry = [](int side, long record) { return std::int32_t(side * kSideStep + record + 1); };
    if (!rq.repeats.empty()) {
        // Each page of the background as often as its quantity says, all
        // with the first record, laid out in the imposition order.
        if (rq.repeats.size() > size_t(rq.sides)) {
            error = "记录数超出范围！";
            return false;
        }
        long total = 0;
        for (int n : rq.repeats) total += std::max(n, 0);
        if (total > kSideStep - 1) {
            error = "记录数超出范围！";
            return false;
        }
        std::vector<std::int32_t> sequence;
        sequence.reserve(size_t(total));
        for (size_t i = 0; i < rq.repeats.size(); ++i)
            for (int n = 0; n < rq.repeats[i]; ++n) sequence.push_back(entry(int(i), rq.firstrecord));
        grid.sheets = int((total + cells - 1) / cells);
        grid.cells.assign(size_t(grid.sheets) * size_t(cells), 0);
        const int group = rq.igroup < 2 ? grid.sheets : rq.igroup;
        layout::CellOrder order(grid.sheets, rq.rows, rq.cols, group, rq.order, rq.mindex, rq.sheetW, rq.sheetH);
        for (int s = 0; s < grid.sheets; ++s)
            for (int r = 0; r < rq.rows; ++r)
                for (int c = 0; c < rq.cols; ++c) {
                    long i = order.record(s, r, c);
                    if (i >= 0 && i < total) grid.cells[size_t(s * cells + r * rq.cols + c)] = sequence[size_t(i)];
                }
        return true;
    }
    // The records left out before the block of sheet s: istep after each
    // earlier block.
    auto skipped = [&rq](int s, int group) { return rq.istep > 0 ? long(s / std::max(group, 1)) * rq.istep : 0L; };
    if (rq.sides == 2 && rq.backs && !rq.plain && !rq.sidemajor) {
        // Fronts fill sheets 0, 2, 4, ...; the back of a record lies on the
        // next sheet, in the mirrored cell.
        const int fronts = int((rq.records + cells - 1) / cells);
        grid.sheets = 2 * fronts;
        grid.cells.assign(size_t(grid.sheets) * size_t(cells), 0);
        layout::CellOrder order(fronts, rq.rows, rq.cols, rq.igroup < 2 ? fronts : rq.igroup, rq.order, 3,
                                rq.sheetW, rq.sheetH);
        for (int f = 0; f < fronts; ++f)
            for (int r = 0; r < rq.rows; ++r)
                for (int c = 0; c < rq.cols; ++c) {
                    long k = order.record(f, r, c) + skipped(f, rq.igroup < 2 ? fronts : rq.igroup);
                    if (k >= rq.records) continue;
                    long record = rq.firstrecord + k;
                    grid.cells[size_t((2 * f) * cells + r * rq.cols + c)] = entry(0, record);
                    int br = mirrorrows(rq) ? rq.rows - 1 - r : r;
                    int bc = mirrorcols(rq) ? rq.cols - 1 - c : c;
                    grid.cells[size_t((2 * f + 1) * cells + br * rq.cols + bc)] = entry(1, record);
                }
        return true;
    }
    // One side, or several after each other: the sequence holds, for each
    // record, one entry per side (or each side's records in turn).
    const long total = rq.records * rq.sides;
    // Sheets in rising order may leave pagestep entries out after each sheet.
    const long pagestep = rq.order.olevel >= 3 && !rq.plain ? std::max(rq.pagestep, 0) : 0;
    grid.sheets = int((total + cells + pagestep - 1) / (cells + pagestep));
    grid.cells.assign(size_t(grid.sheets) * size_t(cells), 0);
    layout::CellOrder order(grid.sheets, rq.rows, rq.cols, rq.igroup < 2 ? grid.sheets : rq.igroup, rq.order,
                            rq.mindex, rq.sheetW, rq.sheetH);
    for (int s = 0; s < grid.sheets; ++s)
        for (int r = 0; r < rq.rows; ++r)
            for (int c = 0; c < rq.cols; ++c) {
                long i = rq.plain ? long(s) * cells + long(r) * rq.cols + c
                                  : order.record(s, r, c) + skipped(s, rq.igroup < 2 ? grid.sheets : rq.igroup) * rq.sides +
                                        long(s) * pagestep;
                if (i >= total) continue;
                grid.cells[size_t(s * cells + r * rq.cols + c)] =
                    rq.sidemajor ? entry(int(i / rq.records), rq.firstrecord + i % rq.records)
                                 : entry(int(i % rq.sides), rq.firstrecord + i / rq.sides);
            }
    return true;
}

bool pagefilelayout(const std::string& filename)
{
    return filename.find(".pdf") != std::string::npos || filename.find(".ai") != std::string::npos;
}

bool o2ntotal(long total, int rows, int cols, int num, int C, int R, long& result)
{
    if (C < 1 || num < 1) return false;
    const long x = (long(rows) * cols + num) / C;
    if (x < 1) return false;
    const long y = R / x;
    if (y < 1) return false;
    const long per = y * num;
    result = (total + per - 1) / per * R * C;
    return true;
}
