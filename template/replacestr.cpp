// The program-wide replace-all.
#include "template/replacestr.h"

UnicodeString replacestr(UnicodeString source, UnicodeString findstr, UnicodeString content) {
    if (findstr.IsEmpty()) return source;
    const QString& s = source.qt();
    const QString& f = findstr.qt();
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (true) {
        qsizetype j = s.indexOf(f, i);   // exact UTF-16 code units
        if (j < 0) break;
        out += QStringView(s).mid(i, j - i);
        out += content.qt();
        i = j + f.size();
    }
    out += QStringView(s).mid(i);
    return UnicodeString(out);
}
