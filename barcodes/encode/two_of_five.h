#pragma once
// The 2-of-5 family: ITF-14 (13 digits and a GS1 check digit, interleaved),
// Interleaved 2 of 5 after ISO/IEC 16390, and the non-interleaved Code 2 of 5
// (industrial). Narrow to wide 1 : 2; no bearer bars.
#include <string>
#include <string_view>

#include "barcodes/encode/symbol.h"

namespace barcodes {

// The five elements of a digit, '1' wide and '0' narrow; empty for non-digits.
std::string twoOfFivePattern(char digit);

// Short data is completed with zeros on the right to 13 digits; characters
// after the 13th (a typed check digit) are ignored. Non-digits throw InvalidData.
Symbol encodeItf14(std::string_view data);
// Pairs of digits, the first in the bars, the second in the spaces. Data of
// odd length cannot be carried whole and throws InvalidData, as do non-digits.
Symbol encodeItf(std::string_view data);
// Every digit in five bars with narrow spaces. Non-digits throw InvalidData.
Symbol encodeCode25(std::string_view data);

}  // namespace barcodes
