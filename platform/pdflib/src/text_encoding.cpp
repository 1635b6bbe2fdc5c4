/*
 * Turns caller bytes into code points or UTF-8, and code points back into UTF-8. The choice of
 * encoding rests on validUtf8: bytes that pass are used as they are, others go through iconv
 * first. fromUtf8 does no checking of its own, so the validity test has to come before it.
 */
#include "text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace pdflib {

namespace {

std::string_view bytesOf(const char* text, int len)
{
    // A null pointer gives an empty text; a length of zero or less reads up to the terminating
    // zero.
    if (!text) return {};
    return len > 0 ? std::string_view(text, static_cast<size_t>(len)) : std::string_view(text);
}

std::u32string fromUtf8(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
        else { cp = c & 0x07; n = 4; }
        for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

std::string gbToUtf8(std::string_view s)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    // Without a converter the bytes come back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(s);
    std::string out;
    std::vector<char> in(s.begin(), s.end());
    char* ip = in.data();
    size_t il = in.size();
    std::vector<char> buf(s.size() * 4 + 16);
    // iconv moves ip and il past what it has converted, so a full buffer (E2BIG) just leads to
    // another round with the rest. The errno test has to follow the call directly.
    while (il > 0) {
        char* op = buf.data();
        size_t ol = buf.size();
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        out.append(buf.data(), static_cast<size_t>(op - buf.data()));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {  // undecodable byte: U+FFFD, go on
            out += "\xEF\xBF\xBD";
            ++ip;
            --il;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

bool validUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // Rejects stray continuation bytes, sequences cut off by the end, and the lead bytes C0
        // and C1, which could only encode values below 0x80 in two bytes.
        if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        if (n == 3) {
            unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
            // E0 followed by less than A0 is an overlong form of a value below U+0800; ED followed
            // by A0 or more is a surrogate.
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return false;
        }
        if (n == 4) {
            unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
            // The same for four bytes: F0 below 90 is overlong, and F4 from 90 on lies above
            // U+10FFFF.
            if ((c == 0xF0 && c1 < 0x90) || c > 0xF4 || (c == 0xF4 && c1 >= 0x90)) return false;
        }
        i += n;
    }
    return true;
}

std::u32string decodeText(std::string_view v)
{
    if (v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF") return fromUtf8(v.substr(3));
    return validUtf8(v) ? fromUtf8(v) : fromUtf8(gbToUtf8(v));
}

std::u32string decodeText(const char* text, int len)
{
    return decodeText(bytesOf(text, len));
}

std::string utf8Text(const char* text, int len)
{
    std::string_view v = bytesOf(text, len);
    if (v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
    return validUtf8(v) ? std::string(v) : gbToUtf8(v);
}

std::string toUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Example for three bytes: U+4E2D gives E4 B8 AD.
    for (char32_t c : text) {
        if (c < 0x80) out += char(c);
        else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
        else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace pdflib
