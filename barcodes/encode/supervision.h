#pragma once
// The electronic supervision code: 20 digits carried as the GS1 field of AI 21
// in a Code 128 symbol of set C (Start C, FNC1, "21" and the 20 digits in
// pairs, check, stop: 167 modules). Design page and PDF encode the same symbol.
#include <string_view>

#include "barcodes/encode/symbol.h"

namespace barcodes {

// Exactly 20 digits, else InvalidData. `shownText` is the four groups of five
// ("12345 67890 12345 67890"), `text` the PDF's form with a blank before,
// between and after the groups; `data` is "21" followed by the digits.
Symbol encodeSupervision(std::string_view digits);

}  // namespace barcodes
