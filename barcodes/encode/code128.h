#pragma once
// Code 128 after ISO/IEC 15417: the symbol character table, the modulo-103
// check character, the fixed code sets A, B and C, the automatic B/C selection
// of type 8, and GS1-128 (FNC1 in first position and as field separator).
#include <string>
#include <string_view>
#include <vector>

#include "barcodes/encode/symbol.h"

namespace barcodes {

namespace code128 {
inline constexpr int kCodeC = 99;
inline constexpr int kCodeB = 100;
inline constexpr int kFnc1 = 102;
inline constexpr int kStartA = 103;
inline constexpr int kStartB = 104;
inline constexpr int kStartC = 105;
inline constexpr int kStop = 106;
}  // namespace code128

// Modules of symbol value 0..106 ('1' bar, '0' space; 11 modules, the stop 13);
// empty for any other value.
std::string code128Pattern(int value);

// Completes a value sequence (start character first) with its check character
// and the stop character: values, modules and the check value.
Symbol code128FromValues(std::vector<int> values);

// Set A: space to underscore. Set B: space to tilde. A no-break space counts
// as a space. Other characters throw InvalidData.
Symbol encodeCode128A(std::string_view data);
Symbol encodeCode128B(std::string_view data);
// Set C: digit pairs. An odd last digit follows a switch to set B, so that the
// symbol carries every digit. Non-digits throw InvalidData.
Symbol encodeCode128C(std::string_view data);
// Type 8: sets B and C, set C only where four digits lie ahead (never ending in C).
Symbol encodeCode128Auto(std::string_view data);
// GS1-128 (also the UCC/EAN-128 element): data as parseGs1 reads it. `text` is
// the bracketed human-readable form, `data` what a reader transmits.
Symbol encodeGs1_128(std::string_view data);

}  // namespace barcodes
