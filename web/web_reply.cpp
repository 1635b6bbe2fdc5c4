#include "web/web_reply.h"

#include <QByteArray>
#include <algorithm>
#include <QString>

namespace {

int hexvalue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// The four hex digits at s[i..i+3] as a code unit, -1 when they are not.
int hex4(const QString& s, int i)
{
    if (i + 4 > s.size()) return -1;
    int v = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = hexvalue(s[i + k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Unescapes s[from, to) and appends it to out.
void unescape(const QString& s, int from, int to, QString& out)
{
    for (int i = from; i < to; ++i) {
        const QChar c = s[i];
        if (c != '\\' || i + 1 >= to) {
            out += c;
            continue;
        }
        const QChar n = s[i + 1];
        switch (n.unicode()) {
        case 'n': out += '\n'; ++i; break;
        case 't': out += '\t'; ++i; break;
        case 'r': out += '\r'; ++i; break;
        case 'b': out += '\b'; ++i; break;
        case 'f': out += '\f'; ++i; break;
        case '"': case '\\': case '/': out += n; ++i; break;
        case 'u': {
            const int v = i + 6 <= to ? hex4(s, i + 2) : -1;
            if (v < 0) {
                out += c;
                break;
            }
            out += QChar(ushort(v));
            i += 5;
            break;
        }
        default: out += c; break;
        }
    }
}

// The end of the string value starting at `i` (just after its opening
// quote): the position of its first unescaped quote, or `to`.
int stringend(const QString& s, int i, int to)
{
    while (i < to) {
        if (s[i] == '\\') i += 2;
        else if (s[i] == '"') return i;
        else ++i;
    }
    return to;
}

// The position of the marker "key": (the quote before the key included,
// blanks allowed before the colon) at or after `from`, and the position just
// after the colon; -1 when none before `to`.
int findmarker(const QString& s, const QString& key, int from, int to, int& after)
{
    const QString quoted = QString("\"") + key + QString("\"");
    int at = from;
    while ((at = s.indexOf(quoted, at, Qt::CaseInsensitive)) >= 0 && at + quoted.size() <= to) {
        int j = at + int(quoted.size());
        while (j < to && (s[j] == ' ' || s[j] == '\t' || s[j] == '\r' || s[j] == '\n')) ++j;
        // A key inside a string value ("name":"\"id\"") is escaped there, so
        // a quote that follows a backslash does not begin a key.
        const bool escaped = at > 0 && s[at - 1] == '\\';
        if (j < to && s[j] == ':' && !escaped) {
            after = j + 1;
            return at;
        }
        at += 1;
    }
    return -1;
}

}  // namespace

String UTFStrToUnicode(const String& text)
{
    const QString& s = text.qt();
    QString out;
    out.reserve(s.size());
    unescape(s, 0, int(s.size()), out);
    return String(out);
}

bool WebMember(const String& text, const String& key, String& value, int from, int to, int* end)
{
    const QString& s = text.qt();
    if (to < 0 || to > s.size()) to = int(s.size());
    int j = 0;
    if (findmarker(s, key.qt(), from, to, j) < 0) return false;
    while (j < to && (s[j] == ' ' || s[j] == '\t' || s[j] == '\r' || s[j] == '\n')) ++j;
    QString out;
    if (j < to && s[j] == '"') {
        const int e = stringend(s, j + 1, to);
        unescape(s, j + 1, e, out);
        if (end) *end = std::min(e + 1, to);
    } else {
        int e = j;
        while (e < to && s[e] != ',' && s[e] != '}' && s[e] != '"') ++e;
        out = s.mid(j, e - j).trimmed();
        if (end) *end = e;
    }
    value = String(out);
    return true;
}

String WebValue(const String& text, const String& key)
{
    String v;
    WebMember(text, key, v);
    return v;
}

std::vector<String> WebRecords(const String& text, const String& firstkey)
{
    const QString& s = text.qt();
    std::vector<int> starts;
    int after = 0, at = 0;
    while ((at = findmarker(s, firstkey.qt(), at, int(s.size()), after)) >= 0) {
        starts.push_back(at);
        at = after;
    }
    std::vector<String> out;
    for (size_t i = 0; i < starts.size(); ++i) {
        const int e = i + 1 < starts.size() ? starts[i + 1] : int(s.size());
        out.push_back(String(s.mid(starts[i], e - starts[i])));
    }
    return out;
}

String WebEncode(const String& value)
{
    return String(QString::fromLatin1(value.qt().toUtf8().toPercentEncoding()));
}

String WebJsonEscape(const String& value)
{
    QString out;
    for (const QChar c : value.qt()) {
        switch (c.unicode()) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c.unicode() < 0x20) out += QString::asprintf("\\u%04x", c.unicode());
            else out += c;
        }
    }
    return String(out);
}

std::string WebJsonForm(const std::vector<std::pair<String, String>>& members)
{
    QString obj = "{";
    for (size_t i = 0; i < members.size(); ++i) {
        if (i) obj += ',';
        obj += QString("'") + WebJsonEscape(members[i].first).qt() + QString("':'") + WebJsonEscape(members[i].second).qt() + QString("'");
    }
    obj += '}';
    return "json=" + WebEncode(String(obj)).toStdString();
}
