// Shape nodes ("v_line", "v_rect", "v_oval", "v_roundrect"): the first pass
// over a page, so shapes lie beneath every other element of their page.
#include <cmath>

#include "app/smartform.h"
#include "model/color_convert.h"
#include "model/myshape.h"
#include "model/trans_edit.h"
#include "template/element_nodes.h"
#include "template/reader.h"
#include "template/value_forms.h"

namespace tpl {

namespace {

// A colour attribute read into the two shapes an element needs: ref is what the pen or brush draws
// with, text and form are what the element keeps. readshape leaves its fill at these defaults when
// the node has no fill, and then uses neither its text nor its ref.
struct Colour {
    TColor ref = 0;
    String text;
    int form = 1;
};

// "c_m_y_k" percentages (form 2), or "#" and hexadecimal digits blue-green-red
// (form 1, stored as "r_g_b").
Colour readcolour(const IXMLNode* node, const String& name) {
    const String v = text(node, name);
    const String w = describe(node) + " 的属性 \"" + name + "\"";
    Colour c;
    // An underscore anywhere in the value selects the percentage form, so "0_100_0_0" is read here
    // and "#0000ff" below.
    if (v.Pos("_") > 0) {
        const std::vector<String> parts = splitlist(v, '_');
        if (parts.size() < 4) throw ETemplateError("模板无法打开：" + w + " 的值 \"" + v + "\" 不是CMYK颜色");
        int rgb[3];
        cmyktorgb(integertext(parts[0], w), integertext(parts[1], w), integertext(parts[2], w),
                  integertext(parts[3], w), rgb);
        // rgb holds red, green, blue in that order, and red goes into the lowest byte as TColor
        // wants it.
        c.ref = TColor(rgb[0] + 256 * rgb[1] + 65536 * rgb[2]);
        c.text = v;
        c.form = 2;
        return c;
    }
    // Pos and SubString count from 1, so this drops the leading "#". With nothing after it, n
    // stays 0 and the colour is black with the text "0_0_0".
    const String digits = v.SubString(2, 20);
    unsigned long long n = 0;
    if (!digits.IsEmpty()) {
        bool ok = false;
        n = digits.qt().toULongLong(&ok, 16);
        if (!ok) throw ETemplateError("模板无法打开：" + w + " 的值 \"" + v + "\" 不是颜色");
    }
    // The digits already have TColor's byte order: "#0000ff" gives n = 255, which is pure red,
    // with the text "255_0_0". The mask drops whatever lies above 24 bits.
    c.ref = TColor(n & 0xFFFFFF);
    c.text = IntToStr(int(n & 0xFF)) + "_" + IntToStr(int((n >> 8) & 0xFF)) + "_" + IntToStr(int((n >> 16) & 0xFF));
    c.form = 1;
    return c;
}

// The value of a style item: from after the key up to the next ";" or the
// end of the style.
bool styleitem(const String& style, const String& key, double& out, const String& w) {
    // The first match counts, and when there is none out is left untouched, so the caller's
    // starting value survives.
    const int at = style.Pos(key);
    if (at == 0) return false;
    String rest = style.SubString(at + key.Length(), style.Length());
    const int semi = rest.Pos(";");
    if (semi > 0) rest = rest.SubString(1, semi - 1);
    out = decimal(rest.Trim(), w);
    return true;
}

// Works out the box and kind from the node first, and creates the control only after every value
// that can raise here on its own has been parsed. A width or height missing from the style makes
// the node a line, whose other end is in "to".
void readshape(TemplateLoad& load, IXMLNode* n) {
    TSmartForm* f = load.form;
    const String name = n->NodeName();
    // The writer stores the pen width as "strokeweight"; older files carry
    // "penwidth", which wins when present.
    double pen = n->HasAttribute("penwidth") ? number(n, "penwidth") : number(n, "strokeweight");
    const String style = text(n, "style");
    const String w = describe(n) + " 的属性 \"style\"";
    double left = 0, top = 0, width = 0, height = 0;
    if (!styleitem(style, "LEFT:", left, w) || !styleitem(style, "TOP:", top, w))
        throw ETemplateError("模板无法打开：" + w + " 的值 \"" + style + "\" 缺少 LEFT: 或 TOP:");
    const bool haswidth = styleitem(style, "WIDTH:", width, w);
    const bool hasheight = styleitem(style, "HEIGHT:", height, w);
    TLineShape kind = lsRect;
    bool line = false;
    if (!haswidth || !hasheight) {
        line = true;
        const String to = text(n, "to");
        const String tw = describe(n) + " 的属性 \"to\"";
        const int comma = to.Pos(",");
        if (comma == 0) throw ETemplateError("模板无法打开：" + tw + " 的值 \"" + to + "\" 不是“x,y”");
        const double x = decimal(to.SubString(1, comma - 1).Trim(), tw);
        const double y = decimal(to.SubString(comma + 1, to.Length()).Trim(), tw);
        bool vertical = false, horizontal = false;
        if (!haswidth) {
            width = std::fabs(x - left);
            if (width < 0.0001) {
                // A line without extent gets a box wide enough to hold its pen, centred on it:
                // with left 10 and pen 0.5 the width is 4.5 and left becomes 7.75.
                width = 4 + pen;
                left -= width / 2;
                vertical = true;
                kind = lsVertLine;
            }
        }
        if (!hasheight) {
            height = std::fabs(y - top);
            if (height < 0.0001) {
                height = 4 + pen;
                top -= height / 2;
                horizontal = true;
                kind = lsHorLine;
            } else if (!vertical) {
                // The box of a diagonal starts at the smaller y.
                kind = y > top ? lsLeftDiagonal : lsRightDiagonal;
                // For a line from 10,35 to 40,20 the box is 30 by 15, the kind is lsRightDiagonal,
                // and top moves from 35 to 20.
                if (y < top) top = y;
            }
        }
        if (vertical && horizontal) kind = lsHorLine;
    }
    // Only the absence of the attribute means no fill; an empty "fillcolor" still gives a filled
    // shape, in black.
    const bool transparent = !n->HasAttribute("fillcolor");
    const Colour stroke = readcolour(n, "strokecolor");
    const Pattern pattern = readpattern(n);
    Colour fill;
    if (!transparent) fill = readcolour(n, "fillcolor");
    double radius = 0;
    const bool equal = std::fabs(width - height) < 0.0001;
    if (!line) {
        if (name == "v_roundrect") {
            radius = float(number(n, "arcsize"));
            kind = equal ? lsRoundSquare : lsRoundRect;
        } else if (name == "v_oval") {
            kind = equal ? lsCircle : lsEllipse;
        } else {
            kind = equal ? lsSquare : lsRect;
        }
    }

    auto* s = new TMyShape(load.scrollbox);
    // Undo and redo find elements by name: a shape a template brings gets
    // one of its own, never handed out twice in a run.
    static int shapeseq = 0;
    s->Name = "vshape" + IntToStr(++shapeseq);
    s->Parent = load.scrollbox;
    s->pen_width = pen;
    // pen is in points: 25.4 / 72 turns it into millimetres before the doubling and the scaling to
    // the screen.
    s->FPen->Width = f->mmtoscreen(pen * 25.4 / 72 * 2, true);
    s->x = left;
    s->y = top;
    s->w = width;
    s->h = height;
    s->x1 = s->y1 = radius;
    // The colours, pattern and transparency assigned further down come after the general attribute
    // list, so they replace whatever it set in those members.
    readattributes(f, n, s, ElementKind::shape, name);
    s->oldx = s->Left;
    s->oldy = s->Top;
    s->oldw = s->Width;
    s->oldh = s->Height;
    s->FColor = stroke.text;
    s->FColorType = stroke.form;
    s->BColor = transparent ? String() : fill.text;
    if (!transparent) {
        s->BColorType = fill.form;
        s->FBrush->Color = fill.ref;
    }
    s->FPen->Color = stroke.ref;
    s->pattern = pattern.pattern;
    s->xlines = pattern.xlines;
    s->ylines = pattern.ylines;
    s->SetShape(kind);
    s->SetTransparent(transparent);
    const Box b{left, top, width, height};
    const PixelBox p = topixels(f, b);
    s->SetBounds(p.x, p.y, p.w, p.h, f->mmtoscreen(2 * radius * bl, true), f->mmtoscreen(2 * radius * bl, false));
}

}  // namespace

// Every node with "v_" in its name is read, in file order. A name that readshape does not know
// becomes a rectangle, or a square when its sides are equal.
void readshapes(TemplateLoad& load) {
    for (int i = 0; i < load.nodes->Count(); ++i) {
        IXMLNode* n = load.nodes->Get(i);
        if (n->NodeName().Pos("v_") > 0) readshape(load, n);
    }
}

}  // namespace tpl
