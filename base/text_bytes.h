// The byte forms of texts and option lists that the output jobs hand to the
// PDF writer.
#pragma once

#include <memory>

#include "vcl/vcl.h"

// A new zero-terminated buffer: the bytes EF BB BF, then `text` in UTF-8.
// The caller frees it with delete[] after the writer call.
char* bchar(const String& text);

// A bchar buffer that frees itself: `PDF_fit_textline(p, U8(text), ...)`.
class U8 {
public:
    explicit U8(const String& text) : b_(bchar(text)) {}
    operator const char*() const { return b_.get(); }

private:
    std::unique_ptr<char[]> b_;
};
