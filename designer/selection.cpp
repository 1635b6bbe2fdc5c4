// The selection: presses and clicks on element pictures, on text editors
// standing on the page, beside the page and on the selection handle itself,
// and the forced end of in-place text editing that comes before a new press.
#include <vector>

#include "base/fontstudio.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/kind_table.h"
#include "model/draw_tools.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "vcl/math.h"
#include "vcl/vcl_gui.h"

TDateTime datetime;

namespace {

// The kinds whose picture is attached on the handle's parent as it is.
bool plainpicture(const TControl* c)
{
    using K = ElementKind;
    return iskind(c, {K::picture, K::barcode, K::randline, K::randgrid, K::moncode, K::datamatrix, K::qrcode,
                      K::randqr, K::wecode});
}

// Restores the property grid's validation when the press is handled, also
// when a drawing step on the way raised.
struct PressScope {
    explicit PressScope(int& flag) : flag_(flag) { flag_ = -100; }
    ~PressScope() { flag_ = 0; }
    int& flag_;
};

}  // namespace

void TSmartForm::bindselectioncommands()
{
    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    Timer1->Interval = 100;
    Timer1->Enabled = false;

    StretchHandle1->SetPrimaryColor(clGreen);
    StretchHandle1->GridX = 1;
    StretchHandle1->GridY = 1;
    StretchHandle1->OnClick = MethodEvent(this, &TSmartForm::StretchHandle1Click);
    StretchHandle1->OnMouseDown = MethodEvent(this, &TSmartForm::StretchHandle1MouseDown);
    StretchHandle1->OnMouseUp = MethodEvent(this, &TSmartForm::StretchHandle1MouseUp);
    StretchHandle1->OnDblClick = MethodEvent(this, &TSmartForm::StretchHandle1DblClick);
    StretchHandle1->OnEnter = MethodEvent(this, &TSmartForm::StretchHandle1Enter);

    // Bold, italic and underline stay down on their own, as a press on a
    // text shows its editor's state with them.
    int group = 11;
    for (TSpeedButton* b : {BoldButton, ItalicButton, UnderlineButton}) {
        b->GroupIndex = group++;
        b->AllowAllUp = true;
    }

    Scroll0->OnClick = MethodEvent(this, &TSmartForm::Scroll0Click);
    Image1->OnClick = MethodEvent(this, &TSmartForm::Image1Click);
    SButtonselect->OnClick = MethodEvent(this, &TSmartForm::SButtonselectClick);
}

void TSmartForm::wireelement(TControl* c)
{
    if (!c) return;
    if (iskind(c, ElementKind::shape)) c->OnMouseDown = MethodEvent(this, &TSmartForm::ShapeDown);
    else if (iskind(c, {ElementKind::richtext, ElementKind::curvetext}) || plainpicture(c))
        c->OnMouseDown = MethodEvent(this, &TSmartForm::ImageDown);
    else if (c->ClassName() == "TScrollBoxEx") c->OnClick = MethodEvent(this, &TSmartForm::Scroll0Click);
}

void TSmartForm::releaseelement(TControl* c)
{
    if (!c) return;
    TStretchHandle::ReleaseFromAll(c);
    if (control == c) control = nullptr;
    if (transource && static_cast<TControl*>(transource) == c) transource = nullptr;
    if (GetCaptureControl() == c) ReleaseCapture();
}

namespace {

// Ends in-place editing: first the focused editor, then every editor of the
// current page that shows (an editor shows only while it is edited in place,
// or when it is a bordered editor that stays on the page).
void endinplaceediting(TSmartForm* f)
{
    auto end = [f](TControl* editor) {
        f->mouseflag = 7;
        f->TransEditExit(editor);
        f->mouseflag = 0;
    };
    TWinControl* active = f->GetActiveControl();
    if (active && active->Name().Pos("edit") > 0) {
        f->control = active;
        if (iskind(active, ElementKind::text)) end(active);
    }
    TScrollBoxEx* box = f->getscrollbox();
    if (!box) return;
    // Ending an edit restacks the page (its picture comes to the front), so
    // the editors are collected before any of them is ended.
    std::vector<TControl*> shown;
    for (int i = 0; i < box->ControlCount(); ++i) {
        TControl* c = box->GetControl(i);
        if (iskind(c, ElementKind::text) && c->Visible) shown.push_back(c);
    }
    for (TControl* c : shown) end(c);
}

}  // namespace

void TSmartForm::ImageDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const int entry = mouseflag;
    LineStyle->ItemIndex = 0;
    PressScope press(handleflag);
    endinplaceediting(this);

    if (ComboBox1->Items()->Count() == 0) {
        fontlist = std::make_unique<TStringList>();
        std::lock_guard<std::recursive_mutex> l(fontstudio.lock());
        for (int i = 0; i < fontstudio.fontlist->Count(); ++i)
            EnumFontFamExProc(fontstudio.fontlist->Get(i), 4, ComboBox1);
        ComboBox1->ItemIndex = 0;
    }
    if (ComboBox2->Items()->Count() == 0)
        for (const char* s : {"2 pt", "3 pt", "4 pt", "5 pt", "6 pt", "7 pt", "8 pt", "9 pt", "10 pt", "12 pt",
                              "15 pt", "17 pt", "20 pt", "23 pt", "26 pt", "29 pt", "32 pt", "36 pt", "72 pt"})
            ComboBox2->Items()->Add(s);
    BoldButton->Down = false;
    ItalicButton->Down = false;
    UnderlineButton->Down = false;
    ValueListEditor1->RowHeights[5] = 0;
    if (!selarrow) return;

    auto* picture = dynamic_cast<TControl*>(Sender);
    if (GetAsyncKeyState(VK_SHIFT) == 0 && StretchHandle1->GetChildCount() > 0) StretchHandle1->Detach();
    mouseflag = 6;
    if (plainpicture(picture) || iskind(picture, ElementKind::curvetext)) {
        StretchHandle1->Parent = picture->GetParent();
        StretchHandle1->Attach(picture);
        if (auto* curve = elementas<TCurveImage>(picture)) {
            ComboBox1->Text = curve->fontname;
            ComboBox2->Text = FloatToStr(curve->fontsize) + " pt";
        }
    } else if (iskind(picture, ElementKind::richtext)) {
        auto* image = static_cast<TRichImage*>(picture);
        StretchHandle1->Attach(image);
        if (TMyTrans* e = image->myedit) {
            ValueListEditor1->RowHeights[5] = 0;
            transource = e;
            e->HideSelection = true;
            e->SelectAll();
            ComboBox1->Text = e->fontname;
            if (ComboBox1->Text().IsEmpty()) ComboBox1->Text = e->SelAttributes()->Name();
            CHARFORMAT cf;
            cf.dwMask = CFM_SIZE;
            e->Perform(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
            ComboBox2->Text = FloatToStr(RoundTo(cf.yHeight / 20.0, -1)) + " pt";
            if (!e->fontsize.IsEmpty()) ComboBox2->Text = e->fontsize + " pt";
            LineStyle->Text = FloatToStr(image->pathwidth) + " pt";
            BoldButton->Down = e->stroke != 0;
            ItalicButton->Down = e->italic != 0;
            UnderlineButton->Down = e->underline != 0;
            e->HideSelection = false;
        }
    }
    StretchHandle1MouseUp(StretchHandle1, Button, Shift, X, Y);
    datetime = Now();
    SetCaptureControl(StretchHandle1);
    if (Button == mbLeft && picture && StretchHandle1->IndexOf(picture) >= 0)
        StretchHandle1->ContinuePress(picture->Left + X - StretchHandle1->Left, picture->Top + Y - StretchHandle1->Top);
    mouseflag = entry;
}

void TSmartForm::ImageClick(TObject* Sender)
{
    const int entry = mouseflag;
    auto* picture = dynamic_cast<TControl*>(Sender);
    if (!selarrow || !picture) return;
    // Sender becomes the only member, with the frame on the page it sits on
    // (a member clicked with Shift too: the frame then stays on its page).
    StretchHandle1->Detach();
    mouseflag = 6;
    StretchHandle1->Parent = picture->GetParent();
    StretchHandle1->Attach(picture);
    ValueListEditor1->RowHeights[5] = 0;
    SetCaptureControl(StretchHandle1);
    mouseflag = entry;
}

void TSmartForm::TransEditClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int, int)
{
    const int entry = mouseflag;
    PageControl1->PopupMenu = nullptr;
    auto* editor = dynamic_cast<TTransEdit*>(Sender);
    if (!selarrow || Button != mbLeft || mouseflag == -1 || !editor) return;
    if (!Shift.Contains(ssShift)) StretchHandle1->Detach();
    mouseflag = 6;
    StretchHandle1->Attach(editor);
    // transource is used as a rich edit later: it takes control 0 only when
    // that is an editor, else the editor just pressed.
    auto* first = dynamic_cast<TTransEdit*>(StretchHandle1->GetChildControl(0));
    transource = first ? first : editor;
    SetCaptureControl(StretchHandle1);
    mouseflag = entry;
}

void TSmartForm::Scroll0Click(TObject*)
{
    if (!Timer1->Enabled && StretchHandle1->GetChildCount() > 0) StretchHandle1->Detach();
}

void TSmartForm::StretchHandle1MouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    datetime = Now();
    if (Shift.Contains(ssRight))
        StretchHandle1->PopupMenu = StretchHandle1->GetChildCount() < 2 ? CodeMenu : AlignMenu;
}

void TSmartForm::StretchHandle1Click(TObject*)
{
    mouseflag = 1;
    if ((Now().Val - datetime.Val) * 24 * 60 * 60 < 0.5) mouseflag = 2;
}

void TSmartForm::StretchHandle1DblClick(TObject*) { mouseflag = 2; }

void TSmartForm::StretchHandle1Enter(TObject*) { datetime = Now(); }

void TSmartForm::SButtonselectClick(TObject* Sender)
{
    if (m_bDraw == 1) {
        line.reset();
        selected = false;
        SButtonselect->Down = true;
        selarrow = SButtonselect->Down;
        shape = -1;
        m_bDraw = 0;
        Screen->Cursor = crDefault;
    } else {
        Image1Click(Sender);
    }
}

void TSmartForm::Image1Click(TObject*)
{
    if (!GetActiveControl()) return;
    endinplaceediting(this);
    TScrollBoxEx* box = getscrollbox();
    if (box && box->CanFocus()) box->SetFocus();
}
