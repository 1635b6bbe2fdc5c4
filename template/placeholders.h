// Field placeholders and the path helpers that templates and the data
// wizard share.
#pragma once

#include "vcl/vcl.h"

// The placeholder of a field name in texts and expressions: "【name】" when
// the first character lies strictly between U+3000 and U+9FFF (CJK
// punctuation, kana, ideographs), otherwise "[name]"; "" for the empty name.
String bracket(const String& name);

// t after the last cut at separator s: while s occurs, everything before the
// second character of its first occurrence goes. With a one-character
// separator, the text after the last one (or t itself); "" separator: t.
String str_right(const String& t, const String& s);

// The first path after each of the markers file=", filename=", path=" (up to
// the next double quote) and Data Source= (up to the next ";") rewritten
// relative to the folder of base, comparing folders without regard to letter
// case; "\" and "/" both separate folders. A path with another root or drive
// stays as it is; an empty Data Source value becomes "./". A marker without
// its terminator leaves the text as it is (Data Source gets "./" in front).
String replacepath(const String& t, const String& base);

// Copies a to b, replacing b. Nothing happens when a is missing; the result
// says whether the copy was made (callers of the original ignore it).
bool CopyFileH(const String& a, const String& b);
