// Nodes of the QR code, DataMatrix and outside-library code elements.
#include "base/settings.h"
#include "model/datamatrix_code.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

namespace {
String curvetext(const CvPoint (&p)[11]) {
    String s;
    for (int i = 0; i < 11; ++i) {
        if (i) s += ",";
        s += single(p[i].x) + "," + single(p[i].y);
    }
    return s;
}
}  // namespace

bool writeqrcode(IXMLNode* page, TControl* c, const NodeContext& cx) {
    auto* q = static_cast<TQrCode*>(c);
    IXMLNode* n = page->AddChild("object");
    n->SetAttribute("type", "qrcode");
    n->SetAttribute("foreground", box(q->l, q->t, q->w, q->h));
    n->SetAttribute("picid", integer(q->id));
    n->SetAttribute("colname", urlenc(q->colname));
    n->SetAttribute("color_colname", narrow(q->color_colname));
    // The fixed data of an unbound code: written empty, it was lost on
    // reopen.
    n->SetAttribute("caption", urlenc(q->caption));
    n->SetAttribute("expstr", urlenc(q->expstr));
    n->SetAttribute("shapetype", integer(q->shapetype));
    n->SetAttribute("ForeColor", hexcolor(q->ForeColor));
    n->SetAttribute("BackColor", hexcolor(q->BackColor));
    n->SetAttribute("curve", curvetext(q->p));
    n->SetAttribute("SquareColor", hexcolor(q->SquareColor));
    n->SetAttribute("GradientColor", hexcolor(q->GradientColor));
    n->SetAttribute("degree", integer(q->Fdegree));
    n->SetAttribute("colortype", integer(q->FColorType));
    n->SetAttribute("SquareColorType", integer(q->FSquareColorType));
    n->SetAttribute("forecolor", narrow(q->forecolor));
    n->SetAttribute("backcolor", narrow(q->backcolor));
    n->SetAttribute("gradientcolor", narrow(q->gradientcolor));
    n->SetAttribute("squarecolor", narrow(q->squarecolor));
    n->SetAttribute("randomcolor", narrow(q->randomcolor));
    n->SetAttribute("crosscolor", narrow(q->crosscolor));
    n->SetAttribute("cols", integer(q->cols));
    n->SetAttribute("rows", integer(q->rows));
    n->SetAttribute("gs1", integer(q->gs1));
    n->SetAttribute("qrtype", integer(q->qrtype));
    n->SetAttribute("randomnum", integer(q->randomnum));
    n->SetAttribute("level", integer(q->Level));
    n->SetAttribute("autoextent", boolean(cx.settings ? cx.settings->pautoextent : false));
    n->SetAttribute("maskno", integer(cx.settings ? cx.settings->pmaskno : 0));
    n->SetAttribute("version", integer(cx.settings ? cx.settings->pversion : 0));
    n->SetAttribute("overfillprint1", integer(q->overfillprint1));
    n->SetAttribute("overfillprint2", integer(q->overfillprint2));
    n->SetAttribute("gradientdirect", integer(q->GradientDirect));
    return true;
}

bool writematrixcode(IXMLNode* page, TControl* c, const NodeContext&) {
    auto* m = static_cast<TMatrxCode*>(c);
    IXMLNode* n = page->AddChild("object");
    n->SetAttribute("type", "matrixcode");
    n->SetAttribute("foreground", box(m->l, m->t, m->w, m->h));
    n->SetAttribute("picid", integer(m->id));
    n->SetAttribute("degree", integer(m->degree));
    n->SetAttribute("colname", urlenc(m->colname));
    n->SetAttribute("caption", urlenc(m->caption));
    n->SetAttribute("expstr", urlenc(m->expstr));
    n->SetAttribute("gs1", narrow(m->gs1));
    n->SetAttribute("ver", integer(m->ver));
    n->SetAttribute("forecolor", narrow(m->forecolor));
    n->SetAttribute("ForeColor", hexcolor(m->ForeColor));
    return true;
}

bool writewecode(IXMLNode* page, TControl* c, const NodeContext&) {
    auto* w = static_cast<TWeCode*>(c);
    IXMLNode* n = page->AddChild("object");
    n->SetAttribute("type", "wecode");
    n->SetAttribute("picid", integer(w->id));
    n->SetAttribute("foreground", box(w->l, w->t, w->w, w->h));
    n->SetAttribute("expstr", urlenc(w->expstr));
    return true;
}

}  // namespace tplwrite
