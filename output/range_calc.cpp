/*
 * Marks the records a range text names and, independently, computes arithmetic expressions in
 * single precision. For an expression, ExpCalc pulls tokens through Readsubstr, which relies on
 * findnumber, and keeps an operator and an operand stack; precede decides whether to push, cancel
 * or reduce, and Operate does each reduction. For a range, markranges splits at commas, then at
 * hyphens, checks the segments and calls mark as it goes. Neither path keeps state between calls.
 */
#include "output/range_calc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const char* const kOperators = "+-*/()#";  // table order of precede

// Character `i` (1-based) of `s`, or NUL outside it.
char at(const AnsiString& s, int i)
{
    const QByteArray& b = s.bytes();
    return i >= 1 && i <= b.size() ? b[i - 1] : '\0';
}

// strchr also finds the terminating NUL, so without the first test the NUL that at() returns past
// the end would count as an operator.
bool isoperator(char c) { return c != '\0' && std::strchr("()+-*/#", c) != nullptr; }

bool alldigits(const String& s)
{
    if (s.IsEmpty()) return false;
    for (int i = 1; i <= s.Length(); ++i)
        if (s[i] < u'0' || s[i] > u'9') return false;
    return true;
}

// "[0-9]+\.\.\.$", not anchored at its start: digits right before a final "...".
bool isopenrange(const String& s)
{
    int n = s.Length();
    return n >= 4 && s.SubString(n - 2, 3) == "..." && s[n - 3] >= u'0' && s[n - 3] <= u'9';
}

// The value of a text of digits, saturated far above any record count.
long long digitsvalue(const String& s)
{
    long long v = 0;
    for (int i = 1; i <= s.Length(); ++i) {
        v = v * 10 + (s[i] - u'0');
        // Stopping here keeps v * 10 within 64 bits however many digits follow.
        if (v > 1'000'000'000'000LL) return 1'000'000'000'000LL;
    }
    return v;
}

std::unique_ptr<TStringList> split(const String& text, WideChar delimiter)
{
    auto list = std::make_unique<TStringList>();
    list->Delimiter = delimiter;
    list->StrictDelimiter = false;
    list->DelimitedText = text;
    return list;
}

}  // namespace

bool findnumber(const AnsiString& text, int start, AnsiString& number, int& position)
{
    const int len = text.bytes().size();
    std::string taken;
    bool dot = false;
    int i = start;
    while (i >= 1 && i <= len) {
        char c = at(text, i);
        if (!std::strchr("-+.0123456789", c)) break;
        // A later sign ends the number: "1-2" yields "1" with position 2, leaving the minus to be
        // read as an operator.
        if ((c == '-' || c == '+') && !taken.empty()) break;
        if (c == '.') {
            if (dot) break;
            dot = true;
        }
        taken += c;
        ++i;
    }
    number = AnsiString::FromBytes(QByteArray(taken.data(), int(taken.size())));
    position = i;
    if (taken.empty()) return false;
    if (taken.size() == 1 && (taken[0] == '-' || taken[0] == '+' || taken[0] == '.')) return false;
    if (taken.size() == 2 && (taken[0] == '-' || taken[0] == '+') && taken[1] == '.') return false;
    return true;
}

int Readsubstr(const AnsiString& text, int start, AnsiString& token, int& position, bool& ok, int mode)
{
    token = AnsiString();
    ok = false;
    const char c = at(text, start);
    auto asoperator = [&] {
        token = AnsiString::FromBytes(&c, 1);
        position = start + 1;
        ok = true;
        return 1;
    };
    // findnumber writes its outputs even when it fails, so locals keep token and position
    // untouched for the operator attempt.
    auto asnumber = [&] {
        AnsiString number;
        int next = start;
        if (!findnumber(text, start, number, next)) return false;
        token = number;
        position = next;
        ok = true;
        return true;
    };
    if (mode == 0) {
        if (asnumber()) return 0;
        if (isoperator(c)) return asoperator();
    } else {
        // After an operand a sign must be an operator: in "3-2", trying the number first would
        // swallow "-2" and lose the subtraction.
        if (isoperator(c)) return asoperator();
        if (asnumber()) return 0;
    }
    position = start + 1;
    return 2;
}

int precede(const AnsiString& top, const AnsiString& incoming)
{
    // Rows are the stack top, columns the incoming operator, both in kOperators order. Equal
    // precedence reduces, so "8-3-2" is (8-3)-2 = 3. No row gives 0 for an incoming ")" or "#", so
    // neither is ever pushed.
    static constexpr int table[7][7] = {
        {2, 2, 0, 0, 0, 2, 2},     {2, 2, 0, 0, 0, 2, 2},  {2, 2, 2, 2, 0, 2, 2},   {2, 2, 2, 2, 0, 2, 2},
        {0, 0, 0, 0, 0, 1, -1},    {2, 2, 2, 2, -1, 2, 2}, {0, 0, 0, 0, 0, -1, 1},
    };
    auto index = [](const AnsiString& op) {
        if (op.bytes().size() != 1) return -1;
        const char* p = std::strchr(kOperators, op.bytes()[0]);
        return p && *p ? int(p - kOperators) : -1;
    };
    int r = index(top), c = index(incoming);
    return r < 0 || c < 0 ? -1 : table[r][c];
}

float Operate(float a, const AnsiString& op, float b)
{
    switch (op.bytes().isEmpty() ? '\0' : op.bytes()[0]) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    default: return 0;
    }
}

float ExpCalc(const AnsiString& expression, bool& ok)
{
    ok = true;
    const AnsiString e = expression + AnsiString("#");
    const int L = e.bytes().size();
    std::vector<AnsiString> ops{AnsiString("#")};
    std::vector<float> operands;

    AnsiString token;
    int position = 1;
    // Kept apart from ok, so "x" returns -10000 with ok still true, while "1x" clears ok through
    // next.
    bool firstok = false;
    int kind = Readsubstr(e, 1, token, position, firstok, 0);

    // The token after the current one; false when it is neither a number nor an operator.
    auto next = [&](int mode) {
        if (position >= L) {
            token = AnsiString("#");
            kind = 1;
            ++position;
            return true;
        }
        kind = Readsubstr(e, position, token, position, ok, mode);
        return kind != 2;
    };

    for (;;) {
        // For "1+2" the added "#" makes L 4. Reading 2 leaves position at 4; the first "#" moves
        // it to 5, reduces to 3 and cancels the bottom "#"; the second moves it to 6, past L + 1,
        // and 3 is returned.
        if (position > L + 1) {
            if (operands.empty()) {  // "", "()": nothing was computed
                ok = false;
                return -10000;
            }
            ok = true;
            return operands.back();
        }
        if (kind == 2) return -10000;
        if (kind == 0) {
            QByteArray digits = token.bytes();
            if (digits.startsWith('+')) digits.remove(0, 1);
            double v = 0;
            auto [p, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), v);
            (void)p;
            // from_chars leaves v at 0 on overflow, so the infinity is set here by sign.
            if (ec == std::errc::result_out_of_range) v = digits.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
            operands.push_back(float(v));
            if (!next(1)) return -10000;
            continue;
        }
        if (ops.empty()) {  // a "#" inside the text closed the expression early
            ok = false;
            return 10000;
        }
        switch (precede(ops.back(), token)) {
        case -1: return -10000;
        case 0:
            ops.push_back(token);
            if (!next(0)) return -10000;
            break;
        case 1:
            ops.pop_back();
            if (!next(1)) return -10000;
            break;
        // No new token is read: the same one meets the next operator down. In "2*3+4" the plus
        // first reduces 2*3 to 6, then is pushed over "#".
        default: {
            if (operands.size() < 2) {
                ok = false;
                return 10000;
            }
            AnsiString op = ops.back();
            ops.pop_back();
            float b = operands.back();
            operands.pop_back();
            float a = operands.back();
            operands.pop_back();
            operands.push_back(Operate(a, op, b));
            break;
        }
        }
    }
}

// Parts are marked as they are read: "1,x" marks record 1 and then returns badsegment, so a failed
// call may already have marked records. Overlapping parts such as "1,1-2" mark a record twice.
RangeResult markranges(const String& text, const std::function<String()>& step, int rowcount,
                       const std::function<void(int)>& mark)
{
    auto parts = split(text, u',');
    for (int p = 0; p < parts->Count(); ++p) {
        auto segments = split(parts->Strings[p], u'-');
        for (int i = 0; i < segments->Count(); ++i)
            if (!alldigits(segments->Strings[i]) && !isopenrange(segments->Strings[i])) return RangeResult::badsegment;
        if (segments->Count() == 1 && isopenrange(segments->Strings[0])) {
            // The start is read from the whole field, so "1,5..." or "x1..."
            // do not name a start: refused like any other bad segment.
            String whole = text.Trim();
            String start = whole.SubString(1, whole.Length() - 3);
            if (!alldigits(start)) return RangeResult::badsegment;
            // A start of 0 is stepped over, not marked: "0..." with step 2 and rowcount 6 marks 2
            // and 4.
            for (long long r = digitsvalue(start); r < rowcount;) {
                if (r >= 1) mark(int(r));
                long long s = std::max(1, StrToIntDef(step().Trim(), 1));
                r += s;
            }
        } else if (segments->Count() == 1) {
            long long r = digitsvalue(segments->Strings[0]);
            if (r >= 1 && r < rowcount) mark(int(r));
        } else if (segments->Count() == 2) {
            // "3...-5" passes the segment check but names no number.
            if (!alldigits(segments->Strings[0]) || !alldigits(segments->Strings[1])) return RangeResult::badsegment;
            long long a = std::max(1LL, digitsvalue(segments->Strings[0]));
            // Clamping before the loop keeps int(r) in range: with rowcount 6, "2-9" marks 2 to 5.
            // A reversed range such as "7-3" marks nothing and is no error.
            long long b = std::min<long long>(rowcount - 1, digitsvalue(segments->Strings[1]));
            for (long long r = a; r <= b; ++r) mark(int(r));
        } else {
            return RangeResult::badcount;
        }
    }
    return RangeResult::ok;
}
