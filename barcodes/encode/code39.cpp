/*
 * Turns text into Code 39 modules by looking up characters in two parallel tables. encodeCode39
 * strips a typed frame, checks what is left, frames it again and joins the patterns; code39Pattern
 * serves both as the check and as the source of the modules.
 */
#include "barcodes/encode/code39.h"

#include <cstring>

namespace barcodes {
namespace {

constexpr const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
// Nine elements per character (bar, space, bar, ...), 1 = wide.
constexpr const char* kElements[44] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010010100", "010101000", "010100010",
    "010001010", "000101010"};

}  // namespace

std::string code39Pattern(char c)
{
    // strchr also finds the terminating zero, at index 44, one past the last row of kElements, so
    // a zero character must not reach it.
    const char* at = c ? std::strchr(kChars, c) : nullptr;
    if (!at) return {};
    std::string m;
    const char* e = kElements[at - kChars];
    // '0' has the row 000110100 and becomes 101001101101.
    for (int k = 0; k < 9; ++k) m.append(e[k] == '1' ? 2 : 1, k % 2 == 0 ? '1' : '0');
    return m;
}

Symbol encodeCode39(std::string_view data)
{
    std::string_view inner = data;
    if (inner.size() >= 2 && inner.front() == '*' && inner.back() == '*') inner = inner.substr(1, inner.size() - 2);
    if (inner.empty()) throw InvalidData(kInvalidDataMessage);
    for (char c : inner)
        if (c == '*' || code39Pattern(c).empty()) throw InvalidData(kInvalidDataMessage);
    Symbol s;
    s.data = std::string(inner);
    s.text = s.shownText = "*" + s.data + "*";
    for (size_t i = 0; i < s.text.size(); ++i) {
        // Patterns begin and end with a bar; without this light module neighbouring characters
        // would merge.
        if (i) s.modules += '0';
        s.modules += code39Pattern(s.text[i]);
    }
    return s;
}

}  // namespace barcodes
