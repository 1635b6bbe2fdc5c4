#pragma once
// Codabar: 16 data characters between start and stop characters A to D
// (lower case accepted), narrow to wide 1 : 2, one narrow space after every
// character, no check character.
#include <string>
#include <string_view>

#include "barcodes/encode/symbol.h"

namespace barcodes {

// Modules of one character, empty for characters outside the set.
std::string codabarPattern(char c);

// Data that begins and ends with start/stop characters is taken as it stands;
// other data is framed by A and D. A start/stop character inside the data, or
// a character outside the set, throws InvalidData. `text` is the data as given.
Symbol encodeCodabar(std::string_view data);

}  // namespace barcodes
