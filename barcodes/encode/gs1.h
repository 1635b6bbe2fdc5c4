#pragma once
// GS1 data: the modulo-10 check digit of GTINs, SSCCs and EAN/UPC numbers, and
// element strings of application identifiers (AIs) as GS1-128 carries them.
#include <string>
#include <string_view>
#include <vector>

namespace barcodes {

// The GS1 check digit of `digits` (all ASCII digits, check digit not included):
// weights 3, 1, 3, ... from the rightmost digit; (10 - sum mod 10) mod 10.
int gs1CheckDigit(std::string_view digits);

struct Gs1Field {
    std::string ai;
    std::string value;
};

// Parses GS1 data written as "(01)09501101530003(10)ABC" or as a plain element
// string "0109501101530003" + "<gs>" + "10ABC" (also "10ABC<gs>21X"): "<gs>"
// ends a field of variable length. Every AI is looked up in the GS1 table;
// lengths, character sets and the check digits of AIs 00, 01, 02 and 410-417
// are checked. In the bracketed form a "<gs>" may only end a value. Throws
// InvalidData for data that is not valid GS1 data.
std::vector<Gs1Field> parseGs1(std::string_view text);

// True when the AI's field has a predefined length (its first two digits are
// in the GS1 table of predefined lengths), so no separator follows it.
bool gs1PredefinedLength(std::string_view ai);

// The data as a reader transmits it: AI and value of every field, with a
// group separator 0x1D after every field of variable length but the last.
std::string gs1Transmitted(const std::vector<Gs1Field>& fields);

}  // namespace barcodes
