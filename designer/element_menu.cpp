// The element menu (its items fitted to the selected element's kind), the
// in-place text command, text justification and the stacking order; the
// hook that binds this group's commands.
#include "base/i18.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/kind_table.h"
#include "model/mytrans.h"
#include "model/qrcode.h"
#include "vcl/clipbrd.h"
#include "vcl/messages.h"

namespace {

// The record preview is on while it can be closed. (The preview button is
// also disabled while no data source is connected, when there is nothing to
// preview and texts show what the template holds.)
bool previewon(const TSmartForm* f) { return f->ClosePreview->Enabled; }

// What the element menu shows for one kind: the text command, the property
// command (and the language key of its caption), the expression command and
// the clipboard command.
struct MenuRow {
    bool menu;  // false: no element menu (the text picture has its own rows)
    bool text, property, expression, clipboard;
};

using K = ElementKind;
constexpr PerKind<MenuRow> menurows = perkind<MenuRow>({
    {K::text, {false, false, false, false, false}},
    {K::richtext, {false, false, false, false, false}},
    {K::picture, {true, false, true, true, false}},
    {K::curvetext, {true, false, true, true, false}},
    {K::shape, {true, false, false, false, false}},
    {K::shapeimage, {false, false, false, false, false}},
    {K::barcode, {true, false, true, true, false}},
    {K::moncode, {true, false, true, true, false}},
    {K::qrcode, {true, false, true, true, true}},
    {K::randqr, {true, false, true, true, true}},
    {K::datamatrix, {true, false, true, true, false}},
    {K::randline, {true, false, true, false, false}},
    {K::randgrid, {true, false, true, false, false}},
    {K::wecode, {true, false, false, true, false}},
});

// A variable text's editor takes fields dropped from the field grid.
bool variabletext(TSmartForm* f, TMyTrans* e)
{
    return e && e->OnDragOver == MethodEvent(f, &TSmartForm::StringGrid1DragOver);
}

void centreparagraph(TCustomRichEdit* e) { e->Paragraph()->Alignment = taCenter; }

}  // namespace

void TSmartForm::CodeMenuPopup(TObject*)
{
    CodeProperty->Enabled = true;
    NClipBoard->Enabled = false;
    const int n = StretchHandle1->GetChildCount();
    if (n > 1) {
        // The menu showing now stays; the next right-click offers alignment.
        StretchHandle1->PopupMenu = AlignMenu;
        return;
    }
    if (n != 1) return;
    TControl* e = StretchHandle1->GetChildControl(0);
    StretchHandle1->PopupMenu = CodeMenu;
    control = e;
    if (iskind(e, ElementKind::richtext)) {
        TMyTrans* editor = static_cast<TRichImage*>(e)->myedit;
        NText->Visible = true;
        if (editor && editor->Name().Pos("v") > 0) NText->Enabled = !previewon(this);
        CodeProperty->Visible = true;
        CodeProperty->Caption = geti18("129");
        NExp->Visible = variabletext(this, editor);
        return;
    }
    if (const MenuRow* r = kindrow(menurows, e); r && r->menu) {
        NText->Visible = r->text;
        CodeProperty->Visible = r->property;
        CodeProperty->Caption = geti18("163");
        NExp->Visible = r->expression;
        NClipBoard->Enabled = r->clipboard;
        return;
    }
    StretchHandle1->PopupMenu = nullptr;
}

void TSmartForm::NTextClick(TObject*)
{
    if (StretchHandle1->GetChildCount() < 1) return;
    auto* picture = elementas<TRichImage>(StretchHandle1->GetChildControl(0));
    if (!picture || !picture->myedit) return;
    TMyTrans* e = picture->myedit;
    if (previewon(this)) N26Click(nullptr);
    e->Perform(EM_SETZOOM, WPARAM(unsigned(bl * 100)), 100);
    e->SelLength = 0;
    const String text = e->Text;
    if (text == geti18("152") || text == geti18("127")) e->Text = "";
    StretchHandle1->Detach();
    transource = e;
    e->Visible = true;
    e->BringToFront();
    e->Refresh();
    picture->SendToBack();
    picture->Visible = false;
    e->SetFocus();
    mouseflag = -1;
}

void TSmartForm::JustifyButtonClick(TObject*)
{
    if (StretchHandle1->GetChildCount() == 0) {
        transource = nullptr;
        if (TScrollBoxEx* box = getscrollbox())
            for (int i = 0; i < box->ControlCount(); ++i) {
                auto* t = elementas<TMyTrans>(box->GetControl(i));
                if (!t || !t->Visible) continue;
                transource = t;
                centreparagraph(t);
            }
        return;
    }
    for (int i = 0; i < StretchHandle1->GetChildCount(); ++i) {
        auto* p = elementas<TRichImage>(StretchHandle1->GetChildControl(i));
        if (!p || p->Name().Pos("edit") == 0 || !p->myedit) continue;
        TMyTrans* T = p->myedit;
        T->HideSelection = true;
        centreparagraph(T);
        T->alignment = 3;
        const QByteArray shown = T->Rtf();
        T->HideSelection = false;
        if (!T->rtf.IsEmpty() && previewon(this)) {
            // The preview shows a record: the template's own text takes the
            // change too, and the record stays on show.
            auto change = T->OnChange;
            T->OnChange = nullptr;
            T->SetRtf(AnsiString(T->rtf).bytes());
            T->SelectAll();
            centreparagraph(T);
            T->alignment = 3;
            T->rtf = AnsiString::FromBytes(T->Rtf()).toUnicode();
            T->SetRtf(shown);
            T->OnChange = change;
        } else {
            T->rtf = AnsiString::FromBytes(shown).toUnicode();
        }
        for (TBitmap*& b : T->pdfimg) {
            delete b;
            b = nullptr;
        }
        T->showimage();
    }
}

void TSmartForm::NClipBoardClick(TObject*)
{
    if (StretchHandle1->GetChildCount() != 1) return;
    TControl* c = StretchHandle1->GetChildControl(0);
    TPicture* picture = nullptr;
    if (auto* qr = elementas<TQrCode>(c)) picture = qr->Picture();
    else if (auto* rq = elementas<TRandQr>(c)) picture = rq->Picture();
    if (!picture || !picture->Graphic) return;
    Clipboard()->Assign(picture);
}

void TSmartForm::NfrontClick(TObject*)
{
    if (StretchHandle1->GetChildCount() < 1) return;
    StretchHandle1->GetChildControl(0)->BringToFront();
}

void TSmartForm::NbackClick(TObject*)
{
    if (StretchHandle1->GetChildCount() < 1) return;
    StretchHandle1->GetChildControl(0)->SendToBack();
    // The page's sheet stays behind every element.
    Image1->SendToBack();
}

void TSmartForm::bindformatcommands()
{
    CodeMenu->OnPopup = [this](TObject* s) { CodeMenuPopup(s); };
    NText->OnClick = [this](TObject* s) { NTextClick(s); };
    NExp->OnClick = [this](TObject* s) { NExpClick(s); };
    NClipBoard->OnClick = [this](TObject* s) { NClipBoardClick(s); };
    Nfront->OnClick = [this](TObject* s) { NfrontClick(s); };
    Nback->OnClick = [this](TObject* s) { NbackClick(s); };
    JustifyButton->OnClick = [this](TObject* s) { JustifyButtonClick(s); };
    bindviewcommands();
    bindinsertcommands();
    Ncurve->OnClick = [this](TObject* s) { NcurveClick(s); };
    bindcodeproperty();
}
