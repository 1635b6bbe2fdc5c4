// The order in which records fill the cells of imposed sheets: three
// counters (column, row and stack), each with a priority and a direction,
// sheets split into groups, and the mirror modes of two-sided output. The
// preview of the imposition dialog and the jobs use this one order.
#pragma once

#include <vector>

namespace layout {

struct FillOrder {
    int hlevel = 1, vlevel = 2, olevel = 3;   // priorities: 1 steps fastest, 3 slowest
    bool colsBackward = false;   // right to left
    bool rowsBackward = false;   // bottom to top
    bool stackBackward = false;  // back to front
};

// The record numbers (from 1) of `sheets` sheets of rows x cols cells in one
// stack, as the cell table holds them: entry o*rows*cols + r*cols + c.
std::vector<int> numberCells(int rows, int cols, int sheets, const FillOrder& f);

// Sizes of the groups of a job of `sheets` sheets with group count `igroup`:
// groups of igroup sheets, the last one holding the rest. A count below 2
// makes the whole job one group.
std::vector<int> groupSizes(int sheets, int igroup);

// Which record each cell of each sheet of a job shows. The counters start
// afresh in each group and the stack counter runs over that group's sheets.
// Mirror index 0 or 1 reorders every second sheet (index 1, 3, ...): index 0
// mirrors the columns of a sheet taller than wide and the rows of one wider
// than tall, index 1 the other way round; a square sheet and the indexes 2
// and 3 keep the order.
class CellOrder {
public:
    CellOrder(int sheets, int rows, int cols, int igroup, const FillOrder& f, int mirror, double sheetW,
              double sheetH);
    // The record index (from 0) of cell (r, c) of sheet s (from 0).
    long record(int s, int r, int c) const;
    int rows() const { return rows_; }
    int cols() const { return cols_; }

private:
    int sheets_, rows_, cols_, group_;
    FillOrder f_;
    bool mirrorCols_ = false, mirrorRows_ = false;
};

// Keeps the three priorities a permutation of 1, 2, 3 after one of them was
// set to a new value: each of the two others equal to it moves on in the
// cycle 1, 2, 3, 1, one step further when it would meet the third.
enum class Level { h, v, o };
void keepLevelsDistinct(int& h, int& v, int& o, Level changed);

// Whether the preview draws a grid: its two sheets number at most 10,000 cells.
bool previewFits(int rows, int cols);

}  // namespace layout
