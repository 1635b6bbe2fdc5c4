// Helpers of the task panel that tests reach.
#pragma once

#include <utility>
#include <vector>

#include "vcl/vcl_gui.h"

// The id paired with the name shown in `box` (entry 2i+1 of `pairs` where
// entry 2i equals the box's text, i below the box's item count), empty
// without a match.
String pairlookup(const TComboBox* box, const TStringList* pairs);

// Writes template/zd.csv and its copy zd1.csv in the program folder (made
// when missing): a header line and one line per (product id, code), every
// value in double quotes with a quote inside doubled, GBK, CR LF. Each file
// is written beside and renamed over the old one. Raises Exception.
void writecodefiles(const std::vector<std::pair<String, String>>& codes);
