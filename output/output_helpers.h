// Look-ups of the output side: the installed fonts and the Ghostscript
// program (the system registry of the original platform).
#pragma once

#include "vcl/vcl.h"

// Adds every font installed in the system's font folders to the font table
// `fontstudio` (name and file, as the start-up scan lists them). Returns an
// empty string.
String fontfile();

class TEdit;

// The number an edit box holds; 0 for none or a box that holds no number
// (callers then use their own default, such as the label's size).
double editnumber(TEdit* e);

// The Ghostscript program: "gs" in design.ini [PRINT] "gsdir" when that
// names a folder, else "gs" on the search path; "" when neither exists.
String ghostfile(const String& gsdir);
