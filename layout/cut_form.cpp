/*
 * Builds the margins page of the wizard, greys out the boxes that the current choices make
 * useless, and passes the rest on as text. The constructor makes the controls with their defaults
 * and then attaches the handlers, which mostly switch groups of controls or warn about a bad
 * number. NextBtnClick is the gate: it checks the six number boxes, runs Imposition while this
 * page is hidden, and ends with the same result or comes back. spacingtexts() collects the
 * unparsed texts of this form and MarginForm, so the controls themselves are the only store.
 */
#include "layout/cut_form.h"

#include "base/i18.h"
#include "app/smartform.h"
#include "layout/foot_form.h"
#include "layout/form_parts.h"
#include "layout/imposition_form.h"
#include "layout/margin_form.h"
#include "layout/o2n_form.h"
#include "layout/sheet/sheet.h"

TCutForm* CutForm = nullptr;

namespace {

// The picture beside the cut-mark boxes: the top-left corner of an imposed
// cell, its bleed, its trim corner and the two mark pairs, with the three
// distances the boxes set (bleed, mark length, distance of the marks).
void drawcutmarks(TImage* image)
{
    const int w = image->Width, h = image->Height;
    TBitmap* bmp = image->Picture()->Bitmap;
    bmp->SetSize(w, h);
    TCanvas* c = bmp->Canvas();
    c->Brush->Style = bsSolid;
    c->Brush->Color = clWhite;
    c->FillRect(TRect(0, 0, w, h));
    // 4 pixels a millimetre: bleed 2, distance 3, mark length 8.
    const int b = 8, o = 12, L = 32;
    // With the corner at (90, 80) the marks begin at x = 90 - 12 - 32 = 46 and y = 80 - 44 = 36,
    // which fits the 200 by 160 image made in the constructor.
    const int cx = 90, cy = 80;  // the trim corner
    c->Brush->Color = TColor(0xE0E0E0);  // the bleed around the trim area
    // Grey is filled first from 8 pixels outside the corner to the far edges, then white from the
    // corner on. What stays grey is an L-shaped band, x 82 to 90 and y 72 to 80; in the other
    // order the grey would cover the trim area.
    c->FillRect(TRect(cx - b, cy - b, w, h));
    c->Brush->Color = clWhite;
    c->FillRect(TRect(cx, cy, w, h));
    c->Pen->Width = 1;
    c->Pen->Color = TColor(0x808080);
    c->Pen->Style = psDot;
    c->MoveTo(cx, cy);
    c->LineTo(w, cy);
    c->MoveTo(cx, cy);
    c->LineTo(cx, h);
    // The marks, outside the trim area, each pair o apart.
    c->Pen->Style = psSolid;
    c->Pen->Color = clBlack;
    // The two strokes on the trim lines stop 12 pixels short of the corner (x 46 to 78 at y = 80),
    // while the outer two run on until they are level with it (x 46 to 90 at y = 68).
    c->MoveTo(cx - o - L, cy);
    c->LineTo(cx - o, cy);
    c->MoveTo(cx - o - L, cy - o);
    c->LineTo(cx, cy - o);
    c->MoveTo(cx, cy - o - L);
    c->LineTo(cx, cy - o);
    c->MoveTo(cx - o, cy - o - L);
    c->LineTo(cx - o, cy);
    // Dimensions, in red: the mark length, the distance and the bleed.
    c->Pen->Color = clRed;
    c->MoveTo(cx - o - L, cy + 10);
    c->LineTo(cx - o, cy + 10);
    c->MoveTo(cx - o - L, cy + 6);
    c->LineTo(cx - o - L, cy + 15);
    c->MoveTo(cx - o, cy + 6);
    c->LineTo(cx - o, cy + 15);
    c->MoveTo(cx + 6, cy - o);
    c->LineTo(cx + 6, cy);
    c->MoveTo(cx + 3, cy - o);
    c->LineTo(cx + 10, cy - o);
    c->MoveTo(cx + 3, cy);
    c->LineTo(cx + 10, cy);
    // A clear brush keeps TextOut from painting a filled box behind the captions, which would wipe
    // out parts of the lines already drawn.
    c->Brush->Style = bsClear;
    c->Font->Size = 8;
    c->Font->Color = clRed;
    c->TextOut(cx - o - L, cy + 16, "标记长度");
    c->TextOut(cx + 12, cy - o - 2, "标记到页边");
    c->TextOut(cx - b, cy + 30, "出血");
    c->MoveTo(cx - b, cy + 28);
    c->LineTo(cx, cy + 28);
    c->Font->Color = clBlack;
    c->TextOut(cx + 20, cy + 40, "裁切线");
    image->Invalidate();
}

}  // namespace

TCutForm::TCutForm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "CutForm";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetBounds(0, 0, 520, 440);

    i18reader f;
    Caption = f.text("207", "边空设置");
    // Both helpers make the form owner and parent at once. The edits come without the digits-only
    // filter, because boxes such as ThinEdt hold decimals.
    auto label = [&](const char* name, int x, int y, const char* key, const char* text) {
        return layout::putlabel(this, this, name, x, y, f.text(key, text));
    };
    auto edit = [&](const char* name, int x, int y, const char* text) {
        return layout::putedit(this, this, name, x, y, 60, text);
    };
    RadioButton1 = MakeControl<TRadioButton>(this, this, "RadioButton1", 10, 10, 220, 22);
    RadioButton1->Caption = f.text("208", "不留边空或标记");
    RadioButton2 = MakeControl<TRadioButton>(this, this, "RadioButton2", 240, 10, 220, 22);
    RadioButton2->Caption = f.text("207", "边空");
    RadioButton2->Checked = true;
    Label1 = label("Label1", 20, 44, "210", "纸张边空：");
    MarginEdt = edit("MarginEdt", 150, 40, "6");
    Label2 = label("Label2", 215, 44, "82", "毫米 ");
    Label3 = label("Label3", 20, 72, "211", "版面间距：");
    SpaceEdt = edit("SpaceEdt", 150, 68, "3");
    Label4 = label("Label4", 215, 72, "82", "毫米  ");
    CutChk = MakeControl<TCheckBox>(this, this, "CutChk", 20, 100, 220, 22);
    CutChk->Caption = f.text("212", "添加裁切标记  ");
    CutChk->Checked = true;
    Label5 = label("Label5", 40, 128, "213", "出血值：");
    BOffset = edit("BOffset", 170, 124, "1");
    Label8 = label("Label8", 235, 128, "82", "毫米  ");
    Label6 = label("Label6", 40, 156, "214", "标记长度：");
    BLen = edit("BLen", 170, 152, "10");
    Label9 = label("Label9", 235, 156, "82", "毫米  ");
    Label7 = label("Label7", 40, 184, "215", "线条宽度：");
    ThinEdt = edit("ThinEdt", 170, 180, "0.1");
    Label10 = label("Label10", 235, 184, "82", "毫米  ");
    Label11 = label("Label11", 40, 212, "216", "标记到页边的距离：");
    Offset = edit("Offset", 170, 208, "3");
    Label12 = label("Label12", 235, 212, "82", "毫米  ");
    CutBtn = MakeControl<TButton>(this, this, "CutBtn", 40, 238, 200, 26);
    CutBtn->Caption = f.text("218", "裁切标记使用默认值");
    Image1 = MakeControl<TImage>(this, this, "Image1", 300, 100, 200, 160);
    // Must come after Image1 has its bounds, since the drawing takes the bitmap size from Width
    // and Height. It is drawn once and does not follow the values typed.
    drawcutmarks(Image1);
    SpaceChk = MakeControl<TCheckBox>(this, this, "SpaceChk", 20, 272, 200, 22);
    SpaceChk->Caption = f.text("219", "边距间距高级设置");
    SpaceBtn = MakeControl<TButton>(this, this, "SpaceBtn", 230, 270, 90, 26);
    SpaceBtn->Caption = f.text("220", "设置...");
    // Matches SpaceChk, which starts unticked; the button is live only with the advanced settings.
    SpaceBtn->Enabled = false;
    AlignChk = MakeControl<TCheckBox>(this, this, "AlignChk", 20, 300, 200, 22);
    AlignChk->Caption = f.text("221", "拼版后版面居中");
    AlignChk->Checked = true;
    PageNoBox = MakeControl<TCheckBox>(this, this, "PageNoBox", 230, 300, 120, 22);
    PageNoBox->Caption = f.text("222", "显示页码");
    O2nBox = MakeControl<TCheckBox>(this, this, "O2nBox", 360, 300, 120, 22);
    O2nBox->Caption = f.text("384", "一拖几设置");
    O2nBox->Visible = false;
    Label13 = label("Label13", 20, 334, "415", "大版背景：");
    mergefilename = MakeControl<TEdit>(this, this, "mergefilename", 110, 330, 300, 22);
    FileBtn = MakeControl<TButton>(this, this, "FileBtn", 420, 328, 80, 26);
    FileBtn->Caption = f.text("274", "浏览...");
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Name = "OpenDialog1";
    NextBtn = MakeControl<TButton>(this, this, "NextBtn", 300, 390, 90, 28);
    NextBtn->Caption = f.text("223", "下一步");
    Cancel = MakeControl<TButton>(this, this, "Cancel", 404, 390, 90, 28);
    Cancel->Caption = f.text("97", "取消");
    flag = 0;

    // The handlers are attached last, so that setting Checked or Text above cannot run one of them
    // while some controls are still null.
    RadioButton1->OnClick = [this](TObject* s) { RadioButton1Click(s); };
    RadioButton2->OnClick = [this](TObject* s) { RadioButton2Click(s); };
    CutChk->OnClick = [this](TObject* s) { CutChkClick(s); };
    SpaceChk->OnClick = [this](TObject* s) { SpaceChkClick(s); };
    SpaceBtn->OnClick = [this](TObject* s) { SpaceBtnClick(s); };
    AlignChk->OnClick = [this](TObject* s) { AlignChkClick(s); };
    CutBtn->OnClick = [this](TObject* s) { CutBtnClick(s); };
    MarginEdt->OnExit = [this](TObject* s) { MarginEdtExit(s); };
    SpaceEdt->OnExit = [this](TObject* s) { SpaceEdtExit(s); };
    // The four decimal boxes share one handler, which finds the box it was called for through
    // Sender.
    for (TEdit* e : {BOffset, BLen, ThinEdt, Offset}) e->OnExit = [this](TObject* s) { DecimalExit(s); };
    Offset->OnKeyPress = [this](TObject* s, WideChar& k) { OffsetKeyPress(s, k); };
    FileBtn->OnClick = [this](TObject* s) { FileBtnClick(s); };
    O2nBox->OnClick = [this](TObject* s) { O2nBoxClick(s); };
    PageNoBox->OnClick = [this](TObject* s) { PageNoBoxClick(s); };
    NextBtn->OnClick = [this](TObject* s) { NextBtnClick(s); };
    Cancel->OnClick = [this](TObject* s) { CancelClick(s); };
}

// Switches the four cut-mark boxes with their labels and the defaults button as one group. CutChk
// is left out on purpose of the list's use: it must stay live so that the group can be switched on
// again.
void TCutForm::enableCut(bool on)
{
    for (TControl* c : std::initializer_list<TControl*>{BOffset, Offset, BLen, ThinEdt, Label5, Label6, Label7,
                                                        Label8, Label9, Label10, Label11, Label12, CutBtn})
        c->Enabled = on;
}

// The simple margin and gap boxes with their labels, which give way when the advanced settings are
// on.
void TCutForm::enableSimple(bool on)
{
    for (TControl* c : std::initializer_list<TControl*>{Label1, Label2, Label3, Label4, MarginEdt, SpaceEdt})
        c->Enabled = on;
}

void TCutForm::RadioButton1Click(TObject*)
{
    // Without margins only AlignChk stays live. Ticks and texts are kept, so choosing RadioButton2
    // again brings the former settings back.
    enableSimple(false);
    enableCut(false);
    SpaceChk->Enabled = false;
    SpaceBtn->Enabled = false;
    CutChk->Enabled = false;
    AlignChk->Enabled = true;
}

void TCutForm::RadioButton2Click(TObject*)
{
    // Everything is enabled first and then taken away again by the two check boxes, so the order
    // matters. With SpaceChk ticked and CutChk clear, for example, SpaceBtn and both check boxes
    // are live, while the simple boxes, AlignChk and the cut-mark group are grey.
    enableSimple(true);
    enableCut(true);
    SpaceChk->Enabled = true;
    SpaceBtn->Enabled = true;
    CutChk->Enabled = true;
    AlignChk->Enabled = true;
    if (SpaceChk->Checked) {
        enableSimple(false);
        AlignChk->Enabled = false;
    } else {
        SpaceBtn->Enabled = false;
    }
    if (!CutChk->Checked) enableCut(false);
}

void TCutForm::CutChkClick(TObject*) { enableCut(CutChk->Checked); }

void TCutForm::SpaceChkClick(TObject*)
{
    // Simple boxes and advanced button exclude each other, and centring goes with the simple ones.
    // The cut marks do not depend on this choice and are not touched.
    const bool on = SpaceChk->Checked;
    enableSimple(!on);
    AlignChk->Enabled = !on;
    SpaceBtn->Enabled = on;
}

void TCutForm::SpaceBtnClick(TObject*)
{
    // The modal result is not needed: spacingtexts() reads the controls of MarginForm directly.
    if (MarginForm) MarginForm->ShowModal();
}

void TCutForm::AlignChkClick(TObject*)
{
    // Centring greys out only the paper margin; the gap in SpaceEdt still applies. With
    // RadioButton1 chosen neither branch runs, so the margin box cannot come alive by way of this
    // check box. The text of the box is kept either way.
    if (AlignChk->Checked && RadioButton2->Checked) {
        MarginEdt->Enabled = false;
        Label1->Enabled = false;
        Label2->Enabled = false;
    } else if (RadioButton2->Checked) {
        MarginEdt->Enabled = true;
        Label1->Enabled = true;
        Label2->Enabled = true;
    }
}

void TCutForm::CutBtnClick(TObject*)
{
    // These are the same four values the constructor sets (1, 3, 10 and 0.1), so a new default has
    // to be changed in both places.
    BOffset->Text = "1";
    Offset->Text = "3";
    BLen->Text = "10";
    ThinEdt->Text = FloatToStr(0.1);
}

void TCutForm::MarginEdtExit(TObject*)
{
    int v = 0;
    // This only tells the user; the text stays as typed, and it is NextBtnClick that holds the
    // wizard back.
    if (!TryStrToInt(MarginEdt->Text, v)) ShowMessage(geti18("301"));
}

void TCutForm::SpaceEdtExit(TObject*)
{
    int v = 0;
    if (!TryStrToInt(SpaceEdt->Text, v)) ShowMessage(geti18("301"));
}

void TCutForm::DecimalExit(TObject* Sender)
{
    double v = 0;
    // A Sender that is not an edit is ignored, because the cast then gives null and the condition
    // ends there.
    if (auto* e = dynamic_cast<TEdit*>(Sender); e && !TryStrToFloat(e->Text, v)) ShowMessage(geti18("301"));
}

void TCutForm::OffsetKeyPress(TObject*, WideChar& Key)
{
    // Enter moves on to the mark length. It has to be handled before the filter, which does not
    // accept it.
    if (Key == VK_RETURN) {
        BLen->SetFocus();
        return;
    }
    if (layout::numberkey(Key, true)) return;
    // Setting the key to 0 drops it, so the refused character does not reach the box.
    Key = 0;
    ShowMessage(geti18("301"));
}

void TCutForm::FileBtnClick(TObject*)
{
    OpenDialog1->Filter = "PDF files (*.pdf)|*.pdf";
    OpenDialog1->DefaultExt = "pdf";
    // Cancelling the file dialog keeps the path that was there.
    if (OpenDialog1->Execute()) mergefilename->Text = OpenDialog1->FileName;
}

void TCutForm::O2nBoxClick(TObject*)
{
    // Opens the dialog only when the box becomes ticked by the user; clearing it opens nothing,
    // and neither does a tick set while flag is non-zero.
    if (O2nBox->Checked && flag == 0 && o2nfrm) o2nfrm->ShowModal();
}

void TCutForm::PageNoBoxClick(TObject*)
{
    if (!PageNoBox->Checked || flag != 0 || !Foot) return;
    // On cancel the main window keeps its former page-number settings, while PageNoBox stays
    // ticked.
    if (Foot->ShowModal() != mrOk || !SmartForm) return;
    SmartForm->footalign = "left";
    // ToIntDef falls back on the value already in SmartForm, so a text that is no whole number
    // changes nothing: "9" gives 9, "abc" leaves the old size.
    SmartForm->footsize = Foot->footsize->Text().ToIntDef(SmartForm->footsize);
    SmartForm->footleft = Foot->footleft->Text().ToIntDef(SmartForm->footleft);
    SmartForm->footbottom = Foot->footbottom->Text().ToIntDef(SmartForm->footbottom);
    // The index follows the order in which Foot fills the list: 0 top, 1 bottom, 2 left, 3 right.
    SmartForm->footorient = Foot->ComboBox2->ItemIndex;
    SmartForm->footcontent = Foot->Prefix->Text;
}

void TCutForm::NextBtnClick(TObject*)
{
    struct Check {
        TEdit* box;
        const char* notNumber;
        const char* zero;   // refused below 0.0001, or nullptr
    };
    // The order of the rows is the order in which errors are reported, and the first one ends the
    // check. Greyed-out boxes are checked as well, so a bad text in one of them also stops the
    // wizard.
    const Check checks[] = {
        {MarginEdt, "边空不是有效数字！", nullptr},
        {SpaceEdt, "间距不是有效数字！", nullptr},
        {ThinEdt, "线条宽度不是有效数字！", "线条宽度不能为0！"},
        {BLen, "标记长度或线条宽度不是有效数字！", "标记长度不能为0！"},
        {BOffset, "出血值不是有效数字！", nullptr},
        {Offset, "标记到页边距离不是有效数字！", nullptr},
    };
    for (const Check& c : checks) {
        double v = 0;
        if (!TryStrToFloat(c.box->Text, v)) {
            ShowMessage(c.notNumber);
            return;
        }
        // Only line width and mark length have a lower limit: 0.1 passes, while 0 and negative
        // values give the "zero" message.
        if (c.zero && v < 0.0001) {
            ShowMessage(c.zero);
            return;
        }
    }
    if (!Imposition) return;
    // This page hides while the next one is open and takes over its answer. Imposition ends with 1
    // (mrOk), 2 (mrCancel) or 3 for back; for 3 no ModalResult is set here, so the page reappears
    // with its entries unchanged.
    Hide();
    const int r = Imposition->ShowModal();
    if (r == mrCancel)
        ModalResult = mrCancel;
    else if (r == mrOk)
        ModalResult = mrOk;
    else
        Show();   // "返回": back on the first page of the wizard
}

void TCutForm::CancelClick(TObject*) { ModalResult = mrCancel; }

layout::SpacingTexts spacingtexts()
{
    // The texts are handed on without parsing; the caller finds out whether they are numbers, as
    // TImposition::Calc does through sheetSpacing.
    layout::SpacingTexts t;
    if (!CutForm) {
        t.on = false;
        return t;
    }
    t.on = CutForm->RadioButton2->Checked;
    // The tick alone is not enough: RadioButton1Click greys SpaceChk but leaves it ticked, and
    // such a leftover tick must not count as advanced.
    t.advanced = CutForm->SpaceChk->Checked && CutForm->SpaceChk->Enabled && MarginForm;
    t.margin = CutForm->MarginEdt->Text;
    t.space = CutForm->SpaceEdt->Text;
    // The six advanced texts are filled in whenever MarginForm exists, even when the simple ones
    // apply; `advanced` tells the two sets apart.
    if (MarginForm) {
        t.left = MarginForm->LMargin->Text;
        t.top = MarginForm->TMargin->Text;
        t.right = MarginForm->RMargin->Text;
        t.bottom = MarginForm->BMargin->Text;
        t.hspace = MarginForm->HSpace->Text;
        t.vspace = MarginForm->VSpace->Text;
    }
    return t;
}
