/*
 * Turns an expression template and a record's values into text for the evaluator. The text is
 * edited in place, one placeholder at a time, and before each replacement the current text is
 * rescanned from its start to learn which quotes enclose that spot. This works because values
 * already inserted are escaped or quoted, so they leave the quote state after them unchanged.
 * Variables go in before fields. The QR caption helper at the end stands apart from this path.
 */
#include "data/record_values.h"

#include <QRegularExpression>

#include "template/placeholders.h"
#include "template/replacestr.h"

namespace {

// The quote character of the string literal open at position `at` of t, or
// 0 outside any. Backslash escapes inside literals are honoured.
QChar openquote(const QString& t, qsizetype at)
{
    QChar q;
    for (qsizetype i = 0; i < at && i < t.size(); ++i) {
        const QChar c = t[i];
        if (q.unicode()) {
            // The character after a backslash is skipped, so \" doesn't close the literal.
            if (c == '\\') ++i;
            else if (c == q) q = QChar();
        } else if (c == '"' || c == '\'' || c == '`') {
            q = c;
        }
    }
    return q;
}

QString escapefor(const QString& v, QChar quote)
{
    QString out;
    out.reserve(v.size() + 8);
    for (QChar c : v) {
        switch (c.unicode()) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case 0x2028: out += "\\u2028"; break;
        case 0x2029: out += "\\u2029"; break;
        case '$':
            // Only a template literal gives "$" a meaning.
            out += quote == '`' ? "\\$" : "$";
            break;
        default:
            // Only the enclosing quote needs a backslash: it's stays bare between double quotes.
            if (c == quote) out += '\\';
            if (c.unicode() < 0x20) out += QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
            else out += c;
        }
    }
    return out;
}

QString asdata(const QString& v, const QString& t, qsizetype at)
{
    const QChar q = openquote(t, at);
    if (q.unicode()) return escapefor(v, q);
    // A sign or exponent fails the pattern, so -5 goes in as "-5", a string.
    static const QRegularExpression number("^[0-9]+(\\.[0-9]+)?$");
    if (number.match(v).hasMatch()) return v;
    return "\"" + escapefor(v, '"') + "\"";
}

// Every occurrence of p in t replaced by its value as data, left to right.
QString replaceall(QString t, const QString& p, const QString& v)
{
    for (qsizetype at = t.indexOf(p); at >= 0; at = t.indexOf(p, at)) {
        const QString d = asdata(v, t, at);
        t.replace(at, p.size(), d);
        // Resuming after the inserted text keeps a value that contains its own placeholder from
        // being replaced endlessly.
        at += d.size();
    }
    return t;
}

}  // namespace

String prepareexpression(const String& T, const NamedValues& variables, const NamedValues& fields)
{
    QString t = replacestr(T, "\r\n", " ").qt();
    for (const auto& [name, value] : variables) {
        if (name.IsEmpty() || !t.contains(name.qt())) continue;
        t = replaceall(t, "[" + name.qt() + "]", value.qt());
        t = replaceall(t, QString::fromUtf8("【") + name.qt() + QString::fromUtf8("】"), value.qt());
    }
    for (const auto& [name, value] : fields) {
        const QString p = bracket(name).qt();
        if (p.isEmpty()) continue;
        const qsizetype at = t.indexOf(p);
        if (at < 0) continue;
        // Two fields sharing a placeholder fill its successive occurrences, since the first one is
        // gone by then.
        t.replace(at, p.size(), asdata(value.qt(), t, at));
    }
    return String(t);
}

String randqrdisplay(const String& code, int rows, int cols)
{
    const QString c = code.qt();
    const QString t = str_right(code, "=").qt();
    // Widened before multiplying so that large grids can't overflow int.
    const long long k = (long long)rows * cols;
    if (k <= 0 || k > 256) return String(t);
    // The group size comes from the whole code, prefix included: "x=12345678" in 2 x 2 gives 10 /
    // 4 = 2, hence "12 34 56 78".
    const qsizetype g = c.size() / k;
    QString s;
    for (long long j = 0; j + 1 < k; ++j) s += t.mid(j * g, g) + " ";
    s += t.mid((k - 1) * g, 100);
    return String(s);
}
