/*
 * Moves values between XML nodes and element objects by walking the attribute list of the
 * element's kind, one row at a time. On a load, readattributes picks the rows that apply,
 * readvalue turns the text into an AttrValue, and the row's setter or a design-wide field of the
 * form takes it. On a save, writeattributes goes the other way: the row's getter or the design
 * settings give the value, and form turns it into text. The value's variant alternative must fit
 * the row's read form, setter, getter and write form, since std::get throws on a mismatch.
 */
#include "template/element_nodes.h"

#include "base/settings.h"
#include "app/smartform.h"
#include "model/public_text.h"
#include "template/value_forms.h"
#include "template/write_forms.h"

namespace tpl {

// The first character is dropped as the "#" and the rest is read as hexadecimal: "#00FF80" gives
// 0x00FF80, or 65408. An empty value or a lone "#" gives 0.
TColor hexcolour(const IXMLNode* n, const String& name) {
    const String v = text(n, name);
    const String digits = v.SubString(2, 20);
    bool ok = digits.IsEmpty();
    unsigned long long c = ok ? 0 : digits.qt().toULongLong(&ok, 16);
    if (!ok)
        throw ETemplateError("模板无法打开：" + describe(n) + " 的属性 \"" + name + "\" 的值 \"" + v + "\" 不是颜色");
    // More than eight digits are accepted if they fit 64 bits, but just the low 32 bits are kept:
    // "#1000000FF" gives 0xFF, or 255.
    return TColor(c & 0xFFFFFFFF);
}

namespace {

// The fallback of the list, in the attribute's own form.
AttrValue fallbackvalue(const ElementAttribute& a) {
    const String f = a.fallback ? String(a.fallback) : String();
    switch (a.read) {
        case AttrRead::text: return f;
        case AttrRead::urltext: return URLDecode(f);
        case AttrRead::integer:
        case AttrRead::integertext:
        case AttrRead::colour: return StrToInt(f);
        case AttrRead::number: return StrToFloat(f);
        case AttrRead::istrue: return f == "true";
        case AttrRead::istruenocase: return SameText(f, "true");
        // Hexadecimal colours, like the own and none forms, have no fallback here; a row that asks
        // for one ends in the error below.
        default: break;
    }
    throw ETemplateError("模板无法打开：属性 \"" + String(a.name) + "\" 没有缺省值");
}

}  // namespace

AttrValue readvalue(const IXMLNode* n, const ElementAttribute& a) {
    // The fallback serves a missing attribute only; one that is present but empty is still
    // converted by its read form.
    if (a.absent == AttrAbsent::fallback && !n->HasAttribute(a.name)) return fallbackvalue(a);
    switch (a.read) {
        case AttrRead::text: return text(n, a.name);
        case AttrRead::urltext: return URLDecode(text(n, a.name));
        case AttrRead::integer: return integervalue(n, a.name);
        case AttrRead::integertext: return integertext(n, a.name);
        case AttrRead::number: return number(n, a.name);
        case AttrRead::istrue: return text(n, a.name) == "true";
        case AttrRead::istruenocase: return SameText(text(n, a.name), "true");
        // Both colour forms are stored as int, the alternative the colour write forms take out
        // again.
        case AttrRead::colour: return int(TColor(integertext(n, a.name)));
        case AttrRead::hexcolour: return int(hexcolour(n, a.name));
        case AttrRead::own:
        case AttrRead::none: break;
    }
    throw ETemplateError("模板无法打开：属性 \"" + String(a.name) + "\" 不由列表读出");
}

// Setters run in list order, so a setter that depends on another value needs its row further down.
void readattributes(TSmartForm* f, const IXMLNode* n, TObject* e, ElementKind kind, const String& type, AttrPart part) {
    const std::span<const ElementAttribute> list = elementattributes(kind);
    for (size_t i = 0; i < list.size(); ++i) {
        const ElementAttribute& a = list[i];
        if (a.part != part || a.read == AttrRead::own || a.read == AttrRead::none) continue;
        if (!attributefortype(a, type)) continue;
        // A name listed again (another order of the writer) is read once.
        bool again = false;
        // The first row of a name wins: if rows 2 and 7 share one, row 7 is skipped. The scan
        // compares type and name alone, so an earlier row of another part, or one marked own, also
        // counts.
        for (size_t k = 0; k < i && !again; ++k)
            again = attributefortype(list[k], type) && String(list[k].name) == a.name;
        if (again) continue;
        if (a.with && !n->HasAttribute(a.with)) continue;
        // Tested before readvalue, which would raise for the missing attribute; the element keeps
        // the value it has.
        if (a.absent == AttrAbsent::keep && !n->HasAttribute(a.name)) continue;
        const AttrValue v = readvalue(n, a);
        switch (a.design) {
            case AttrDesign::autoextent: f->pautoextent = std::get<bool>(v); break;
            case AttrDesign::maskno: f->pmaskno = std::get<int>(v); break;
            case AttrDesign::version: f->pversion = std::get<int>(v); break;
            case AttrDesign::none: a.set(e, v); break;
        }
    }
}

}  // namespace tpl

namespace tplwrite {

namespace {

// Without settings the defaults keep the alternative the write form expects, bool for autoextent
// and int for the others.
AttrValue designvalue(const NodeContext& cx, AttrDesign d) {
    const DesignSettings* s = cx.settings;
    switch (d) {
        case AttrDesign::autoextent: return s ? s->pautoextent : false;
        case AttrDesign::maskno: return s ? s->pmaskno : 0;
        case AttrDesign::version: return s ? s->pversion : 0;
        case AttrDesign::none: break;
    }
    return 0;
}

String form(AttrWrite w, const AttrValue& v, const NodeContext& cx) {
    switch (w) {
        case AttrWrite::text: return narrow(std::get<String>(v));
        case AttrWrite::urlenc: return urlenc(std::get<String>(v));
        case AttrWrite::integer: return integer(std::get<int>(v));
        case AttrWrite::decimal: return decimal(std::get<double>(v));
        case AttrWrite::single: return single(float(std::get<double>(v)));
        case AttrWrite::boolean: return boolean(std::get<bool>(v));
        case AttrWrite::hexcolor: return hexcolor(TColor(std::get<int>(v)));
        case AttrWrite::colorvalue: return colorvalue(TColor(std::get<int>(v)));
        case AttrWrite::box: {
            const AttrBox& b = std::get<AttrBox>(v);
            return box(b.l, b.t, b.w, b.h);
        }
        // Stored relative to the context's folder; on a load, prescan puts the template's folder
        // back in front of relative paths.
        case AttrWrite::relpath: return narrow(relativepath(narrow(std::get<String>(v)), cx.folder));
        case AttrWrite::own:
        case AttrWrite::type: break;
    }
    return String();
}

}  // namespace

IXMLNode* writeattributes(IXMLNode* page, const TObject* e, ElementKind kind, const String& type,
                          const NodeContext& cx, const OwnText& own, const String& nodename) {
    IXMLNode* n = page->AddChild(nodename);
    for (const ElementAttribute& a : elementattributes(kind)) {
        if (!attributefortype(a, type)) continue;
        // A row without a "written" test is written for each element of a fitting type.
        if (a.written && !a.written(e)) continue;
        if (a.write == AttrWrite::type) {
            n->SetAttribute(a.name, type);
        } else if (a.write == AttrWrite::own) {
            // Without a writer for own rows the attribute is still set, with an empty value.
            n->SetAttribute(a.name, own ? own(a) : String());
        } else {
            // For a design-wide row the element's getter is not called, so such a row may go
            // without one.
            n->SetAttribute(a.name, form(a.write, a.design != AttrDesign::none ? designvalue(cx, a.design) : a.get(e), cx));
        }
    }
    return n;
}

}  // namespace tplwrite
