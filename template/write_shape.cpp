// The node of a shape element: a line, a rectangle, an ellipse or a rounded
// rectangle, in the vector-markup form of the stored files.
#include "model/myshape.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

bool writeshape(IXMLNode* page, TControl* c, const NodeContext&) {
    auto* s = static_cast<TMyShape*>(c);
    const TLineShape kind = s->FShape;
    String linecolor = s->FColorType == 2 ? s->FColor : hexcolor(s->FPen ? TColor(s->FPen->Color) : TColor(0));
    String fillcolor =
        s->BColorType == 2 ? s->BColor : hexcolor(s->FBrush ? TColor(s->FBrush->Color) : TColor(clWhite));
    const String weight = decimal(s->pen_width);
    if (kind <= lsRightDiagonal) {
        double x1 = s->x, y1 = s->y, x2 = s->x + s->w, y2 = s->y + s->h;
        switch (kind) {
            case lsHorLine: y1 = y2 = s->y + s->h / 2; break;
            case lsVertLine: x1 = x2 = s->x + s->w / 2; break;
            case lsRightDiagonal: y1 = s->y + s->h; y2 = s->y; break;
            default: break;
        }
        IXMLNode* n = page->AddChild("v_line");
        n->SetAttribute("style", "Z-INDEX:6;LEFT:" + single(float(x1)) + ";POSITION:absolute;TOP:" + single(float(y1)));
        n->SetAttribute("to", single(float(x2)) + "," + single(float(y2)));
        n->SetAttribute("strokecolor", linecolor);
        if (kind == lsHorLine) {
            n->SetAttribute("fspotcolor", s->fspotcolor);
            n->SetAttribute("bspotcolor", s->bspotcolor);
            n->SetAttribute("strokeweight", weight);
            n->SetAttribute("stroked", "t");
        } else {
            n->SetAttribute("strokeweight", weight);
            n->SetAttribute("stroked", "t");
            n->SetAttribute("fspotcolor", s->fspotcolor);
            n->SetAttribute("bspotcolor", s->bspotcolor);
        }
        return true;
    }
    const char* tag = kind <= lsSquare ? "v_rect" : kind <= lsCircle ? "v_oval" : "v_roundrect";
    IXMLNode* n = page->AddChild(tag);
    n->SetAttribute("style", "Z-INDEX:6;LEFT:" + single(float(s->x)) + ";POSITION:absolute;TOP:" +
                                 single(float(s->y)) + ";WIDTH:" + decimal(s->w) + ";HEIGHT:" + decimal(s->h));
    if (kind >= lsRoundRect) n->SetAttribute("arcsize", single(float(s->x1)));
    n->SetAttribute("strokecolor", linecolor);
    if (!s->FTransparent) n->SetAttribute("fillcolor", fillcolor);
    if (kind <= lsSquare && !s->pattern.IsEmpty()) {
        n->SetAttribute("pattern", s->pattern);
        n->SetAttribute("xlines", decimal(s->xlines));
        n->SetAttribute("ylines", decimal(s->ylines));
    }
    n->SetAttribute("stroked", "t");
    n->SetAttribute("strokeweight", weight);
    n->SetAttribute("fspotcolor", s->fspotcolor);
    n->SetAttribute("bspotcolor", s->bspotcolor);
    return true;
}

}  // namespace tplwrite
