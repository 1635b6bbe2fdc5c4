// The node of the random (anti-counterfeit) QR element, with the layout of
// its caption text and the caption's rich-text block.
#include "base/settings.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

bool writerandqr(IXMLNode* page, TControl* c, const NodeContext& cx) {
    auto* q = static_cast<TRandQr*>(c);
    IXMLNode* n = page->AddChild("object");
    n->SetAttribute("type", "randqr");
    n->SetAttribute("foreground", box(q->l, q->t, q->w, q->h));
    n->SetAttribute("picid", integer(q->id));
    n->SetAttribute("colname", urlenc(q->colname));
    n->SetAttribute("caption", urlenc(q->caption));
    n->SetAttribute("expstr", urlenc(q->expstr));
    n->SetAttribute("url", narrow(q->url));
    n->SetAttribute("qrdegree", integer(q->degree));
    n->SetAttribute("code", narrow(q->code));
    n->SetAttribute("crosscolor", narrow(q->crosscolor));
    n->SetAttribute("cols", integer(q->cols));
    n->SetAttribute("rows", integer(q->rows));
    n->SetAttribute("level", integer(q->Level));
    n->SetAttribute("autoextent", boolean(cx.settings ? cx.settings->pautoextent : false));
    n->SetAttribute("maskno", integer(cx.settings ? cx.settings->pmaskno : 0));
    n->SetAttribute("version", integer(cx.settings ? cx.settings->pversion : 0));
    TRichImage* img = q->image;
    TMyTrans* cap = img ? img->myedit : nullptr;
    if (img && cap) {
        n->SetAttribute("foreground1", box(img->l, img->t, img->w, img->h));
        n->SetAttribute("degree", integer(cap->degree));
        n->SetAttribute("autotype", integer(cap->type));
        n->SetAttribute("RowSpace", integer(cap->RowSpace));
        n->SetAttribute("LetterSpace", integer(cap->LetterSpace));
        n->SetAttribute("VPosition", cap->VPosition);
        n->SetAttribute("angle", integer(cap->angle));
        n->SetAttribute("horizscale", integer(cap->horizscale));
        n->SetAttribute("fontname", cap->fontname);
        n->SetAttribute("filename", narrow(relativepath(narrow(cap->filename), cx.folder)));
        n->SetAttribute("fcolor", img->Fcolor);
        n->SetAttribute("hollow", boolean(img->hollow));
        n->SetAttribute("stroke", boolean(img->stroke));
        n->SetAttribute("vertical", boolean(img->vertical));
        n->SetAttribute("pathwidth", decimal(img->pathwidth));
        if (cap->FColorType == 2) n->SetAttribute("color", cap->FColor);
        if (cx.blocks) cx.blocks->push_back(rtflines(cap));
    }
    n->SetAttribute("qrtype", integer(q->qrtype));
    // Kept since: the palette of random-colour mode (older readers skip it).
    n->SetAttribute("randomcolor", narrow(q->randomcolor));
    n->SetAttribute("randomnum", integer(q->randomnum));
    return true;
}

}  // namespace tplwrite
