// Nodes of pictures, curve texts, random lines and random grids.
#include "model/myimage.h"
#include "model/random_pattern.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

bool writepicture(IXMLNode* page, TControl* c, const NodeContext& cx) {
    auto* p = static_cast<TMyImage*>(c);
    const String name = p->GetName();
    const bool fixed = name.Pos("SIMAGE") > 0;
    if (!fixed && name.Pos("VPICTURE") == 0) return false;
    const String rel = narrow(relativepath(narrow(p->filename), cx.folder));
    IXMLNode* n = page->AddChild("object");
    n->SetAttribute("picid", integer(p->id));
    if (fixed) {
        n->SetAttribute("type", "spic");
        n->SetAttribute("path", p->filename);
        n->SetAttribute("foreground", box(p->l, p->t, p->w, p->h));
        n->SetAttribute("expstr", urlenc(narrow(p->expstr)));
        n->SetAttribute("option", integer(p->option));
        n->SetAttribute("degree", integer(p->degree));
    } else {
        n->SetAttribute("type", "vpic");
        n->SetAttribute("foreground", box(p->l, p->t, p->w, p->h));
        n->SetAttribute("expstr", urlenc(narrow(p->expstr)));
        n->SetAttribute("degree", integer(p->degree));
        n->SetAttribute("option", integer(p->option));
    }
    // A variable picture's file name is its data field: no path to change.
    n->SetAttribute("filename", fixed ? rel : p->filename);
    return true;
}

bool writecurvetext(IXMLNode* page, TControl* c, const NodeContext&) {
    auto* v = static_cast<TCurveImage*>(c);
    IXMLNode* n = page->AddChild("object");
    n->SetAttribute("type", "curvetext");
    n->SetAttribute("foreground", box(v->l, v->t, v->w, v->h));
    n->SetAttribute("expstr", narrow(v->expstr));
    n->SetAttribute("picid", integer(v->id));
    n->SetAttribute("itemindex", integer(v->itemindex));
    n->SetAttribute("fontsize", decimal(v->fontsize));
    n->SetAttribute("fontname", narrow(v->fontname));
    n->SetAttribute("fontcolor", narrow(v->fontcolor));
    n->SetAttribute("degree", integer(v->degree));
    n->SetAttribute("bold_ratio", integer(v->bold_ratio));
    n->SetAttribute("charspacing", integer(v->charspacing));
    n->SetAttribute("f", narrow(v->filename));
    n->SetAttribute("w", narrow(v->wordfilename));
    return true;
}

bool writerandline(IXMLNode* page, TControl* c, const NodeContext&) {
    auto* r = static_cast<TRandLine*>(c);
    IXMLNode* n = page->AddChild("object");
    n->SetAttribute("picid", integer(r->id));
    n->SetAttribute("type", "randline");
    n->SetAttribute("foreground", box(r->l, r->t, r->w, r->h));
    n->SetAttribute("rows", integer(r->rows));
    n->SetAttribute("cols", integer(r->cols));
    n->SetAttribute("rtype", integer(r->type));
    n->SetAttribute("count", integer(r->count));
    n->SetAttribute("checked", integer(r->checked));
    n->SetAttribute("len", decimal(r->len));
    n->SetAttribute("color", r->color);
    n->SetAttribute("colornum", integer(r->colornum));
    n->SetAttribute("thick", decimal(r->thick));
    return true;
}

bool writerandgrid(IXMLNode* page, TControl* c, const NodeContext&) {
    auto* g = static_cast<TRandGrid*>(c);
    IXMLNode* n = page->AddChild("object");
    n->SetAttribute("type", "randgrid");
    n->SetAttribute("foreground", box(g->l, g->t, g->w, g->h));
    n->SetAttribute("colname", urlenc(g->colname));
    n->SetAttribute("filename", narrow(g->filename));
    n->SetAttribute("pathname", narrow(g->pathname));
    n->SetAttribute("randomcolor", narrow(g->randomcolor));
    return true;
}

}  // namespace tplwrite
