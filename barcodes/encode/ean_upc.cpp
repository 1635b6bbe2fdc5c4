#include "barcodes/encode/ean_upc.h"

#include "barcodes/encode/gs1.h"

namespace barcodes {
namespace {

constexpr const char* kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr const char* kSetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                   "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr const char* kSetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                   "1001110", "1010000", "1000100", "1001000", "1110100"};
// Number sets of the six left-half digits of EAN-13, by the leading digit.
constexpr const char* kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                          "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// Number sets of the six UPC-E digits for number system 0, by the check digit;
// number system 1 uses the complement.
constexpr const char* kUpcEParity0[10] = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                          "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};

std::string takeDigits(std::string_view data, size_t count)
{
    if (data.size() < count) throw InvalidData(kInvalidDataMessage);
    std::string d(data.substr(0, count));
    if (!allDigits(d)) throw InvalidData(kInvalidDataMessage);
    return d;
}

// Appends `pattern` to the symbol, its modules long or short.
void put(Symbol& s, std::string_view pattern, bool longBars)
{
    s.modules += pattern;
    s.longBars.append(pattern.size(), longBars ? '1' : '0');
}

// A symbol whose texts are the digits and their check digit, no modules yet.
Symbol withCheckDigit(const std::string& digits, int check)
{
    Symbol s;
    s.data = digits + char('0' + check);
    s.text = s.data;
    s.shownText = s.data;
    return s;
}

Symbol withCheckDigit(const std::string& digits) { return withCheckDigit(digits, gs1CheckDigit(digits)); }

}  // namespace

std::string eanDigitPattern(int digit, char set)
{
    if (digit < 0 || digit > 9) return {};
    switch (set) {
    case 'A': return kSetA[digit];
    case 'B': return kSetB[digit];
    case 'C': return kSetC[digit];
    default: return {};
    }
}

Symbol encodeEan13(std::string_view data)
{
    Symbol s = withCheckDigit(takeDigits(data, 12));
    const std::string& n = s.data;
    const char* parity = kEan13Parity[n[0] - '0'];
    put(s, "101", true);
    for (int k = 1; k <= 6; ++k) put(s, eanDigitPattern(n[k] - '0', parity[k - 1]), false);
    put(s, "01010", true);
    for (int k = 7; k <= 12; ++k) put(s, kSetC[n[k] - '0'], false);
    put(s, "101", true);
    return s;
}

Symbol encodeEan8(std::string_view data)
{
    Symbol s = withCheckDigit(takeDigits(data, 7));
    const std::string& n = s.data;
    put(s, "101", true);
    for (int k = 0; k < 4; ++k) put(s, kSetA[n[k] - '0'], false);
    put(s, "01010", true);
    for (int k = 4; k < 8; ++k) put(s, kSetC[n[k] - '0'], false);
    put(s, "101", true);
    return s;
}

Symbol encodeUpcA(std::string_view data)
{
    Symbol s = withCheckDigit(takeDigits(data, 11));
    const std::string& n = s.data;
    put(s, "101", true);
    for (int k = 0; k < 6; ++k) put(s, kSetA[n[k] - '0'], k == 0);
    put(s, "01010", true);
    for (int k = 6; k < 12; ++k) put(s, kSetC[n[k] - '0'], k == 11);
    put(s, "101", true);
    return s;
}

std::string upcEExpand(std::string_view seven)
{
    const std::string d = takeDigits(seven, 7);
    const std::string ns = d.substr(0, 1);
    const std::string x = d.substr(1);  // the six data digits
    switch (x[5]) {
    case '0': case '1': case '2': return ns + x.substr(0, 2) + x[5] + "0000" + x.substr(2, 3);
    case '3': return ns + x.substr(0, 3) + "00000" + x.substr(3, 2);
    case '4': return ns + x.substr(0, 4) + "00000" + x[4];
    default: return ns + x.substr(0, 5) + "0000" + x[5];
    }
}

Symbol encodeUpcE(std::string_view data)
{
    const std::string d = takeDigits(data, 7);
    // UPC-E carries number systems 0 and 1 only: any other would be read as
    // one of those, that is as other data.
    if (d[0] != '0' && d[0] != '1') throw InvalidData(kInvalidDataMessage);
    const int check = gs1CheckDigit(upcEExpand(d));
    Symbol s = withCheckDigit(d, check);
    put(s, "101", true);
    for (int k = 0; k < 6; ++k) {
        char set = kUpcEParity0[check][k];
        if (d[0] == '1') set = set == 'A' ? 'B' : 'A';
        put(s, eanDigitPattern(d[k + 1] - '0', set), false);
    }
    put(s, "010101", true);
    return s;
}

}  // namespace barcodes
