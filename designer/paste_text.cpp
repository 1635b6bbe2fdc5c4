// Pasting a text element: the picture and its editor made again from the
// template's node of the editor, the editor laid over the picture as the
// text is turned, and a cut source pair freed.
#include <cmath>

#include "app/smartform.h"
#include "model/trans_edit.h"
#include "model/element_names.h"
#include "designer/kind_table.h"
#include "model/mytrans.h"
#include "model/qrcode.h"


namespace {

// The editor over its picture: across a picture turned by 90 or 270 (centred
// on it), else on the picture's box; then its millimetre box and handlers.
void overpicture(TSmartForm* f, TMyTrans* edit, TRichImage* image, TMyTrans* from, TScrollBoxEx* page) {
    if (edit->degree == 90 || edit->degree == 270) {
        const int d = (image->Height - image->Width) / 2;
        edit->SetBounds(image->Left - d, image->Top + d, image->Height, image->Width);
    } else {
        edit->SetBounds(image->Left, image->Top, image->Width, image->Height);
    }
    edit->w = std::round(f->screentomm(edit->Width, true) / bl * 100.0) / 100.0;
    edit->h = std::round(f->screentomm(edit->Height, false) / bl * 100.0) / 100.0;
    edit->l = f->pastemm(edit->Left, page, true);
    edit->t = f->pastemm(edit->Top, page, false);
    edit->oldx = edit->Left;
    edit->oldy = edit->Top;
    edit->oldw = edit->Width;
    edit->oldh = edit->Height;
    image->l = f->pastemm(image->Left, page, true);
    image->t = f->pastemm(image->Top, page, false);
    image->oldx = image->Left;
    image->oldy = image->Top;
    image->oldw = image->Width;
    image->oldh = image->Height;
    image->OnMouseDown = MethodEvent(f, &TSmartForm::ImageDown);
    if (from) {
        edit->OnDragDrop = from->OnDragDrop;
        edit->OnDragOver = from->OnDragOver;
    }
    edit->OnMouseDown = MethodEvent(f, &TSmartForm::TransEditClick);
    edit->OnExit = MethodEvent(f, &TSmartForm::TransEditExit);
    edit->Hide();
    // The renderer puts the picture at the editor's corner; the picture stays
    // where Paste placed it, centred under the editor.
    const int left = image->Left, top = image->Top;
    edit->showimage();
    image->SetBounds(left, top, image->Width, image->Height);
}

}  // namespace

TRichImage* TSmartForm::pastetext(TRichImage* source, int x, int y, TScrollBoxEx* page) {
    TMyTrans* from = source->myedit;
    if (!from) return nullptr;
    std::vector<TControl*> made = pastebuild(source, page);
    TRichImage* image = nullptr;
    TMyTrans* edit = nullptr;
    for (TControl* c : made) {
        if (!image && iskind(c, ElementKind::richtext)) image = static_cast<TRichImage*>(c);
        if (!edit && iskind(c, ElementKind::text)) edit = static_cast<TMyTrans*>(c);
    }
    if (!image || !edit || image->myedit != edit) {
        for (auto it = made.rbegin(); it != made.rend(); ++it) delete *it;
        if (!source->Visible) source->Visible = true;
        return nullptr;
    }
    // One number free for both names.
    const int n = freenumber(this, {"richedit", "editimage"}, picid);
    edit->Name = "richedit" + IntToStr(n);
    image->Name = "editimage" + IntToStr(n);
    picid = n + 1;
    image->SetBounds(x, y, source->Width, source->Height);
    overpicture(this, edit, image, from, page);
    if (!source->Visible) freecut(source, image);
    return image;
}

void TSmartForm::pastelinkedtext(TRichImage* copy, TRichImage* source, int dx, int dy) {
    TMyTrans* edit = copy->myedit;
    if (!edit) return;
    auto* page = dynamic_cast<TScrollBoxEx*>(copy->GetParent());
    const int n = freenumber(this, {"cedit"}, picid);
    edit->Name = "cedit" + IntToStr(n);
    picid = n + 1;
    copy->SetBounds(source->Left + dx, source->Top + dy, source->Width, source->Height);
    overpicture(this, edit, copy, source->myedit, page);
}
