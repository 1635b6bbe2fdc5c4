// Page numbers of imposed sheets: the text (prefix and hint with page,
// total and field values) and where the PDF writer places it.
#pragma once

#include <functional>
#include <string>

#include "layout/sheet/sheet.h"

namespace layout {

// The value of a data field for the page's record; false when there is no
// such field.
using FieldLookup = std::function<bool(const String& name, String& value)>;

// footcontent + pagehint, with every field reference ("[name]" or "【name】")
// replaced by its value first and then every letter "n" of the rest by the
// page number and every "t" by the total. A field's value is taken as it is:
// its letters n and t stay. A bracket that names no field stays as text.
// Longer bracketed texts are never field names.
constexpr int kMaxFieldName = 256;
String pageNumberText(const String& content, const String& hint, int page, int total, const FieldLookup& field);

// Where the sheet number goes, in points (k = 2.83465 per mm), for the edge
// footorient (0 top, 1 bottom, 2 left, 3 right): the fitting point, whether
// the text reads upward ("orientate=west"), and the box it is aligned in.
constexpr double kPointsPerMm = 2.83465;
struct PageNumberPlace {
    double x = 0, y = 0;
    bool west = false;
    double boxW = 0, boxH = 0;
};
PageNumberPlace pageNumberPlace(int footorient, int footleft, int footbottom, double sheetW, double sheetH,
                                int footheight);

// The option list of the text line: font, size, black, bottom-aligned at
// footalign within the box (the box in the unit the caller draws in).
std::string pageNumberOptions(bool west, double boxW, double boxH, int footsize, const String& footalign);

// Column heads: the text of column c (from 1) and its place, in mm on the
// sheet, in the first row: footleft from the column's left edge, footbottom
// below the sheet's top edge.
String columnHeadText(const String& text, int c);
void columnHeadPlace(const SheetGeometry& g, int c, int footleft, int footbottom, double& x, double& y);
// Row heads: footcontent and the running row number over the job's sheets,
// at footleft from the sheet's left edge and footbottom below the row's top.
String rowHeadText(const String& footcontent, int r, int rowsPerSheet, int sheetIndex);
void rowHeadPlace(const SheetGeometry& g, int r, int footleft, int footbottom, double& x, double& y);

}  // namespace layout
