// Delete: with a text being edited in place, its selected text; with the
// selection handle focused, every selected element, each leaving one record
// in a single undo step that brings them back. No pointer of the window (the
// current control, the text acted on last, the cut element, the random-QR
// and text links) outlives what it names.
#include <algorithm>
#include <vector>

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "designer/kind_table.h"
#include "designer/undo_deleted.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "vcl/menus.h"

// Clears every link of the window's controls to `gone`, which is about to
// be freed.
void TSmartForm::forgetcontrol(TControl* gone)
{
    if (control == gone) control = nullptr;
    if (transource == gone) transource = nullptr;
    if (cutcontrol == gone) {
        cutcontrol = nullptr;
        cutwidget = nullptr;
    }
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components[i];
        if (auto* text = elementas<TMyTrans>(c); text && text->randqr == gone) text->randqr = nullptr;
        if (auto* qr = elementas<TRandQr>(c); qr && qr->image == gone) qr->image = nullptr;
    }
}

void freeelement(TSmartForm* f, TControl* c)
{
    TMyTrans* edit = nullptr;
    if (auto* picture = elementas<TRichImage>(c)) edit = picture->myedit;
    if (edit) {
        f->forgetcontrol(edit);
        f->releaseelement(edit);
        delete edit;
    }
    f->forgetcontrol(c);
    f->releaseelement(c);
    delete c;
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
        std::unique_ptr<CUndoDeleted> record;
        try {
            record = deletedrecord(c);
        } catch (const Exception& e) {
            // An element the writer cannot keep stays: nothing is lost unrecorded.
            Application->ShowException(e);
            continue;
        }
        if (!record) continue;
        if (auto* picture = elementas<TRichImage>(c); picture && picture->myedit) freed.push_back(picture->myedit);
        record->next = records++ == 0 ? 0 : 1;
        if (undolist) undolist->AddUndo(std::move(record));
        freed.push_back(c);
        freeelement(this, c);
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
