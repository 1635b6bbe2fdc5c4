// Delete: with a text being edited in place, its selected text; with the
// selection handle focused, every selected element, each leaving one record
// in a single undo step. No pointer of the window (the current control, the
// text acted on last, the random-QR and text links) outlives what it names.
#include <algorithm>
#include <vector>

#include "app/smartform.h"
#include "app/stretch_handle.h"
#include "designer/undo.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "vcl/menus.h"

namespace {

// The element kinds Delete removes (a text through its picture).
bool deletable(const String& cls)
{
    for (const char* c : {"TRichImage", "TQrCode", "TRandQr", "TRandLine", "TRandGrid", "TMatrxCode", "TMonCode",
                          "TMyShape", "TMyCode", "TMyImage", "TCurveImage", "TWeCode"})
        if (cls == c) return true;
    return false;
}

}  // namespace

// Clears every link of the window's controls to `gone`, which is about to
// be freed.
void TSmartForm::forgetcontrol(TControl* gone)
{
    if (control == gone) control = nullptr;
    if (transource == gone) transource = nullptr;
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components[i];
        if (auto* text = dynamic_cast<TMyTrans*>(c); text && text->randqr == gone) text->randqr = nullptr;
        if (auto* qr = dynamic_cast<TRandQr*>(c); qr && qr->image == gone) qr->image = nullptr;
    }
}

void TSmartForm::NdelClick(TObject*)
{
    TWinControl* active = ActiveControl();
    if (!active) return;
    const String name = active->Name();
    if (name.Pos("edit") > 0) {
        if (auto* edit = dynamic_cast<TCustomEdit*>(active)) edit->ClearSelection();
        return;
    }
    if (name.Pos("StretchHandle") <= 0) return;

    // Freeing an element takes it out of the selection, so the members are
    // taken first; a text's editor freed with its picture is not visited again.
    std::vector<TControl*> members;
    for (int i = 0; i < StretchHandle1->GetChildCount(); ++i) members.push_back(StretchHandle1->GetChildControl(i));
    std::vector<TControl*> freed;
    int records = 0;
    for (TControl* c : members) {
        if (std::find(freed.begin(), freed.end(), c) != freed.end()) continue;
        control = c;
        const String cls = c->ClassName();
        if (!deletable(cls)) continue;
        TMyTrans* edit = nullptr;
        if (auto* picture = dynamic_cast<TRichImage*>(c)) {
            edit = picture->myedit;
            if (edit && !edit->Parent) edit->Parent = this;
        }
        auto record = std::make_unique<CUndoDelete>();
        record->name = c->Name();
        record->classname = cls;
        record->next = records++ == 0 ? 0 : 1;
        if (undolist) undolist->AddUndo(std::move(record));
        if (edit) {
            if (auto* qr = static_cast<TRandQr*>(edit->randqr)) qr->image = nullptr;
            forgetcontrol(edit);
            TStretchHandle::ReleaseFromAll(edit);
            freed.push_back(edit);
            delete edit;
        }
        forgetcontrol(c);
        TStretchHandle::ReleaseFromAll(c);
        freed.push_back(c);
        delete c;
    }
    StretchHandle1->Detach();
    StretchHandle1->Parent = this;
}

void TSmartForm::binddeletecommands()
{
    auto run = [this](TObject* s) { NdelClick(s); };
    Ndel->OnClick = run;
    Ndel->ShortCut = VK_DELETE;
    SButtondel->OnClick = run;
    SButtondel->Hint = "删除";
}
