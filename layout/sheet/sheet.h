// Sheet arithmetic of imposed output: how many cells of a label fit a sheet,
// the gap tables between columns and rows, where each cell lies, centring of
// the imposed block and the cut-mark strokes around it. One implementation
// for the imposition dialog, its preview, the output commands and the jobs.
//
// Units: millimetres. Sheet coordinates have their origin at the bottom-left
// corner of the sheet and y growing upward, as on a PDF page scaled to mm.
// Nothing here reads a control or a window; the pieces that do pass values in.
#pragma once

#include <array>
#include <vector>

#include "vcl/vcl.h"

namespace layout {

// A gap table: entry 0 is the total of the gaps between the cells of the grid
// in use; entry i (1 .. 999) is the gap in front of the cell with index i
// (counted from 0) in that direction.
constexpr int kGapEntries = 1000;
using GapTable = std::array<float, kGapEntries>;

struct Margins {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// How a gap text of the advanced dialog was read.
enum class GapStatus { ok, tooMany, notNumber };

// Splits a blank-separated list of decimal numbers. More than 999 values
// (there are 999 gaps at most) give tooMany, a value that is not a number
// notNumber; `values` is then left empty.
GapStatus parseGapList(const String& text, std::vector<double>& values);

void clearGaps(GapTable& t);
// Every gap `gap`; entry 0 the total for `count` cells.
void fillSimpleGaps(GapTable& t, double gap, int count);
// From a text of the advanced dialog: one value is every gap, several values
// are the gaps in order and every later entry is 0; an empty text clears the
// table. Entry 0 is the total for `count` cells. A refused text leaves the
// table as it was.
GapStatus fillAdvancedGaps(GapTable& t, const String& text, int count);
// Entry 0 := the sum of the gaps between `count` cells (entries 1 .. count-1).
void setGapTotal(GapTable& t, int count);

// The margins and gaps as the margins dialogs hold them, as texts.
struct SpacingTexts {
    bool on = true;          // margins, gaps and marks at all ("边空")
    bool advanced = false;   // separate margins and gap lists
    String margin, space;                                // the simple form
    String left, top, right, bottom, hspace, vspace;     // the advanced form
};
// The sheet margins and both gap tables for a grid of cols x rows, as the
// imposition calculation and the output commands use them. An empty text is
// 0 (an empty gap list clears its table). A margin or gap that is not a
// number gives notNumber, a list of more than 999 values tooMany; the outputs
// are then left as they were.
GapStatus sheetSpacing(const SpacingTexts& t, int cols, int rows, Margins& m, GapTable& hgap, GapTable& vgap);

// The largest numbers of columns and rows of cw x ch cells that fit, with the
// margins and gaps, within the sheet plus 0.01 mm. A direction in which not
// even one cell fits gives 1 x 1; one in which 999 still fit counts 999.
struct Fit {
    int cols = 0, rows = 0;
};
Fit fitCells(double sheetW, double sheetH, double cw, double ch, const Margins& m, const GapTable& hgap,
             const GapTable& vgap);

// The orientation radio buttons of the imposition dialog.
enum class OrientChoice { keep, turn, best };

struct GridRequest {
    double sheetW = 0, sheetH = 0;   // the sheet
    double labelW = 0, labelH = 0;   // the designed label (one cell)
    int wantCols = 1, wantRows = 1;  // what the user asks for (below 1 counts as 1)
    OrientChoice choice = OrientChoice::best;
};

struct Grid {
    bool ok = false;   // false: a label or sheet of zero size, nothing computed
    int orient = 0;    // 0 cells as designed, 1 turned a quarter turn
    int cols = 1, rows = 1;
    Fit keep;          // the maxima of cells as designed
    Fit turned;        // the maxima of turned cells
};
// Best fit takes the turned cells only when they give strictly more cells.
Grid calcGrid(const GridRequest& rq, const Margins& m, const GapTable& hgap, const GapTable& vgap);

struct CellRect {
    double left, bottom, right, top;
};

// The geometry of one sheet as a job places its cells. A job takes its own
// copy when it starts, so a later calculation changes nothing of it.
struct SheetGeometry {
    double sheetW = 0, sheetH = 0;
    double cellW = 0, cellH = 0;   // the cell's extent on the sheet (turned cells swapped)
    int cols = 1, rows = 1;
    Margins margins;
    GapTable hgap{}, vgap{};

    // Distance of column c's left edge (row r's top edge) from the first one.
    double colOffset(int c) const;
    double rowOffset(int r) const;
    CellRect cell(int r, int c) const;
};
// The published margins and gap tables, with the given sheet and grid.
SheetGeometry currentSheet(double sheetW, double sheetH, double labelW, double labelH, int orient, int cols,
                           int rows);

// Left and top margins that centre a block of cols x rows cells of cw x ch
// with the totals h0 and v0 of its gaps.
void centreBlock(double sheetW, double sheetH, double cw, double ch, int cols, int rows, double h0, double v0,
                 float& left, float& top);

// One straight stroke of a cut mark.
struct Stroke {
    double x1, y1, x2, y2;
};
// The cut marks of a sheet: trim lines `bleed` inside each cell, pairs of
// marks `offset` apart reaching `length` beyond the offset square at the trim
// corners, only on the outer side of the imposed block (top corners of the
// first row, bottom of the last, left of the first column, right of the last).
std::vector<Stroke> cutMarks(const SheetGeometry& g, double bleed, double offset, double length);

}  // namespace layout

// The sheet margins and gap tables that imposed output uses, published by the
// imposition dialog's calculation (and cleared by the commands that print
// without imposition). User-interface thread only: a job works on its copy
// (layout::currentSheet).
extern float lmargin, tmargin, rmargin, bmargin;
extern layout::GapTable hspacearr;
extern layout::GapTable vspacearr;
