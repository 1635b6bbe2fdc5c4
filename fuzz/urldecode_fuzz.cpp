// URL decoding of stored texts: urldecode2 on raw bytes, URLDecode on text,
// and URLEncode / URLDecode giving the text back.
#include "fuzz_support.h"
#include "model/public_text.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string src(reinterpret_cast<const char*>(data), size);
    const size_t n = std::strlen(src.c_str());
    // Exactly the room the contract asks for.
    std::unique_ptr<char[]> dst(new char[n + 1]);
    urldecode2(dst.get(), src.c_str());

    const String text(QString::fromUtf8(src.data(), qsizetype(src.size())));
    (void)URLDecode(text);
    // Escaped text reads back as it was; a NUL ends the text (the decoding
    // works on zero-terminated bytes, as the stored texts never hold one).
    if (!text.qt().contains(QChar(0)) && URLDecode(URLEncode(text)) != text)
        std::abort();
    return 0;
}
