#pragma once
// The two ways the linear PDF twins write their human-readable text.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdflib.h"

namespace barcodes {

// One text line with its baseline starting at (x, y).
void pdfTextLine(PDF* p, std::string_view text, double x, double y, const std::string& options);

// One text flow of runs (text, options), fitted into the box with its first
// baseline one font size below the top; the flow is deleted afterwards.
void pdfTextRuns(PDF* p, const std::vector<std::pair<std::string, std::string>>& runs, double llx,
                 double lly, double urx, double ury);

}  // namespace barcodes
