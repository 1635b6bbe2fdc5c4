// The program-wide replace-all.
#pragma once

#include "vcl/vcl.h"

// source with every occurrence of findstr (exact, case-sensitive comparison of
// UTF-16 code units) replaced by content, left to right; occurrences do not
// overlap and text that content brings in is never scanned again. An empty
// findstr leaves source unchanged.
UnicodeString replacestr(UnicodeString source, UnicodeString findstr, UnicodeString content);
