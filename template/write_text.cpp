// The node of a text element and its rich-text block.
#include "model/mytrans.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

std::vector<QByteArray> rtflines(const TMyTrans* text) {
    // Straight from the rich edit's RTF writer: no scratch file shared by
    // every running copy of the program.
    QByteArray rtf = const_cast<TMyTrans*>(text)->Rtf();
    rtf.replace("\r\n", "\n");
    rtf.replace('\r', '\n');
    QList<QByteArray> parts = rtf.split('\n');
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    std::vector<QByteArray> out;
    out.reserve(parts.size());
    for (const QByteArray& l : parts) out.push_back(guardrtfmarkers(l));
    return out;
}

bool writetext(IXMLNode* page, TControl* c, const NodeContext& cx) {
    auto* e = static_cast<TMyTrans*>(c);
    if (e->GetName().Pos("cedit") > 0) return false;  // a random QR's caption, written with its code
    IXMLNode* n = page->AddChild("object");
    TRichImage* img = e->Image;
    if (e->GetBorderStyle() != bsNone) {
        n->SetAttribute("type", "etext");
        n->SetAttribute("title", "");
    } else if (cx.isvariabletext && cx.isvariabletext(e)) {
        n->SetAttribute("type", "vtxt");
    } else {
        n->SetAttribute("type", "stxt");
    }
    if (!e->pattern.IsEmpty()) {
        n->SetAttribute("pattern", e->pattern);
        n->SetAttribute("xlines", integer(e->xlines));
        n->SetAttribute("ylines", integer(e->ylines));
    }
    n->SetAttribute("pathwidth", decimal(img ? img->pathwidth : 0));
    n->SetAttribute("foreground", img ? box(img->l, img->t, img->w, img->h) : box(e->l, e->t, e->w, e->h));
    n->SetAttribute("degree", integer(e->degree));
    n->SetAttribute("autotype", integer(e->type));
    n->SetAttribute("RowSpace", integer(e->RowSpace));
    n->SetAttribute("LetterSpace", integer(e->LetterSpace));
    n->SetAttribute("VPosition", e->VPosition);
    n->SetAttribute("angle", integer(e->angle));
    n->SetAttribute("alignment", integer(e->alignment));
    n->SetAttribute("rangle", integer(e->rangle));
    n->SetAttribute("patternindex", integer(e->patternindex));
    n->SetAttribute("horizscale", integer(e->horizscale));
    n->SetAttribute("fontname", e->fontname);
    n->SetAttribute("spacestr", e->spacestr);
    n->SetAttribute("rotate", integer(e->rotate));
    n->SetAttribute("opacity", integer(e->opacity));
    n->SetAttribute("expstr", urlenc(e->expstr));
    n->SetAttribute("codecolor", narrow(e->codecolor));
    n->SetAttribute("spacecnt", integer(e->spacecnt));
    n->SetAttribute("rows", integer(e->rows));
    n->SetAttribute("cols", integer(e->cols));
    n->SetAttribute("randomchk", integer(e->randomchk));
    n->SetAttribute("newlinechk", integer(e->newlinechk));
    n->SetAttribute("filename", narrow(relativepath(narrow(e->filename), cx.folder)));
    n->SetAttribute("hollow", boolean(img && img->hollow));
    n->SetAttribute("stroke", boolean(img && img->stroke));
    n->SetAttribute("vertical", boolean(img && img->vertical));
    n->SetAttribute("randflag", integer(e->randflag));
    n->SetAttribute("supcheck", integer(e->supcheck));
    n->SetAttribute("fcolor", e->FColor);
    n->SetAttribute("fspotcolor", img ? img->fspotcolor : String());
    n->SetAttribute("lspotcolor", img ? img->lspotcolor : String());
    n->SetAttribute("colorstart", integer(e->colorstart));
    n->SetAttribute("lcolor", img ? img->Lcolor : String());
    n->SetAttribute("fontsize", e->fontsize);
    n->SetAttribute("overprintfill", boolean(e->overprintfill));
    n->SetAttribute("color_colname", urlenc(e->color_colname));
    // Kept since, so that reopening keeps the element numbers.
    n->SetAttribute("picid", integer(e->id));
    if (cx.blocks) cx.blocks->push_back(rtflines(e));
    return true;
}

}  // namespace tplwrite
