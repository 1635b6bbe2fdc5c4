#pragma once
// Line-break opportunities by the Unicode line-breaking rules (ICU): between
// ideographs, after spaces and hyphens, never before closing punctuation
// such as "，" or "）".
#include <string>
#include <vector>

namespace pdflib {

// result[i] is true when a line may break before character i (i > 0).
std::vector<bool> lineBreaks(std::u32string_view text);

}  // namespace pdflib
