// The readers of the web services' replies on arbitrary text: unescaping,
// members sought by key (the control byte picks the key and the window), and
// records. A value escaped for a JSON text reads back as itself.
#include "fuzz_support.h"
#include "web/web_reply.h"

#include <QString>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::Input in = fuzzsupport::split(data, size);
    const String text(QString::fromUtf8(in.data.data(), qsizetype(in.data.size())));
    static const char* const keys[] = {"code", "data", "msg", "id", "name", "list", "token", "url"};
    const String key = keys[in.control & 7];
    (void)UTFStrToUnicode(text);
    const int from = (in.control >> 3) % 4 == 0 ? 0 : int(text.Length() / ((in.control >> 3) % 4 + 1));
    String v;
    int end = -1;
    if (WebMember(text, key, v, from, -1, &end) && (end < from || end > text.Length()))
        std::abort();
    (void)WebValue(text, key);
    for (const String& r : WebRecords(text, key))
        if (r.Length() > text.Length())
            std::abort();
    // The text as a value: escaped into a reply, it is that member's value
    // (a single quote is escaped for the single-quoted form bodies, an escape
    // the reply readers leave as it is).
    const String reply = "{\"" + key + "\":\"" + WebJsonEscape(text) + "\"}";
    if (!text.qt().contains(u'\'') && WebValue(reply, key) != text)
        std::abort();
    (void)WebEncode(text);
    return 0;
}
