#pragma once
// Texts and option lists reach the text calls as UTF-8 (with or without a
// leading byte-order mark) or as 8-bit text in the system code page (GBK,
// read as GB18030 which contains it). Valid UTF-8 is taken as UTF-8;
// anything else as the code page.
#include <string>
#include <string_view>

namespace pdflib {

// len 0 = up to the terminating zero; len > 0 = that many bytes.
std::u32string decodeText(const char* text, int len);
std::u32string decodeText(std::string_view bytes);
// An option list or font name as UTF-8 without the byte-order mark.
std::string utf8Text(const char* text, int len = 0);
std::string toUtf8(std::u32string_view text);
bool validUtf8(std::string_view bytes);

}  // namespace pdflib
