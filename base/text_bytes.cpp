/*
 * Builds one heap buffer, four bytes longer than the UTF-8 text: three-byte mark plus closing
 * zero.
 */
#include "base/text_bytes.h"

#include <cstring>

char* bchar(const String& text)
{
    QByteArray u = text.qt().toUtf8();
    char* out = new char[u.size() + 4];
    out[0] = char(0xEF);
    out[1] = char(0xBB);
    out[2] = char(0xBF);
    std::memcpy(out + 3, u.constData(), size_t(u.size()));
    out[u.size() + 3] = 0;
    return out;
}
