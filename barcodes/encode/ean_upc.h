#pragma once
// EAN-13, EAN-8, UPC-A and UPC-E after ISO/IEC 15420 and the GS1 General
// Specifications. Each encoder takes exactly the data digits the symbology
// carries (check digit excluded; a character after them, such as a typed check
// digit, is ignored and the computed one used) and throws InvalidData for
// anything else. Completion of short data is the renderers' business.
#include <string_view>

#include "barcodes/encode/symbol.h"

namespace barcodes {

// 12 data digits -> 95 modules; text and data are the 13 digits.
Symbol encodeEan13(std::string_view data);
// 7 data digits -> 67 modules; text and data are the 8 digits.
Symbol encodeEan8(std::string_view data);
// 11 data digits -> 95 modules; the number-system and check digits' bars are long.
Symbol encodeUpcA(std::string_view data);
// Number system (0 or 1) and 6 data digits -> 51 modules. The check digit is
// that of the UPC-A number the symbol stands for; text and data are 8 digits.
Symbol encodeUpcE(std::string_view data);

// The UPC-A data digits (11, without check digit) a UPC-E number expands to.
std::string upcEExpand(std::string_view sevenDigits);

// The 7-module patterns of number sets A, B and C for one digit, as '1'/'0'.
std::string eanDigitPattern(int digit, char set);

}  // namespace barcodes
