/*
 * Splits GS1 text into fields, checks them against a table of application identifiers and joins
 * them again in the form a reader sends. parseGs1 has one loop for bracketed text and one for
 * plain text; both only cut the text up, and a shared pass at the end validates the fields through
 * findAi and checkField. gs1Transmitted expects such parsed fields and decides on separators by
 * gs1PredefinedLength, not by the table's lengths. gs1CheckDigit stands apart from this and also
 * serves the EAN/UPC and ITF-14 encoders.
 */
#include "barcodes/encode/gs1.h"

#include <cstring>

#include "barcodes/encode/symbol.h"

namespace barcodes {
namespace {

// One AI of the GS1 table: 'n' in `ai` stands for any digit.
struct AiRule {
    const char* ai;
    int minLen;
    int maxLen;
    bool numeric;
    bool checkDigit;  // the value ends with a GS1 check digit
};

// No entry is a prefix of a longer one, which lets parseGs1 stop at the shortest match; a new
// entry must keep that. Where two patterns fit the same AI the first wins, so "90" has to stand
// before "9n" to keep its limit of 30 characters instead of 90.
constexpr AiRule kAis[] = {
    {"00", 18, 18, true, true},    {"01", 14, 14, true, true},    {"02", 14, 14, true, true},
    {"10", 1, 20, false, false},   {"11", 6, 6, true, false},     {"12", 6, 6, true, false},
    {"13", 6, 6, true, false},     {"15", 6, 6, true, false},     {"16", 6, 6, true, false},
    {"17", 6, 6, true, false},     {"20", 2, 2, true, false},     {"21", 1, 20, false, false},
    {"22", 1, 20, false, false},   {"235", 1, 28, false, false},  {"240", 1, 30, false, false},
    {"241", 1, 30, false, false},  {"242", 1, 6, true, false},    {"243", 1, 20, false, false},
    {"250", 1, 30, false, false},  {"251", 1, 30, false, false},  {"253", 13, 30, false, false},
    {"254", 1, 20, false, false},  {"255", 13, 25, true, false},  {"30", 1, 8, true, false},
    {"31nn", 6, 6, true, false},   {"32nn", 6, 6, true, false},   {"33nn", 6, 6, true, false},
    {"34nn", 6, 6, true, false},   {"35nn", 6, 6, true, false},   {"36nn", 6, 6, true, false},
    {"37", 1, 8, true, false},     {"390n", 1, 15, true, false},  {"391n", 4, 18, true, false},
    {"392n", 1, 15, true, false},  {"393n", 4, 18, true, false},  {"394n", 4, 4, true, false},
    {"395n", 6, 6, true, false},   {"400", 1, 30, false, false},  {"401", 1, 30, false, false},
    {"402", 17, 17, true, false},  {"403", 1, 30, false, false},  {"41n", 13, 13, true, true},
    {"420", 1, 20, false, false},  {"421", 4, 12, false, false},  {"422", 3, 3, true, false},
    {"423", 3, 15, true, false},   {"424", 3, 3, true, false},    {"425", 3, 15, true, false},
    {"426", 3, 3, true, false},    {"427", 1, 3, false, false},   {"7001", 13, 13, true, false},
    {"7002", 1, 30, false, false}, {"7003", 10, 10, true, false}, {"7004", 1, 4, true, false},
    {"7005", 1, 12, false, false}, {"7006", 6, 6, true, false},   {"7007", 6, 12, true, false},
    {"7008", 1, 3, false, false},  {"7009", 1, 10, false, false}, {"7010", 1, 2, false, false},
    {"7020", 1, 20, false, false}, {"7021", 1, 20, false, false}, {"7022", 1, 20, false, false},
    {"7023", 1, 30, false, false}, {"703n", 4, 30, false, false}, {"71n", 1, 20, false, false},
    {"8001", 14, 14, true, false}, {"8002", 1, 20, false, false}, {"8003", 14, 30, false, false},
    {"8004", 1, 30, false, false}, {"8005", 6, 6, true, false},   {"8006", 18, 18, true, false},
    {"8007", 1, 34, false, false}, {"8008", 8, 12, true, false},  {"8009", 1, 50, false, false},
    {"8010", 1, 30, false, false}, {"8011", 1, 12, true, false},  {"8012", 1, 20, false, false},
    {"8013", 1, 25, false, false}, {"8017", 18, 18, true, false}, {"8018", 18, 18, true, false},
    {"8019", 1, 10, true, false},  {"8020", 1, 25, false, false}, {"8026", 18, 18, true, false},
    {"8110", 1, 70, false, false}, {"8111", 4, 4, true, false},   {"8112", 1, 70, false, false},
    {"8200", 1, 70, false, false}, {"90", 1, 30, false, false},   {"9n", 1, 90, false, false},
};

// The lengths must agree, so "31nn" matches "3102" but not "310". The digit test keeps 'n' from
// matching a letter or a bracket.
bool matches(const char* pattern, std::string_view ai)
{
    if (std::strlen(pattern) != ai.size()) return false;
    for (size_t i = 0; i < ai.size(); ++i) {
        if (ai[i] < '0' || ai[i] > '9') return false;
        if (pattern[i] != 'n' && pattern[i] != ai[i]) return false;
    }
    return true;
}

const AiRule* findAi(std::string_view ai)
{
    for (const AiRule& s : kAis)
        if (matches(s.ai, ai)) return &s;
    return nullptr;
}

// The 82 characters GS1 allows in alphanumeric AI values.
bool gs1Character(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // strchr finds the terminating zero as well, hence the separate test for it.
    return std::strchr("!\"%&'()*+,-./:;<=>?_", c) != nullptr && c != '\0';
}

[[noreturn]] void invalid() { throw InvalidData(kInvalidDataMessage); }

// Throws unless the value fits its rule. The length test comes first: entries with a check digit
// have a fixed length above zero, so the substr and back calls below have characters to work on.
void checkField(const AiRule& rule, const Gs1Field& f)
{
    const int n = int(f.value.size());
    if (n < rule.minLen || n > rule.maxLen) invalid();
    for (char c : f.value)
        if (rule.numeric ? (c < '0' || c > '9') : !gs1Character(c)) invalid();
    if (rule.checkDigit) {
        const std::string_view v(f.value);
        if (gs1CheckDigit(v.substr(0, v.size() - 1)) != v.back() - '0') invalid();
    }
}

constexpr std::string_view kGs = "<gs>";

}  // namespace

// For "0950110153000" the weighted sum is 47, so the check digit is 3. Weights are counted from
// the right, so leading zeros do not change the result. The outer modulo turns 10 into 0 when the
// sum is a multiple of ten.
int gs1CheckDigit(std::string_view digits)
{
    int sum = 0;
    int weight = 3;
    for (size_t i = digits.size(); i-- > 0;) {
        sum += (digits[i] - '0') * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

// A fixed length in kAis is not enough to be predefined: the value of AI 402 has exactly 17
// digits, yet "40" is not listed and a separator follows it.
bool gs1PredefinedLength(std::string_view ai)
{
    static constexpr const char* kPredefined[] = {"00", "01", "02", "03", "04", "11", "12", "13",
                                                  "14", "15", "16", "17", "18", "19", "20", "31",
                                                  "32", "33", "34", "35", "36", "41"};
    if (ai.size() < 2) return false;
    for (const char* p : kPredefined)
        if (ai.substr(0, 2) == p) return true;
    return false;
}

std::vector<Gs1Field> parseGs1(std::string_view text)
{
    std::vector<Gs1Field> fields;
    size_t i = 0;
    // Empty text takes the plain branch, yields no field and is refused after the loops.
    if (!text.empty() && text[0] == '(') {
        while (i < text.size()) {
            if (text[i] != '(') invalid();
            const size_t close = text.find(')', i + 1);
            if (close == std::string_view::npos) invalid();
            Gs1Field f;
            f.ai = std::string(text.substr(i + 1, close - i - 1));
            // The next '(' ends the value, so a value containing one can be written only in the
            // plain form.
            size_t next = text.find('(', close + 1);
            if (next == std::string_view::npos) next = text.size();
            std::string_view value = text.substr(close + 1, next - close - 1);
            // A "<gs>" typed after a bracketed value is redundant: brackets end fields.
            if (value.size() >= kGs.size() && value.substr(value.size() - kGs.size()) == kGs)
                value.remove_suffix(kGs.size());
            // Inside a value the marker can only be a separator typed in the
            // wrong form; its four characters are no data anybody means.
            if (value.find(kGs) != std::string_view::npos) invalid();
            f.value = std::string(value);
            fields.push_back(std::move(f));
            i = next;
        }
    } else {
        while (i < text.size()) {
            const AiRule* rule = nullptr;
            size_t aiLen = 2;
            // Tries two, then three, then four characters. The break leaves aiLen at the length
            // that matched, which the code below relies on to cut out the AI and step over it.
            for (; aiLen <= 4 && i + aiLen <= text.size(); ++aiLen)
                if ((rule = findAi(text.substr(i, aiLen)))) break;
            if (!rule) invalid();
            Gs1Field f;
            f.ai = std::string(text.substr(i, aiLen));
            i += aiLen;
            size_t end;
            // A fixed-length value is cut by count and needs no marker after it: in
            // "010950110153000310ABC" AI 01 takes 14 digits and the next field starts at "10". A
            // variable one runs to the next "<gs>" or to the end of the text.
            if (rule->minLen == rule->maxLen) {
                end = i + size_t(rule->maxLen);
                if (end > text.size()) invalid();
            } else {
                end = text.find(kGs, i);
                if (end == std::string_view::npos) end = text.size();
            }
            f.value = std::string(text.substr(i, end - i));
            i = end;
            // The marker is skipped after fixed-length values too, and one at the very end is
            // accepted. A second marker in a row would be read as an AI and refused.
            if (text.substr(i, kGs.size()) == kGs) i += kGs.size();
            fields.push_back(std::move(f));
        }
    }
    if (fields.empty()) invalid();
    // Bracketed AIs are looked up here for the first time; values from both forms are checked only
    // here.
    for (const Gs1Field& f : fields) {
        const AiRule* rule = findAi(f.ai);
        if (!rule) invalid();
        checkField(*rule, f);
    }
    return fields;
}

std::string gs1Transmitted(const std::vector<Gs1Field>& fields)
{
    std::string s;
    for (size_t k = 0; k < fields.size(); ++k) {
        s += fields[k].ai + fields[k].value;
        // "(10)ABC(21)X" gives "10ABC", the separator, then "21X"; after AI 01 the next AI follows
        // directly.
        if (k + 1 < fields.size() && !gs1PredefinedLength(fields[k].ai)) s += '\x1d';
    }
    return s;
}

}  // namespace barcodes
