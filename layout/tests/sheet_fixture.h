// A sheet of cols x rows equal cells with the same margin on every edge; the
// tests set the gap tables themselves, since those are what they vary.
#pragma once

#include "layout/sheet/sheet.h"

namespace layout {

inline SheetGeometry evenSheet(double sheetW, double sheetH, double cellW, double cellH, int cols, int rows,
                               float margin)
{
    SheetGeometry g;
    g.sheetW = sheetW;
    g.sheetH = sheetH;
    g.cellW = cellW;
    g.cellH = cellH;
    g.cols = cols;
    g.rows = rows;
    g.margins = {margin, margin, margin, margin};
    return g;
}

}  // namespace layout
