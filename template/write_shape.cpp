// The node of a shape element: a line, a rectangle, an ellipse or a rounded
// rectangle, in the vector-markup form of the stored files.
#include "model/myshape.h"
#include "template/element_nodes.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

bool writeshape(IXMLNode* page, TControl* c, const NodeContext& cx) {
    auto* s = static_cast<TMyShape*>(c);
    const TLineShape kind = s->FShape;
    const bool line = kind <= lsRightDiagonal;
    const char* tag = line ? "v_line" : kind <= lsSquare ? "v_rect" : kind <= lsCircle ? "v_oval" : "v_roundrect";
    // A line from its first to its second end: across the middle of its box
    // when straight, from the lower left when it climbs.
    double x1 = s->x, y1 = s->y, x2 = s->x + s->w, y2 = s->y + s->h;
    switch (kind) {
        case lsHorLine: y1 = y2 = s->y + s->h / 2; break;
        case lsVertLine: x1 = x2 = s->x + s->w / 2; break;
        case lsRightDiagonal: y1 = s->y + s->h; y2 = s->y; break;
        default: break;
    }
    // "style", "to", "strokecolor" and "fillcolor", the shape's own.
    const auto own = [&](const ElementAttribute& a) -> String {
        const String name = a.name;
        if (name == "style") {
            if (line) return "Z-INDEX:6;LEFT:" + single(float(x1)) + ";POSITION:absolute;TOP:" + single(float(y1));
            return "Z-INDEX:6;LEFT:" + single(float(s->x)) + ";POSITION:absolute;TOP:" + single(float(s->y)) +
                   ";WIDTH:" + decimal(s->w) + ";HEIGHT:" + decimal(s->h);
        }
        if (name == "to") return single(float(x2)) + "," + single(float(y2));
        if (name == "strokecolor")
            return s->FColorType == 2 ? s->FColor : hexcolor(s->FPen ? TColor(s->FPen->Color) : TColor(0));
        return s->BColorType == 2 ? s->BColor : hexcolor(s->FBrush ? TColor(s->FBrush->Color) : TColor(clWhite));
    };
    writeattributes(page, s, ElementKind::shape, tag, cx, own, tag);
    return true;
}

}  // namespace tplwrite
