#include "template/placeholders.h"

#include <QFile>
#include <QStringList>

String bracket(const String& name)
{
    if (name.IsEmpty()) return String();
    const char16_t c = name.qt().at(0).unicode();
    if (c > 0x3000 && c < 0x9FFF) return "【" + name + "】";
    return "[" + name + "]";
}

String str_right(const String& t, const String& s)
{
    QString r = t.qt();
    const QString sep = s.qt();
    if (sep.isEmpty()) return t;
    for (int p = r.indexOf(sep); p >= 0; p = r.indexOf(sep)) r = r.mid(p + 1);
    return String(r);
}

namespace {

QStringList segments(const QString& path)
{
    QString p = path;
    p.replace('\\', '/');
    return p.split('/');
}

// v relative to the folder `base` (a folder ending with a separator, or a
// file whose folder counts).
QString relativeTo(const QString& v, const QString& base)
{
    if (v.isEmpty()) return v;
    QStringList b = segments(base);
    b.removeLast();  // the file name, or the empty text after the last separator
    QStringList f = segments(v);
    // The first segment is the drive ("D:") or empty for a rooted path.
    if (b.isEmpty() || f.isEmpty() || b.first().compare(f.first(), Qt::CaseInsensitive) != 0) return v;
    qsizetype common = 0;
    while (common < b.size() && common + 1 < f.size() && b[common].compare(f[common], Qt::CaseInsensitive) == 0)
        ++common;
    QString out;
    for (qsizetype i = common; i < b.size(); ++i) out += "../";
    out += f.mid(common).join('/');
    return out;
}

}  // namespace

String replacepath(const String& t, const String& base)
{
    struct Marker {
        const char* text;
        QChar end;
        bool dataSource;
    };
    static const Marker markers[] = {
        {"file=\"", '"', false}, {"filename=\"", '"', false}, {"path=\"", '"', false}, {"Data Source=", ';', true}};
    QString text = t.qt();
    for (const Marker& m : markers) {
        const QString mark = QString::fromUtf8(m.text);
        const qsizetype at = text.indexOf(mark);
        if (at < 0) continue;
        const QString head = text.left(at + mark.size());
        const QString rest = text.mid(at + mark.size());
        const qsizetype end = rest.indexOf(m.end);
        const QString v = end < 0 ? QString() : rest.left(end);
        const QString tail = end < 0 ? rest : rest.mid(end);
        QString rel = relativeTo(v, base.qt());
        if (m.dataSource && rel.isEmpty()) rel = "./";
        text = head + rel + tail;
    }
    return String(text);
}

bool CopyFileH(const String& a, const String& b)
{
    if (!QFile::exists(a.qt())) return false;
    if (QFile::exists(b.qt())) QFile::remove(b.qt());
    return QFile::copy(a.qt(), b.qt());
}
