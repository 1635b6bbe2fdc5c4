#include "pdf/job_grid.h"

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

JobGrid::JobGrid(std::vector<std::int32_t> cells, int cellspersheet)
    : cells_(std::move(cells)), size_((long long)cells_.size())
{
    const long long per = std::max(cellspersheet, 1);
    sheets_ = int((size_ + per - 1) / per);
}

std::int32_t JobGrid::entry(long long i) const
{
    if (i < 0 || i >= size_) return 0;
    if (kind_ == Kind::cells) return cells_[size_t(i)];
    const long long cells = (long long)rq_.rows * rq_.cols;
    const long long rest = i % cells;
    return computed(int(i / cells), int(rest / rq_.cols), int(rest % rq_.cols));
}

std::int32_t JobGrid::computed(int s, int r, int c) const
{
    // The request's checks keep every entry within 4 bytes.
    auto encode = [](long side, long record) { return std::int32_t(side * kSideStep + record + 1); };
    // The records left out before the block of sheet s: istep after each
    // earlier block.
    auto skipped = [this](int s) { return rq_.istep > 0 ? long(s / std::max(group_, 1)) * rq_.istep : 0L; };
    switch (kind_) {
    case Kind::cells:
        break;
    case Kind::repeats: {
        // Each page of the background as often as its quantity says, all
        // with the first record, laid out in the imposition order.
        const long i = order_->record(s, r, c);
        if (i < 0 || ends_.empty() || i >= ends_.back()) return 0;
        const long side = long(std::upper_bound(ends_.begin(), ends_.end(), i) - ends_.begin());
        return encode(side, rq_.firstrecord);
    }
    case Kind::backs: {
        // Fronts fill sheets 0, 2, 4, ...; the back of a record lies on the
        // next sheet, in the mirrored cell. The mirrors undo themselves: the
        // front of a back cell is its mirrored cell.
        const int f = s / 2;
        const bool back = s % 2 == 1;
        const int fr = back && mirrorrows_ ? rq_.rows - 1 - r : r;
        const int fc = back && mirrorcols_ ? rq_.cols - 1 - c : c;
        const long k = order_->record(f, fr, fc) + skipped(f);
        if (k >= rq_.records) return 0;
        return encode(back ? 1 : 0, rq_.firstrecord + k);
    }
    case Kind::sequence: {
        // One side, or several after each other: the sequence holds, for
        // each record, one entry per side (or each side's records in turn).
        const long cells = long(rq_.rows) * rq_.cols;
        const long i = rq_.plain ? long(s) * cells + long(r) * rq_.cols + c
                                 : order_->record(s, r, c) + skipped(s) * rq_.sides + long(s) * pagestep_;
        if (i >= rq_.records * rq_.sides) return 0;
        return rq_.sidemajor ? encode(i / rq_.records, rq_.firstrecord + i % rq_.records)
                             : encode(i % rq_.sides, rq_.firstrecord + i / rq_.sides);
    }
    }
    return 0;
}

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
    JobGrid g;
    g.rq_ = rq;
    g.mirrorrows_ = mirrorrows(rq);
    g.mirrorcols_ = mirrorcols(rq);
    if (!rq.repeats.empty()) {
        if (rq.repeats.size() > size_t(rq.sides)) {
            error = "记录数超出范围！";
            return false;
        }
        long total = 0;
        for (int n : rq.repeats) {
            total += std::max(n, 0);
            g.ends_.push_back(total);
        }
        if (total > kSideStep - 1) {
            error = "记录数超出范围！";
            return false;
        }
        g.kind_ = JobGrid::Kind::repeats;
        g.sheets_ = int((total + cells - 1) / cells);
    } else if (rq.sides == 2 && rq.backs && !rq.plain && !rq.sidemajor) {
        g.kind_ = JobGrid::Kind::backs;
        const int fronts = int((rq.records + cells - 1) / cells);
        g.sheets_ = 2 * fronts;
    } else {
        g.kind_ = JobGrid::Kind::sequence;
        const long total = rq.records * rq.sides;
        // Sheets in rising order may leave pagestep entries out after each sheet.
        g.pagestep_ = rq.order.olevel >= 3 && !rq.plain ? std::max(rq.pagestep, 0) : 0;
        g.sheets_ = int((total + cells + g.pagestep_ - 1) / (cells + g.pagestep_));
    }
    // The order runs over the sheets; with backs over the fronts alone and
    // unmirrored (mirror index 3): the backs take the mirror.
    const bool backs = g.kind_ == JobGrid::Kind::backs;
    const int ordered = backs ? g.sheets_ / 2 : g.sheets_;
    g.group_ = rq.igroup < 2 ? ordered : rq.igroup;
    g.order_.emplace(ordered, rq.rows, rq.cols, g.group_, rq.order, backs ? 3 : rq.mindex, rq.sheetW, rq.sheetH);
    g.size_ = (long long)g.sheets_ * cells;
    grid = std::move(g);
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
