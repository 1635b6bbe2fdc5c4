/*
 * Builds the margins dialog and keeps its six values twice: as text in the boxes and as the last
 * confirmed strings. Showing the form copies the strings into the boxes; confirming checks the
 * boxes and copies them back. Cancelling leaves the strings alone, so abandoned typing disappears
 * at the next show.
 */
#include "layout/margin_form.h"

#include "base/i18.h"
#include "layout/form_parts.h"

TMarginForm* MarginForm = nullptr;

TMarginForm::TMarginForm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "MarginForm";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetBounds(0, 0, 360, 260);
    i18reader f;
    Caption = f.text("219", "边距间距高级设置");
    GroupBox1 = MakeControl<TGroupBox>(this, this, "GroupBox1", 8, 8, 340, 80);
    GroupBox1->Caption = f.text("303", "纸张边空分别设置(mm)");
    // Stores the new label and edit in the members passed by reference, with the edit 70 to the
    // right of the label. For the right margin, x 10 and y 30 give a label at 10, 34 and an edit
    // at 80, 30.
    auto pair = [&](TGroupBox* g, const char* lname, const char* key, const char* text, const char* ename, int x,
                    int y, TLabel*& l, TEdit*& e, int w = 50) {
        l = layout::putlabel(this, g, lname, x, y + 4, f.text(key, text));
        e = layout::putedit(this, g, ename, x + 70, y, w, "0");
    };
    pair(GroupBox1, "Label1", "941", "左", "LMargin", 10, 4, Label1, LMargin);
    pair(GroupBox1, "Label2", "304", "顶", "TMargin", 170, 4, Label2, TMargin);
    pair(GroupBox1, "Label3", "951", "右", "RMargin", 10, 30, Label3, RMargin);
    pair(GroupBox1, "Label4", "305", "底", "BMargin", 170, 30, Label4, BMargin);
    GroupBox2 = MakeControl<TGroupBox>(this, this, "GroupBox2", 8, 96, 340, 80);
    GroupBox2->Caption = f.text("306", "拼版版面间距(mm)");
    pair(GroupBox2, "Label5", "307", "水平间距：", "HSpace", 10, 4, Label5, HSpace, 250);
    pair(GroupBox2, "Label6", "308", "垂直间距：", "VSpace", 10, 30, Label6, VSpace, 250);
    HSpace->Text = "2";
    VSpace->Text = "2";
    Confirm = MakeControl<TButton>(this, this, "Confirm", 150, 190, 90, 28);
    Confirm->Caption = f.text("96", "确定");
    Cancel = MakeControl<TButton>(this, this, "Cancel", 250, 190, 90, 28);
    Cancel->Caption = f.text("97", "取消");
    OnShow = [this](TObject* s) { FormShow(s); };
    Confirm->OnClick = [this](TObject* s) { ConfirmClick(s); };
    Cancel->OnClick = [this](TObject* s) { CancelClick(s); };
}

void TMarginForm::FormShow(TObject*)
{
    LMargin->Text = String(lstr);
    TMargin->Text = String(tstr);
    RMargin->Text = String(rstr);
    BMargin->Text = String(bstr);
    HSpace->Text = String(hstr);
    VSpace->Text = String(vstr);
}

void TMarginForm::ConfirmClick(TObject*)
{
    TEdit* boxes[] = {LMargin, TMargin, RMargin, BMargin, HSpace, VSpace};
    // Blanks become "0" first, because the number test below would refuse an empty text.
    for (TEdit* e : boxes)
        if (e->Text().IsEmpty()) e->Text = "0";
    // The gap boxes hold lists, so only the margins must be single numbers. A bad margin returns
    // before any string is stored, which keeps the confirmed set from mixing old and new values.
    for (TEdit* e : {LMargin, TMargin, RMargin, BMargin}) {
        double v = 0;
        if (!TryStrToFloat(e->Text, v)) {
            ShowMessage(geti18("342"));
            return;
        }
    }
    ModalResult = mrOk;
    lstr = AnsiString(LMargin->Text());
    tstr = AnsiString(TMargin->Text());
    rstr = AnsiString(RMargin->Text());
    bstr = AnsiString(BMargin->Text());
    hstr = AnsiString(HSpace->Text());
    vstr = AnsiString(VSpace->Text());
}

void TMarginForm::CancelClick(TObject*) { ModalResult = mrCancel; }
