/*
 * Encodes digits as Interleaved 2 of 5, ITF-14 or Code 25 from one table of wide and narrow
 * elements.
 */
#include "barcodes/encode/two_of_five.h"

#include "barcodes/encode/gs1.h"

namespace barcodes {
namespace {

// Five elements per digit, 1 = wide; each row has two wide ones.
constexpr const char* kPatterns[10] = {"00110", "10001", "01001", "11000", "00101",
                                       "10100", "01100", "00011", "10010", "01010"};

// Needs an even count of digits: a last odd one would be dropped. In a pair the first digit sets
// the bars and the second the spaces, so "12" becomes 11010010101100.
std::string interleave(const std::string& digits)
{
    std::string m = "1010";
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const std::string a = twoOfFivePattern(digits[i]);
        const std::string b = twoOfFivePattern(digits[i + 1]);
        for (int k = 0; k < 5; ++k) {
            m += a[k] == '0' ? "1" : "11";
            m += b[k] == '0' ? "0" : "00";
        }
    }
    return m + "1101";
}

}  // namespace

std::string twoOfFivePattern(char digit)
{
    return digit >= '0' && digit <= '9' ? kPatterns[digit - '0'] : std::string();
}

Symbol encodeItf14(std::string_view data)
{
    // Cutting to 13 drops a typed check digit, and the computed one makes the count even for
    // interleave.
    const std::string d = completeWithZeros(data, 13);
    if (!allDigits(d)) throw InvalidData(kInvalidDataMessage);
    Symbol s;
    s.data = s.text = s.shownText = d + char('0' + gs1CheckDigit(d));
    s.modules = interleave(s.data);
    return s;
}

Symbol encodeItf(std::string_view data)
{
    if (!allDigits(data) || data.size() % 2) throw InvalidData(kInvalidDataMessage);
    Symbol s;
    s.data = s.text = s.shownText = std::string(data);
    s.modules = interleave(s.data);
    return s;
}

Symbol encodeCode25(std::string_view data)
{
    if (!allDigits(data)) throw InvalidData(kInvalidDataMessage);
    Symbol s;
    s.data = s.text = s.shownText = std::string(data);
    s.modules = "11011010";
    for (char c : data)
        for (char e : twoOfFivePattern(c)) s.modules += e == '1' ? "110" : "10";
    s.modules += "1101011";
    return s;
}

}  // namespace barcodes
