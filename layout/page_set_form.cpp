/*
 * Runs the page setup dialog, where unit, paper, orientation and two size boxes are kept in step.
 * Choosing a paper writes the boxes, and typing in the boxes looks up the paper and sets the
 * orientation. Beside the shown text, mmw_ and mmh_ hold the size in millimetres, so that rounding
 * of inch texts does not creep into the page. Since a change to one control can run the handler of
 * another, the methods either detach the size handlers or save the millimetres and put them back.
 */
#include "layout/page_set_form.h"

#include "base/i18.h"
#include "app/smartform.h"
#include "layout/sheet/page_setup.h"

TPageSetForm* PageSetForm = nullptr;

TPageSetForm::TPageSetForm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "PageSetForm";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetBounds(0, 0, 340, 300);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 8, 8, 324, 230);
    TabSheet1 = new TTabSheet(this);
    TabSheet1->Name = "TabSheet1";
    TabSheet1->PageControl = PageControl1;
    GroupBox5 = MakeControl<TGroupBox>(this, TabSheet1, "GroupBox5", 8, 8, 300, 190);
    Label1 = MakeControl<TLabel>(this, GroupBox5, "Label1", 10, 24, 0, 0);
    ComboBox3 = MakeControl<TComboBox>(this, GroupBox5, "ComboBox3", 70, 20, 100, 22);
    ComboBox3->Style = csDropDownList;
    Label2 = MakeControl<TLabel>(this, GroupBox5, "Label2", 10, 54, 0, 0);
    ComboBox1 = MakeControl<TComboBox>(this, GroupBox5, "ComboBox1", 70, 50, 120, 22);
    ComboBox1->Style = csDropDownList;
    ComboBox1->MaxLength = 10;
    RadioButton4 = MakeControl<TRadioButton>(this, GroupBox5, "RadioButton4", 10, 84, 80, 22);
    RadioButton3 = MakeControl<TRadioButton>(this, GroupBox5, "RadioButton3", 100, 84, 80, 22);
    Label3 = MakeControl<TLabel>(this, GroupBox5, "Label3", 10, 118, 0, 0);
    WidthEdt = MakeControl<TEdit>(this, GroupBox5, "WidthEdt", 70, 114, 80, 22);
    Label4 = MakeControl<TLabel>(this, GroupBox5, "Label4", 160, 118, 0, 0);
    HeightEdt = MakeControl<TEdit>(this, GroupBox5, "HeightEdt", 210, 114, 80, 22);
    ImpositeChk = MakeControl<TCheckBox>(this, GroupBox5, "ImpositeChk", 10, 150, 200, 22);
    Button1 = MakeControl<TButton>(this, this, "Button1", 140, 250, 90, 28);
    Button2 = MakeControl<TButton>(this, this, "Button2", 240, 250, 90, 28);
    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    Timer1->Interval = 500;
    start = 1;
    // Has to come last, because it uses every control made above.
    FormCreate(this);
}

// Called directly by the constructor. It fills captions and lists, then sets defaults, and only
// then attaches handlers, so the defaults do not set off any recalculation.
void TPageSetForm::FormCreate(TObject*)
{
    i18reader f;
    Caption = f.text("6", "页面设置");
    TabSheet1->Caption = f.text("79", "页面版式");
    GroupBox5->Caption = f.text("80", "页面大小");
    Label1->Caption = f.text("81", "单位：");
    Label2->Caption = f.text("84", "尺寸：");
    Label3->Caption = f.text("89", "宽度：");
    Label4->Caption = f.text("90", "高度：");
    RadioButton3->Caption = f.text("88", "横向");
    RadioButton4->Caption = f.text("87", "纵向");
    ComboBox3->Items()->Clear();
    // unit() relies on this order: index 0 is millimetres, 1 is inches.
    ComboBox3->Items()->Add(f.text("82", "毫米"));
    ComboBox3->Items()->Add(f.text("83", "英寸"));
    ComboBox1->Items()->Clear();
    // The position in this list is the preset number handed to layout::pagePresetTexts, so A3 is
    // 0, A4 is 1 and the two cards are 4 and 5. Reordering the items would pair names with the
    // wrong sizes.
    for (const char* p : {"A3", "A4", "A5", "A6"}) ComboBox1->Items()->Add(p);
    const String card = f.text("85", "名片");
    ComboBox1->Items()->Add(card + "1");
    ComboBox1->Items()->Add(card + "2");
    ComboBox1->Items()->Add(f.text("86", "自定义大小"));
    Button1->Caption = f.text("96", "确定");
    Button2->Caption = f.text("97", "取消");
    ImpositeChk->Caption = f.text("1211", "拼版打印");
    ComboBox3->ItemIndex = 0;
    ComboBox1->ItemIndex = 1;
    RadioButton4->Checked = true;
    WidthEdt->Text = "210";
    HeightEdt->Text = "297";

    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    RadioButton3->OnClick = [this](TObject* s) { ComboBox1Change(s); };
    RadioButton4->OnClick = [this](TObject* s) { ComboBox1Change(s); };
    ComboBox3->OnChange = [this](TObject* s) { ComboBox3Change(s); };
    attachSize();
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnHide = [this](TObject* s) { FormHide(s); };

    // With exactly one command-line argument the timer is armed once, here:
    // a page setup shown at once confirms itself; the first OK switches the
    // timer off, so the user's own page setups wait for the user.
    Timer1->Enabled = ParamCount() == 1;
}

// Both boxes share one handler, because it reads width and height together whichever of them
// changed.
void TPageSetForm::attachSize()
{
    WidthEdt->OnChange = [this](TObject* s) { HeightEdtChange(s); };
    HeightEdt->OnChange = [this](TObject* s) { HeightEdtChange(s); };
}

void TPageSetForm::detachSize()
{
    WidthEdt->OnChange = nullptr;
    HeightEdt->OnChange = nullptr;
}

// Returns 0 for millimetres, 1 for inches and -1 when neither fits, which callers treat as "do
// nothing" or as millimetres. The second half of each test accepts the list's own item text, in
// case it differs from what geti18 returns.
int TPageSetForm::unit() const
{
    const String u = ComboBox3->Text;
    if (u == geti18("82") || (ComboBox3->ItemIndex == 0 && u == ComboBox3->Items()->Strings[0])) return 0;
    if (u == geti18("83") || (ComboBox3->ItemIndex == 1 && u == ComboBox3->Items()->Strings[1])) return 1;
    return -1;
}

// Writes both boxes as one change. With the handlers attached, going from A4 to A3 would first
// show 297 x 297, which is neither paper, and the lookup would run on that half-written size.
void TPageSetForm::writeSize(const String& w, const String& h)
{
    detachSize();
    WidthEdt->Text = w;
    HeightEdt->Text = h;
    attachSize();
}

// A caller that holds exact millimetres must save them first, since the paper handler overwrites
// mmw_ and mmh_.
void TPageSetForm::checkOrientation(bool landscape)
{
    // Checking a button runs the paper handler, which writes the preset again.
    if (landscape)
        RadioButton3->Checked = true;
    else
        RadioButton4->Checked = true;
}

// Also runs for both orientation buttons and for a unit change. It fetches the preset twice, once
// in the shown unit for the boxes and once in millimetres for the page, and swaps both pairs for
// landscape: A4 then gives mmw_ 297 and mmh_ 210. A custom size has no preset to write, so it is
// left as typed.
void TPageSetForm::ComboBox1Change(TObject*)
{
    const int index = ComboBox1->ItemIndex, u = unit();
    if (index < 0 || index >= layout::kPageCustom || u < 0) return;
    String w, h, mw, mh;
    layout::pagePresetTexts(index, u == 1, w, h);
    layout::pagePresetTexts(index, false, mw, mh);
    if (RadioButton3->Checked) {
        std::swap(w, h);
        std::swap(mw, mh);
    }
    writeSize(w, h);
    mmw_ = StrToFloat(mw);
    mmh_ = StrToFloat(mh);
}

void TPageSetForm::HeightEdtChange(TObject*)
{
    const int u = unit();
    if (u < 0) return;
    bool landscape = false;
    const int index = layout::pagePresetOf(u == 1, WidthEdt->Text, HeightEdt->Text, landscape);
    ComboBox1->ItemIndex = index;
    // An empty box is normal while typing, so no message appears and the last millimetres stay.
    if (WidthEdt->Text().IsEmpty() || HeightEdt->Text().IsEmpty()) return;
    double w = 0, h = 0;
    if (!TryStrToFloat(WidthEdt->Text, w) || !TryStrToFloat(HeightEdt->Text, h)) {
        ShowMessage(geti18("342"));
        return;
    }
    // A typed width of 8.5 inches becomes 215.9 mm.
    const double factor = u == 1 ? 25.4 : 1.0;
    mmw_ = w * factor;
    mmh_ = h * factor;
    if (index != layout::kPageCustom) {
        // A preset's exact millimetres, not the rounded inch text times 25.4.
        String mw, mh;
        layout::pagePresetTexts(index, false, mw, mh);
        if (landscape) std::swap(mw, mh);
        mmw_ = StrToFloat(mw);
        mmh_ = StrToFloat(mh);
    }
    // A square counts as landscape, because only w < h selects portrait. The values are saved
    // around the call since checking a button can run ComboBox1Change.
    const double keepW = mmw_, keepH = mmh_;
    checkOrientation(!(w < h));
    mmw_ = keepW;
    mmh_ = keepH;
}

// A preset is simply written again in the new unit. Other sizes are converted box by box, and a
// text that is not a number makes StrToFloat raise EConvertError.
void TPageSetForm::ComboBox3Change(TObject*)
{
    if (ComboBox1->ItemIndex >= 0 && ComboBox1->ItemIndex < layout::kPageCustom) {
        ComboBox1Change(ComboBox1);
        return;
    }
    const int u = unit();
    if (u < 0) return;
    // The millimetres stay what they were; only the shown text changes unit.
    const double keepW = mmw_, keepH = mmh_;
    auto convert = [&](TEdit* box, double mm) {
        // The unit box has already changed, so v is still in the old unit. Going to inches prefers
        // the stored millimetres over the text and uses v only when none are stored.
        if (box->Text().IsEmpty()) return;
        const double v = StrToFloat(box->Text);
        if (u == 0) {
            box->Text = layout::inchToMmText(v);
        } else {
            box->Text = layout::mmToInchText(mm > 0 ? mm : v);
        }
    };
    convert(WidthEdt, keepW);
    convert(HeightEdt, keepH);
    // Each write above runs HeightEdtChange, which recomputes millimetres from the inch text. If
    // 100 mm were shown as 3.94, that would give 100.076, so the saved values go back in.
    if (u == 1) {
        mmw_ = keepW;
        mmh_ = keepH;
    }
}

// The size handlers stay attached on purpose here: writing the boxes also updates paper and
// orientation. The exact arguments are stored last, over whatever the handlers derived from the
// text.
void TPageSetForm::SetSizeMM(double w, double h)
{
    if (unit() == 1) {
        WidthEdt->Text = layout::mmToInchText(w);
        HeightEdt->Text = layout::mmToInchText(h);
    } else {
        WidthEdt->Text = FloatToStr(w);
        HeightEdt->Text = FloatToStr(h);
    }
    mmw_ = w;
    mmh_ = h;
}

// Disables the main form while this one is visible; FormHide must undo it, or the main form would
// stay locked.
void TPageSetForm::FormShow(TObject*)
{
    if (SmartForm) SmartForm->Enabled = false;
}

void TPageSetForm::FormHide(TObject*)
{
    if (SmartForm) SmartForm->Enabled = true;
}

void TPageSetForm::Button1Click(TObject*)
{
    // A size the template reader would refuse is never taken: the page could
    // not be drawn, exported or opened again once saved.
    // (A text that is no number is left to the page command, which refuses it.)
    const int u = unit();
    double w = 0, h = 0;
    // Checks the stored millimetres, not the shown text, so the limit is the same in both units.
    // Both ends are allowed, and the negated comparison also refuses NaN.
    if ((u == 0 || u == 1) && TryStrToFloat(WidthEdt->Text, w) && TryStrToFloat(HeightEdt->Text, h)) {
        for (const double mm : {mmw_, mmh_})
            if (!(mm >= 0 && mm <= layout::kMaxPageSide)) {
                ShowMessage("页面尺寸 " + FormatFloat("0.###", mm) + " 毫米无效：页面每边须在 0 到 " +
                            FormatFloat("0", layout::kMaxPageSide) + " 毫米之间");
                return;
            }
    }
    ModalResult = mrOk;
}
void TPageSetForm::Button2Click(TObject*) { ModalResult = mrCancel; }

void TPageSetForm::Timer1Timer(TObject* Sender)
{
    // Switched off before confirming, so a message shown for a refused size cannot be followed by
    // another tick 500 ms later.
    Timer1->Enabled = false;
    Button1Click(Sender);
}
