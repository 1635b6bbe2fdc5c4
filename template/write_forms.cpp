/*
 * Turns values into the attribute texts of a template and puts together the bytes of the template
 * file. The marker constants serve two sides: guard breaks marker texts up inside content, and
 * templatefile writes the real marker lines. templatefile guards the XML part itself, but takes
 * the block lines as they come, so these must have passed guardrtfmarkers before.
 */
#include "template/write_forms.h"

#include <QDir>
#include <QStringList>

#include "model/public_text.h"
#include "template/value_forms.h"

namespace tplwrite {

const char* const kBlockBegin = "rtf vdp begin";
const char* const kBlockEnd = "rtf vdp end";

String decimal(double v) { return FloatToStr(v); }
String single(float v) { return FloatToStr(static_cast<double>(v)); }
String integer(int v) { return IntToStr(v); }
String boolean(bool v) { return v ? "true" : "false"; }

String hexcolor(TColor c) {
    return String(QString::asprintf("#%06x", static_cast<unsigned>(c)));
}

String colorvalue(TColor c) {
    unsigned v = static_cast<unsigned>(c);
    // A system colour has 0x80 as its top byte, which becomes 0xFF: 0x80000008 turns into
    // 0xFF000008, as a signed int -16777208. Other values pass unchanged.
    if ((v & 0xFF000000u) == 0x80000000u) v = 0xFF000000u | (v & 0x00FFFFFFu);
    return IntToStr(static_cast<int>(v));
}

String box(double l, double t, double w, double h) {
    return decimal(l) + "," + decimal(t) + "," + decimal(w) + "," + decimal(h);
}

String narrow(const String& s) { return s; }
String urlenc(const String& s) { return URLEncode(s); }

namespace {
QStringList parts(const QString& p) {
    QString u = p;
    u.replace('\\', '/');
    return u.split('/', Qt::SkipEmptyParts);
}
bool absolute(const QString& p) { return p.startsWith('/') || p.startsWith('\\'); }
}  // namespace

String relativepath(const String& path, const String& folder) {
    if (path.IsEmpty() || !absolute(path.qt()) || !absolute(folder.qt())) return path;
    // Both by the letters first: a path read back as "/a/tpl/../data/x.csv"
    // is written as the file it names, not as a longer chain.
    const QString p = tpl::cleanpath(path).qt(), f = tpl::cleanpath(folder).qt();
    QStringList pp = parts(p), fp = parts(f);
    int common = 0;
    while (common < pp.size() && common < fp.size() && pp[common] == fp[common]) ++common;
    // Different first components are different roots (another mount, as a
    // drive letter was): the path stays whole.
    if (common == 0) return String(QString(p).replace('\\', '/'));
    QStringList out;
    // One step up for each folder component past the common ones: "/a/data/x.csv" against
    // "/a/tpl/" shares "a", climbs once and gives "../data/x.csv". A path equal to the folder
    // gives an empty text.
    for (int i = common; i < fp.size(); ++i) out << "..";
    for (int i = common; i < pp.size(); ++i) out << pp[i];
    QString r = out.join('/');
    // The split dropped the final separator, so it is put back. An empty result stays empty, as a
    // lone "/" would read as an absolute path.
    if (!r.isEmpty() && (p.endsWith('/') || p.endsWith('\\'))) r += '/';
    return String(r);
}

namespace {
QByteArray guard(const QByteArray& text, const QByteArray& blank) {
    QByteArray out = text;
    for (const char* m : {kBlockBegin, kBlockEnd}) {
        // mid(4) drops "rtf" and its blank, so the XML form reads "rtf&#32;vdp begin".
        QByteArray marker(m), guarded = QByteArray("rtf") + blank + QByteArray(m).mid(4);
        out.replace(marker, guarded);
    }
    return out;
}
}  // namespace

QByteArray guardxmlmarkers(const QByteArray& xml) { return guard(xml, "&#32;"); }
QByteArray guardrtfmarkers(const QByteArray& line) { return guard(line, "\\'20"); }

QByteArray templatefile(const QByteArray& xml, const std::vector<std::vector<QByteArray>>& blocks)
{
    // Guarded before the real markers are appended, which would otherwise be changed too.
    QByteArray bytes = guardxmlmarkers(xml);
    if (!bytes.endsWith("\r\n")) bytes += "\r\n";
    for (const auto& block : blocks) {
        bytes += kBlockBegin;
        bytes += "\r\n";
        for (const QByteArray& line : block) bytes += line + "\r\n";
        bytes += kBlockEnd;
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace tplwrite
