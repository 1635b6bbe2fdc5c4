// Nodes of the one-dimensional barcode (and PDF417) element and of the
// drug-supervision code.
#include "base/i18.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "template/template_writer.h"
#include "template/write_forms.h"

namespace tplwrite {

String fontstyletext(bool bold, bool italic) {
    // The reader compares with these texts in every language; a language
    // file without the keys must not make the four styles one text.
    i18reader f;
    if (bold && italic) return f.text("330", "粗斜体");
    if (bold) return f.text("328", "粗体");
    if (italic) return f.text("329", "斜体");
    return f.text("327", "常规");
}

bool writebarcode(IXMLNode* page, TControl* c, const NodeContext&) {
    auto* b = static_cast<TMyCode*>(c);
    IXMLNode* n = page->AddChild("object");
    TFont* font = b->FFont;
    TFontStyles style = font ? TFontStyles(font->Style) : TFontStyles();
    n->SetAttribute("type", "barcode");
    n->SetAttribute("foreground", box(b->l, b->t, b->w, b->h));
    n->SetAttribute("degree", integer(b->Fdegree));
    n->SetAttribute("picid", integer(b->id));
    n->SetAttribute("colname", urlenc(b->colname));
    n->SetAttribute("fontname", urlenc(font ? String(font->Name) : String("Arial")));
    n->SetAttribute("thin", decimal(b->thin));
    n->SetAttribute("autothin", integer(b->autothin));
    n->SetAttribute("autoerr", boolean(b->autoerr));
    n->SetAttribute("rows", integer(b->rows));
    n->SetAttribute("cols", integer(b->cols));
    n->SetAttribute("fontsize", decimal(b->fontsize));
    n->SetAttribute("fontcolor", colorvalue(font ? TColor(font->Color) : clWindowText));
    n->SetAttribute("forecolor", b->forecolor);
    n->SetAttribute("Forecolor", colorvalue(b->ForeColor));
    n->SetAttribute("pathwidth", b->pathwidth);
    n->SetAttribute("outcolor", b->outcolor);
    n->SetAttribute("overprintfill", boolean(b->overprintfill));
    n->SetAttribute("offset", b->offset);
    n->SetAttribute("bh", decimal(b->bh));
    n->SetAttribute("offseth", decimal(b->offseth));
    n->SetAttribute("offsetx1", decimal(b->offsetx1));
    n->SetAttribute("horizscaling", integer(b->horizscaling));
    n->SetAttribute("codecolor", narrow(b->codecolor));
    // Underline and strike-out have no text of their own: the bold and
    // italic part of the style is kept.
    n->SetAttribute("fontstyle", narrow(fontstyletext(style.Contains(fsBold), style.Contains(fsItalic))));
    n->SetAttribute("hastext", boolean(b->hasText));
    n->SetAttribute("upcscale", boolean(b->upcscale));
    n->SetAttribute("caption", urlenc(b->FCaption));
    n->SetAttribute("expstr", urlenc(b->expstr));
    n->SetAttribute("codetype", integer(b->FBarcodeType));
    n->SetAttribute("codealign", integer(b->BarcodeAlign));
    n->SetAttribute("transparent", boolean(b->Transparent));
    // Kept since: older readers skip it.
    n->SetAttribute("pdf417eclevel", integer(b->PDF417ECLevel));
    return true;
}

bool writemoncode(IXMLNode* page, TControl* c, const NodeContext&) {
    auto* m = static_cast<TMonCode*>(c);
    IXMLNode* n = page->AddChild("object");
    n->SetAttribute("type", "TMonCode");
    n->SetAttribute("picid", integer(m->id));
    n->SetAttribute("foreground", box(m->l, m->t, m->w, m->h));
    n->SetAttribute("colname", urlenc(m->colname));
    n->SetAttribute("expstr", urlenc(m->expstr));
    n->SetAttribute("fontname", urlenc(m->fontname));
    n->SetAttribute("fontsize", m->fontsize);
    n->SetAttribute("caption", narrow(m->caption));
    n->SetAttribute("thin", decimal(m->thin));
    n->SetAttribute("autothin", integer(m->autothin));
    n->SetAttribute("degree", integer(m->degree));
    n->SetAttribute("offseth", decimal(m->offseth));
    return true;
}

}  // namespace tplwrite
