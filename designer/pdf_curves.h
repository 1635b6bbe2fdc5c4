// The curve conversion's file name and Ghostscript arguments.
#pragma once

#include <string>
#include <vector>

#include "vcl/ustring.h"

// The result of converting `chosen`: its ".pdf" ending (in any case) becomes
// "曲.pdf"; a name without that ending gets "曲.pdf" added, so the result is
// never the chosen file itself.
String curvename(const String& chosen);

// Ghostscript's arguments: pdfwrite without fonts at 1200 dpi, reading
// `input` and writing `output`, safe mode, ending after the file.
std::vector<std::string> curveargs(const String& input, const String& output);
