/*
 * Turns attribute text of a template node into typed values and reports failures as ETemplateError
 * with the node described. The reads build on one another: a node read fetches the text, then
 * hands it to the overload that converts a plain string, with a label made for the message. Lists,
 * colours and boxes are split first and converted part by part through those same overloads. The
 * path and escaping helpers work on strings alone. The functions keep no state between calls, so
 * they can be called in any order.
 */
#include "template/value_forms.h"

#include "base/log.h"
#include "app/smartform.h"
#include "model/color_convert.h"

namespace tpl {

namespace {

String quoted(const String& s) { return "\"" + s + "\""; }

// Being noreturn matters to the callers: they go on to use the value, or end without a return,
// after calling this or badvalue.
[[noreturn]] void missing(const IXMLNode* node, const String& name) {
    throw ETemplateError("模板无法打开：" + describe(node) + " 缺少属性 " + quoted(name));
}

[[noreturn]] void badvalue(const String& what, const String& value, const char* kind) {
    throw ETemplateError("模板无法打开：" + what + " 的值 " + quoted(value) + " 不是" + kind);
}

String what(const IXMLNode* node, const String& name) { return describe(node) + " 的属性 " + quoted(name); }

}  // namespace

String describe(const IXMLNode* node) {
    if (!node) return "<?>";
    String d = "<" + node->NodeName();
    if (node->HasAttribute("type")) d += " type=\"" + node->GetAttribute("type").AsString() + "\"";
    return d + ">";
}

String text(const IXMLNode* node, const String& name) {
    const TXMLValue v = node->GetAttribute(name);
    if (v.IsNull()) missing(node, name);
    return v.AsString();
}

int integertext(const String& value, const String& w) {
    int r;
    if (!TryStrToInt(value, r)) badvalue(w, value, "整数");
    return r;
}

double decimal(const String& value, const String& w) {
    double r;
    if (!TryStrToFloat(value, r)) badvalue(w, value, "数字");
    return r;
}

int integertext(const IXMLNode* node, const String& name) { return integertext(text(node, name), what(node, name)); }
double decimal(const IXMLNode* node, const String& name) { return decimal(text(node, name), what(node, name)); }

// Only EVariantError is turned into a template error; any other exception passes through
// unchanged.
int integervalue(const IXMLNode* node, const String& name) {
    const TXMLValue v = node->GetAttribute(name);
    if (v.IsNull()) missing(node, name);
    try {
        return v.AsInteger();
    } catch (const EVariantError&) {
        badvalue(what(node, name), v.AsString(), "整数");
    }
}

double number(const IXMLNode* node, const String& name) {
    const TXMLValue v = node->GetAttribute(name);
    if (v.IsNull()) missing(node, name);
    try {
        return v.AsDouble();
    } catch (const EVariantError&) {
        badvalue(what(node, name), v.AsString(), "数字");
    }
}

// Presence decides, not content: an attribute that is there but empty gives its empty text, not
// the default.
String text(const IXMLNode* node, const String& name, const String& absent) {
    return node->HasAttribute(name) ? text(node, name) : absent;
}
int integertext(const IXMLNode* node, const String& name, int absent) {
    return node->HasAttribute(name) ? integertext(node, name) : absent;
}
double decimal(const IXMLNode* node, const String& name, double absent) {
    return node->HasAttribute(name) ? decimal(node, name) : absent;
}

bool boolean(const IXMLNode* node, const String& name) { return node->GetAttribute(name) == "true"; }

std::vector<String> splitlist(const String& list, char delimiter) {
    TStringList parts;
    parts.Delimiter = delimiter;
    parts.StrictDelimiter = false;
    parts.DelimitedText = list;
    std::vector<String> r;
    r.reserve(size_t(parts.Count()));
    for (int i = 0; i < parts.Count(); ++i) r.push_back(parts.Get(i));
    return r;
}

TColor colourentry(const String& entry, const String& w) {
    const std::vector<String> parts = splitlist(entry, '_');
    if (parts.size() == 3) {
        const int r = integertext(parts[0], w) & 0xFF, g = integertext(parts[1], w) & 0xFF,
                  b = integertext(parts[2], w) & 0xFF;
        // Red sits in the lowest byte: "255_128_0" gives 255 + 256 * 128 = 33023.
        return TColor(r + 256 * g + 65536 * b);
    }
    if (parts.size() == 4) {
        int rgb[3];
        cmyktorgb(integertext(parts[0], w), integertext(parts[1], w), integertext(parts[2], w),
                  integertext(parts[3], w), rgb);
        return TColor(rgb[0] + 256 * rgb[1] + 65536 * rgb[2]);
    }
    // An empty entry ends here too, so a gap in a list still fills its slot and later entries keep
    // their index.
    return TColor(0);
}

int colourlist(const String& list, TColor* table, int capacity, int limit, const String& w) {
    const std::vector<String> entries = splitlist(list, ':');
    int n = int(entries.size());
    // The limit is applied before the capacity check, so entries it cuts are not logged. With
    // capacity 256, 300 entries log 44 ignored when there is no limit, and none when the limit is
    // 100.
    if (limit >= 0 && limit < n) n = limit;
    if (n > capacity) {
        WriteLog(w + ": " + IntToStr(n - capacity) + " colours beyond the " + IntToStr(capacity) +
                 " the table holds are ignored");
        n = capacity;
    }
    // Slots from n on keep what they held. A bad entry throws after the earlier slots have been
    // written.
    for (int i = 0; i < n; ++i) table[i] = colourentry(entries[size_t(i)], w);
    return n;
}

Box geometry(const IXMLNode* node, const String& name) {
    const String g = text(node, name);
    const String w = what(node, name);
    // Cut at the first three commas: height is everything after the third.
    const QString& q = g.qt();
    // Each search depends on the one before: after a miss, -1 + 1 would restart at 0 and find the
    // first comma again, so "10,20" would pass as complete. For "10,20,30,40" the commas are at 2,
    // 5 and 8.
    const qsizetype c1 = q.indexOf(','), c2 = c1 < 0 ? -1 : q.indexOf(',', c1 + 1),
                    c3 = c2 < 0 ? -1 : q.indexOf(',', c2 + 1);
    if (c3 < 0) badvalue(w, g, "“左,上,宽,高”");
    Box b;
    b.l = decimal(String(q.left(c1)), w);
    b.t = decimal(String(q.mid(c1 + 1, c2 - c1 - 1)), w);
    b.w = decimal(String(q.mid(c2 + 1, c3 - c2 - 1)), w);
    b.h = decimal(String(q.mid(c3 + 1)), w);
    return b;
}

Pattern readpattern(const IXMLNode* node) {
    Pattern p;
    // An empty "pattern" counts as present, so both line counts are then required.
    if (node->HasAttribute("pattern")) {
        p.pattern = text(node, "pattern");
        p.xlines = integertext(node, "xlines");
        p.ylines = integertext(node, "ylines");
    }
    return p;
}

PixelBox topixels(const TSmartForm* form, const Box& box) {
    PixelBox p;
    // The origin is added in box units, before the scaling by bl, and shifts the position only.
    // readtext undoes this in reverse order, dividing by bl and then subtracting the origin.
    p.x = form->mmtoscreen((box.l + form->OriginX) * bl, true);
    p.y = form->mmtoscreen((box.t + form->OriginY) * bl, false);
    p.w = form->mmtoscreen(box.w * bl, true);
    p.h = form->mmtoscreen(box.h * bl, false);
    return p;
}

bool isabsolutepath(const String& path) {
    const QString& q = path.qt();
    if (q.startsWith('/') || q.startsWith('\\')) return true;
    return q.size() >= 2 && q[1] == ':' && q[0].isLetter();
}

String cleanpath(const String& path) {
    QString p = path.qt();
    if (p.isEmpty()) return path;
    p.replace('\\', '/');
    // The root is held apart from the steps so that ".." can't remove it: "C:/a/../../b" becomes
    // "C:/b".
    QString root;
    if (p.startsWith('/')) root = "/";
    else if (p.size() >= 2 && p[1] == ':' && p[0].isLetter()) root = p.left(2) + (p.size() > 2 && p[2] == '/' ? "/" : "");
    // Noted now because the split below skips empty parts and loses the final separator.
    const bool trailing = p.endsWith('/');
    QStringList kept;
    for (const QString& step : p.mid(root.size()).split('/', Qt::SkipEmptyParts)) {
        if (step == ".") continue;
        if (step == "..") {
            // A kept ".." is not a folder to step out of, so "../../x" stays whole instead of
            // cancelling to "x".
            if (!kept.isEmpty() && kept.last() != "..") kept.removeLast();
            else if (root.isEmpty()) kept << step;
            continue;
        }
        kept << step;
    }
    QString r = root + kept.join('/');
    // With no steps left, adding a separator would double the one in a root such as "/".
    if (trailing && !kept.isEmpty()) r += '/';
    // Steps that cancel out still name the current folder: "a/.." gives "." and "a/../" gives
    // "./".
    if (r.isEmpty()) r = trailing ? "./" : ".";
    return String(r);
}

// One pass over the input, so the "&" of an inserted entity is not escaped again. Apostrophes stay
// as they are, so the value has to stand in double quotes.
String xmlescape(const String& s) {
    QString r;
    for (QChar c : s.qt()) {
        switch (c.unicode()) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            default: r += c;
        }
    }
    return r;
}

}  // namespace tpl
