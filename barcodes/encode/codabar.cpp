/*
 * Builds Codabar modules by table lookup: encodeCodabar frames the data, checks every framed
 * character and then joins the patterns that codabarPattern returns. An empty pattern is also how
 * a character outside the set is recognised.
 */
#include "barcodes/encode/codabar.h"

#include <cstring>

namespace barcodes {
namespace {

constexpr const char kChars[] = "0123456789-$:/.+ABCD";
// Runs parallel to kChars: a character's index there selects its pattern here, so both must keep
// the same order.
constexpr const char* kPatterns[20] = {
    "101010011",  "101011001",  "101001011",  "110010101",  "101101001",  "110101001",  "100101011",
    "100101101",  "100110101",  "110100101",  "101001101",  "101100101",  "1101011011", "1101101011",
    "1101101101", "1011011011", "1011001001", "1001001011", "1010010011", "1010011001"};

char upper(char c) { return c >= 'a' && c <= 'd' ? char(c - 'a' + 'A') : c; }

bool startStop(char c)
{
    c = upper(c);
    return c >= 'A' && c <= 'D';
}

}  // namespace

std::string codabarPattern(char c)
{
    c = upper(c);
    // strchr would find the terminating zero too and give index 20, past the table, so a zero
    // character is excluded first.
    const char* at = c ? std::strchr(kChars, c) : nullptr;
    return at ? kPatterns[at - kChars] : std::string();
}

Symbol encodeCodabar(std::string_view data)
{
    if (data.empty()) throw InvalidData(kInvalidDataMessage);
    std::string framed;
    if (startStop(data.front())) {
        if (data.size() < 2 || !startStop(data.back())) throw InvalidData(kInvalidDataMessage);
        framed = std::string(data);
    } else {
        framed = "A" + std::string(data) + "D";
    }
    for (size_t i = 0; i < framed.size(); ++i) {
        // Start/stop characters must stand at both ends and nowhere else: "12A" becomes "A12AD"
        // and fails at the inner A.
        const bool edge = i == 0 || i + 1 == framed.size();
        if (codabarPattern(framed[i]).empty() || startStop(framed[i]) != edge) throw InvalidData(kInvalidDataMessage);
    }
    Symbol s;
    s.text = s.shownText = std::string(data);
    s.data = framed;
    for (char c : framed) s.modules += codabarPattern(c) + "0";
    return s;
}

}  // namespace barcodes
