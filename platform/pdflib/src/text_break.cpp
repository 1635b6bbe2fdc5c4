/*
 * Converts the text to UTF-16 for an ICU line-break iterator and maps the boundaries it reports
 * back to one flag per code point. Each thread keeps its own iterator, opened on first need, given
 * new text by later calls and closed when the thread ends.
 */
#include "text_break.h"

#include <unicode/ubrk.h>
#include <unicode/utf16.h>

namespace pdflib {

namespace {

struct Breaker {
    UBreakIterator* it = nullptr;
    Breaker()
    {
        UErrorCode status = U_ZERO_ERROR;
        it = ubrk_open(UBRK_LINE, "zh", nullptr, 0, &status);
        if (U_FAILURE(status)) it = nullptr;
    }
    ~Breaker()
    {
        if (it) ubrk_close(it);
    }
};

}  // namespace

std::vector<bool> lineBreaks(std::u32string_view text)
{
    std::vector<bool> out(text.size(), false);
    if (text.size() < 2) return out;
    std::u16string u16;
    std::vector<size_t> cpAt;  // UTF-16 offset -> code point index
    u16.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // One entry per UTF-16 unit, so a surrogate pair needs two: for U+1F600 followed by "a",
        // cpAt is {0, 0, 1} and a boundary at offset 2 marks out[1].
        cpAt.push_back(i);
        if (c >= 0x10000) {
            u16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            u16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            cpAt.push_back(i);
        } else {
            u16 += static_cast<char16_t>(c);
        }
    }
    thread_local Breaker breaker;
    if (!breaker.it) {  // no ICU data: break after blanks only
        for (size_t i = 1; i < text.size(); ++i) out[i] = text[i - 1] == U' ' && text[i] != U' ';
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    // ICU refers to this buffer instead of copying it, so u16 must stay unchanged until the loop
    // ends.
    ubrk_setText(breaker.it, reinterpret_cast<const UChar*>(u16.data()), static_cast<int32_t>(u16.size()), &status);
    if (U_FAILURE(status)) return out;
    for (int32_t b = ubrk_first(breaker.it); b != UBRK_DONE; b = ubrk_next(breaker.it)) {
        if (b <= 0 || static_cast<size_t>(b) >= u16.size()) continue;
        out[cpAt[static_cast<size_t>(b)]] = true;
    }
    return out;
}

}  // namespace pdflib
