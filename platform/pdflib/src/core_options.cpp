// Option lists and option-list colours.
#include "pdf_core.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cmath>

namespace pdflib {

namespace {

// Turns option-list text into key/value entries and reads typed values back out of them.
// sharedOptList looks the text up in a per-thread cache and on a miss runs parseUncached, which
// takes keys itself and hands each value to readValue; that and readItems call each other for
// nested braces, moving one shared index through the text. A value keeps its source text next to
// its parsed items, and conversion to numbers, booleans or colours waits until a caller asks, so a
// malformed number passes parsing and fails on access.
OptList parseUncached(std::string_view text);

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Braced values nest at most this deep: more than any option list needs,
// and few enough that the parser's recursion stays shallow.
constexpr int maxDepth = 32;

// Error messages quote at most the first 80 bytes, so a very long list does not flood them.
std::string shown(std::string_view whole) {
    return whole.size() <= 80 ? quoted(whole) : quoted(std::string(whole.substr(0, 80)) + "...");
}

OptValue readValue(std::string_view s, size_t& i, bool inList, int depth, std::string_view whole);

// The items of a braced value whose '{' is just before s[i], read in place
// from the whole text; stops at its '}'.
std::vector<OptValue> readItems(std::string_view s, size_t& i, int depth, std::string_view whole) {
    std::vector<OptValue> items;
    for (;;) {
        while (i < s.size() && (isBlank(s[i]) || s[i] == ',')) ++i;
        // Reaching the end of the text here means a '{' was never closed.
        if (i >= s.size()) fail(ErrOption, "Unbalanced braces in option list " + shown(whole));
        // The index stays on the '}' so that the caller can cut the raw text just before it and
        // then step over it.
        if (s[i] == '}') return items;
        // Separators were skipped above, so s[i] starts an atom or a group and the call must
        // advance. Runs of commas collapse: "{1,,2}" gives two items, not an empty one between
        // them.
        items.push_back(readValue(s, i, true, depth, whole));
    }
}

// Reads one value at s[i]: a braced group (nested) or an atom up to a blank,
// '=' is part of an atom. `inList` makes ',' a separator and '}' the end.
OptValue readValue(std::string_view s, size_t& i, bool inList, int depth, std::string_view whole) {
    // Precondition: i < s.size() and s[i] is not blank, since s[i] is read without a bounds check.
    OptValue v;
    if (s[i] == '{') {
        // The outermost group arrives with depth 0, so 32 nested levels pass and the 33rd fails.
        if (depth >= maxDepth)
            fail(ErrOption, "Option list " + shown(whole) + " nests braces deeper than " + std::to_string(maxDepth) +
                                " levels");
        size_t start = ++i;
        v.items = readItems(s, i, depth + 1, whole);
        v.braced = true;
        // The raw text leaves out the outer braces but keeps inner ones: "{a {b c}}" gives "a {b
        // c}". optlist() relies on this to parse the group again as a list of its own.
        v.raw = std::string(s.substr(start, i - start));
        ++i;  // the closing brace
        return v;
    }
    size_t start = i;
    // A '{' also ends an atom, so inside a list "a{b}" becomes two items, the atom "a" and a group
    // holding "b".
    while (i < s.size() && !isBlank(s[i]) && s[i] != '{' && !(inList && (s[i] == ',' || s[i] == '}'))) {
        if (s[i] == '}') fail(ErrOption, "Unbalanced braces in option list " + shown(whole));
        ++i;
    }
    v.raw = std::string(s.substr(start, i - start));
    return v;
}

} // namespace

// Returns false without touching `out` unless the whole text, apart from surrounding blanks, is
// one finite number.
bool parseNumber(std::string_view s, double& out) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    std::string buf;
    // from_chars does not take "-.5" or ".5" forms with a sign in front of the point; normalise.
    bool neg = false;
    if (!s.empty() && s.front() == '-') { neg = true; s.remove_prefix(1); }
    // "-.5" arrives here as ".5" and becomes "0.5"; the sign is put back at the end. `s` now
    // points into `buf`, which therefore has to live until the parse is done.
    if (!s.empty() && s.front() == '.') { buf = "0"; buf += s; s = buf; }
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The end pointer check rejects trailing text such as "12pt", which from_chars would otherwise
    // accept as 12.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    if (!std::isfinite(v)) return false;  // "inf" and "nan" are no option values
    out = neg ? -v : v;
    return true;
}

namespace {
// Changes A to Z alone, whatever the locale, so the bytes of UTF-8 names pass through unaltered.
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }
} // namespace

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = asciiLower(c);
    return r;
}

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// The key is the exact text, so "a=1" and "a = 1" are cached separately. Texts longer than maxText
// are parsed on each call and not stored.
std::shared_ptr<const OptList> OptListCache::get(std::string_view text) {
    auto it = map_.find(text);
    if (it != map_.end()) return it->second;
    auto parsed = std::make_shared<const OptList>(parseUncached(text));
    if (text.size() <= maxText) {
        // A job's calls repeat a few lists; one that keeps making new texts
        // (numbers written into them) must not grow the cache without end.
        if (map_.size() >= maxEntries) map_.clear();
        map_.emplace(std::string(text), parsed);
    }
    // Callers share ownership, so a list they still hold survives a later clearing of the map.
    return parsed;
}

bool OptValue::isNumber() const {
    double d;
    return !braced && parseNumber(raw, d);
}

double OptValue::number(std::string_view what) const {
    double d;
    // A group of one counts as its item, so "{5}" reads as 5. With two items the raw text "1 2" is
    // tried and fails.
    const std::string& t = braced && items.size() == 1 ? items[0].raw : raw;
    if (!parseNumber(t, d))
        fail(ErrOption, "Bad number " + quoted(raw) + (what.empty() ? "" : " for option " + quoted(what)));
    return d;
}

bool OptValue::boolean(std::string_view what) const {
    if (iequal(raw, "true")) return true;
    if (iequal(raw, "false")) return false;
    fail(ErrOption, "Bad boolean " + quoted(raw) + (what.empty() ? "" : " for option " + quoted(what)));
}

// A plain value acts as a list of one, so callers need not tell "5" from "{5}".
std::vector<OptValue> OptValue::list() const {
    if (braced) return items;
    return {*this};
}

std::vector<double> OptValue::numbers(std::string_view what) const {
    OptValue::Items it = view();
    std::vector<double> r;
    r.reserve(it.size());
    for (const OptValue& v : it) r.push_back(v.number(what));
    return r;
}

OptList OptValue::optlist() const { return parseOptList(raw); }

// Searches from the back, so the last duplicate wins: "scale=1 scale=2" yields 2. The pointer
// refers into `entries` and is valid only while those stay unchanged.
const OptValue* OptList::find(std::string_view key) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (iequal(it->first, key)) return &it->second;
    return nullptr;
}

std::string OptList::getString(std::string_view key, std::string def) const {
    const OptValue* v = find(key);
    return v ? v->raw : def;
}

double OptList::getNumber(std::string_view key, double def) const {
    const OptValue* v = find(key);
    return v ? v->number(key) : def;
}

bool OptList::getBool(std::string_view key, bool def) const {
    const OptValue* v = find(key);
    return v ? v->boolean(key) : def;
}

std::vector<double> OptList::getNumbers(std::string_view key) const {
    const OptValue* v = find(key);
    return v ? v->numbers(key) : std::vector<double>{};
}

namespace {
OptList parseUncached(std::string_view text) {
    OptList out;
    // A UTF-8 byte-order mark may lead the list.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t i = 0;
    const size_t n = text.size();
    out.entries.reserve(8);
    for (;;) {
        while (i < n && isBlank(text[i])) ++i;
        if (i >= n) break;
        size_t ks = i;
        while (i < n && !isBlank(text[i]) && text[i] != '=' && text[i] != '{' && text[i] != '}') ++i;
        std::string_view key = text.substr(ks, i - ks);
        if (key.empty())
            fail(ErrOption, "Option list " + quoted(text) + " has a value without a key at " +
                                quoted(text.substr(ks, 20)));
        while (i < n && isBlank(text[i])) ++i;
        if (i < n && text[i] == '=') {
            ++i;
            while (i < n && isBlank(text[i])) ++i;
        }
        if (i >= n) fail(ErrOption, "Option " + quoted(key) + " has no value in option list " + quoted(text));
        OptValue v = readValue(text, i, false, 0, text);
        out.entries.emplace_back(std::string(key), std::move(v));
        for (char& c : out.entries.back().first) c = asciiLower(c);
    }
    return out;
}

} // namespace

std::shared_ptr<const OptList> sharedOptList(std::string_view text) {
    // Callers parse the same few lists for every record: each thread keeps
    // the lists it parsed. Failures are not kept, so a bad list fails as it
    // always did.
    thread_local OptListCache parsed;
    return parsed.get(text);
}

// Returns a deep copy the caller may change; use sharedOptList where reading is enough.
OptList parseOptList(std::string_view text) { return *sharedOptList(text); }

// Checks names only, and stops at the first unknown one; bad values show up when they are read.
void checkKeys(const OptList& opts, std::initializer_list<std::string_view> allowed, const char* fn) {
    for (const auto& [k, v] : opts.entries) {
        bool ok = std::any_of(allowed.begin(), allowed.end(), [&k = k](std::string_view a) { return iequal(a, k); });
        if (!ok) fail(ErrOption, "Unknown option " + quoted(k) + (fn && *fn ? std::string(" for ") + fn : ""));
    }
}

int handleNumber(double v, const char* what) {
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. A fraction is cut off, so 3.9 becomes 3.
    if (!std::isfinite(v) || v < double(INT_MIN) || v > double(INT_MAX)) {
        char shownValue[32];
        std::snprintf(shownValue, sizeof shownValue, "%g", v);
        fail(ErrHandle, std::string(what) + " handle " + shownValue + " is not valid");
    }
    return int(v);
}

Color parseColor(const OptValue& v) {
    OptValue::Items it = v.view();
    if (it.empty()) fail(ErrOption, "Empty colour");
    const std::string_view sp = it[0].raw;
    Color col;
    // `k` leaves out the colour space name in item 0, so "{rgb 1 0 0}" has four items and passes
    // need(3).
    auto need = [&](size_t k) {
        if (it.size() != k + 1)
            fail(ErrOption, "Colour " + quoted("{" + v.raw + "}") + " needs " + std::to_string(k) + " values");
    };
    auto comp = [&](size_t i) {
        double d = it[i].number("colour");
        // Out-of-range components are clamped, not refused: "{rgb 1.5 0 -1}" becomes 1, 0, 0.
        return std::clamp(d, 0.0, 1.0);
    };
    if (iequal(sp, "gray")) {
        need(1);
        col.space = Color::Gray;
        col.c[0] = comp(1);
    } else if (iequal(sp, "rgb")) {
        need(3);
        col.space = Color::RGB;
        for (int k = 0; k < 3; ++k) col.c[k] = comp(k + 1);
    } else if (iequal(sp, "cmyk")) {
        need(4);
        col.space = Color::CMYK;
        for (int k = 0; k < 4; ++k) col.c[k] = comp(k + 1);
    } else if (iequal(sp, "spot")) {
        if (it.size() != 3) fail(ErrOption, "Colour " + quoted("{" + v.raw + "}") + " needs a spot handle and a tint");
        col.space = Color::Spot;
        // Only the numeric range of the handle is checked here; whether such a spot colour exists
        // is not looked up.
        col.handle = handleNumber(it[1].number("spot"), "Spot colour");
        col.c[0] = comp(2);
    } else if (iequal(sp, "pattern")) {
        need(1);
        col.space = Color::Pattern;
        col.handle = handleNumber(it[1].number("pattern"), "Pattern");
    } else {
        fail(ErrOption, "Unknown colour space " + quoted(it[0].raw));
    }
    return col;
}

} // namespace pdflib
