/*
 * Lets the user choose sheet size, orientation, grid limits and fill order, works out the grid and
 * draws two small sheets with the cell numbers. Calc() takes the controls, spacingtexts() and the
 * page size of SmartForm, and publishes grid, margins and gap tables in members. Preview() draws
 * from those members, so the size, count and orientation handlers call Calc() first. A change of
 * the fill order needs only Preview(). Button1Click stores ranks and stack count and closes with
 * 1; the other two buttons close with 2 and 3, which TCutForm::NextBtnClick takes as cancel and
 * back.
 */
#include "layout/imposition_form.h"

#include "base/i18.h"
#include "app/smartform.h"
#include "layout/cut_form.h"
#include "layout/form_parts.h"
#include "layout/margin_form.h"
#include "layout/sheet/page_setup.h"
#include "layout/sheet/sheet.h"

TImposition* Imposition = nullptr;

namespace {

void addItems(TComboBox* box, std::initializer_list<String> items)
{
    for (const String& s : items) box->Items()->Add(s);
}

}  // namespace

TImposition::TImposition(TComponent* AOwner) : TForm(AOwner)
{
    Name = "Imposition";
    Caption = "拼版设置";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetBounds(0, 0, 640, 470);

    GroupBox1 = MakeControl<TGroupBox>(this, this, "GroupBox1", 8, 8, 300, 150);
    GroupBox1->Caption = "纸张尺寸和外形";
    ComboBox1 = MakeControl<TComboBox>(this, GroupBox1, "ComboBox1", 10, 4, 120, 22);
    ComboBox1->Style = csDropDownList;
    // The order is fixed: ComboBox1Change passes indexes 0 to 3 to sheetPresetTexts and treats
    // index 4, the custom size, as no preset. Index 1 goes with the 210 by 297 set below.
    addItems(ComboBox1, {"A3", "A4", "A5", "A6", "自定义大小"});
    ComboBox1->ItemIndex = 1;
    Label14 = MakeControl<TLabel>(this, GroupBox1, "Label14", 140, 8, 0, 0);
    Label14->Caption = "毫米";
    Label5 = MakeControl<TLabel>(this, GroupBox1, "Label5", 10, 38, 0, 0);
    Label5->Caption = "宽度  ";
    WidthEdt = MakeControl<TEdit>(this, GroupBox1, "WidthEdt", 60, 34, 70, 22);
    WidthEdt->Text = "210";
    Label6 = MakeControl<TLabel>(this, GroupBox1, "Label6", 150, 38, 0, 0);
    Label6->Caption = "高度  ";
    HeightEdt = MakeControl<TEdit>(this, GroupBox1, "HeightEdt", 200, 34, 70, 22);
    HeightEdt->Text = "297";
    RadioButton1 = MakeControl<TRadioButton>(this, GroupBox1, "RadioButton1", 10, 64, 80, 22);
    RadioButton1->Caption = "横向";
    RadioButton2 = MakeControl<TRadioButton>(this, GroupBox1, "RadioButton2", 100, 64, 80, 22);
    RadioButton2->Caption = "纵向";
    RadioButton3 = MakeControl<TRadioButton>(this, GroupBox1, "RadioButton3", 10, 92, 200, 22);
    RadioButton3->Caption = "最大适合[横]";
    // The default. Calc() takes this choice whenever neither of the other two buttons is checked.
    RadioButton3->Checked = true;

    GroupBox2 = MakeControl<TGroupBox>(this, this, "GroupBox2", 8, 164, 300, 130);
    GroupBox2->Caption = "版面布局";
    Label4 = MakeControl<TLabel>(this, GroupBox2, "Label4", 10, 4, 0, 0);
    Label4->Caption = "自定义最大行数和列数";
    Label7 = MakeControl<TLabel>(this, GroupBox2, "Label7", 10, 30, 0, 0);
    Label7->Caption = "最大列数：";
    ColNum = MakeControl<TSpinEdit>(this, GroupBox2, "ColNum", 90, 26, 60, 22);
    ColNum->MinValue = 1;
    ColNum->MaxValue = 100;
    ColNum->Value = 1;
    Label12 = MakeControl<TLabel>(this, GroupBox2, "Label12", 156, 30, 0, 0);
    Label12->Caption = "[横]";
    Label8 = MakeControl<TLabel>(this, GroupBox2, "Label8", 10, 56, 0, 0);
    Label8->Caption = "最大行数：";
    RowNum = MakeControl<TSpinEdit>(this, GroupBox2, "RowNum", 90, 52, 60, 22);
    RowNum->MinValue = 1;
    RowNum->MaxValue = 100;
    RowNum->Value = 1;
    Label13 = MakeControl<TLabel>(this, GroupBox2, "Label13", 156, 56, 0, 0);
    Label13->Caption = "[纵]";
    Label1 = MakeControl<TLabel>(this, GroupBox2, "Label1", 10, 82, 0, 0);
    Label1->Caption = "布局：";
    Label2 = MakeControl<TLabel>(this, GroupBox2, "Label2", 60, 82, 0, 0);
    Label2->Caption = "2 列，2行";

    GroupBox3 = MakeControl<TGroupBox>(this, this, "GroupBox3", 8, 300, 300, 120);
    GroupBox3->Caption = "优先级    ";
    HLevel = MakeControl<TComboBox>(this, GroupBox3, "HLevel", 10, 4, 50, 22);
    VLevel = MakeControl<TComboBox>(this, GroupBox3, "VLevel", 10, 32, 50, 22);
    OverLevel = MakeControl<TComboBox>(this, GroupBox3, "OverLevel", 10, 60, 50, 22);
    // Each list offers the ranks 1 to 3, so the item index is the rank less one. The three start
    // out different (1, 2, 3), and LevelChange keeps them so.
    for (TComboBox* b : {HLevel, VLevel, OverLevel}) {
        b->Style = csDropDownList;
        addItems(b, {"1", "2", "3"});
    }
    HLevel->ItemIndex = 0;
    VLevel->ItemIndex = 1;
    OverLevel->ItemIndex = 2;
    HComboBox = MakeControl<TComboBox>(this, GroupBox3, "HComboBox", 70, 4, 110, 22);
    VComboBox = MakeControl<TComboBox>(this, GroupBox3, "VComboBox", 70, 32, 110, 22);
    Overlay = MakeControl<TComboBox>(this, GroupBox3, "Overlay", 70, 60, 110, 22);
    Label10 = MakeControl<TLabel>(this, GroupBox3, "Label10", 190, 8, 0, 0);
    Label10->Caption = "镜像：";
    Mirror = MakeControl<TComboBox>(this, GroupBox3, "Mirror", 190, 32, 105, 22);
    // Only the style is set here; the items follow below, with the texts of the language file.
    for (TComboBox* b : {HComboBox, VComboBox, Overlay, Mirror}) b->Style = csDropDownList;

    ScrollBox1 = MakeControl<TScrollBox>(this, this, "ScrollBox1", 316, 8, 316, 320);
    Image2 = MakeControl<TImage>(this, ScrollBox1, "Image2", 150, 10, 110, 130);
    Image1 = MakeControl<TImage>(this, ScrollBox1, "Image1", 10, 10, 110, 130);
    MixCheck = MakeControl<TCheckBox>(this, this, "MixCheck", 316, 336, 120, 22);
    MixCheck->Caption = "混合拼版";
    Label3 = MakeControl<TLabel>(this, this, "Label3", 450, 340, 0, 0);
    Label3->Caption = "叠数：";
    GroupEdt = MakeControl<TEdit>(this, this, "GroupEdt", 500, 336, 60, 22);
    GroupEdt->NumbersOnly = true;
    GroupEdt->Text = "1";
    Button1 = MakeControl<TButton>(this, this, "Button1", 316, 420, 90, 28);
    Button3 = MakeControl<TButton>(this, this, "Button3", 420, 420, 90, 28);
    Button2 = MakeControl<TButton>(this, this, "Button2", 524, 420, 90, 28);

    // Captions from the language file.
    i18reader f;
    Caption = f.text("2651", "拼版设置");
    GroupBox1->Caption = f.text("224", "纸张尺寸和外形");
    Label14->Caption = f.text("82", "毫米");
    Label5->Caption = f.text("89", "宽度  ");
    Label6->Caption = f.text("90", "高度  ");
    RadioButton1->Caption = f.text("87", "横向");
    RadioButton2->Caption = f.text("88", "纵向");
    RadioButton3->Caption = f.text("225", "最大适合[横]");
    GroupBox2->Caption = f.text("226", "版面布局");
    Label1->Caption = f.text("232", "布局");
    Label12->Caption = "[" + f.text("231", "[横]") + "]";
    Label13->Caption = "[" + f.text("230", "[纵]") + "]";
    Label4->Caption = f.text("227", "自定义最大行数和列数");
    Label7->Caption = f.text("228", "最大列数：");
    Label8->Caption = f.text("229", "最大行数：");
    GroupBox3->Caption = f.text("235", "优先级 ");
    Label10->Caption = f.text("242", "镜像：");
    // In these three lists index 0 is the forward and index 1 the backward direction. fillOrder()
    // tests for index 1, so the items must not change places.
    addItems(Overlay, {f.text("236", "从前到后"), f.text("237", "从后到前")});
    addItems(VComboBox, {f.text("2391", "从上到下"), f.text("239", "从下到上")});
    addItems(HComboBox, {f.text("240", "从左到右"), f.text("241", "从右到左")});
    addItems(Mirror, {f.text("244", "长边翻转"), f.text("245", "短边翻转"), f.text("243", "根据驱动打印设置"),
                      f.text("451", "头对头脚对脚")});
    MixCheck->Caption = f.text("375", "混合拼版");
    Button1->Caption = f.text("190", "完成");
    Button3->Caption = f.text("300", "返回");
    Button2->Caption = f.text("97", "取消");
    // Holds only until the dialog is shown, when Calc() writes the real columns and rows.
    Label2->Caption = "2 " + f.text("233", "新建") + f.text("302", "新建") + "2" + f.text("234", "新建");
    Overlay->ItemIndex = 0;
    VComboBox->ItemIndex = 0;
    HComboBox->ItemIndex = 0;
    Mirror->ItemIndex = 2;

    // A string list has no owner to free it, so the destructor does. While it is empty, Preview()
    // draws the numbers without a prefix.
    Lines = new TStringList();

    // Attached once all controls have their values; otherwise the assignments above could start
    // Calc() on a half-built form.
    OnShow = [this](TObject* s) { FormShow(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    AttachSizeHandlers();
    WidthEdt->OnExit = [this](TObject* s) { WidthEdtExit(s); };
    HeightEdt->OnExit = [this](TObject* s) { HeightEdtExit(s); };
    WidthEdt->OnKeyPress = [this](TObject* s, WideChar& k) { WidthEdtKeyPress(s, k); };
    HeightEdt->OnKeyPress = [this](TObject* s, WideChar& k) { HeightEdtKeyPress(s, k); };
    ColNum->OnChange = [this](TObject* s) { ColNumChange(s); };
    RowNum->OnChange = [this](TObject* s) { RowNumChange(s); };
    ColNum->OnKeyPress = [this](TObject* s, WideChar& k) { ColNumKeyPress(s, k); };
    RowNum->OnKeyPress = [this](TObject* s, WideChar& k) { RowNumKeyPress(s, k); };
    ColNum->OnExit = [this](TObject* s) { ColNumExit(s); };
    RowNum->OnExit = [this](TObject* s) { RowNumExit(s); };
    RadioButton1->OnClick = [this](TObject* s) { RadioButton1Click(s); };
    RadioButton2->OnClick = [this](TObject* s) { RadioButton2Click(s); };
    RadioButton3->OnClick = [this](TObject* s) { RadioButton3Click(s); };
    HLevel->OnChange = [this](TObject* s) { HLevelChange(s); };
    VLevel->OnChange = [this](TObject* s) { VLevelChange(s); };
    OverLevel->OnChange = [this](TObject* s) { OverLevelChange(s); };
    // Direction changes share one handler, as they affect only the numbering in the pictures and
    // not the grid.
    for (TComboBox* b : {HComboBox, VComboBox, Overlay}) b->OnChange = [this](TObject* s) { OverlayChange(s); };
    MixCheck->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        MixCheckMouseUp(s, b, sh, x, y);
    };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
}

TImposition::~TImposition() { delete Lines; }

void TImposition::AttachSizeHandlers()
{
    // Kept apart from the constructor so that ComboBox1Change can take the two handlers off and
    // put them back.
    WidthEdt->OnChange = [this](TObject* s) { WidthEdtChange(s); };
    HeightEdt->OnChange = [this](TObject* s) { HeightEdtChange(s); };
}

void TImposition::DetachSizeHandlers()
{
    WidthEdt->OnChange = nullptr;
    HeightEdt->OnChange = nullptr;
}

void TImposition::FormShow(TObject*)
{
    // Button1Click is what writes igroup, so a stack count typed before a cancel is replaced here
    // at the next showing.
    GroupEdt->Text = IntToStr(igroup);
    Preview();
    Calc();
}

layout::FillOrder TImposition::fillOrder() const
{
    // The fallbacks repeat the starting ranks 1, 2, 3 for a list with nothing selected. This puts
    // the controls into the form numberCells() takes.
    layout::FillOrder f;
    f.hlevel = HLevel->Text().ToIntDef(1);
    f.vlevel = VLevel->Text().ToIntDef(2);
    f.olevel = OverLevel->Text().ToIntDef(3);
    f.colsBackward = HComboBox->ItemIndex == 1;
    f.rowsBackward = VComboBox->ItemIndex == 1;
    f.stackBackward = Overlay->ItemIndex == 1;
    return f;
}

void TImposition::Calc()
{
    using namespace layout;
    // 1. The paper preset the two texts are.
    ComboBox1->ItemIndex = sheetPresetOf(WidthEdt->Text, HeightEdt->Text);
    // StrToFloat raises an exception on a text that is no number. That leaves Calc() before any of
    // the published members is written, so the last grid stays in force.
    const double W = StrToFloat(WidthEdt->Text);
    const double H = StrToFloat(HeightEdt->Text);

    // 2. Margins and gap tables from the margins dialogs, all read before
    // anything is published, so a refused text changes nothing.
    Margins m;
    // The gap tables are built in local copies for a grid of 1 by 1, because the real counts are
    // known only after calcGrid(). Their totals are put right further down.
    GapTable h{}, v{};
    if (sheetSpacing(spacingtexts(), 1, 1, m, h, v) != GapStatus::ok) {
        ShowMessage(geti18("342"));
        return;
    }

    // 3-5. Cells that fit, orientation and the grid.
    GridRequest rq;
    // Without SmartForm the label size is 0, and it is left to calcGrid() to say through `ok`
    // whether a grid results.
    rq.sheetW = W;
    rq.sheetH = H;
    rq.labelW = SmartForm ? SmartForm->PageWidth : 0;
    rq.labelH = SmartForm ? SmartForm->PageHeight : 0;
    // These are the numbers the user asks for; the ones that count afterwards are g.cols and
    // g.rows.
    rq.wantCols = ColNum->Text().ToIntDef(1);
    rq.wantRows = RowNum->Text().ToIntDef(1);
    rq.choice = RadioButton1->Checked ? OrientChoice::keep
                : RadioButton2->Checked ? OrientChoice::turn
                                        : OrientChoice::best;
    const Grid g = calcGrid(rq, m, h, v);
    // Another exit that changes no published value: colnum, rownum, margins and gaps still belong
    // together from the last good run.
    if (!g.ok) {
        ShowMessage("页面尺寸无效！");
        return;
    }
    // The texts of one reading of the language file (as geti18 gives them).
    i18reader t;
    const String New = "新建";
    // With the best fit chosen, the button's caption also shows the result: text 231 in brackets
    // when orient is 1, otherwise text 230.
    if (rq.choice == OrientChoice::best)
        RadioButton3->Caption = t.text("225", New) + "[" + t.text(g.orient == 1 ? "231" : "230", New) + "]";
    // From here on nothing can refuse the input any more, so all results are replaced together.
    orient = g.orient;
    colnum = g.cols;
    rownum = g.rows;
    // Entry 0 is the total of the gaps between the cells of the grid now in use.
    setGapTotal(h, colnum);
    setGapTotal(v, rownum);
    lmargin = m.left;
    tmargin = m.top;
    rmargin = m.right;
    bmargin = m.bottom;
    // Stored only after setGapTotal(), so that the total in entry 0 fits the colnum and rownum
    // published above.
    hspacearr = h;
    vspacearr = v;

    // 6. The layout text.
    Label2->Caption = IntToStr(colnum) + " " + t.text("233", New) + t.text("302", New) + " " + IntToStr(rownum) +
                      " " + t.text("234", New);
}

void TImposition::Preview()
{
    // Counts below 1 are drawn as 1, which also keeps the divisions by C and R below from dividing
    // by zero.
    const int R = std::max(rownum, 1), C = std::max(colnum, 1);
    // A grid that previewFits() turns down leaves the pictures as they are.
    if (!layout::previewFits(R, C)) return;
    // One list holds the numbers of both sheets: all cells of the first, row by row, then those of
    // the second.
    const std::vector<int> cells = layout::numberCells(R, C, 2, fillOrder());
    double W = 0, H = 0;
    // Unlike Calc(), this does not raise on a half-typed size; the text decides only which way the
    // picture lies.
    TryStrToFloat(WidthEdt->Text, W);
    TryStrToFloat(HeightEdt->Text, H);
    const bool tall = H > W;
    // A turned sheet swaps the picture's sides. 210 by 297 with orient 0 is drawn 110 wide and 130
    // high, with orient 1 it is 130 by 110. A square sheet counts as not tall.
    const bool narrow = (tall && orient == 0) || (!tall && orient == 1);
    const int iw = narrow ? 110 : 130, ih = narrow ? 130 : 110;
    int prefix = 0;
    for (int sheet = 0; sheet < 2; ++sheet) {
        TImage* img = sheet == 0 ? Image1 : Image2;
        img->Width = iw;
        img->Height = ih;
        TBitmap* bmp = img->Picture()->Bitmap;
        bmp->SetSize(iw, ih);
        TCanvas* cv = bmp->Canvas();
        cv->Brush->Style = bsSolid;
        cv->Brush->Color = clWhite;
        cv->FillRect(Rect(0, 0, iw, ih));
        cv->Pen->Color = clBlack;
        cv->Brush->Style = bsClear;
        cv->Rectangle(0, 0, iw, ih);
        for (int i = 0; i < R; ++i) {
            for (int j = 0; j < C; ++j) {
                // Each edge is worked out from the cell index rather than by adding up a rounded
                // width, so no error builds up. With iw = 110 and C = 3 the edges are 0, 36, 73
                // and 110, and the last cell ends exactly at the border.
                const int left = j * iw / C, right = (j + 1) * iw / C;
                const int top = i * ih / R, bottom = (i + 1) * ih / R;
                // Only the lower and right sides are drawn; the top and left ones come from the
                // neighbouring cells or the outer rectangle.
                cv->MoveTo(left, bottom);
                cv->LineTo(right, bottom);
                cv->MoveTo(right, top);
                cv->LineTo(right, bottom);
                // For R = 2, C = 3, the last cell of the second sheet is 1 * 6 + 1 * 3 + 2 = 11,
                // the last of 12 entries.
                const String num = IntToStr(cells[size_t(sheet) * R * C + size_t(i) * C + j]);
                if (sheet == 0) {
                    String pre;
                    if (Lines->Count() > 0) {
                        pre = Lines->Strings[std::min(prefix, Lines->Count() - 1)];
                        ++prefix;
                    }
                    cv->TextOut(right - 20, top + 2, pre + num);
                } else {
                    // The second sheet shows the number alone, so it can start 8 pixels nearer the
                    // right edge.
                    cv->TextOut(right - 12, top + 2, num);
                }
            }
        }
        img->Invalidate();
    }
}

void TImposition::LevelChange(layout::Level which)
{
    int h = HLevel->Text().ToIntDef(1), v = VLevel->Text().ToIntDef(2), o = OverLevel->Text().ToIntDef(3);
    // `which` names the list the user has just changed. The ranks are then written back to all
    // three lists as index = rank - 1, since another list may have had to give way.
    layout::keepLevelsDistinct(h, v, o, which);
    HLevel->ItemIndex = h - 1;
    VLevel->ItemIndex = v - 1;
    OverLevel->ItemIndex = o - 1;
    // Calc() is not needed, because the request it builds for the grid contains nothing of the
    // fill order.
    Preview();
}

void TImposition::HLevelChange(TObject*) { LevelChange(layout::Level::h); }
void TImposition::VLevelChange(TObject*) { LevelChange(layout::Level::v); }
void TImposition::OverLevelChange(TObject*) { LevelChange(layout::Level::o); }
void TImposition::OverlayChange(TObject*) { Preview(); }

void TImposition::ComboBox1Change(TObject*)
{
    const int i = ComboBox1->ItemIndex;
    // The custom entry, or no selection, leaves the two sizes as they are and only recalculates.
    if (i >= 0 && i <= 3) {
        String w, h;
        layout::sheetPresetTexts(i, w, h);
        // With the best fit chosen the two sides are entered the other way round, so a preset of
        // 210 by 297 would appear as 297 by 210.
        if (RadioButton3->Checked) std::swap(w, h);
        // Writing both sizes must not run the calculation twice on the way.
        DetachSizeHandlers();
        WidthEdt->Text = w;
        HeightEdt->Text = h;
        AttachSizeHandlers();
    }
    if (ColNum->Value < 1) ColNum->Value = 1;
    if (RowNum->Value < 1) RowNum->Value = 1;
    Calc();
    Preview();
}

void TImposition::SizeChange()
{
    // A box is empty for a moment while its number is being retyped. Calc() would raise on it, so
    // the last grid simply stays.
    if (WidthEdt->Text().IsEmpty() || HeightEdt->Text().IsEmpty()) return;
    double W = 0, H = 0;
    TryStrToFloat(WidthEdt->Text, W);
    TryStrToFloat(HeightEdt->Text, H);
    const bool wide = W > H;
    // These sizes last only where Preview() returns early; otherwise it sets them again with the
    // orientation taken into account.
    for (TImage* img : {Image1, Image2}) {
        img->Width = wide ? 130 : 110;
        img->Height = wide ? 110 : 130;
    }
    Calc();
    Preview();
}

void TImposition::WidthEdtChange(TObject*) { SizeChange(); }
void TImposition::HeightEdtChange(TObject*) { SizeChange(); }

void TImposition::WidthEdtExit(TObject*)
{
    // SizeChange lets an empty text pass while the user types, but it must not remain, because
    // Calc() cannot convert it.
    if (WidthEdt->Text().IsEmpty()) WidthEdt->Text = "0";
}

void TImposition::HeightEdtExit(TObject*)
{
    if (HeightEdt->Text().IsEmpty()) HeightEdt->Text = "0";
}

void TImposition::SizeKeyPress(TEdit* box, WideChar& Key)
{
    // Enter walks from width to height and on to the column count, and is let through before the
    // number filter sees it.
    if (Key == VK_RETURN) {
        if (box == WidthEdt)
            HeightEdt->SetFocus();
        else
            ColNum->SetFocus();
        return;
    }
    if (layout::numberkey(Key, true)) return;
    Key = 0;
    ShowMessage("请输入数字！");
}

void TImposition::WidthEdtKeyPress(TObject*, WideChar& Key) { SizeKeyPress(WidthEdt, Key); }
void TImposition::HeightEdtKeyPress(TObject*, WideChar& Key) { SizeKeyPress(HeightEdt, Key); }

void TImposition::CountChange(TSpinEdit* box)
{
    // Empty is accepted while typing and put right on leaving the box. Zero or a text that is no
    // number becomes 1 at once, before Calc() reads it.
    if (box->Text().IsEmpty()) return;
    if (box->Text().ToIntDef(0) <= 0) box->Value = 1;
    Calc();
    Preview();
}

void TImposition::ColNumChange(TObject*) { CountChange(ColNum); }
void TImposition::RowNumChange(TObject*) { CountChange(RowNum); }

void TImposition::CountKeyPress(TSpinEdit* box, WideChar& Key)
{
    // Enter goes from columns to rows and from there to the rank lists.
    if (Key == VK_RETURN) {
        if (box == ColNum)
            RowNum->SetFocus();
        else
            OverLevel->SetFocus();
        return;
    }
    // Counts are whole numbers, so the decimal point is refused here, unlike in the size boxes.
    if (layout::numberkey(Key, false)) return;
    Key = 0;
    // 302 is the list separator of the layout text; the refusal has its own text.
    ShowMessage(geti18("301"));
}

void TImposition::ColNumKeyPress(TObject*, WideChar& Key) { CountKeyPress(ColNum, Key); }
void TImposition::RowNumKeyPress(TObject*, WideChar& Key) { CountKeyPress(RowNum, Key); }

void TImposition::ColNumExit(TObject*)
{
    // Completes CountChange, which ignores an empty box: on leaving it the count becomes 1, the
    // lowest value allowed.
    if (ColNum->Text().IsEmpty()) ColNum->Text = "1";
}

void TImposition::RowNumExit(TObject*)
{
    if (RowNum->Text().IsEmpty()) RowNum->Text = "1";
}

void TImposition::RadioButton1Click(TObject*)
{
    // Calc() reads the three buttons itself. Preview() has to follow, because a new orient can
    // swap the sides of the pictures.
    Calc();
    Preview();
}
void TImposition::RadioButton2Click(TObject*)
{
    Calc();
    Preview();
}
void TImposition::RadioButton3Click(TObject*)
{
    Calc();
    Preview();
}

void TImposition::Button1Click(TObject*)
{
    // The results are taken over only here. ToInt raises on a text that is no number, such as an
    // emptied GroupEdt; ModalResult is set last, so the dialog then does not close as finished.
    olevel = OverLevel->Text().ToInt();
    hlevel = HLevel->Text().ToInt();
    vlevel = VLevel->Text().ToInt();
    igroup = GroupEdt->Text().ToInt();
    ModalResult = 1;
}

void TImposition::Button2Click(TObject*) { ModalResult = 2; }
// Differs from mrOk and mrCancel, so the margins page knows it has to show itself again.
void TImposition::Button3Click(TObject*) { ModalResult = 3; }
void TImposition::MixCheckMouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
