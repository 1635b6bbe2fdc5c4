// TStringList's DelimitedText and CommaText on arbitrary text: the data tools
// and the option lists of the dialogs split data values with them.
#include "fuzz_support.h"
#include "vcl/classes.h"

#include <QString>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::Input in = fuzzsupport::split(data, size);
    const String text(QString::fromUtf8(in.data.data(), qsizetype(in.data.size())));
    static const char16_t delimiters[] = {u',', u';', u'\t', u' ', u'|', u'"'};
    static const char16_t quotes[] = {u'"', u'\'', u'"', u','};

    TStringList list;
    list.Delimiter = delimiters[in.control % 6];
    list.QuoteChar = quotes[(in.control >> 3) % 4];
    list.StrictDelimiter = (in.control & 0x80) != 0;
    list.DelimitedText = text;
    const String joined = list.DelimitedText;

    // What the list writes it must read back as the same items. Not for text
    // with a NUL (the quoting looks at an item only up to a NUL, as the VCL's
    // character-pointer scan does), nor for a blank delimiter in the loose mode
    // (there the reader skips blanks, so an empty first or last item is lost,
    // as in the VCL).
    TStringList back;
    back.Delimiter = list.Delimiter;
    back.QuoteChar = list.QuoteChar;
    back.StrictDelimiter = list.StrictDelimiter;
    back.DelimitedText = joined;
    const bool symmetric = list.Delimiter != list.QuoteChar && !text.qt().contains(QChar(0)) &&
                           (list.StrictDelimiter || list.Delimiter > u' ');
    if (symmetric && !back.Equals(&list))
        std::abort();

    TStringList comma;
    comma.CommaText = text;
    (void)String(comma.CommaText);
    return 0;
}
