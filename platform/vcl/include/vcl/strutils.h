// The StrUtils unit's helpers. Positions are 1-based.
#pragma once

#include <vector>

#include "vcl/sysutils.h"

// Free functions cut, search, replace and split String values, taking their inputs by const
// reference and returning the result. Names with Text ignore case where their Str twins respect
// it. Argument order differs between groups: the Contains functions take the searched text first,
// the Starts and Ends functions take it second, and since both are String a swap still compiles.
typedef std::vector<String> TStringDynArray;

String LeftStr(const String& s, int count);
String RightStr(const String& s, int count);
String MidStr(const String& s, int start, int count);
String ReplaceStr(const String& s, const String& from, const String& to);    // every one, case kept
String ReplaceText(const String& s, const String& from, const String& to);   // every one, case ignored
String AnsiReplaceStr(const String& s, const String& from, const String& to);
String AnsiReplaceText(const String& s, const String& from, const String& to);
bool ContainsStr(const String& s, const String& sub);
bool ContainsText(const String& s, const String& sub);
bool AnsiContainsStr(const String& s, const String& sub);
bool AnsiContainsText(const String& s, const String& sub);
bool StartsStr(const String& sub, const String& s);
bool StartsText(const String& sub, const String& s);
bool EndsStr(const String& sub, const String& s);
bool EndsText(const String& sub, const String& s);
bool AnsiStartsStr(const String& sub, const String& s);
bool AnsiStartsText(const String& sub, const String& s);
bool AnsiEndsStr(const String& sub, const String& s);
bool AnsiEndsText(const String& sub, const String& s);
// Position of sub in s from `offset` on, 0 when absent.
int PosEx(const String& sub, const String& s, int offset = 1);
// Absence is -1 here but 0 in PosEx, so a test written for one does not suit the other.
int IndexStr(const String& s, const std::vector<String>& values);    // -1 when absent
int IndexText(const String& s, const std::vector<String>& values);
int AnsiIndexStr(const String& s, const std::vector<String>& values);
int AnsiIndexText(const String& s, const std::vector<String>& values);
bool MatchStr(const String& s, const std::vector<String>& values);
bool MatchText(const String& s, const std::vector<String>& values);
String DupeString(const String& s, int count);
String ReverseString(const String& s);
// With start counted from 1, StuffString("abcd", 2, 1, "XY") gives "aXYcd".
String StuffString(const String& s, int start, int length, const String& sub);
// Split at any of the delimiter characters; empty parts kept.
TStringDynArray SplitString(const String& s, const String& delimiters);
// Both values are computed before cond picks one, so cond cannot guard a division or dereference
// inside them.
String IfThen(bool cond, const String& whenTrue, const String& whenFalse = String());
// Mixed arguments such as IfThen(c, 1, 2.5) fit this and the double overload equally well, so the
// call is ambiguous and does not compile.
inline int IfThen(bool cond, int a, int b = 0) { return cond ? a : b; }
inline double IfThen(bool cond, double a, double b = 0) { return cond ? a : b; }
