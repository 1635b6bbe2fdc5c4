// How a data column or a global variable is written inside texts and
// expressions, and the tail of a text after a separator.
#pragma once

#include "vcl/vcl.h"

// "" for an empty name; "【" name "】" when the name's first character lies
// from U+3001 to U+9FFE (CJK punctuation, kana, ideographs); else "[" name "]".
String bracket(const String& name);

// The part of `text` after the last `sep`, or the whole text when `sep` does
// not occur.
String str_right(const String& text, WideChar sep);
