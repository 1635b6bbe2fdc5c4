/*
 * Turns a cell's sheet, row and column into a record number by reading the three positions as
 * digits of one mixed-radix number. stepOrder ranks the counters, offsetOf adds up the digits, and
 * both numberCells and CellOrder::record build on it. CellOrder adds mirroring and restarts the
 * count in each group of sheets. The levels have to stay distinct for the ranking to follow the
 * priorities alone, which keepLevelsDistinct sees to.
 */
#include "layout/sheet/fill_order.h"

#include <algorithm>
#include <array>

namespace layout {

namespace {

struct Counter {
    int n;          // how many values
    bool backward;  // runs from n-1 down
    int level;
};

// The counters in stepping order (priority 1 first); ties keep h, v, o.
std::array<int, 3> stepOrder(const FillOrder& f)
{
    std::array<int, 3> idx{0, 1, 2};
    const int lv[3] = {f.hlevel, f.vlevel, f.olevel};
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return lv[a] < lv[b]; });
    return idx;
}

// Record offset within a stack of `sheets` sheets for cell (o, r, c): the
// counters form a mixed-radix number, the fastest one the lowest digit.
long offsetOf(const FillOrder& f, int sheets, int rows, int cols, int o, int r, int c)
{
    const int n[3] = {cols, rows, sheets};
    const bool back[3] = {f.colsBackward, f.rowsBackward, f.stackBackward};
    const int v[3] = {c, r, o};
    long off = 0, radix = 1;
    for (int k : stepOrder(f)) {
        // For 2 sheets of 2 x 3 cells with levels 1, 2, 3, cell (1, 0, 2) gives 2 + 0*3 + 1*6 = 8.
        // With the stack fastest, then columns, it gives 1 + 2*2 + 0*6 = 5.
        const int digit = back[k] ? n[k] - 1 - v[k] : v[k];
        off += digit * radix;
        radix *= n[k];
    }
    return off;
}

int next(int v) { return v % 3 + 1; }

// Moves `x` on when it equals `changed`, skipping `third`.
void moveOn(int& x, int changed, int third)
{
    if (x != changed) return;
    x = next(x);
    if (x == third) x = next(x);
}

}  // namespace

std::vector<int> numberCells(int rows, int cols, int sheets, const FillOrder& f)
{
    rows = std::max(rows, 1);
    cols = std::max(cols, 1);
    sheets = std::max(sheets, 1);
    std::vector<int> cells(size_t(rows) * cols * sheets);
    for (int o = 0; o < sheets; ++o)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                cells[size_t(o) * rows * cols + size_t(r) * cols + c] =
                    int(offsetOf(f, sheets, rows, cols, o, r, c)) + 1;
    return cells;
}

std::vector<int> groupSizes(int sheets, int igroup)
{
    std::vector<int> out;
    if (sheets <= 0) return out;
    if (igroup < 2) return {sheets};
    // 10 sheets in groups of 4 give 4, 4, 2.
    for (int left = sheets; left > 0; left -= igroup) out.push_back(std::min(left, igroup));
    return out;
}

CellOrder::CellOrder(int sheets, int rows, int cols, int igroup, const FillOrder& f, int mirror,
                     double sheetW, double sheetH)
    : sheets_(std::max(sheets, 1)), rows_(std::max(rows, 1)), cols_(std::max(cols, 1)), f_(f)
{
    group_ = igroup < 2 ? sheets_ : igroup;
    const bool tall = sheetH > sheetW, wide = sheetW > sheetH;
    if (mirror == 0) {
        mirrorCols_ = tall;
        mirrorRows_ = wide;
    } else if (mirror == 1) {
        mirrorRows_ = tall;
        mirrorCols_ = wide;
    }
}

// Expects s, r and c within the job; they are not checked. Oddness is taken from the sheet's index
// in the job, not in its group.
long CellOrder::record(int s, int r, int c) const
{
    if (s % 2 == 1) {
        if (mirrorCols_) c = cols_ - 1 - c;
        if (mirrorRows_) r = rows_ - 1 - r;
    }
    const int g = s / group_;
    const int first = g * group_;
    // The last group may be short, and its real size must be the radix or record numbers would
    // skip. For 10 sheets in groups of 4, sheet 9 has first 8, inGroup 2 and stack position 1.
    const int inGroup = std::min(group_, sheets_ - first);
    const long cells = long(rows_) * cols_;
    return long(first) * cells + offsetOf(f_, inGroup, rows_, cols_, s - first, r, c);
}

// Expects a permutation before the change. Setting h to 2 in 1, 2, 3 makes v clash: it moves to 3,
// meets o and goes on to 1, giving 2, 1, 3.
void keepLevelsDistinct(int& h, int& v, int& o, Level changed)
{
    switch (changed) {
    case Level::h:
        moveOn(o, h, v);
        moveOn(v, h, o);
        break;
    case Level::v:
        moveOn(h, v, o);
        moveOn(o, v, h);
        break;
    case Level::o:
        moveOn(h, o, v);
        moveOn(v, o, h);
        break;
    }
}

bool previewFits(int rows, int cols)
{
    rows = std::max(rows, 1);
    cols = std::max(cols, 1);
    // 50 x 100 cells just fit; 71 x 71 make 10082 and do not.
    return long(rows) * cols * 2 <= 10000;
}

}  // namespace layout
