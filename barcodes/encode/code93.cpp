#include "barcodes/encode/code93.h"

#include <cstring>

namespace barcodes {
namespace {

constexpr const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%#^&!";
// Element widths (bar, space, bar, space, bar, space) of values 0..46, then start/stop.
constexpr const char* kWidths[48] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211",
    "141111", "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212",
    "112311", "122112", "132111", "111123", "111222", "111321", "121122", "131121", "212112",
    "212211", "211122", "211221", "221121", "222111", "112122", "112221", "122121", "123111",
    "121131", "311112", "311211", "321111", "112131", "113121", "211131", "121221", "312111",
    "311121", "122211", "111141"};

std::string pattern(int value) { return modulesFromWidths(kWidths[value]); }

// A shift character ("#", "^", "&", "!" for the shifts ($), (%), (/), (+))
// stands for one character together with the letter after it; a reader
// rejects the symbol when that letter is missing or has no meaning after it.
bool shiftPairsComplete(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const int v = code93Value(text[i]);
        if (v < 43) continue;
        if (i + 1 == text.size()) return false;
        const char next = text[++i];
        const bool letter = next >= 'A' && next <= 'Z';
        if (v == 45 ? !((next >= 'A' && next <= 'O') || next == 'Z') : !letter) return false;
    }
    return true;
}

int checkValue(std::string_view text, int maxWeight)
{
    int sum = 0;
    int weight = 1;
    for (size_t i = text.size(); i-- > 0;) {
        sum += code93Value(text[i]) * weight;
        if (++weight > maxWeight) weight = 1;
    }
    return sum % 47;
}

}  // namespace

int code93Value(char c)
{
    const char* at = c ? std::strchr(kChars, c) : nullptr;
    return at ? int(at - kChars) : -1;
}

Symbol encodeCode93(std::string_view data)
{
    std::string_view inner = data;
    if (inner.size() >= 2 && inner.front() == '*' && inner.back() == '*') inner = inner.substr(1, inner.size() - 2);
    if (inner.empty()) throw InvalidData(kInvalidDataMessage);
    for (char c : inner)
        if (code93Value(c) < 0) throw InvalidData(kInvalidDataMessage);
    if (!shiftPairsComplete(inner)) throw InvalidData(kInvalidDataMessage);
    std::string d(inner);
    d += kChars[checkValue(d, 20)];
    d += kChars[checkValue(d, 15)];
    Symbol s;
    s.data = s.text = std::string(inner);
    s.shownText = "*" + d + "*";
    s.modules = pattern(47);
    for (char c : d) s.modules += pattern(code93Value(c));
    s.modules += pattern(47);
    s.modules += '1';  // termination bar
    return s;
}

}  // namespace barcodes
