// Clearing the design before a template is loaded or a new design starts.
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "model/element_kinds.h"
#include "model/pdf_levels.h"

namespace {

// The element kinds a cleared design loses.
bool removedkind(const TControl* c)
{
    using K = ElementKind;
    return iskind(c, {K::picture, K::richtext, K::barcode, K::text, K::qrcode, K::datamatrix, K::randline, K::randgrid,
                      K::curvetext, K::moncode});
}

TScrollBoxEx* pagebox(TTabSheet* tab)
{
    for (int i = 0; tab && i < tab->ControlCount(); ++i)
        if (auto* s = dynamic_cast<TScrollBoxEx*>(static_cast<TControl*>(tab->Controls[i]))) return s;
    return nullptr;
}

}  // namespace

void TSmartForm::delpages()
{
    PageControl1->ActivePageIndex = 0;
    StretchHandle1->Detach();
    StretchHandle1->Parent = Scroll0;
    Image1->Parent = Scroll0;
    if (TransEdit1) TransEdit1->Parent = Scroll0;
    // Each tab's own scroll box, found among the tab's children, so any
    // number of pages and any tab names work.
    for (int k = 0; k < PageControl1->PageCount(); ++k) {
        TScrollBoxEx* box = pagebox(PageControl1->Pages[k]);
        if (!box) continue;
        for (int c = box->ControlCount() - 1; c >= 0; --c) {
            TControl* ctl = box->Controls[c];
            if (!removedkind(ctl)) continue;
            releaseelement(ctl);
            delete ctl;
        }
        if (k > 0 && box != Scroll0) delete box;
    }
    for (int k = PageControl1->PageCount() - 1; k >= 1; --k) delete PageControl1->Pages[k];
    pdfname = "";
    imagename = "";
    // The background's bitmaps belong to its levels, which free each once.
    clearbackground();
    for (int c = Scroll0->ControlCount() - 1; c >= 0; --c) {
        TControl* ctl = Scroll0->Controls[c];
        const String n = ctl->Name();
        if (n == "Image1" || n == "StretchHandle1" || n == "TransEditTemp" || n == "TransEdit1" || n == "ScriptControl1") continue;
        releaseelement(ctl);
        delete ctl;
    }
}
