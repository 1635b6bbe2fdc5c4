// The StrUtils unit's helpers.
#include "vcl/strutils.h"

#include <algorithm>

// Gathers small string helpers over QString and String, most of them one call deep. The Ansi names
// forward to the plain ones, and the Text variants ignore case where the Str variants do not.
// Character positions count from 1 and 0 means not found, whereas the Index functions return a
// position in the vector, counted from 0, with -1 for no match.
String LeftStr(const String& s, int count) { return count <= 0 ? String() : String(s.qt().left(count)); }
// QString's left and right return the whole string for a negative count, so counts below 1 are
// caught here and in LeftStr.
String RightStr(const String& s, int count) { return count <= 0 ? String() : String(s.qt().right(count)); }
String MidStr(const String& s, int start, int count) { return s.SubString(start, count); }

String ReplaceStr(const String& s, const String& from, const String& to) {
    return StringReplace(s, from, to, TReplaceFlags{rfReplaceAll});
}
String ReplaceText(const String& s, const String& from, const String& to) {
    return StringReplace(s, from, to, TReplaceFlags{rfReplaceAll, rfIgnoreCase});
}
String AnsiReplaceStr(const String& s, const String& from, const String& to) { return ReplaceStr(s, from, to); }
String AnsiReplaceText(const String& s, const String& from, const String& to) { return ReplaceText(s, from, to); }

// An empty sub is contained in any string, while PosEx reports 0 for it.
bool ContainsStr(const String& s, const String& sub) { return s.qt().contains(sub.qt()); }
bool ContainsText(const String& s, const String& sub) { return s.qt().contains(sub.qt(), Qt::CaseInsensitive); }
bool AnsiContainsStr(const String& s, const String& sub) { return ContainsStr(s, sub); }
bool AnsiContainsText(const String& s, const String& sub) { return ContainsText(s, sub); }
// The part to look for comes first here, the other way round from ContainsStr.
bool StartsStr(const String& sub, const String& s) { return s.qt().startsWith(sub.qt()); }
bool StartsText(const String& sub, const String& s) { return s.qt().startsWith(sub.qt(), Qt::CaseInsensitive); }
bool EndsStr(const String& sub, const String& s) { return s.qt().endsWith(sub.qt()); }
bool EndsText(const String& sub, const String& s) { return s.qt().endsWith(sub.qt(), Qt::CaseInsensitive); }
bool AnsiStartsStr(const String& sub, const String& s) { return StartsStr(sub, s); }
bool AnsiStartsText(const String& sub, const String& s) { return StartsText(sub, s); }
bool AnsiEndsStr(const String& sub, const String& s) { return EndsStr(sub, s); }
bool AnsiEndsText(const String& sub, const String& s) { return EndsText(sub, s); }

int PosEx(const String& sub, const String& s, int offset) {
    if (sub.IsEmpty() || offset < 1 || offset > s.Length()) return 0;
    // The offset is turned to count from 0 and the result back to count from 1, which also makes
    // indexOf's -1 the 0 for not found. PosEx("a", "banana", 3) searches from "n" and returns 4.
    return int(s.qt().indexOf(sub.qt(), offset - 1)) + 1;
}

int IndexStr(const String& s, const std::vector<String>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == s) return int(i);
    return -1;
}
int IndexText(const String& s, const std::vector<String>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        if (AnsiSameText(values[i], s)) return int(i);
    return -1;
}
int AnsiIndexStr(const String& s, const std::vector<String>& values) { return IndexStr(s, values); }
int AnsiIndexText(const String& s, const std::vector<String>& values) { return IndexText(s, values); }
bool MatchStr(const String& s, const std::vector<String>& values) { return IndexStr(s, values) >= 0; }
bool MatchText(const String& s, const std::vector<String>& values) { return IndexText(s, values) >= 0; }

String DupeString(const String& s, int count) { return count <= 0 ? String() : String(s.qt().repeated(count)); }

String ReverseString(const String& s) {
    QString r = s.qt();
    std::reverse(r.begin(), r.end());
    return String(r);
}

String StuffString(const String& s, int start, int length, const String& sub) {
    // Cuts out `length` characters from `start` and puts sub there: ("abcdef", 3, 2, "X") joins
    // "ab", "X" and "ef".
    return s.SubString(1, start - 1) + sub + s.SubString(start + length, s.Length());
}

TStringDynArray SplitString(const String& s, const String& delimiters) {
    TStringDynArray r;
    QString cur;
    for (QChar c : s.qt()) {
        // Any single character of delimiters splits, and neighbours leave an empty item between
        // them: "a,;b" with ",;" gives "a", "" and "b".
        if (delimiters.qt().contains(c)) {
            r.push_back(String(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last item is added even when empty, so "a," gives two items; only an empty s gives none.
    if (!s.IsEmpty()) r.push_back(String(cur));
    return r;
}

// Both texts are evaluated before the call, so this cannot guard an expression that fails when
// cond is false.
String IfThen(bool cond, const String& whenTrue, const String& whenFalse) { return cond ? whenTrue : whenFalse; }
