#pragma once
// Code 39 after ISO/IEC 16388: 43 data characters framed by "*", one narrow
// space between characters, wide elements twice the narrow ones, no check
// character.
#include <string>
#include <string_view>

#include "barcodes/encode/symbol.h"

namespace barcodes {

// The 12 modules of one character ('*' included), empty for others.
std::string code39Pattern(char c);

// Data framed by "*" unless the caller framed it already ("*ABC*"); an
// asterisk elsewhere, or any character outside the 43, throws InvalidData.
// `text` and `shownText` are the framed text, as printed under the bars.
Symbol encodeCode39(std::string_view data);

}  // namespace barcodes
