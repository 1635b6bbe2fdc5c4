#include "pdf/job_values.h"

#include <QHash>
#include <QRegularExpression>
#include <vector>

#include "app/job_globals.h"
#include "template/placeholders.h"
#include "model/elements.h"
#include "model/pages.h"
#include "pdf/pdf_thread.h"
#include "pdf/text_memo.h"
#include "win/script.h"

namespace {

// Stand-ins for the data's own "$", line feeds and double quotes in the text
// form, so that the expression's swaps and quote removal pass them by.
const QChar kDollar(0xE001);
const QChar kLf(0xE002);
const QChar kQuote(0xE003);

QString protect(const String& v)
{
    QString s = v.qt();
    s.replace('$', kDollar).replace('\n', kLf).replace('"', kQuote);
    return s;
}

QString unprotect(QString s)
{
    return s.replace(kDollar, '$').replace(kLf, '\n').replace(kQuote, '"');
}

// A plain decimal number: an optional "-", 0 or up to 15 digits without a
// leading zero, and optionally "." with 1 to 15 digits.
bool isnumber(const QString& s)
{
    auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const qsizetype n = s.size();
    qsizetype i = 0;
    if (i < n && s[i] == u'-') ++i;
    const qsizetype whole = i;
    if (i < n && s[i] == u'0') {
        ++i;
    } else {
        while (i < n && digit(s[i]) && i - whole < 15) ++i;
        if (i == whole) return false;
    }
    if (i == n) return true;
    if (s[i] != u'.') return false;
    const qsizetype frac = ++i;
    while (i < n && digit(s[i])) ++i;
    return i == n && i - frac >= 1 && i - frac <= 15;
}

QString jsquote(const QString& s)
{
    // Most values need no escape: they are quoted in one piece.
    bool plain = true;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '"' || u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029) {
            plain = false;
            break;
        }
    }
    if (plain) {
        QString out;
        out.reserve(s.size() + 2);
        out += QChar('"');
        out += s;
        out += QChar('"');
        return out;
    }
    QString out = "\"";
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case 0x2028: out += "\\u2028"; break;
        case 0x2029: out += "\\u2029"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

int countint(const QString& s)
{
    bool ok = false;
    int v = s.toInt(&ok);
    if (!ok) throw EConvertError("'" + String(s) + "' is not a valid integer value");
    return v;
}

// The value of one counter call's arguments; false when it cannot be
// expanded (the call stays as written).
bool countvalue(const QStringList& args, int pageno, QString& out)
{
    long long pg = pageno;
    if (args.isEmpty()) {
        out = QString::number(pg);
        return true;
    }
    if (args.size() > 4) return false;
    long long a = countint(args[0]);
    if (args.size() == 1) {
        out = QString::number(a + pg - 1);
        return true;
    }
    long long b = countint(args[1]);
    long long n = b - a + 1;
    if (n <= 0) throw EConvertError("COUNT: empty range " + String(args[0]) + " .. " + String(args[1]));
    long long s = args.size() >= 3 ? countint(args[2]) : 1;
    long long r = (s * (pg - 1)) % n;
    if (r < 0) r += n;
    QString v = QString::number(a + r);
    if (args.size() == 4) {
        int w = countint(args[3]);
        if (w <= 0) return false;
        QString z = QString(14, '0') + v;
        v = z.right(w);
    }
    out = v;
    return true;
}

}  // namespace

String scriptliteral(const String& value)
{
    return isnumber(value.qt()) ? value : String(jsquote(value.qt()));
}

String expandcount(const String& e, int pageno)
{
    QString s = e.qt();
    int from = 0;
    for (;;) {
        int at = s.indexOf("COUNT(", from);
        if (at < 0) break;
        int close = s.indexOf(')', at + 6);
        if (close < 0) break;
        QString inner = s.mid(at + 6, close - at - 6);
        static const QRegularExpression sep("[,\\s]+");
        QString trimmed = inner.trimmed();
        QStringList args;
        if (!trimmed.isEmpty()) {
            args = inner.split(sep);
            // Leading and trailing blanks separate nothing; a comma at the end
            // still leaves its empty argument.
            if (!args.isEmpty() && args.first().isEmpty() && !inner.trimmed().startsWith(',')) args.removeFirst();
            if (!args.isEmpty() && args.last().isEmpty() && !inner.trimmed().endsWith(',')) args.removeLast();
        }
        QString v;
        if (countvalue(args, pageno, v)) {
            s.replace(at, close - at + 1, v);
            from = 0;
        } else {
            from = at + 6;
        }
    }
    return String(s);
}

JobExpression::JobExpression(const String& e) : text_(e), script_(e) {}

void JobExpression::replacetext(const String& old, const String& text)
{
    if (old.IsEmpty()) return;
    text_.qt().replace(old.qt(), text.qt());
    script_.qt().replace(old.qt(), text.qt());
}

void JobExpression::replacevalue(const String& old, const String& value)
{
    if (old.IsEmpty()) return;
    // Nothing to replace: the value's two forms are not made.
    if (!text_.qt().contains(old.qt()) && !script_.qt().contains(old.qt())) return;
    text_.qt().replace(old.qt(), protect(value));
    QString lit = scriptliteral(value).qt();
    lit.replace('$', kDollar);
    script_.qt().replace(old.qt(), lit);
}

bool JobExpression::shows(const String& s) const
{
    // The stand-ins differ from every character but the three they stand
    // for, so a text without those is found in the text form as it is.
    const QString& q = s.qt();
    bool plain = true;
    for (QChar c : q)
        if (c == '$' || c == '\n' || c == '"' || c == kDollar || c == kLf || c == kQuote) plain = false;
    if (plain) return text_.qt().contains(q);
    return view().qt().contains(q);
}

namespace {

bool hasbracket(const QString& s)
{
    for (QChar c : s)
        if (c == u'[' || c == u']' || c == u'【' || c == u'】') return true;
    return false;
}

// Which columns an expression names, worked out once per expression text and
// column list: the code elements fill the same expression for every record.
// `exact` only when no placeholder can form that the text does not already
// hold: no bracket outside the named placeholders and no column name with a
// bracket (a value with a bracket sends the fill back to the full scan).
struct Named {
    std::vector<String> columns;   // the column list it was made for
    std::vector<bool> named;       // [k]: "[name]" or "【name】" is in the text
    bool exact = false;
};

const Named& namedcolumns(const QString& text, const TStringList& cols)
{
    thread_local QHash<QString, Named> known;
    const int n = cols.Count();
    auto it = known.find(text);
    if (it != known.end()) {
        bool same = int(it->columns.size()) == n;
        for (int k = 0; same && k < n; ++k) same = it->columns[size_t(k)] == cols.Get(k);
        if (same) return *it;
    }
    // Bounded for jobs that fill many different texts.
    if (known.size() >= 256) known.clear();
    Named d;
    d.columns.reserve(size_t(n));
    d.named.assign(size_t(n), false);
    d.exact = true;
    QString rest = text;
    for (int k = 0; k < n; ++k) {
        const String m = cols.Get(k);
        d.columns.push_back(m);
        if (m.IsEmpty()) continue;
        if (hasbracket(m.qt())) d.exact = false;
        const QString latin = "[" + m.qt() + "]", chinese = QString::fromUtf8("【") + m.qt() + QString::fromUtf8("】");
        if (text.contains(latin) || text.contains(chinese)) {
            d.named[size_t(k)] = true;
            rest.remove(latin).remove(chinese);
        }
    }
    if (hasbracket(rest)) d.exact = false;
    return *known.insert(text, std::move(d));
}

}  // namespace

void JobExpression::fill(const PDFThread& job)
{
    bool touched = false;   // a global variable's value went in
    for (const auto& [name, value] : job.vargrid) {
        if (name.IsEmpty() || !shows(name)) continue;
        touched = true;
        replacevalue("[" + name + "]", value);
        replacevalue("【" + name + "】", value);
    }
    hpage* pg = job.currentpage();
    if (!pg || !pg->colnamelist || job.recno < 1) return;
    // The two placeholders of each column, made once per thread and name:
    // every element of every record asks for them.
    struct Marks {
        String name, latin, chinese;
    };
    thread_local std::vector<Marks> marks;
    const int n = pg->colnamelist->Count();
    if (marks.size() < size_t(n)) marks.resize(size_t(n));
    // While both forms are the text as the element wrote it, only the
    // columns it names can change it, until a value brings a bracket.
    const Named* named = nullptr;
    if (!touched && text_.qt() == script_.qt()) {
        named = &namedcolumns(text_.qt(), *pg->colnamelist);
        if (!named->exact) named = nullptr;
    }
    for (int k = 0; k < n; ++k) {
        if (named && !named->named[size_t(k)]) continue;
        const String m = pg->colnamelist->Get(k);
        if (m.IsEmpty() || !shows(m)) continue;
        String v;
        if (!job.recordvalue(k, v)) continue;
        Marks& mk = marks[size_t(k)];
        if (mk.name != m || mk.latin.IsEmpty()) mk = {m, "[" + m + "]", "【" + m + "】"};
        replacevalue(mk.latin, v);
        replacevalue(mk.chinese, v);
        if (named && hasbracket(v.qt())) named = nullptr;
    }
}

void JobExpression::expandcounts(int pageno)
{
    text_ = expandcount(text_, pageno);
    script_ = expandcount(script_, pageno);
}

String JobExpression::view() const { return String(unprotect(text_.qt())); }

void JobExpression::quote()
{
    QString keep = text_.qt();
    keep.replace(kLf, '\n').replace(kQuote, '"');
    script_ = String(jsquote(keep));
    text_ = "\"" + text_ + "\"";
}

void JobExpression::ownlinefeeds(bool remove)
{
    if (remove) {
        text_.qt().remove('\n');
        script_.qt().remove('\n');
    } else {
        text_.qt().replace('\n', '$');
        script_.qt().replace('\n', '$');
    }
}

void JobExpression::removequotes() { text_.qt().remove('"'); }

bool JobExpression::evaluate(PDFThread& job, String& error)
{
    if (!job.obj) {
        error = "no script engine";
        return false;
    }
    try {
        String r = job.obj->Eval(script_);
        text_ = r;
        script_ = r;
        return true;
    } catch (const Exception& e) {
        error = e.Message;
        return false;
    }
}

String JobExpression::finish() const
{
    QString s = text_.qt();
    s.replace('$', '\n');
    return String(unprotect(s));
}

String JobExpression::plain() const { return String(unprotect(text_.qt())); }

namespace {

// What a rich text says of its paragraphs: the alignment control word, found
// in the text's bytes in the system code page as the stored text has them,
// and the "qrtext" mark.
struct RtfMarks {
    String para;
    bool qrtext = false;
};

// A job draws the same elements record after record: each rich text is
// converted and searched once per thread.
const RtfMarks& rtfmarks(const String& rtf)
{
    // Texts are few per design; the memo's bound keeps designs whose rich
    // text changes per record from piling up.
    thread_local textrender::TextMemo<RtfMarks> seen;
    if (const RtfMarks* kept = seen.find(rtf.qt())) return *kept;
    QByteArray r = AnsiString(rtf).bytes();
    RtfMarks m;
    m.para = "left";
    if (r.contains("\\qr")) m.para = "right";
    else if (r.contains("\\qc")) m.para = "center";
    m.qrtext = rtf.Pos("qrtext") > 0;
    return seen.add(rtf.qt(), m);
}

}  // namespace

void beginvalues(htext& t, RunValues& v)
{
    if (t.vposition.IsEmpty()) t.vposition = "top";
    switch (t.alignment) {
    case 0: v.alignword = "left"; break;
    case 1: v.alignword = "center"; break;
    case 2: v.alignword = "right"; break;
    default: v.alignword = "justify";
    }
    const RtfMarks& m = rtfmarks(t.rtf);
    v.m_align = m.para + " " + t.vposition;
    v.qrtext = m.qrtext;
}

namespace {

void columns(PDFThread& job, String& text, String* copy, bool fontexpr, bool& found, bool& endafter)
{
    hpage* pg = job.currentpage();
    if (!pg || !pg->colnamelist || job.recno < 1) return;
    for (int k = 0; k < pg->colnamelist->Count(); ++k) {
        const String& b = job.placeholder(k);
        if (b.IsEmpty()) continue;
        // Most columns appear in neither text: their value is not fetched.
        const bool intext = text.Pos(b) > 0;
        if (!intext && !(copy && (*copy == b || copy->Pos(b) > 0))) continue;
        String v;
        if (!job.recordvalue(k, v)) continue;
        if (intext) {
            text.qt().replace(b.qt(), v.qt());
            found = true;
        }
        if (!copy) continue;
        if (*copy == b) {
            *copy = v;
            if (!fontexpr) endafter = true;
        } else if (copy->Pos(b) > 0) {
            copy->qt().replace(b.qt(), v.qt());
        }
    }
}

// Splits as the loose delimited-text rule does: the separator, blanks and
// control characters cut, double quotes group.
QStringList loosesplit(const String& s, WideChar sep)
{
    TStringList l;
    l.Delimiter = sep;
    l.DelimitedText = s;
    QStringList out;
    for (int i = 0; i < l.Count(); ++i) out << l.Strings[i].qt();
    return out;
}

void emphasis(PDFThread& job, JobExpression& e, RunValues& v, String& text)
{
    e.replacetext("RECNO", IntToStr(job.recno));
    QString vw = e.view().qt();
    if (!vw.contains('"') && !vw.contains('(') && !vw.contains(' ')) e.quote();
    String err;
    if (!e.evaluate(job, err)) {  // the run text stays as it was
        job.errors.push_back("表达式错误：" + e.plain() + "：" + err);
        return;
    }
    QStringList items = loosesplit(e.plain(), u'_');
    if (items.size() < 3) throw EConvertError("FONTSIZE: '" + e.plain() + "' holds fewer than three items");
    bool ok = false;
    int pos = items[0].toInt(&ok);
    if (ok) {
        v.emphpos = pos;
        v.emphsize = String(items[1]);
    }
    text = String(items[2]);
}

void shift(const String& e, RunValues& v, String& text, const String& textcopy)
{
    QStringList items = e.qt().split('#');
    if (items.size() != 3) return;
    v.dx = float(StrToFloat(String(items[0])));
    v.dy = float(StrToFloat(String(items[1])));
    String item2(items[2]);
    if (!item2.Trim().IsEmpty()) {
        text = item2;
    } else if (!item2.IsEmpty() && (text.Pos("充绒") > 0 || textcopy.Pos("充绒") > 0)) {
        text.qt().replace("（不可干洗）", item2.qt() + "（不可干洗）");
    }
}

void expression(PDFThread& job, htext& t, RunValues& v, String& text, bool& endafter)
{
    // The words looked for are searched as they stand: no text is made for
    // them per record.
    const QString& own = t.expstr.qt();
    if (!own.contains(u"fontname(")) endafter = true;
    JobExpression e(t.expstr);
    if (own.contains(u"\r\n")) e.replacetext("\r\n", " ");
    if (own.contains(u"[pageno]")) e.replacetext("[pageno]", IntToStr(job.pageno));
    e.fill(job);
    e.expandcounts(jobpage());
    const String filled = e.view();
    if (filled.qt().contains(u"FONTSIZE")) {
        emphasis(job, e, v, text);
        return;
    }
    if (filled.qt().startsWith(u"fontname(")) return;
    // The script form holds "RECNO" only where the view does (its escapes
    // add no capital letters), so a view without it has nothing to replace.
    if (filled.qt().contains(u"RECNO")) e.replacetext("RECNO", IntToStr(job.recno));
    QString vw = e.view().qt();
    if (!vw.contains('"') && !vw.contains('(') && !vw.contains(' ')) e.quote();
    e.ownlinefeeds(t.type > "4");
    String source = e.view();
    vw = source.qt();
    if (vw.contains('{') || vw.startsWith('\'') || vw.contains(')')) {
        String err;
        if (!e.evaluate(job, err)) job.errors.push_back("表达式错误：" + t.expstr + "：" + err);
    } else {
        e.removequotes();
    }
    if (source.Pos("hwoffset") > 0) shift(e.plain(), v, text, v.textcopy);
    else text = e.finish();
}

void randomqrtext(htext& t, const rtf_lable& run, int j, String& text)
{
    auto* qr = static_cast<hrandqr*>(t.randqr);
    int n = t.cols * t.rows;
    if (n <= 0) return;
    String source;
    int q = t.code.Length() / n;
    if (t.rtf.Pos("]") > 0) {
        source = run.m_text;
        q = source.Length() / n;
    } else {
        source = str_right(str_right(qr->caption, "="), "/");
    }
    if (j < n - 1) text = source;
    else text = source.SubString(q * (n - 1) + 1, 100);
}

}  // namespace

RunText runtext(PDFThread& job, htext& t, const rtf_lable& run, int i, int j, RunValues& v, String& text,
                bool& endafter)
{
    if (v.remainder == "end") return RunText::end;
    text = run.m_text;
    if (!v.remainder.IsEmpty()) text = v.remainder;
    if (t.type > "4" && !t.Text.IsEmpty()) {
        text = t.Text;
        endafter = true;
    }
    if (text.IsEmpty()) return RunText::skip;
    bool fontexpr = t.expstr.Pos("fontname(") > 0;
    bool found = false;
    columns(job, text, &v.textcopy, fontexpr, found, endafter);
    if (!found && text == "[") {
        text = t.Text;
        columns(job, text, nullptr, fontexpr, found, endafter);
        v.textcopy = t.Text;
    }
    if (!found && text.Pos("[pageno]") > 0) text.qt().replace("[pageno]", QString::number(job.pageno));
    if (!found && text.Pos("[") == 0 && !t.expstr.IsEmpty() && i == 0 && j == 0 && v.remainder.IsEmpty() &&
        isBrisol == 0) {
        text = t.Text;
        endafter = true;
    }
    if (t.randqr) randomqrtext(t, run, j, text);
    if (!t.expstr.IsEmpty()) expression(job, t, v, text, endafter);
    return RunText::draw;
}
