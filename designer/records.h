// The string conversion the navigator's neighbours use for calls that take
// UTF-16 text.
#pragma once

#include <string>

#include "vcl/vcl.h"

// s as a null-terminated UTF-16 buffer (c_str()); the caller keeps it alive
// for as long as the call that reads it runs.
std::u16string wchar(const UnicodeString& s);
