// The rich edit's RTF reader on arbitrary bytes, and the writer on what it
// read: a template's rich text reaches the reader when a text element opens.
#include "fuzz_support.h"
#include "vcl/rtf.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Kept for the whole run: the documents need the application's fonts.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

namespace {

// The text of a document without C0 control characters other than the tab:
// RTF has no way to carry them, and neither the rich edit nor the writer keeps
// them.
QString visibleText(const QTextDocument& doc)
{
    QString t = doc.toPlainText();
    t.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n'; });
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    vcl::rtfToDocument(bytes, &doc);
    // What the writer makes of it must read again, with no character lost or
    // added. (A character may come back as another: a face whose code page
    // lacks it, such as a Symbol-charset font, gives U+FFFD.)
    const QByteArray again = vcl::documentToRtf(&doc);
    QTextDocument doc2;
    vcl::rtfToDocument(again, &doc2);
    if (visibleText(doc2).size() != visibleText(doc).size()) {
        // What was read, what was written and what that reads as.
        std::fprintf(stderr, "read:  %s\nwrote: %s\nreads: %s\n",
                     visibleText(doc).toUtf8().toHex(' ').constData(), again.constData(),
                     visibleText(doc2).toUtf8().toHex(' ').constData());
        std::abort();
    }
    return 0;
}
