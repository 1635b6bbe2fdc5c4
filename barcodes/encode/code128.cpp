/*
 * Builds Code 128 symbols as lists of symbol values, which code128FromValues completes and turns
 * into modules. Each encoder picks a start value, maps its characters to values, and fills in the
 * data and text fields after that call. In sets A and B a value is the character minus the space;
 * in set C it is a digit pair. GS1-128 goes through integer tokens, so that FNC1 can stand among
 * the characters, and encodeBC; the automatic type has its own four-digit rule.
 */
#include "barcodes/encode/code128.h"

#include "barcodes/encode/gs1.h"

namespace barcodes {
namespace {

// Element widths (bar, space, bar, ...) of the symbol values 0 to 106.
constexpr const char* kWidths[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// The data with every no-break space (UTF-8 C2 A0) read as a space.
std::string withPlainSpaces(std::string_view data)
{
    std::string s;
    for (size_t i = 0; i < data.size(); ++i) {
        // A C2 byte without A0 behind it is copied as it is, and fixedSet then rejects it.
        if (static_cast<unsigned char>(data[i]) == 0xC2 && i + 1 < data.size() &&
            static_cast<unsigned char>(data[i + 1]) == 0xA0) {
            s += ' ';
            ++i;
        } else {
            s += data[i];
        }
    }
    return s;
}

// Shared by sets A and B, which differ here only in start value and last allowed character. Spaces
// are normalised first, so the stored data and texts hold plain spaces too.
Symbol fixedSet(std::string_view data, int start, char last)
{
    const std::string d = withPlainSpaces(data);
    std::vector<int> v{start};
    for (char c : d) {
        // Bytes above 127 fail whichever sign char has: negative ones are below the space, the
        // others above `last`.
        if (c < ' ' || c > last) throw InvalidData(kInvalidDataMessage);
        v.push_back(c - ' ');
    }
    Symbol s = code128FromValues(std::move(v));
    s.data = s.text = s.shownText = d;
    return s;
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Digits from position i on (tokens < 0 are function characters).
size_t digitRun(const std::vector<int>& t, size_t i)
{
    size_t n = 0;
    while (i + n < t.size() && isDigit(t[i + n])) ++n;
    return n;
}

// Whether the digit run of `run` digits at position i is worth set C: at
// least four digits, or an even count that makes up the rest of the data.
bool worthSetC(const std::vector<int>& t, size_t i, size_t run)
{
    // For example, "AB12" ends in a run worth set C, while the two digits that open "12AB" are
    // not, since the switch back would cost what the pair saves.
    return run >= 4 || (run >= 2 && run % 2 == 0 && i + run == t.size());
}

// Encodes tokens (characters, or -1 for FNC1) after the start values `v` in
// sets B and C: a run worth set C goes there (an odd one after its first digit).
std::vector<int> encodeBC(const std::vector<int>& t, std::vector<int> v, bool inC)
{
    size_t i = 0;
    while (i < t.size()) {
        const size_t run = digitRun(t, i);
        const bool worthC = worthSetC(t, i, run);
        // FNC1 has the same value in sets B and C, so it needs no switch and leaves inC alone.
        if (t[i] < 0) {
            v.push_back(code128::kFnc1);
            // Once in set C, pairs go on even where the run alone would not be worth a switch.
            ++i;
        } else if (inC && run >= 2) {
            v.push_back((t[i] - '0') * 10 + (t[i + 1] - '0'));
            i += 2;
        } else if (!inC && worthC && run % 2 == 0) {
            v.push_back(code128::kCodeC);
            inC = true;
        } else {
            if (inC) {
                v.push_back(code128::kCodeB);
                inC = false;
            }
            if (t[i] < ' ' || t[i] > '~') throw InvalidData(kInvalidDataMessage);
            v.push_back(t[i] - ' ');
            ++i;
        }
    }
    return v;
}

}  // namespace

std::string code128Pattern(int value)
{
    if (value < 0 || value > 106) return {};
    return modulesFromWidths(kWidths[value]);
}

Symbol code128FromValues(std::vector<int> values)
{
    Symbol s;
    int sum = values.empty() ? 0 : values[0];
    // The start value counts once and the value at index i counts i times, so the first data value
    // also has weight 1. Start B with "A" gives 104 + 33 = 137, and 137 % 103 = 34.
    for (size_t i = 1; i < values.size(); ++i) sum += int(i) * values[i];
    values.push_back(sum % 103);
    for (int v : values) s.modules += code128Pattern(v);
    s.modules += code128Pattern(code128::kStop);
    // The stored values end with the check value; the stop character appears only in the modules.
    s.values = std::move(values);
    return s;
}

Symbol encodeCode128A(std::string_view data) { return fixedSet(data, code128::kStartA, '_'); }

Symbol encodeCode128B(std::string_view data) { return fixedSet(data, code128::kStartB, '~'); }

Symbol encodeCode128C(std::string_view data)
{
    if (!allDigits(data)) throw InvalidData(kInvalidDataMessage);
    std::vector<int> v{code128::kStartC};
    size_t i = 0;
    // "12345" gives 12 and 34 here; the 5 left over follows a switch to set B as value 21.
    for (; i + 1 < data.size(); i += 2) v.push_back((data[i] - '0') * 10 + (data[i + 1] - '0'));
    if (i < data.size()) {
        v.push_back(code128::kCodeB);
        v.push_back(data[i] - ' ');
    }
    Symbol s = code128FromValues(std::move(v));
    s.data = s.text = s.shownText = std::string(data);
    return s;
}

Symbol encodeCode128Auto(std::string_view data)
{
    auto fourDigits = [&](size_t p) {
        // The subtraction is unsigned, so p must not exceed the size; both uses keep to that, and
        // empty data gives false.
        return data.size() - p > 3 && isDigit(data[p]) && isDigit(data[p + 1]) && isDigit(data[p + 2]) &&
               isDigit(data[p + 3]);
    };
    bool inC = fourDigits(0);
    std::vector<int> v{inC ? code128::kStartC : code128::kStartB};
    // Each pair needs four digits ahead, so the last two or three digits of a run end up in set B:
    // "123456" gives 12, 34, kCodeB, '5', '6'.
    for (size_t p = 0; p < data.size(); ++p) {
        if (fourDigits(p)) {
            if (!inC) v.push_back(code128::kCodeC);
            inC = true;
            v.push_back((data[p] - '0') * 10 + (data[p + 1] - '0'));
            // Together with the loop's own step this passes over both digits of the pair.
            ++p;
        } else {
            if (inC) v.push_back(code128::kCodeB);
            inC = false;
            if (data[p] < ' ' || data[p] > '~') throw InvalidData(kInvalidDataMessage);
            v.push_back(data[p] - ' ');
        }
    }
    Symbol s = code128FromValues(std::move(v));
    s.data = s.text = s.shownText = std::string(data);
    return s;
}

Symbol encodeGs1_128(std::string_view data)
{
    const std::vector<Gs1Field> fields = parseGs1(data);
    const std::string sent = gs1Transmitted(fields);
    std::vector<int> t;
    // The group separator becomes the token -1, which encodeBC writes as FNC1.
    for (char c : sent) t.push_back(c == '\x1d' ? -1 : c);
    // The start set follows from the leading digits, so a symbol that opens with a long run needs
    // no switch. An odd run started in set C leaves its last digit, not its first, to set B.
    const bool inC = worthSetC(t, 0, digitRun(t, 0));
    std::vector<int> v{inC ? code128::kStartC : code128::kStartB, code128::kFnc1};
    Symbol s = code128FromValues(encodeBC(t, std::move(v), inC));
    s.data = sent;
    // The text line shows the data as typed, parentheses and AI digits
    // included; on the design page each "<gs>" takes one blank position.
    s.text = std::string(data);
    for (size_t at = 0; at < data.size();) {
        // Four typed characters become one space in shownText, while text keeps the "<gs>" as
        // typed.
        if (data.substr(at, 4) == "<gs>") {
            s.shownText += ' ';
            at += 4;
        } else {
            s.shownText += data[at++];
        }
    }
    return s;
}

}  // namespace barcodes
