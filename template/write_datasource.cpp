#include "template/write_datasource.h"

#include "base/log.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QStringList>

#include "base/credentials.h"
#include "template/replacestr.h"
#include "template/write_forms.h"

namespace tplwrite {

namespace {
bool has(const String& s, const char* part) { return s.Pos(String(part)) > 0; }

bool textsource(const String& sql) { return has(sql, "#txt") || has(sql, "#csv") || has(sql, "#dat"); }

String bracketed(const String& name) {
    const QString q = name.qt();
    const ushort first = q.isEmpty() ? 0 : q.at(0).unicode();
    if (first > 0x3000 && first < 0x9FFF) return "【" + name + "】";
    return "[" + name + "]";
}

// Both separators, as the wizard may have written either.
String replaceboth(const String& text, const String& dirWithSlash, const String& by) {
    String out = replacestr(text, dirWithSlash, by);
    QString back = dirWithSlash.qt();
    back.replace('/', '\\');
    return replacestr(out, String(back), by);
}

// The folder after "Data Source=" up to its ";", relative to the template's
// folder; a value without its ";" is left alone.
String relativedatasource(const String& text, const String& folder) {
    const QString t = text.qt();
    const QString key = "Data Source=";
    int at = t.indexOf(key);
    if (at < 0) return text;
    int from = at + key.size();
    int end = t.indexOf(';', from);
    if (end < 0) return text;
    QString value = t.mid(from, end - from);
    bool quoted = value.size() >= 2 && value.startsWith('"') && value.endsWith('"');
    QString inner = quoted ? value.mid(1, value.size() - 2) : value;
    QString rel = relativepath(String(inner), folder).qt();
    if (rel.isEmpty()) rel = "./";
    if (quoted) rel = '"' + rel + '"';
    return String(t.left(from) + rel + t.mid(end));
}

String secretkey(const String& connectstr) {
    return String(QString::fromLatin1(
        QCryptographicHash::hash(connectstr.qt().toUtf8(), QCryptographicHash::Sha256).toHex()));
}

// The end of the item that starts at `from`: the index after its ";" (or the
// end of the text). A quoted value ("..." or '...' with the quote doubled
// inside, or ODBC's {...} with "}}" for "}") may hold ";".
qsizetype itemend(const QString& t, qsizetype from) {
    const qsizetype n = t.size();
    qsizetype i = from;
    while (i < n && t[i] != u'=' && t[i] != u';') ++i;
    if (i < n && t[i] == u'=') {
        ++i;
        while (i < n && t[i] == u' ') ++i;
        if (i < n && (t[i] == u'"' || t[i] == u'\'' || t[i] == u'{')) {
            const QChar close = t[i] == u'{' ? QChar(u'}') : t[i];
            for (++i; i < n; ++i) {
                if (t[i] != close) continue;
                if (i + 1 < n && t[i + 1] == close) {
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
        }
    }
    while (i < n && t[i] != u';') ++i;
    return i < n ? i + 1 : n;
}
}  // namespace

String withoutpassword(const String& connection, String& secret) {
    // The items between the separators, a quoted value whole; the kept ones
    // joined again as they stood (an empty last item keeps a final ";").
    const QString t = connection.qt();
    QStringList kept, taken;
    for (qsizetype at = 0; at < t.size();) {
        const qsizetype end = itemend(t, at);
        QString item = t.mid(at, end - at);
        if (item.endsWith(u';')) item.chop(1);
        const QString key = item.section('=', 0, 0).trimmed();
        if (item.contains('=') && (key.compare("Password", Qt::CaseInsensitive) == 0 ||
                                   key.compare("PWD", Qt::CaseInsensitive) == 0))
            taken << item.trimmed();
        else
            kept << item;
        if (end == t.size() && t.endsWith(u';')) kept << QString();
        at = end;
    }
    secret = String(taken.join(';'));
    return String(kept.join(';'));
}

String withpassword(const String& kept, const String& secret) {
    QString s = secret.qt();
    if (s.endsWith(u';')) s.chop(1);
    if (s.isEmpty()) return kept;
    const QString k = kept.qt();
    if (k.isEmpty()) return String(s);
    // After a final ";" the secret keeps it: taken out again, the same
    // kept text comes back.
    return String(k.endsWith(u';') ? k + s + u';' : k + u';' + s);
}

DataSourceAttrs datasourceattrs(const DataSourceState& s, const String& programdir, const String& folder,
                                const String& templatename) {
    DataSourceAttrs a;
    if (s.connection.IsEmpty()) return a;
    String text = narrow(s.connection);
    if (text.Pos(programdir + "template") > 0) text = replaceboth(text, programdir + "template", ".");
    if (text.Pos(programdir + templname()) > 0) text = replaceboth(text, programdir + templname(), "dosktemplt");
    const char* header = nullptr;
    if (!has(text, "HDR=") && textsource(s.querysql)) header = s.textheader ? "HDR=Yes;Mode=Read;" : "HDR=No;Mode=Read;";
    else if (!has(text, "HDR=") && has(text, ".xls")) header = s.bookheader ? "HDR=Yes;Mode=Read;" : "HDR=No;Mode=Read;";
    if (header) text = replacestr(text, "Data Source=", String(header) + "Data Source=");
    // The virtual numbered source: its records are copied beside the
    // template, and the connection and the query name that copy.
    const String base = templatename.SubString(1, templatename.Length() - 4);
    a.virtualsource = has(text, "virtual#csv") || has(s.customsql, "virtual#csv") ||
                      std::any_of(s.tables.begin(), s.tables.end(),
                                  [](const String& t) { return has(t, "virtual#csv"); }) ||
                      has(s.querysql, "virtual#csv");
    if (a.virtualsource) {
        text = replaceboth(text, programdir + "temp/", folder);
        text = replacestr(text, "virtual#csv", base + "#csv");
    }
    text = relativedatasource(text, folder);
    a.connectstr = withoutpassword(text, a.secret);

    String sql = s.customsql;
    const int n = static_cast<int>(s.tables.size());
    if (n == 1) {
        sql = s.tables[0];
    } else if (n >= 2) {
        sql = "";
        const bool excel = has(s.typecaption, "Excel");
        for (int i = 0; i < n; ++i) {
            if (excel) sql += bracketed(s.tables[i]);
            else sql += (i ? "," : "") + s.tables[i];
        }
    }
    if (a.virtualsource) sql = replacestr(sql, "virtual#csv", base + "#csv");
    a.sql = narrow(sql);
    return a;
}

void storesecret(const String& connectstr, const String& secret) {
    TCredentials c;
    if (secret.IsEmpty()) c.DeleteKey("templates", secretkey(connectstr));
    else c.WriteString("templates", secretkey(connectstr), secret);
    c.UpdateFile();
}

String connectionsecret(const String& connectstr) {
    try {
        return TCredentials().ReadString("templates", secretkey(connectstr));
    } catch (const Exception&) {
        return "";
    }
}

}  // namespace tplwrite
