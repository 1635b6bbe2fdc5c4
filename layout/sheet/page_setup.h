// Paper presets and units of the page setup and imposition dialogs, and the
// counts of one-to-n labelling. Sizes are compared as the texts the boxes
// show, never as numbers ("297.0" is a custom size).
#pragma once

#include "vcl/vcl.h"

namespace layout {

// The longest page side a template may have, in millimetres (200 inches,
// what the PDF output can carry): the reader refuses a longer one, so page
// setup never sets it.
constexpr double kMaxPageSide = 5080;

// Page setup presets: 0 A3, 1 A4, 2 A5, 3 A6, 4 名片1, 5 名片2; 6 is a custom size.
constexpr int kPageCustom = 6;
// The portrait texts of a preset in millimetres or inches (what the preset writes).
void pagePresetTexts(int index, bool inches, String& width, String& height);
// The preset that a pair of texts is, with its orientation; kPageCustom when none.
int pagePresetOf(bool inches, const String& width, const String& height, bool& landscape);

// Millimetres to the inch text: rounded to 3 decimals, halves to even, in the
// shortest form ("11.811"). Inches to the millimetre text: rounded to the
// nearest whole millimetre ("300").
String mmToInchText(double mm);
String inchToMmText(double inches);

// Imposition sheet presets: 0 A3, 1 A4, 2 A5, 3 A6, 4 custom, either order.
int sheetPresetOf(const String& width, const String& height);
void sheetPresetTexts(int index, String& width, String& height);

// What a one-to-n job derives from its settings: a group is a big label of
// rows x cols cells and its num small labels.
struct O2nCounts {
    int cellsPerGroup = 0, rowsPerGroup = 0, groupsPerSheet = 0;
    long sheets = 0, cells = 0;
};
// False, with the message to show, when the settings give no group on a
// sheet (num 0, a group taller than the sheet, a sheet without cells).
bool o2nCounts(int num, int rows, int cols, int colsPerSheet, int rowsPerSheet, long records, O2nCounts& out,
               String& message);

}  // namespace layout
