#pragma once
// Code 93 after AIM USS Code 93: the 43 data characters and the four shift
// characters (written "#", "^", "&", "!"), check characters C and K, framed by
// the start/stop character, ended by the termination bar.
#include <string>
#include <string_view>

#include "barcodes/encode/symbol.h"

namespace barcodes {

// The value 0..46 of a data character, -1 for others.
int code93Value(char c);

// `text` is the data (what the PDF prints); `shownText` is "*" + data + C + K
// + "*" (what the design page shows); `modules` end with the termination bar.
// A data text already framed as "*...*" is taken without its asterisks; any
// other character outside the table throws InvalidData, and so does a shift
// character without a letter after it that the shift gives a meaning (A to Z;
// A to O and Z after "&").
Symbol encodeCode93(std::string_view data);

}  // namespace barcodes
