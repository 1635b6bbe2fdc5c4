// Connection strings and the statements the system issues, taken apart and
// put in each driver's form.
#include <QChar>
#include <QString>

#include "provider.h"

namespace ado::impl {

namespace {

EADOError err(const String& s) { return EADOError(s); }

}  // namespace

// Walks the text once with i, one item per turn of the outer loop: the key runs up to "=", then
// the value is read in one of three forms chosen by its first character. Items keep their order
// and repeated keys are all kept. For example A=1;;B="x;y" gives (A, 1) and (B, x;y); an empty
// text gives no items.
ConnString ConnString::parse(const String& text)
{
    // Stored templates write &quot; for the quotes around Extended Properties.
    QString s = text.qt();
    // This has to come before the splitting: the semicolon that ends &quot; would otherwise be
    // taken for the end of an item.
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    ConnString cs;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && (s[i] == u';' || s[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = s.indexOf(u'=', i);
        const qsizetype semi = s.indexOf(u';', i);
        // The first "=" has to lie before the next semicolon. Later ones belong to the value, so
        // A=b=c gives the key A and the value b=c.
        if (eq < 0 || (semi >= 0 && semi < eq))
            // The text itself is not shown: it may be part of a password.
            throw err("the connection string has an item without \"=\" after item " + String(int(cs.items.size())));
        const QString key = s.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && s[i] == u' ')
            ++i;
        QString value;
        if (i < n && (s[i] == u'"' || s[i] == u'\'')) {
            const QChar q = s[i++];
            bool closed = false;
            while (i < n) {
                if (s[i] == q) {
                    // A doubled quote stands for one quote character within the value; a single
                    // one ends it. The other kind of quote is ordinary text here.
                    if (i + 1 < n && s[i + 1] == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += s[i++];
            }
            if (!closed)
                throw err("the connection string has a value without its closing quote (item " + String(key) + ")");
            // Whatever stands between the closing quote and the next semicolon is dropped.
            while (i < n && s[i] != u';')
                ++i;
        } else if (i < n && s[i] == u'{') {
            // ODBC form: {...} with }} for one }.
            ++i;
            while (i < n) {
                if (s[i] == u'}') {
                    if (i + 1 < n && s[i + 1] == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
            while (i < n && s[i] != u';')
                ++i;
        } else {
            // Searched again from the start of the value, as i has moved past "=" and any spaces.
            // For A=;B=2 the semicolon is found at i itself and the value is empty.
            const qsizetype semi = s.indexOf(u';', i);
            value = s.mid(i, semi < 0 ? -1 : semi - i).trimmed();
            // i stays on the semicolon; the skipping at the top of the outer loop steps over it.
            i = semi < 0 ? n : semi;
        }
        cs.items.emplace_back(String(key), String(value));
    }
    return cs;
}

// The first item with the key wins when the key is repeated. An item with an empty value gives the
// same result as a missing one; has() tells the two apart.
String ConnString::get(const char* key) const
{
    const QString k = QString::fromUtf8(key);
    for (const auto& [name, value] : items)
        if (name.qt().compare(k, Qt::CaseInsensitive) == 0)
            return value;
    return String();
}

bool ConnString::has(const char* key) const
{
    const QString k = QString::fromUtf8(key);
    for (const auto& item : items)
        if (item.first.qt().compare(k, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Takes off one pair of matching quotes and turns each doubled closing quote into one, so [a]]b]
// becomes a]b. A name without a matching pair is only trimmed.
String unquoteName(const String& name)
{
    QString s = name.qt().trimmed();
    // At least two characters are needed: in a text of one quote character, front and back would
    // be the same character and count as a pair.
    if (s.size() >= 2) {
        const QChar a = s.front(), b = s.back();
        if ((a == u'[' && b == u']') || (a == u'"' && b == u'"') || (a == u'`' && b == u'`')) {
            s = s.mid(1, s.size() - 2);
            const QString close(b);
            s.replace(close + close, close);
        }
    }
    return String(s);
}

namespace {

// Decides where a bare word ends, for the Lexer and for driverSql alike. "#" is included, so
// da#csv is one word; "." is not, so da.csv falls into three tokens. Every character above 127
// counts as part of a word.
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c.unicode() > 127; }

// A default token is End, which the lexer returns once the text is used up. For Quoted, text holds
// the name without its quotes and with doubled closing quotes undone.
struct Tok {
    enum Kind { End, Ident, Quoted, Number, Sym } kind = End;
    QString text;
};

// Keeps a reference to the text, not a copy, so the string must outlive the lexer.
class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}
    Tok next()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        Tok t;
        if (i_ >= s_.size())
            return t;
        const QChar c = s_[i_];
        if (c == u'[' || c == u'"' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i_;
            while (i_ < s_.size()) {
                if (s_[i_] == close) {
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == close) {
                        t.text += close;
                        i_ += 2;
                        continue;
                    }
                    break;
                }
                t.text += s_[i_++];
            }
            // The loop above stops either on the closing quote or at the end of the text; only the
            // second leaves i_ at the size.
            if (i_ >= s_.size())
                throw err("the statement has a name without its closing quote");
            ++i_;
            t.kind = Tok::Quoted;
            return t;
        }
        // Tested before wordChar, which accepts digits too. A bare name that starts with a digit
        // therefore splits, 2020_data into the number 2020 and the word _data, and has to be
        // quoted to be read as a name.
        if (c.isDigit()) {
            while (i_ < s_.size() && s_[i_].isDigit())
                t.text += s_[i_++];
            t.kind = Tok::Number;
            return t;
        }
        if (wordChar(c)) {
            while (i_ < s_.size() && wordChar(s_[i_]))
                t.text += s_[i_++];
            t.kind = Tok::Ident;
            return t;
        }
        // Any other character becomes a symbol of its own. The parser accepts only the symbols it
        // looks for, so a statement with a text literal ends in its error message.
        t.kind = Tok::Sym;
        t.text = c;
        ++i_;
        return t;
    }

private:
    const QString& s_;
    qsizetype i_ = 0;
};

// Only bare words match, so a quoted [order] or [where] stays usable as a name.
bool isWord(const Tok& t, const char* w) { return t.kind == Tok::Ident && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }
bool isSym(const Tok& t, char16_t c) { return t.kind == Tok::Sym && t.text.size() == 1 && t.text[0] == c; }
bool isName(const Tok& t) { return t.kind == Tok::Ident || t.kind == Tok::Quoted; }

}  // namespace

// Splits the whole statement into tokens first, then walks them with the index p, which the
// lambdas below share and advance. It returns only when every token has been used; anything left
// over ends in fail().
LocalSelect parseLocalSelect(const String& sql)
{
    const QString s = sql.qt();
    Lexer lx(s);
    std::vector<Tok> toks;
    for (Tok t = lx.next(); t.kind != Tok::End; t = lx.next())
        toks.push_back(t);
    // With the trailing semicolons gone, p == toks.size() is the one test for the end of the
    // statement.
    while (!toks.empty() && isSym(toks.back(), u';'))
        toks.pop_back();
    size_t p = 0;
    // Beyond the last token this gives an End token, which matches no word, symbol or name, so
    // looking ahead needs no bounds checks.
    auto at = [&](size_t k) -> const Tok& {
        static const Tok end;
        return k < toks.size() ? toks[k] : end;
    };
    auto fail = [&]() -> EADOError {
        return err("this source understands \"select * from T\", \"select count(*) from T\", \"... where 1=2\" "
                   "and joins on equal fields, not: " + sql);
    };
    LocalSelect sel;
    if (!isWord(at(p++), "select"))
        throw fail();
    if (isSym(at(p), u'*')) {
        ++p;
    } else if (isWord(at(p), "count") && isSym(at(p + 1), u'(') && isSym(at(p + 2), u'*') && isSym(at(p + 3), u')')) {
        sel.count = true;
        p += 4;
    } else {
        throw fail();
    }
    if (!isWord(at(p++), "from"))
        throw fail();
    for (;;) {
        if (!isName(at(p)))
            throw fail();
        QString name = at(p++).text;
        while (isSym(at(p), u'.') && isName(at(p + 1))) {  // da.csv written bare
            name += u'.' + at(p + 1).text;
            p += 2;
        }
        sel.tables.push_back(String(name));
        if (!isSym(at(p), u','))
            break;
        ++p;
    }
    // Reads field, table.field or either within int(...). The word int is taken as the function
    // only when "(" follows, so a field may bear that name.
    auto term = [&]() {
        Term t;
        bool paren = false;
        if (isWord(at(p), "int") && isSym(at(p + 1), u'(')) {
            t.asInt = true;
            paren = true;
            p += 2;
        }
        if (!isName(at(p)))
            throw fail();
        t.field = String(at(p++).text);
        // The first name counts as the field until a dot shows it was the table. Just one dot is
        // taken: da.csv.f would leave ".f" over and fail, so a table name with a dot must be
        // quoted here, as in [da.csv].f.
        if (isSym(at(p), u'.') && isName(at(p + 1))) {
            t.table = t.field;
            t.field = String(at(p + 1).text);
            p += 2;
        }
        if (paren && !isSym(at(p++), u')'))
            throw fail();
        return t;
    };
    auto orderBy = [&]() {
        // "order by f[,g...] [desc|asc]"
        if (!isWord(at(p + 1), "by"))
            throw fail();
        p += 2;
        for (;;) {
            Term t = term();
            if (t.asInt)
                throw fail();
            sel.order.push_back(t);
            if (!isSym(at(p), u','))
                break;
            ++p;
        }
        // The direction is read once, after the last field, and holds for the whole order. "order
        // by a desc, b" fails, because tokens remain after desc.
        if (isWord(at(p), "desc")) {
            sel.desc = true;
            ++p;
        } else if (isWord(at(p), "asc")) {
            ++p;
        }
        if (p != toks.size())
            throw fail();
    };
    if (p == toks.size())
        return sel;
    if (isWord(at(p), "order")) {
        orderBy();
        return sel;
    }
    if (!isWord(at(p++), "where"))
        throw fail();
    for (;;) {
        // A comparison of two numbers is decided here by their text and adds no condition: 1=2
        // sets noRows, 1=1 changes nothing. A later true comparison does not clear noRows, in
        // keeping with "and".
        if (at(p).kind == Tok::Number && isSym(at(p + 1), u'=') && at(p + 2).kind == Tok::Number) {
            if (at(p).text != at(p + 2).text)
                sel.noRows = true;
            p += 3;
        } else {
            Condition c;
            c.left = term();
            if (!isSym(at(p++), u'='))
                throw fail();
            c.right = term();
            sel.where.push_back(c);
        }
        if (p == toks.size())
            break;
        if (isWord(at(p), "order")) {
            orderBy();
            break;
        }
        if (!isWord(at(p++), "and"))
            throw fail();
    }
    return sel;
}

// One pass from left to right. Each branch consumes a whole construct, writes its new form and
// continues; other characters are copied at the bottom. With double quotes as the driver's quotes
// and keepInt false, select int([a]) from [T] where b=:p becomes select CAST("a" AS INTEGER) from
// "T" where b=? and p is appended to paramOrder.
String driverSql(const String& sql, const String& quoteOpen, const String& quoteClose, bool keepInt,
                 std::vector<String>* paramOrder)
{
    const QString s = sql.qt();
    const QString qo = quoteOpen.qt(), qc = quoteClose.qt();
    QString out;
    // Tells the parenthesis that closes a cast from the others. In int((a)+1) the cast opens at
    // depth 1; the first ")" is met at depth 2 and copied, the second at depth 1 and written as "
    // AS INTEGER)".
    std::vector<int> castDepth;  // paren depths at which an int( was opened
    int depth = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        // Literals are copied before the other tests see them, so brackets, colons and int( within
        // a text stay as they are.
        if (c == u'\'') {  // a string literal, '' inside
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == u'\'') {
                    if (j + 1 < n && s[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= n)
                throw err("the statement has a text without its closing quote");
            out += s.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == u'"') {  // already in the standard quoted form
            // A doubled quote needs no case of its own: "a""b" is read as two quoted pieces side
            // by side, and copying both gives the same text.
            const qsizetype j = s.indexOf(u'"', i + 1);
            if (j < 0)
                throw err("the statement has a name without its closing quote");
            out += s.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == u'[') {
            QString name;
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == u']') {
                    if (j + 1 < n && s[j + 1] == u']') {
                        name += u']';
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += s[j++];
            }
            if (j >= n)
                throw err("the statement has a name without its closing bracket");
            // The loop above has undone "]]"; now the driver's own closing quote is doubled
            // instead, so [a"b] becomes "a""b" for a driver that quotes with double quotes.
            if (!qc.isEmpty())
                name.replace(qc, qc + qc);
            out += qo + name + qc;
            i = j + 1;
            continue;
        }
        // A colon starts a parameter only before a letter or underscore and not after a word
        // character or another colon. This leaves 12:30 and a::b alone.
        if (c == u':' && i + 1 < n && (s[i + 1].isLetter() || s[i + 1] == u'_') && (i == 0 || (!wordChar(s[i - 1]) && s[i - 1] != u':'))) {
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            // A name is appended at each place it is used, repeats included, so the list lines up
            // one to one with the "?" marks.
            if (paramOrder)
                paramOrder->push_back(String(s.mid(i + 1, j - i - 1)));
            out += u'?';
            i = j;
            continue;
        }
        if (!keepInt && (c == u'i' || c == u'I') && (i == 0 || !wordChar(s[i - 1])) &&
            s.mid(i, 3).compare(QLatin1String("int"), Qt::CaseInsensitive) == 0) {
            qsizetype j = i + 3;
            while (j < n && s[j].isSpace())
                ++j;
            // The parenthesis must follow the word, with white space allowed between, so
            // integer(x) and a field called int are copied unchanged.
            if (j < n && s[j] == u'(' && (i + 3 >= n || !wordChar(s[i + 3]))) {
                out += QLatin1String("CAST(");
                castDepth.push_back(++depth);
                i = j + 1;
                continue;
            }
        }
        if (c == u'(')
            ++depth;
        if (c == u')') {
            if (!castDepth.empty() && castDepth.back() == depth) {
                castDepth.pop_back();
                out += QLatin1String(" AS INTEGER)");
                --depth;
                ++i;
                continue;
            }
            --depth;
        }
        out += c;
        ++i;
    }
    return String(out);
}

}  // namespace ado::impl

String BracketName(const String& name) { return ado::impl::bracketIdent(name); }

// Puts a value in the brace form that ConnString::parse reads, if its characters call for it: a;b}
// becomes {a;b}}}. Other values, the empty one included, come back unchanged.
String OdbcQuoteValue(const String& value)
{
    const QString v = value.qt();
    // White space at either end counts as well, because parse trims a value written without quotes
    // or braces.
    const bool needs = v.contains(u';') || v.contains(u'=') || v.contains(u'{') || v.contains(u'}') ||
                       (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace()));
    if (!needs)
        return value;
    QString q = v;
    q.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return String(u'{' + q + u'}');
}
