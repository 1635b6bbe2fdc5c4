/*
 * Builds the dialog that edits the data source and look of a barcode, QR code or Data Matrix
 * element, and moves values between its boxes and the one selected element. CodePropertyClick
 * fills the source boxes and shows the dialog; FormShow then loads the rest by element kind and
 * records what every box holds. ConfirmBtnClick takes a second record, writes the fields whose
 * entries differ and has the element drawn again. Grid colours live in two forms, a text list and
 * an array of 256 cells, which have to change together. The last part supplies the drawing
 * environment: a published copy behind a lock, overridden per thread by the page of the running
 * job.
 */
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "dialogs/bardatabind.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/i18.h"
#include "dialogs/box_checks.h"
#include "vcl/dialogs.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "datatools/datatools_forms.h"
#include "designer/undo_places.h"
#include "dialogs/color_form.h"
#include "dialogs/dialog_forms.h"
#include "model/datamatrix_code.h"
#include "model/element_kinds.h"
#include "model/mycode.h"
#include "model/qrcode.h"

// Null until a dialog is assigned to it, so CodePropertyClick tests it before use.
TBardataBind* BardataBind = nullptr;

// The position in this table is the type number: it fills BarType in this order, and the list's
// index is exchanged directly with FBarcodeType. Inserting or moving a name would change the type
// of stored codes. Index 12, "UCC/EAN-128", is also the fixed choice shown for the kinds that have
// no type of their own.
const char* const kCodeTypeNames[29] = {
    "EAN-13",  "EAN-8",     "EAN-5",        "EAN-2",  "UPC-A",   "UPC-E",   "Code39",       "Code39Extended",
    "Code128", "Code128A",  "Code128B",     "Code128C", "UCC/EAN-128", "ISSN", "ISBN",      "Codebar",
    "Custom",  "ITF-25",    "ITF-14",       "Code25", "POSTNet", "Post2/5", "Code93",       "Plessey",
    "MSIPlessey", "PDF417", "Code11",       "PLANET", "GS1-128"};

// Indexed like the type names: VersionCombo's index is stored as the element's ver, so 0 is
// "Autosize" and 1 is "10 x 10". The square sizes come first and the six rectangular ones last;
// keep the order.
const char* const kMatrixSizeNames[31] = {
    "Autosize", "10 x 10", "12 x 12", "14 x 14", "16 x 16",   "18 x 18",   "20 x 20",   "22 x 22",
    "24 x 24",  "26 x 26", "32 x 32", "36 x 36", "40 x 40",   "44 x 44",   "48 x 48",   "52 x 52",
    "64 x 64",  "72 x 72", "80 x 80", "88 x 88", "96 x 96",   "104 x 104", "120 x 120", "132 x 132",
    "144 x 144", "8 x 18", "8 x 32",  "12 x 26", "12 x 36",   "16 x 36",   "16 x 48"};

namespace {

template <class C>
C* put(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int w, int h)
{
    return MakeControl<C>(owner, parent, name, l, t, w, h);
}

// A control the renderers' members name (made with the class, or here when
// not yet made) gets its place.
template <class C>
C* place(TComponent* owner, C*& c, TWinControl* parent, const char* name, int l, int t, int w, int h)
{
    // c refers to the caller's member, so a control made here is stored in it, while one that
    // already exists is kept with its contents and only renamed, moved and given its parent.
    if (!c) c = new C(owner);
    c->Name = name;
    c->Parent = parent;
    c->SetBounds(l, t, w, h);
    return c;
}

TLabel* label(TComponent* owner, TWinControl* parent, const char* name, int l, int t, const String& text)
{
    TLabel* c = MakeControl<TLabel>(owner, parent, name, l, t, 0, 0);
    c->Caption = text;
    return c;
}

TImage* swatch(TComponent* owner, TWinControl* parent, const char* name, int l, int t)
{
    return MakeControl<TImage>(owner, parent, name, l, t, 17, 17);
}

void addItems(TStrings* items, std::initializer_list<const char*> texts)
{
    for (const char* t : texts) items->Add(String(t));
}

TStringGrid* colourGrid(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int w, int h,
                        TStringGrid* existing = nullptr)
{
    // With existing given, that grid is placed again and returned; without it a new one is made.
    // No fixed rows or columns, so column and row numbers start at 0 and can index the colour
    // arrays directly.
    TStringGrid* g = existing ? place(owner, existing, parent, name, l, t, w, h) : put<TStringGrid>(owner, parent, name, l, t, w, h);
    g->FixedRows = 0;
    g->FixedCols = 0;
    g->DefaultColWidth = 30;
    return g;
}

// Every control directly inside `group`, and the group itself.
void enableGroup(TWinControl* group, bool on)
{
    // Goes one level deep. Controls on a page inside the group keep their own Enabled flag: for
    // GroupBox1 that means PageControl2 is switched, but not the boxes on its two sheets.
    group->Enabled = on;
    for (int i = 0; i < group->ControlCount(); ++i) group->GetControl(i)->Enabled = on;
}

}  // namespace

// Creates the controls page by page with their starting values, then attaches the handlers. Each
// handler is attached after its control has its first text or state; attaching the count boxes'
// handlers earlier would let the first counts run resizeGrid, which resets the colour lists.
TBardataBind::TBardataBind(TComponent* AOwner) : TForm(AOwner)
{
    Name = "BardataBind";
    BorderStyle = fbsSingle;
    BorderIcons = TBorderIcons{biSystemMenu};
    Position = poMainFormCenter;
    Font()->Name = String("Tahoma");
    ClientWidth = 886;
    ClientHeight = 593;
    i18reader f;
    Caption = f.text("164", "条码数据绑定");

    // Right column.
    GroupBox4 = put<TGroupBox>(this, this, "GroupBox4", 652, 8, 226, 520);
    GroupBox4->Caption = f.text("61", "选择数据源");
    RadioButton1 = put<TRadioButton>(this, GroupBox4, "RadioButton1", 10, 22, 200, 20);
    RadioButton1->Caption = f.text("187", "固定数据");
    RadioButton1->Checked = true;
    Edit1 = put<TMemo>(this, GroupBox4, "Edit1", 10, 46, 206, 300);
    Edit1->ScrollBars = ssVertical;
    Edit1->Color = clSkyBlue;
    RadioButton2 = put<TRadioButton>(this, GroupBox4, "RadioButton2", 10, 356, 200, 20);
    RadioButton2->Caption = f.text("188", "数据库字段");
    Label7 = label(this, GroupBox4, "Label7", 10, 386, f.text("189", "字段名称："));
    Colname = place(this, Colname, GroupBox4, "Colname", 10, 406, 206, 22);
    Colname->Color = clSkyBlue;
    ConfirmBtn = put<TButton>(this, this, "ConfirmBtn", 660, 548, 100, 30);
    ConfirmBtn->Caption = f.text("190", "完成");
    CancelBtn = put<TButton>(this, this, "CancelBtn", 772, 548, 100, 30);
    CancelBtn->Caption = f.text("97", "取消");

    PageControl1 = put<TPageControl>(this, this, "PageControl1", 8, 8, 636, 577);
    // A sheet is made without a parent and joins its page control through the PageControl
    // property; the order of these assignments is the order of the tabs.
    TabSheet1 = put<TTabSheet>(this, nullptr, "TabSheet1", 0, 0, 0, 0);
    TabSheet1->PageControl = PageControl1;
    TabSheet1->Caption = f.text("1651", "条形码");
    TabSheet2 = put<TTabSheet>(this, nullptr, "TabSheet2", 0, 0, 0, 0);
    TabSheet2->PageControl = PageControl1;
    TabSheet2->Caption = "Qrcode";
    Datamatrix = put<TTabSheet>(this, nullptr, "Datamatrix", 0, 0, 0, 0);
    Datamatrix->PageControl = PageControl1;
    Datamatrix->Caption = "Datamatrix";

    // "条形码".
    GroupBox5 = put<TGroupBox>(this, TabSheet1, "GroupBox5", 8, 8, 150, 530);
    GroupBox5->Caption = f.text("165", "条形码类型");
    BarType = put<TListBox>(this, GroupBox5, "BarType", 4, 18, 142, 506);
    for (const char* t : kCodeTypeNames) BarType->Items()->Add(String(t));
    BarType->OnClick = [this](TObject* s) { BarTypeClick(s); };

    GroupBox2 = put<TGroupBox>(this, TabSheet1, "GroupBox2", 166, 8, 456, 130);
    GroupBox2->Caption = f.text("166", "条码属性");
    Label14 = label(this, GroupBox2, "Label14", 10, 24, f.text("167", "窄条宽度："));
    BarnarrowWidth = put<TComboBox>(this, GroupBox2, "BarnarrowWidth", 90, 20, 70, 22);
    // The positions carry meaning: 0 is a fixed width and 1 an automatic one. BarnarrowWidthChange
    // switches on them and the confirm stores the index as autothin.
    BarnarrowWidth->Items()->Add(f.text("168", "固定"));
    BarnarrowWidth->Items()->Add(f.text("169", "自动"));
    BarnarrowWidth->Text = f.text("168", "固定");
    BarnarrowWidth->OnChange = [this](TObject* s) { BarnarrowWidthChange(s); };
    NarrowValue = put<TEdit>(this, GroupBox2, "NarrowValue", 166, 20, 60, 22);
    NarrowValue->Text = "0.33";
    Label2 = label(this, GroupBox2, "Label2", 230, 24, "mm");
    TransChk = place(this, TransChk, GroupBox2, "TransChk", 270, 20, 90, 20);
    TransChk->Caption = f.text("470", "白条透明");
    Overprintfillchk = put<TCheckBox>(this, GroupBox2, "Overprintfillchk", 366, 20, 80, 20);
    Overprintfillchk->Caption = "叠印";
    Label6 = label(this, GroupBox2, "Label6", 10, 56, f.text("1661", "对         齐："));
    AlignBox = put<TComboBox>(this, GroupBox2, "AlignBox", 90, 52, 100, 22);
    // The index is stored as BarcodeAlign, so left, centre and right have to stay 0, 1 and 2.
    AlignBox->Items()->Add(f.text("25", "左对齐"));
    AlignBox->Items()->Add(f.text("150", "居中"));
    AlignBox->Items()->Add(f.text("26", "右对齐"));
    AlignBox->Text = f.text("25", "左对齐");
    Label19 = label(this, GroupBox2, "Label19", 210, 56, f.text("468", "颜色： "));
    BarImage = swatch(this, GroupBox2, "BarImage", 260, 54);
    Label32 = label(this, GroupBox2, "Label32", 10, 88, "高度：");
    bhEdit = put<TEdit>(this, GroupBox2, "bhEdit", 90, 84, 70, 22);
    Label30 = label(this, GroupBox2, "Label30", 166, 88, "mm");
    Label24 = label(this, GroupBox2, "Label24", 210, 88, f.text("469", "补偿： "));
    Offset = put<TEdit>(this, GroupBox2, "Offset", 260, 84, 60, 22);
    Offset->Text = "1";

    GroupBox1 = put<TGroupBox>(this, TabSheet1, "GroupBox1", 166, 146, 456, 270);
    GroupBox1->Caption = f.text("175", "中文字属性");
    PageControl2 = put<TPageControl>(this, GroupBox1, "PageControl2", 6, 18, 444, 246);
    TabSheet3 = put<TTabSheet>(this, nullptr, "TabSheet3", 0, 0, 0, 0);
    TabSheet3->PageControl = PageControl2;
    TabSheet3->Caption = f.text("333", "文本");
    TabSheet4 = put<TTabSheet>(this, nullptr, "TabSheet4", 0, 0, 0, 0);
    TabSheet4->PageControl = PageControl2;
    TabSheet4->Caption = f.text("508", "轮廓");
    Label3 = label(this, TabSheet3, "Label3", 8, 12, f.text("110", "字体："));
    BarFont = put<TComboBox>(this, TabSheet3, "BarFont", 60, 8, 150, 22);
    Label4 = label(this, TabSheet3, "Label4", 220, 12, f.text("177", "大小："));
    BarfontSize = put<TComboBox>(this, TabSheet3, "BarfontSize", 270, 8, 60, 22);
    addItems(BarfontSize->Items(), {"4", "5", "6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22",
                                    "24", "26", "28", "36", "48", "72", "80", "88", "96", "128"});
    BarfontSize->Text = "9";
    BarShowfont = put<TCheckBox>(this, TabSheet3, "BarShowfont", 8, 40, 200, 20);
    BarShowfont->Caption = f.text("178", "使条形码显示文字");
    Label27 = label(this, TabSheet3, "Label27", 8, 70, "前置码位置：");
    offsetx1 = put<TEdit>(this, TabSheet3, "offsetx1", 110, 66, 60, 22);
    offsetx1->Text = "1";
    Label28 = label(this, TabSheet3, "Label28", 200, 70, "文字垂直距离：");
    offseth = put<TEdit>(this, TabSheet3, "offseth", 310, 66, 60, 22);
    offseth->Text = "1";
    Label29 = label(this, TabSheet3, "Label29", 8, 100, "文字横向拉伸：");
    Horizscaling = put<TEdit>(this, TabSheet3, "Horizscaling", 110, 96, 60, 22);
    Horizscaling->Text = "1";
    BarUpcScale = put<TCheckBox>(this, TabSheet3, "BarUpcScale", 200, 98, 120, 20);
    BarUpcScale->Caption = "UPC " + f.text("509", "缩放");
    Label21 = label(this, TabSheet3, "Label21", 8, 130, f.text("179", "文字颜色数："));
    CodeColNum = put<TEdit>(this, TabSheet3, "CodeColNum", 110, 126, 60, 22);
    CodeColNum->Text = "1";
    Label22 = label(this, TabSheet3, "Label22", 200, 130, f.text("180", "颜色组数："));
    CodeRowNum = put<TEdit>(this, TabSheet3, "CodeRowNum", 310, 126, 60, 22);
    CodeRowNum->Text = "1";
    CodeColorGrid = colourGrid(this, TabSheet3, "CodeColorGrid", 8, 156, 424, 56);
    CodeColorGrid->ColCount = 1;
    CodeColorGrid->RowCount = 1;
    OutlineBox = put<TCheckBox>(this, TabSheet4, "OutlineBox", 8, 10, 120, 20);
    OutlineBox->Caption = f.text("508", "轮廓");
    Label26 = label(this, TabSheet4, "Label26", 8, 42, f.text("89", "轮廓宽度："));
    LinewidthBox = put<TComboBox>(this, TabSheet4, "LinewidthBox", 100, 38, 100, 22);
    // The first item is the "none" choice in the current language. noOutlineWidth reads it back
    // from position 0, so nothing may be added in front of it.
    LinewidthBox->Items()->Add(f.text("331", "无"));
    addItems(LinewidthBox->Items(), {"0.1 pt", "0.2 pt", "0.25 pt", "0.35 pt", "0.75 pt"});
    LinewidthBox->Text = f.text("331", "无");
    Label25 = label(this, TabSheet4, "Label25", 8, 74, f.text("119", "轮廓颜色："));
    OutlineImage = swatch(this, TabSheet4, "OutlineImage", 100, 72);

    GroupBox3 = put<TGroupBox>(this, TabSheet1, "GroupBox3", 166, 424, 456, 114);
    GroupBox3->Caption = f.text("181", "PDF417条码选项");
    Label16 = label(this, GroupBox3, "Label16", 10, 28, f.text("182", "行数："));
    rows = put<TEdit>(this, GroupBox3, "rows", 70, 24, 60, 22);
    rows->Text = "10";
    Label17 = label(this, GroupBox3, "Label17", 150, 28, f.text("183", "列数："));
    cols = put<TEdit>(this, GroupBox3, "cols", 210, 24, 60, 22);
    cols->Text = "10";
    Label18 = label(this, GroupBox3, "Label18", 10, 64, f.text("184", "容错级别："));
    MaskLevel = put<TEdit>(this, GroupBox3, "MaskLevel", 90, 60, 60, 22);
    MaskLevel->Text = "4";
    AutoCheck = put<TCheckBox>(this, GroupBox3, "AutoCheck", 170, 62, 120, 20);
    AutoCheck->Caption = f.text("185", "自动容错");

    // "Qrcode".
    GroupBox7 = put<TGroupBox>(this, TabSheet2, "GroupBox7", 8, 8, 614, 200);
    GroupBox7->Caption = f.text("166", "条码属性");
    GroupBox7->Color = clWhite;
    Label8 = label(this, GroupBox7, "Label8", 10, 26, f.text("191", "背景色： "));
    Panel1 = put<TPanel>(this, GroupBox7, "Panel1", 90, 22, 21, 21);
    BackImage = swatch(this, Panel1, "BackImage", 2, 2);
    Label12 = label(this, GroupBox7, "Label12", 130, 26, f.text("192", "定位点颜色："));
    SquareImage = swatch(this, GroupBox7, "SquareImage", 230, 24);
    Label5 = label(this, GroupBox7, "Label5", 270, 26, f.text("184", "容错级别："));
    LevelBox = put<TComboBox>(this, GroupBox7, "LevelBox", 350, 22, 90, 22);
    // The index goes to the element as Level: L is 0, M 1, Q 2 and H 3. The percentages are
    // display text, so they can be reworded, but the order cannot change.
    addItems(LevelBox->Items(), {"L   7%", "M  15%", "Q  25%", "H  30%"});
    LevelBox->Text = "L  7%";
    Label23 = label(this, GroupBox7, "Label23", 10, 60, f.text("472", "特效二维码"));
    Label23->Font()->Color = clNavy;
    const char* shapeKeys[6] = {"473", "474", "475", "476", "477", "510"};
    const char* shapeTexts[6] = {"方形", "圆形", "方圆混合", "半透明", "透明", "三维码"};
    TRadioButton** shapes[6] = {&RadioShape1, &RadioShape2, &RadioShape3, &RadioShape4, &RadioShape5, &RadioShape6};
    // The table holds the addresses of the six members, so each new button is stored in its own
    // member. The button for i stands for shape type i + 1. With a step of 98 the last one starts
    // at 500 and ends at 594, inside the 614 wide group.
    for (int i = 0; i < 6; ++i) {
        *shapes[i] = put<TRadioButton>(this, GroupBox7, ("RadioShape" + std::to_string(i + 1)).c_str(),
                                       10 + i * 98, 84, 94, 20);
        (*shapes[i])->Caption = f.text(shapeKeys[i], shapeTexts[i]);
    }
    RadioShape1->Checked = true;
    overfillprint1 = put<TCheckBox>(this, GroupBox7, "overfillprint1", 10, 114, 100, 20);
    overfillprint1->Caption = "黑块叠印";
    overfillprint2 = put<TCheckBox>(this, GroupBox7, "overfillprint2", 120, 114, 100, 20);
    overfillprint2->Caption = "白块叠印";
    QrcodeCheck = put<TCheckBox>(this, GroupBox7, "QrcodeCheck", 230, 114, 120, 20);
    QrcodeCheck->Caption = "Gs1-qrcode";
    const char* effectNames[5] = {"NormalRadio", "GradientRadio", "RandomRadio", "CrossRadio", "CrossRandRadio"};
    const char* effectKeys[5] = {"194", "195", "196", "197", "511"};
    const char* effectTexts[5] = {"正常效果", "渐变效果", "随机色", "交叉色", "交叉随机"};
    TRadioButton** effects[5] = {&NormalRadio, &GradientRadio, &RandomRadio, &CrossRadio, &CrossRandRadio};
    // The effect buttons are a choice of their own, apart from the shapes.
    TPanel* effectPanel = put<TPanel>(this, GroupBox7, "EffectPanel", 6, 142, 600, 50);
    // The same scheme as the shapes, with the panel as parent: steps of 118 put the fifth button
    // at 476 to 588 in a panel 600 wide.
    for (int i = 0; i < 5; ++i) {
        *effects[i] = put<TRadioButton>(this, effectPanel, effectNames[i], 4 + i * 118, 14, 112, 20);
        (*effects[i])->Caption = f.text(effectKeys[i], effectTexts[i]);
        (*effects[i])->Font()->Color = clNavy;
    }
    NormalRadio->Checked = true;

    GroupBox8 = put<TGroupBox>(this, TabSheet2, "GroupBox8", 8, 216, 614, 80);
    GroupBox8->Caption = f.text("195", "渐变效果");
    Label9 = label(this, GroupBox8, "Label9", 10, 30, f.text("199", "前景色：  "));
    ForeImage = swatch(this, GroupBox8, "ForeImage", 80, 28);
    Label10 = label(this, GroupBox8, "Label10", 120, 30, f.text("200", "渐变色："));
    GradientImage = swatch(this, GroupBox8, "GradientImage", 190, 28);
    Label11 = label(this, GroupBox8, "Label11", 230, 30, f.text("201", "渐变方向："));
    GradientBox = put<TComboBox>(this, GroupBox8, "GradientBox", 310, 26, 120, 22);
    // The index is stored as GradientDirect: top to bottom 0, left to right 1, inside to outside
    // 2.
    GradientBox->Items()->Add(f.text("202", "从上到下"));
    GradientBox->Items()->Add(f.text("240", "从左到右"));
    GradientBox->Items()->Add(f.text("2411", "由内到外"));
    GradientBox->ItemIndex = 2;
    CurveBtn = put<TButton>(this, GroupBox8, "CurveBtn", 450, 24, 80, 26);
    CurveBtn->Caption = "曲线";
    CurveBtn->Enabled = false;

    GroupBox6 = put<TGroupBox>(this, TabSheet2, "GroupBox6", 8, 304, 614, 110);
    GroupBox6->Caption = f.text("196", "随机色");
    Label1 = label(this, GroupBox6, "Label1", 10, 28, f.text("203", "输入数量："));
    ColorNum = place(this, ColorNum, GroupBox6, "ColorNum", 90, 24, 60, 22);
    ColorNum->Text = "5";
    Label13 = label(this, GroupBox6, "Label13", 180, 28, f.text("512", "颜色匹配字段："));
    ColBox = place(this, ColBox, GroupBox6, "ColBox", 290, 24, 150, 22);
    ColorGrid = colourGrid(this, GroupBox6, "ColorGrid", 10, 54, 594, 48);
    ColorGrid->RowCount = 1;
    ColorGrid->ColCount = 5;

    GroupBox9 = put<TGroupBox>(this, TabSheet2, "GroupBox9", 8, 422, 614, 120);
    GroupBox9->Caption = f.text("197", "交叉色");
    Label15 = label(this, GroupBox9, "Label15", 10, 28, f.text("204", "颜色列数："));
    ColNum = place(this, ColNum, GroupBox9, "ColNum", 90, 24, 60, 22);
    ColNum->Text = "2";
    Label20 = label(this, GroupBox9, "Label20", 180, 28, f.text("205", "颜色行数："));
    RowNum = place(this, RowNum, GroupBox9, "RowNum", 260, 24, 60, 22);
    RowNum->Text = "2";
    // The grid may already exist as a member, so it is passed in and reused; the result is
    // assigned back for the case where it had to be made.
    CrossColorGrid = colourGrid(this, GroupBox9, "CrossColorGrid", 10, 54, 594, 60, CrossColorGrid);
    CrossColorGrid->ColCount = 2;
    CrossColorGrid->RowCount = 2;

    // "Datamatrix".
    MatrixRadio1 = put<TRadioButton>(this, Datamatrix, "MatrixRadio1", 16, 16, 160, 20);
    MatrixRadio1->Caption = "DataMatrix ECC";
    MatrixRadio1->Checked = true;
    MatrixRadio2 = put<TRadioButton>(this, Datamatrix, "MatrixRadio2", 16, 44, 160, 20);
    MatrixRadio2->Caption = "GS1-DataMatrix";
    Label31 = label(this, Datamatrix, "Label31", 16, 80, "前景色：  ");
    gsForeImage = swatch(this, Datamatrix, "gsForeImage", 90, 78);
    Label33 = label(this, Datamatrix, "Label33", 16, 114, "Version：");
    VersionCombo = put<TComboBox>(this, Datamatrix, "VersionCombo", 90, 110, 120, 22);
    // Added in table order because the chosen index itself becomes the element's ver.
    for (const char* t : kMatrixSizeNames) VersionCombo->Items()->Add(String(t));
    VersionCombo->Text = "Autosize";

    // Digits only: counts, levels, the compensation and the stretch are
    // whole numbers.
    for (TEdit* e : {rows, cols, MaskLevel, ColorNum, RowNum, ColNum, CodeColNum, CodeRowNum, Offset, Horizscaling})
        e->NumbersOnly = true;

    // Entries are separated by colons and the parts of one colour by underscores; three parts are
    // red, green and blue. Five black entries match the five columns ColorGrid starts with.
    randomcolor = crosscolor = "0_0_0:0_0_0:0_0_0:0_0_0:0_0_0";
    codecolor = "";

    // The font names of the main window's font box, in its order.
    BarFont->Visible = false;
    // The names are copied once, while the dialog is built. A main window that does not exist yet,
    // or has no font box yet, leaves the list empty.
    if (SmartForm && SmartForm->ComboBox1)
        for (int i = 0; i < SmartForm->ComboBox1->Items()->Count(); ++i)
            BarFont->Items()->Add(SmartForm->ComboBox1->Items()->Strings[i]);
    BarFont->Visible = true;

    // Colour effects, grids, swatches and the outline width. The text offsets
    // and the stretch have no handler: typing them keeps the group colours.
    NormalRadio->OnClick = [this](TObject* s) { NormalRadioClick(s); };
    GradientRadio->OnClick = [this](TObject* s) { GradientRadioClick(s); };
    RandomRadio->OnClick = [this](TObject* s) { RandomRadioClick(s); };
    CrossRadio->OnClick = [this](TObject* s) { CrossRadioClick(s); };
    CrossRandRadio->OnClick = [this](TObject* s) { CrossRandRadioClick(s); };
    ColorNum->OnChange = [this](TObject* s) { ColorNumChange(s); };
    ColNum->OnChange = [this](TObject* s) { ColNumChange(s); };
    RowNum->OnChange = [this](TObject* s) { RowNumChange(s); };
    CodeColNum->OnChange = [this](TObject* s) { CodeColNumChange(s); };
    CodeRowNum->OnChange = [this](TObject* s) { CodeRowNumChange(s); };
    // With default drawing off, the cells show just what the OnDrawCell handlers paint from the
    // colour arrays; the grids' own cell texts are not used.
    for (TStringGrid* g : {ColorGrid, CrossColorGrid, CodeColorGrid}) g->DefaultDrawing = false;
    ColorGrid->OnDrawCell = [this](TObject* s, int c, int r, TRect rc, TGridDrawState st) {
        ColorGridDrawCell(s, c, r, rc, st);
    };
    CrossColorGrid->OnDrawCell = [this](TObject* s, int c, int r, TRect rc, TGridDrawState st) {
        CrossColorGridDrawCell(s, c, r, rc, st);
    };
    CodeColorGrid->OnDrawCell = [this](TObject* s, int c, int r, TRect rc, TGridDrawState st) {
        CodeColorGridDrawCell(s, c, r, rc, st);
    };
    ColorGrid->OnDblClick = [this](TObject* s) { ColorGridDblClick(s); };
    CrossColorGrid->OnDblClick = [this](TObject* s) { CrossColorGridDblClick(s); };
    CodeColorGrid->OnDblClick = [this](TObject* s) { CodeColorGridDblClick(s); };
    BackImage->OnClick = [this](TObject* s) { BackImageClick(s); };
    SquareImage->OnClick = [this](TObject* s) { SquareImageClick(s); };
    ForeImage->OnClick = [this](TObject* s) { ForeImageClick(s); };
    GradientImage->OnClick = [this](TObject* s) { GradientImageClick(s); };
    BarImage->OnClick = [this](TObject* s) { BarImageClick(s); };
    OutlineImage->OnClick = [this](TObject* s) { OutlineImageClick(s); };
    gsForeImage->OnClick = [this](TObject* s) { gsForeImageClick(s); };
    LinewidthBox->OnChange = [this](TObject* s) { LinewidthBoxChange(s); };
    LinewidthBox->OnKeyPress = [this](TObject* s, WideChar& k) { LinewidthBoxKeyPress(s, k); };
    CurveBtn->OnClick = [this](TObject* s) { CurveBtnClick(s); };

    // Follows the check box at the click, without waiting for the confirm, and is held by the
    // dialog rather than written to the element.
    TransChk->OnClick = [this](TObject*) { transparentBars = TransChk->Checked; };
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    // Runs at each showing, so the boxes and the record the confirm compares with are renewed for
    // the element selected at that time.
    OnShow = [this](TObject* s) { FormShow(s); };
    ConfirmBtn->OnClick = [this](TObject* s) { ConfirmBtnClick(s); };
}

// Switches the groups to fit the chosen type: PDF417 has rows, columns and an error level but no
// text settings, and the other types are the reverse. It also moves the narrow bar width between
// the two usual starting values.
void TBardataBind::BarTypeClick(TObject*)
{
    if (BarType->ItemIndex == kPdf417Type) {
        enableGroup(GroupBox1, false);
        enableGroup(GroupBox2, false);
        // More than looks: ConfirmBtnClick reads rows->Enabled to decide whether the columns and
        // rows come from this group or from the text-colour grid.
        enableGroup(GroupBox3, true);
        GroupBox5->Enabled = true;
        BarnarrowWidth->Enabled = true;
        NarrowValue->Enabled = true;
        return;
    }
    enableGroup(GroupBox1, true);
    enableGroup(GroupBox2, true);
    // Has to follow enableGroup, which has just enabled NarrowValue and Label2; in automatic mode
    // this call locks them again.
    BarnarrowWidthChange(this);
    enableGroup(GroupBox3, false);
    // The exact default text is replaced and a value the user typed stays. Picking Code39 while
    // the box shows 0.33 changes it to 0.25, but a typed 0.3 is kept for every type.
    if (BarType->ItemIndex == 0) {
        if (NarrowValue->Text == "0.2") NarrowValue->Text = "0.33";
    } else if (NarrowValue->Text == "0.33") {
        NarrowValue->Text = "0.25";
    }
}

// Automatic mode shows a set 0.2 and locks the box; fixed mode opens it and keeps its value. No
// selected item (index -1) also locks it but leaves the number alone.
void TBardataBind::BarnarrowWidthChange(TObject*)
{
    switch (BarnarrowWidth->ItemIndex) {
    case 1:
        NarrowValue->Enabled = false;
        Label2->Enabled = false;
        NarrowValue->Text = "0.2";
        break;
    case 0:
        NarrowValue->Enabled = true;
        Label2->Enabled = true;
        break;
    default:
        NarrowValue->Enabled = false;
        Label2->Enabled = false;
    }
}

void TBardataBind::CancelBtnClick(TObject*) { ModalResult = mrCancel; }

namespace {

// The brush keeps the colour after painting. entries() and the confirm read a swatch's colour back
// from that brush, so a swatch painted in another way would be recorded with the wrong colour.
void fill(TImage* swatch, TColor c)
{
    swatch->Canvas()->Brush->Color = c;
    swatch->Canvas()->FillRect(swatch->ClientRect());
}

// A grid's counts as an element stores them, bounded to the 256 cells of the
// colour arrays: rows give way first, then columns.
void sizeGrid(TStringGrid* grid, int cols, int rows)
{
    // Zero and negative counts become 1. An element with 40 columns and 10 rows asks for 400
    // cells, so the rows drop to 256 / 40 = 6 and 240 cells remain; 256 columns leave a single
    // row.
    cols = std::clamp(cols, 1, 256);
    rows = std::clamp(rows, 1, 256);
    if (cols * rows > 256) rows = std::max(1, 256 / cols);
    grid->ColCount = cols;
    grid->RowCount = rows;
}

void setText(TEdit* e, int v) { e->Text = IntToStr(v); }

}  // namespace

void TBardataBind::showCodePages()
{
    TabSheet2->TabVisible = false;
    TabSheet2->Visible = false;
    GroupBox5->Visible = true;
    GroupBox6->Visible = false;
    TabSheet1->Visible = true;
    TabSheet1->TabVisible = true;
}

// Hides BarType as well, so the loaders for the one-dimensional kinds have to make it visible
// again after showCodePages.
void TBardataBind::showQrPages()
{
    TabSheet2->TabVisible = true;
    TabSheet2->Visible = true;
    TabSheet1->TabVisible = false;
    TabSheet1->Visible = false;
    BarType->Visible = false;
}

// Runs when the dialog is shown, after CodePropertyClick has filled the source, offset, bar height
// and outline boxes. Where both set the same thing, such as the font size and BarColor, the value
// set here is the one that stays.
void TBardataBind::loadOneDimensional(TMyCode* c)
{
    BarType->ItemIndex = c->FBarcodeType;
    showCodePages();
    BarFont->Text = c->FFont ? String(c->FFont->Name) : String();
    BarfontSize->Text = FloatToStr(c->fontsize);
    BarColor = c->ForeColor;
    fill(BarImage, BarColor);
    barcolor = c->forecolor;
    BarShowfont->Checked = c->hasText;
    BarUpcScale->Checked = c->upcscale;
    NarrowValue->Text = FloatToStr(c->thin);
    BarnarrowWidth->ItemIndex = c->autothin;
    AutoCheck->Checked = c->autoerr;
    AlignBox->ItemIndex = c->BarcodeAlign;
    offsetx1->Text = FloatToStr(c->offsetx1);
    Horizscaling->Text = IntToStr(c->horizscaling);
    offseth->Text = FloatToStr(c->offseth);
    // A PDF417 code keeps its type, since the list is locked. Its level, columns and rows are
    // shown when above 0; otherwise the boxes keep the values they already have.
    if (BarType->ItemIndex == kPdf417Type) {
        BarType->Enabled = false;
        enableGroup(GroupBox1, false);
        enableGroup(GroupBox2, true);
        enableGroup(GroupBox3, true);
        GroupBox5->Enabled = true;
        if (c->PDF417ECLevel > 0) setText(MaskLevel, c->PDF417ECLevel);
        if (c->cols > 0) setText(cols, c->cols);
        if (c->rows > 0) setText(rows, c->rows);
    } else {
        BarType->Enabled = true;
        enableGroup(GroupBox1, true);
        enableGroup(GroupBox2, true);
        // Called after enableGroup for the same reason as in BarTypeClick. With autothin 1 it also
        // replaces the width loaded above by 0.2; the record for the confirm is taken later, so
        // this alone does not count as an edit and the element's thin is kept.
        BarnarrowWidthChange(this);
        enableGroup(GroupBox3, false);
        // The element's counts, bounded; its colours follow below, so the
        // boxes' resize handlers (which would reset them) stay quiet.
        ++quietBoxes_;
        sizeGrid(CodeColorGrid, c->cols, c->rows);
        // The boxes show the bounded counts, not the stored ones: a stored 0 appears as 1. Since
        // the record is taken after this, confirming without a change leaves the stored count as
        // it was.
        setText(CodeRowNum, CodeColorGrid->RowCount);
        setText(CodeColNum, CodeColorGrid->ColCount);
        --quietBoxes_;
        // All 256: the confirm writes every cell back, and cells past the grid
        // must not carry another element's colours into this one.
        std::copy(c->codecolorarr, c->codecolorarr + 256, codecolorarr);
    }
    codecolor = c->codecolor;
    // Needed when a QR or Data Matrix element was loaded before, because those hide the type list.
    BarType->Visible = true;
}

// Serves both QR kinds. The caller has checked the element's kind, so one of q and r is set and
// the other is null; plain tells which, and every choice below must go by it. A TRandQr offers
// fewer settings, so the controls it does not use are disabled.
void TBardataBind::loadQr(TControl* element)
{
    auto* q = dynamic_cast<TQrCode*>(element);
    auto* r = dynamic_cast<TRandQr*>(element);
    const bool plain = q != nullptr;
    GroupBox6->Visible = true;
    GroupBox6->Enabled = plain;
    for (TControl* c : std::initializer_list<TControl*>{NormalRadio, GradientRadio, RandomRadio, CrossRandRadio,
                                                         RadioShape1, RadioShape2, RadioShape3, RadioShape4,
                                                         RadioShape5, RadioShape6, overfillprint1, overfillprint2,
                                                         SquareImage, BackImage, QrcodeCheck})
        c->Enabled = plain;
    if (plain) CrossRadio->Enabled = true;
    GroupBox5->Visible = false;
    showQrPages();

    // The conditional evaluates just the chosen side, so the null pointer of the other kind is not
    // touched.
    const int randomnum = plain ? q->randomnum : r->randomnum;
    const TColor* randomarr = plain ? q->randomcolorarr : r->ramdomcolorarr;
    // The element's counts, bounded, with its colours: the resize handlers
    // stay quiet while the boxes take them.
    ++quietBoxes_;
    sizeGrid(ColorGrid, randomnum, 1);
    setText(ColorNum, ColorGrid->ColCount);
    // Every cell, not only the grid's: the confirm writes all 256 back.
    std::copy(randomarr, randomarr + 256, colorarr);
    randomcolor = plain ? q->randomcolor : r->randomcolor;

    sizeGrid(CrossColorGrid, plain ? q->cols : r->cols, plain ? q->rows : r->rows);
    setText(ColNum, CrossColorGrid->ColCount);
    setText(RowNum, CrossColorGrid->RowCount);
    --quietBoxes_;
    const TColor* crossarr = plain ? q->crosscolorarr : r->crosscolorarr;
    std::copy(crossarr, crossarr + 256, crosscolorarr);
    crosscolor = plain ? q->crosscolor : r->crosscolor;

    for (int i = 0; i < GroupBox1->ControlCount(); ++i) GroupBox1->GetControl(i)->Enabled = false;
    enableGroup(GroupBox2, false);
    enableGroup(GroupBox3, false);
    if (plain) {
        fill(GradientImage, q->GradientColor);
        gradientcolor = q->gradientcolor;
        GradientBox->ItemIndex = q->GradientDirect;
        fill(BackImage, q->BackColor);
        backcolor = q->backcolor;
        fill(ForeImage, q->ForeColor);
        ForeColor = q->ForeColor;
        forecolor = q->forecolor;
        fill(SquareImage, q->SquareColor);
        squarecolor = q->squarecolor;
        ColBox->Text = q->color_colname;
        TRadioButton* shapes[6] = {RadioShape1, RadioShape2, RadioShape3, RadioShape4, RadioShape5, RadioShape6};
        // Shape types count from 1 and the array from 0, so type 3 checks RadioShape3 at index 2.
        // An unknown type clears all six buttons; the confirm then finds them unchanged and keeps
        // the stored number.
        if (q->shapetype >= 1 && q->shapetype <= 6)
            shapes[q->shapetype - 1]->Checked = true;
        else
            for (TRadioButton* b : shapes) b->Checked = false;
        LevelBox->ItemIndex = q->Level;
        TRadioButton* effect = nullptr;
        switch (q->qrtype) {
        case qrnormal: effect = NormalRadio; break;
        case qrgradient: effect = GradientRadio; break;
        case qrrandom: effect = RandomRadio; break;
        case qrcross: effect = CrossRadio; break;
        case qrrandomcross: effect = CrossRandRadio; break;
        }
        // The handler is called directly so that the groups are enabled for this effect even when
        // the button was already checked from an earlier showing. An unknown qrtype checks no
        // button and leaves the groups as they are.
        if (effect) {
            effect->Checked = true;
            if (effect->OnClick) effect->OnClick(effect);
        } else {
            for (TRadioButton* b : {NormalRadio, GradientRadio, RandomRadio, CrossRadio, CrossRandRadio})
                b->Checked = false;
        }
        QrcodeCheck->Checked = q->gs1 == 1;
    } else {
        LevelBox->ItemIndex = r->Level;
        // This kind has two effects here: qrrandom selects the random button and any other value
        // is shown as cross colours.
        TRadioButton* effect = r->qrtype == qrrandom ? RandomRadio : CrossRadio;
        effect->Checked = true;
        if (effect->OnClick) effect->OnClick(effect);
    }
}

// Finds the value of the chosen field in the current record. The field name is looked up in column
// 0 of the main window's grid, and its row tells the column in the record window's grid. Returns
// false with an empty value when a window or grid is missing, the field is unknown or the cell
// lies outside the record grid; the first match decides.
bool TBardataBind::boundValue(String& value) const
{
    value = "";
    TSmartForm* f = SmartForm;
    if (!f || !f->StringGrid1 || !RecordFrm || !RecordFrm->StringGrid1) return false;
    // Record number 0 means none chosen yet and is taken as the first record, since row 0 is not a
    // record row.
    const int record = f->recno == 0 ? 1 : f->recno;
    TStringGrid* records = RecordFrm->StringGrid1;
    for (int row = 1; row < f->StringGrid1->RowCount; ++row) {
        if (f->StringGrid1->Cells[0][row] != Colname->Text) continue;
        // Fields are listed from row 1 and their values start at column 2 of the record grid: the
        // field in row 1 is read from column 2, the one in row 3 from column 4.
        const int column = row - 1 + 2;
        if (record >= records->RowCount || column >= records->ColCount) return false;
        value = records->Cells[column][record];
        return true;
    }
    return false;
}

// Records the whole state of the dialog as text, keyed by control name or by member name for
// colours held outside the controls. FormShow and ConfirmBtnClick each take one and compare entry
// by entry, so a new setting has to appear here under the same key that the confirm asks for.
// Controls of other classes, such as labels, leave no entry.
TBardataBind::Entries TBardataBind::entries()
{
    Entries out;
    auto put = [&out](const char* key, const String& v) { out[key] = v.toStdString(); };
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components[i];
        const std::string key = c->Name().toStdString();
        if (auto* e = dynamic_cast<TCustomEdit*>(c)) {
            out[key] = e->Text().toStdString();
        } else if (auto* b = dynamic_cast<TCustomComboBox*>(c)) {
            // Both index and text are kept, so a typed text is noticed even if the index stays the
            // same. The level M is recorded as "1|M  15%".
            out[key] = std::to_string(b->ItemIndex) + "|" + b->Text().toStdString();
        } else if (auto* l = dynamic_cast<TCustomListBox*>(c)) {
            out[key] = std::to_string(l->ItemIndex);
        } else if (auto* x = dynamic_cast<TCheckBox*>(c)) {
            out[key] = x->Checked ? "1" : "0";
        } else if (auto* r = dynamic_cast<TRadioButton*>(c)) {
            out[key] = r->Checked ? "1" : "0";
        } else if (auto* g = dynamic_cast<TStringGrid*>(c)) {
            // Records the size alone, for example "5x1"; the colours of the cells are covered by
            // the three arrays below.
            out[key] = std::to_string(g->ColCount) + "x" + std::to_string(g->RowCount);
        } else if (auto* m = dynamic_cast<TImage*>(c)) {
            // A swatch is represented by its canvas brush, which fill() leaves set to the shown
            // colour.
            out[key] = std::to_string(static_cast<long long>(m->Canvas()->Brush->Color));
        }
    }
    auto colours = [](const TColor* cells) {
        std::string s;
        for (int i = 0; i < 256; ++i) s += std::to_string(static_cast<long long>(cells[i])) + ",";
        return s;
    };
    // These keys differ from the lower-case ones below just by their capitals: BarColor and
    // ForeColor are numeric colours, barcolor and forecolor the matching texts.
    out["BarColor"] = std::to_string(static_cast<long long>(BarColor));
    out["ForeColor"] = std::to_string(static_cast<long long>(ForeColor));
    put("forecolor", forecolor);
    put("backcolor", backcolor);
    put("squarecolor", squarecolor);
    put("gradientcolor", gradientcolor);
    put("outcolor", outcolor);
    put("barcolor", barcolor);
    put("codecolor", codecolor);
    put("randomcolor", randomcolor);
    put("crosscolor", crosscolor);
    // All 256 cells go into one entry, so changing a single colour marks the whole array as edited
    // and the confirm copies it in full.
    out["codecolorarr"] = colours(codecolorarr);
    out["colorarr"] = colours(colorarr);
    out["crosscolorarr"] = colours(crosscolorarr);
    return out;
}

namespace {

// Blanks around the number are accepted. A text that is no whole number goes to refuse, and the
// callers return when the result is false, before anything is written.
bool whole(TEdit* box, int& v) { return TryStrToInt(box->Text().Trim(), v) || refuse(box, geti18("342")); }

}  // namespace

// Applies the dialog to the selected element in this order: check that a source is given, compare
// the boxes with the record made at load, convert the changed texts, write the changed fields, and
// draw the code again. Writing just the differences keeps values that the boxes can show only
// rounded or bounded. A refused entry returns without setting ModalResult, so the dialog stays
// open.
void TBardataBind::ConfirmBtnClick(TObject*)
{
    if (RadioButton1->Checked && Edit1->Text().IsEmpty()) {
        ShowMessage(geti18("340"));
        return;
    }
    if (RadioButton2->Checked && Colname->Text().IsEmpty()) {
        ShowMessage(geti18("341"));
        return;
    }
    // The element is taken from the selection again, so the confirm needs exactly one selected
    // element, as the load did.
    if (!SmartForm || !SmartForm->StretchHandle1 || SmartForm->StretchHandle1->GetChildCount() != 1) return;
    TControl* element = SmartForm->StretchHandle1->GetChildControl(0);
    using K = ElementKind;
    // The entry is null for a control of no known kind; every is() is then false and no branch
    // below writes anything.
    const ElementKindEntry* entry = elementkind(element);
    const auto is = [entry](ElementKind k) { return entry && entry->kind == k; };
    // A field is written when one of the entries it is made of differs from
    // what the load put there (all of them, when this element was not loaded).
    const Entries now = entries();
    // The record is valid for the element it was made from. For any other element edited() answers
    // true for every key, and all fields are written.
    const bool known = loadedFor_ == element;
    auto edited = [&](std::initializer_list<const char*> keys) {
        if (!known) return true;
        for (const char* k : keys) {
            // A key missing from either record counts as edited. A misspelt key therefore does not
            // fail but makes its field be written at every confirm.
            const auto a = now.find(k);
            const auto b = loaded_.find(k);
            if (a == now.end() || b == loaded_.end() || a->second != b->second) return true;
        }
        return false;
    };
    const bool fixed = RadioButton1->Checked;
    String value;
    // With fixed data the record grid is not consulted and found stays false; data then comes from
    // Edit1 and the field name is empty, which marks the element as unbound.
    const bool found = !fixed && boundValue(value);
    const String data = fixed ? String(Edit1->Text) : value;
    const String field = fixed ? String() : String(Colname->Text);
    // The data and the field: written when the source was changed, and for a
    // bound code whenever the current record has a value for its field. An
    // untouched bound code whose field the source lacks keeps its data.
    const bool source = edited({"RadioButton1", "RadioButton2", "Edit1", "Colname"}) || found;

    if (is(K::barcode)) {
        auto* c = static_cast<TMyCode*>(element);
        // Every conversion of a changed entry first, in the order the boxes
        // are written: a refused one writes nothing.
        const bool sizeEdited = edited({"BarfontSize"});
        // A fraction is allowed in the box, but the size must be above 0 and below 10000; text
        // that is no number fails the same test.
        double points = 0;
        if (sizeEdited &&
            (!TryStrToFloat(BarfontSize->Text().Trim(), points) || points <= 0 || points >= 10000))
            return void(refuse(BarfontSize, geti18("342")));
        // PDF417 takes its columns and rows from its own group, every other
        // type from the text-colour grid, whose two counts are bounded together.
        const bool pdf = rows->Enabled;
        const bool colsEdited = pdf ? edited({"CodeColNum", "cols", "BarType"})
                                    : edited({"CodeColNum", "CodeRowNum", "BarType"});
        const bool rowsEdited = pdf ? edited({"CodeRowNum", "rows", "BarType"}) : colsEdited;
        int gridCols = 0, gridRows = 0, stretch = 0;
        // Both counts are converted even when one was edited, because the bound on 256 cells
        // further down needs the two together.
        if ((colsEdited || rowsEdited) && (!whole(CodeColNum, gridCols) || !whole(CodeRowNum, gridRows))) return;
        const bool stretchEdited = edited({"Horizscaling"});
        if (stretchEdited && !whole(Horizscaling, stretch)) return;
        const bool outlineEdited = edited({"OutlineBox", "LinewidthBox", "outcolor"});
        String width = "0";
        if (outlineEdited && OutlineBox->Checked && LinewidthBox->Text != noOutlineWidth()) {
            // The unit is added if missing, then the last three characters, the blank and "pt",
            // are cut: "0.25 pt" has 7 characters and gives "0.25". The number is parsed as a
            // check, and the text itself is what gets stored.
            if (!LinewidthBox->Text().Pos("pt")) LinewidthBox->Text = LinewidthBox->Text + " pt";
            const String w = LinewidthBox->Text().SubString(1, LinewidthBox->Text().Length() - 3);
            double v = 0;
            if (!TryStrToFloat(w, v)) return void(refuse(LinewidthBox, geti18("342")));
            width = w;
        }
        // The level is a PDF417 setting: a code made PDF417 takes what its
        // group shows; other types keep theirs unless it was typed.
        const bool levelEdited =
            !MaskLevel->Text().IsEmpty() && (edited({"MaskLevel"}) || (pdf && edited({"BarType"})));
        // Here -1 means "not given". It stays for every type but PDF417 and for an emptied cols or
        // rows box, and the count of the text-colour grid is written instead.
        int level = c->PDF417ECLevel, symbolCols = -1, symbolRows = -1;
        if (levelEdited && !whole(MaskLevel, level)) return;
        if (pdf && colsEdited && !cols->Text().IsEmpty() && !whole(cols, symbolCols)) return;
        if (pdf && rowsEdited && !rows->Text().IsEmpty() && !whole(rows, symbolRows)) return;
        double thin = c->thin, bh = c->bh, offh = c->offseth, offx = c->offsetx1;
        // The four targets start with the element's own values, so an unedited box writes back
        // what was there. The key is the control's own name; its temporary string lives until the
        // end of the whole condition, which covers the call to edited.
        for (auto [box, v] : std::initializer_list<std::pair<TEdit*, double*>>{
                 {NarrowValue, &thin}, {bhEdit, &bh}, {offseth, &offh}, {offsetx1, &offx}})
            if (edited({box->Name().toStdString().c_str()}) && !TryStrToFloat(box->Text().Trim(), *v))
                return void(refuse(box, "非数字"));

        // The element is changed from here on. No later step of this branch can refuse an entry,
        // so it is not left half written.
        if (edited({"BarType"})) c->SetBarcodeType(BarType->ItemIndex);
        if (source) {
            c->SetCaption(data);
            c->colname = field;
        }
        if (edited({"BarFont"})) c->FFont->Name = BarFont->Text;
        if (sizeEdited) {
            // Whole points, as the box lists them.
            const int size = int(points);
            // Cuts the fraction: 10.5 is accepted above and stored as 10. Font and fontsize take
            // the same number, because the load shows fontsize while the height below is worked
            // out from the font.
            c->FFont->Size = size;
            c->fontsize = size;
        }
        if (edited({"BarColor"})) c->ForeColor = BarColor;
        if (edited({"barcolor"})) c->forecolor = barcolor;
        if (colsEdited || rowsEdited) {
            // The text-colour grid never outgrows its 256 colours.
            gridCols = std::clamp(gridCols, 1, 256);
            gridRows = std::clamp(gridRows, 1, 256);
            // The two largest counts the boxes allow, 16 columns and 26 rows, would need 416
            // cells; the rows become 256 / 16 = 16.
            if (gridCols * gridRows > 256) gridRows = std::max(1, 256 / gridCols);
            // Symbol counts of 0 or more come from the PDF417 group and go in as typed; the bound
            // on 256 applies to the grid counts alone.
            if (colsEdited) c->cols = symbolCols >= 0 ? symbolCols : gridCols;
            if (rowsEdited) c->rows = symbolRows >= 0 ? symbolRows : gridRows;
        }
        if (edited({"Offset"})) c->offset = Offset->Text;
        if (stretchEdited) c->horizscaling = stretch;
        if (edited({"Overprintfillchk"})) c->overprintfill = Overprintfillchk->Checked;
        if (outlineEdited) {
            // Without an outline the colour text is emptied and the width set to "0", the value
            // CodePropertyClick tests to show the outline as off.
            c->outcolor = OutlineBox->Checked ? outcolor : String();
            c->pathwidth = OutlineBox->Checked ? width : String("0");
        }
        if (levelEdited) c->PDF417ECLevel = level;
        if (edited({"AutoCheck"})) c->autoerr = AutoCheck->Checked;
        if (edited({"AlignBox"})) c->BarcodeAlign = AlignBox->ItemIndex;
        if (edited({"BarShowfont"})) c->hasText = BarShowfont->Checked;
        // Done at each confirm, not just after an edit, so a code without text ends with an empty
        // title.
        if (!c->hasText) c->SetTitle("");
        if (edited({"BarUpcScale"})) c->upcscale = BarUpcScale->Checked;
        if (edited({"codecolor"})) c->codecolor = codecolor;
        if (edited({"codecolorarr"})) std::copy(codecolorarr, codecolorarr + 256, c->codecolorarr);
        if (edited({"BarnarrowWidth"})) c->autothin = BarnarrowWidth->ItemIndex;
        // Written without a test, since an unedited box left the element's own value in these four
        // variables.
        c->thin = thin;
        c->bh = bh;
        c->offseth = offh;
        c->offsetx1 = offx;
        if (sizeEdited || edited({"bhEdit", "offseth"})) {
            // Height in millimetres: the bars, 0.4, the text and its distance from the bars, with
            // the text's points turned into millimetres by 25.4 / 72. Bars of 10, 9 points and a
            // distance of 1 give 10 + 0.4 + 3.175 + 1 = 14.575. An untouched size, bar height and
            // distance leave h as it is.
            c->h = c->bh + 0.4 + double(float(int(c->FFont->Size) * 25.4 / 72)) + c->offseth;
            undoplace::placemm(c, c->l, c->t, c->w, c->h);
            // The new pixel box is the element's own: the next click on it
            // must not take it for a resize (and round the new height to
            // whole pixels), nor the property grid write the old size back.
            c->oldx = c->Left, c->oldy = c->Top, c->oldw = c->Width, c->oldh = c->Height;
            SmartForm->StretchHandle1->FitFrame();
            undoplace::showgrid(c->l, c->t, c->w, c->h);
        }
        // Comes last because the picture is made from all the fields above; it runs even if
        // nothing was edited.
        c->PaintCode();
    } else if (is(K::moncode)) {
        auto* m = static_cast<TMonCode*>(element);
        const bool sizeEdited = edited({"BarfontSize"});
        // An emptied size box leaves this 8 in place. The element keeps its font size as text, so
        // the number is turned back into a string when stored.
        int size = 8;
        if (sizeEdited && !BarfontSize->Text().IsEmpty() && !TryStrToInt(BarfontSize->Text().Trim(), size))
            return void(refuse(BarfontSize, geti18("342")));
        double thin = m->thin;
        if (edited({"NarrowValue"}) && !TryStrToFloat(NarrowValue->Text().Trim(), thin))
            return void(refuse(NarrowValue, geti18("342")));
        if (source) {
            m->caption = data;
            m->colname = field;
        }
        if (edited({"BarFont"})) m->fontname = BarFont->Text().IsEmpty() ? String("Arial") : String(BarFont->Text);
        if (sizeEdited) m->fontsize = IntToStr(size);
        if (edited({"BarnarrowWidth"})) m->autothin = BarnarrowWidth->ItemIndex;
        m->thin = thin;
        DrawMon128(m);
    } else if (is(K::qrcode)) {
        auto* q = static_cast<TQrCode*>(element);
        if (source) {
            q->caption = data;
            q->colname = field;
        }
        // Pairs each button with the qrtype it stands for; the first checked one is taken. With no
        // button checked the stored type stays.
        const std::pair<TRadioButton*, int> effects[] = {
            {NormalRadio, qrnormal}, {GradientRadio, qrgradient}, {RandomRadio, qrrandom},
            {CrossRadio, qrcross},   {CrossRandRadio, qrrandomcross}};
        if (edited({"NormalRadio", "GradientRadio", "RandomRadio", "CrossRadio", "CrossRandRadio"}))
            for (const auto& [b, t] : effects)
                if (b->Checked) {
                    q->qrtype = t;
                    break;
                }
        TRadioButton* shapes[6] = {RadioShape1, RadioShape2, RadioShape3, RadioShape4, RadioShape5, RadioShape6};
        if (edited({"RadioShape1", "RadioShape2", "RadioShape3", "RadioShape4", "RadioShape5", "RadioShape6"}))
            for (int i = 0; i < 6; ++i)
                if (shapes[i]->Checked) {
                    q->shapetype = i + 1;
                    break;
                }
        if (edited({"overfillprint1"})) q->overfillprint1 = overfillprint1->Checked ? 1 : 0;
        if (edited({"overfillprint2"})) q->overfillprint2 = overfillprint2->Checked ? 1 : 0;
        // A swatch click changes a numeric colour and a colour text, and both are stored: the
        // numbers here and the texts a few lines below. Each is compared under its own key.
        if (edited({"GradientImage"})) q->GradientColor = GradientImage->Canvas()->Brush->Color;
        if (edited({"GradientBox"})) q->GradientDirect = GradientBox->ItemIndex;
        if (edited({"BackImage"})) q->BackColor = BackImage->Canvas()->Brush->Color;
        if (edited({"SquareImage"})) q->SquareColor = SquareImage->Canvas()->Brush->Color;
        if (edited({"forecolor"})) q->forecolor = forecolor;
        if (edited({"backcolor"})) q->backcolor = backcolor;
        if (edited({"squarecolor"})) q->squarecolor = squarecolor;
        if (edited({"randomcolor"})) q->randomcolor = randomcolor;
        if (edited({"gradientcolor"})) q->gradientcolor = gradientcolor;
        if (edited({"ColBox"})) q->color_colname = ColBox->Text;
        if (edited({"LevelBox"})) q->Level = LevelBox->ItemIndex;
        if (edited({"colorarr"})) std::copy(colorarr, colorarr + 256, q->randomcolorarr);
        if (edited({"ColorGrid"})) q->randomnum = ColorGrid->ColCount;
        if (edited({"CrossColorGrid"})) {
            // The grid's single entry covers both counts, so both are written when either changed.
            q->rows = CrossColorGrid->RowCount;
            q->cols = CrossColorGrid->ColCount;
        }
        if (edited({"crosscolor"})) q->crosscolor = crosscolor;
        if (edited({"ForeColor"})) q->ForeColor = ForeColor;
        if (edited({"crosscolorarr"})) std::copy(crosscolorarr, crosscolorarr + 256, q->crosscolorarr);
        // The symbol is drawn with the GS1 choice now made.
        if (edited({"QrcodeCheck"})) q->gs1 = QrcodeCheck->Checked ? 1 : 0;
        q->setdata(q->caption);
    } else if (is(K::randqr)) {
        auto* r = static_cast<TRandQr*>(element);
        if (source) {
            r->caption = data;
            r->colname = field;
        }
        // Once the source was changed to a database field, the text of the data box is not lost:
        // it is stored as the element's url.
        if (!fixed && edited({"RadioButton1", "RadioButton2", "Edit1"})) r->url = Edit1->Text;
        if (edited({"RandomRadio", "CrossRadio"})) r->qrtype = RandomRadio->Checked ? qrrandom : qrcross;
        if (edited({"LevelBox"})) r->Level = LevelBox->ItemIndex;
        if (edited({"CrossColorGrid"})) {
            r->rows = CrossColorGrid->RowCount;
            r->cols = CrossColorGrid->ColCount;
        }
        if (edited({"crosscolor"})) r->crosscolor = crosscolor;
        if (edited({"randomcolor"})) r->randomcolor = randomcolor;
        if (edited({"colorarr"})) std::copy(colorarr, colorarr + 256, r->ramdomcolorarr);
        if (edited({"ColorGrid"})) r->randomnum = ColorGrid->ColCount;
        if (edited({"crosscolorarr"})) {
            std::copy(crosscolorarr, crosscolorarr + 256, r->crosscolorarr);
            // The element keeps the cross colours in two arrays; both take the new cells before
            // setdata runs.
            std::copy(crosscolorarr, crosscolorarr + 256, r->currentcolorarr);
        }
        r->setdata();
    } else if (is(K::datamatrix)) {
        auto* d = static_cast<TMatrxCode*>(element);
        if (source) {
            d->caption = data;
            d->colname = field;
        }
        // For this kind gs1 is a text, "0" or "1", unlike the number a QR code holds; FormShow
        // compares it with "1" in the same way.
        if (edited({"MatrixRadio1", "MatrixRadio2"})) d->gs1 = MatrixRadio1->Checked ? "0" : "1";
        if (edited({"gsForeImage"})) d->ForeColor = gsForeImage->Canvas()->Brush->Color;
        if (edited({"forecolor"})) d->forecolor = forecolor;
        if (edited({"VersionCombo"})) d->ver = VersionCombo->ItemIndex;
        d->setdata(d->caption);
    }
    {
        // The two remembered lists are emptied in one locked step, so whoever takes the same lock
        // finds them both filled or both empty, and colours remembered before this confirm are not
        // reused.
        std::lock_guard<std::mutex> l(colorMemory.lock);
        colorMemory.oldstr.clear();
        colorMemory.oldcolor.clear();
    }
    ModalResult = mrOk;
}

// Loads the selected element by its kind, shows the pages that belong to it and then records the
// state of the boxes. Without exactly one selected element it returns early and the earlier record
// stays, still tied to the element it was made from.
void TBardataBind::FormShow(TObject*)
{
    if (!SmartForm || !SmartForm->StretchHandle1 || SmartForm->StretchHandle1->GetChildCount() != 1) return;
    TControl* element = SmartForm->StretchHandle1->GetChildControl(0);
    using K = ElementKind;
    const ElementKindEntry* entry = elementkind(element);
    const auto is = [entry](ElementKind k) { return entry && entry->kind == k; };
    if (is(K::barcode)) {
        loadOneDimensional(static_cast<TMyCode*>(element));
    } else if (is(K::moncode)) {
        auto* m = static_cast<TMonCode*>(element);
        showCodePages();
        // This kind has one type and always shows its text, so the list stands at index 12 and
        // both controls are locked.
        BarType->ItemIndex = 12;
        BarType->Enabled = false;
        BarFont->Text = m->fontname;
        BarfontSize->Text = m->fontsize;
        NarrowValue->Text = FloatToStr(m->thin);
        BarnarrowWidth->ItemIndex = m->autothin;
        BarShowfont->Checked = true;
        enableGroup(GroupBox1, true);
        enableGroup(GroupBox2, true);
        BarnarrowWidthChange(this);
        enableGroup(GroupBox3, false);
        BarShowfont->Enabled = false;
        BarType->Visible = true;
    } else if (iskind(element, {K::qrcode, K::randqr})) {
        loadQr(element);
    } else if (is(K::datamatrix)) {
        auto* d = static_cast<TMatrxCode*>(element);
        // QR and Data Matrix elements share the forecolor member. It has to be loaded before the
        // record is taken; a text left by another element would otherwise be compared and stored
        // as this one's.
        forecolor = d->forecolor;
        fill(gsForeImage, d->ForeColor);
        GroupBox5->Visible = true;
        GroupBox6->Visible = false;
        TabSheet1->Visible = false;
        TabSheet1->TabVisible = false;
        TabSheet2->TabVisible = false;
        TabSheet2->Visible = false;
        Datamatrix->TabVisible = true;
        Datamatrix->Visible = true;
        BarType->Visible = false;
        // The stored number is the position in kMatrixSizeNames, with 0 for automatic size.
        VersionCombo->ItemIndex = d->ver;
        (d->gs1 == "1" ? MatrixRadio2 : MatrixRadio1)->Checked = true;
        for (int i = 0; i < GroupBox1->ControlCount(); ++i) GroupBox1->GetControl(i)->Enabled = false;
        enableGroup(GroupBox2, false);
        enableGroup(GroupBox3, false);
    } else {
        TabSheet1->Visible = true;
        TabSheet1->TabVisible = true;
        TabSheet2->TabVisible = false;
        TabSheet2->Visible = false;
        BarType->Enabled = true;
        BarType->Visible = true;
    }
    // What the user will see: the confirm writes what differs from it.
    loaded_ = entries();
    // Set together with the record and used as a plain address to compare; the dialog does not own
    // the element.
    loadedFor_ = element;
}

namespace {

// The colour the colour window gave back, as the dialog's colour strings
// hold it: the four CMYK percentages of a CMYK pick, otherwise the bytes of
// the colour value (red lowest).
String pickedColour()
{
    if (ColorForm->colortype == 2)
        return IntToStr(ColorForm->val1) + "_" + IntToStr(ColorForm->val2) + "_" + IntToStr(ColorForm->val3) + "_" +
               IntToStr(ColorForm->val4);
    const TColor c = ColorForm->color;
    // A colour value of 0x0080FF gives "255_128_0". Three parts mean red, green and blue and four
    // mean CMYK; editCell tells the two apart by that number of parts.
    return IntToStr(int(c & 0xFF)) + "_" + IntToStr(int((c >> 8) & 0xFF)) + "_" + IntToStr(int((c >> 16) & 0xFF));
}

// An empty list gives no entries, while a separator at the end gives an empty last one.
// "0_0_0_100" split at "_" gives four parts. The separator has to be a single character, because
// just one is skipped after each match.
std::vector<String> splitList(const String& list, const char* sep)
{
    std::vector<String> out;
    if (list.IsEmpty()) return out;
    String rest = list;
    for (int at = rest.Pos(sep); at > 0; at = rest.Pos(sep)) {
        out.push_back(rest.SubString(1, at - 1));
        rest = rest.SubString(at + 1, rest.Length());
    }
    out.push_back(rest);
    return out;
}

String joinList(const std::vector<String>& entries)
{
    String out;
    for (size_t i = 0; i < entries.size(); ++i) out += (i ? ":" : "") + entries[i];
    return out;
}

// Both stand for black, in the form each grid uses: three parts for the QR colour grids and four
// CMYK percentages for the text colours.
constexpr const char* kRgbBlack = "0_0_0";
constexpr const char* kCmykBlack = "0_0_0_100";

// Black lines at the top and left and white ones at the right and bottom make the cell look
// pressed in. They are drawn after the filled rectangle, which would otherwise cover them.
void sunkenCell(TStringGrid* grid, TColor colour, const TRect& r)
{
    TCanvas* cv = grid->Canvas();
    cv->Brush->Color = colour;
    cv->Rectangle(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    cv->Pen->Color = clBlack;
    cv->MoveTo(r.Left + 1, r.Top + 1);
    cv->LineTo(r.Right - 1, r.Top + 1);
    cv->MoveTo(r.Left + 1, r.Top + 1);
    cv->LineTo(r.Left + 1, r.Bottom - 1);
    cv->Pen->Color = clWhite;
    cv->MoveTo(r.Right - 1, r.Top + 1);
    cv->LineTo(r.Right - 1, r.Bottom - 1);
    cv->MoveTo(r.Left + 1, r.Bottom - 1);
    cv->LineTo(r.Right - 1, r.Bottom - 1);
}

}  // namespace

// Enables the controls that the given effect uses. The effect is the column of the table, so it
// must be 0 to 4, the numbers the five click handlers pass.
void TBardataBind::effectEnabling(int effect)
{
    // 1 enabled, 0 disabled, -1 left as the previous effect set it; columns:
    // normal, gradient, random, cross, cross random.
    struct Row {
        std::vector<TControl*> controls;
        signed char on[5];
    };
    const Row table[] = {
        {{GroupBox6, ColorGrid, Label1}, {0, 0, 1, 0, 1}},
        {{GroupBox8, Label9}, {1, 1, 0, 0, 0}},
        {{ForeImage}, {1, -1, -1, -1, -1}},
        {{Label10, Label11, GradientBox}, {0, 1, 0, 0, 0}},
        {{GradientImage}, {0, 1, -1, -1, -1}},
        {{GroupBox9, Label15, Label20}, {0, 0, 0, 1, 0}},
        {{CrossColorGrid}, {-1, -1, -1, 1, -1}},
        {{CurveBtn}, {0, 1, 0, -1, 0}},
    };
    // A negative entry skips the whole row. ForeImage, for example, is switched on by the normal
    // effect, and the four other effects leave it as it is.
    for (const Row& r : table)
        if (r.on[effect] >= 0)
            for (TControl* c : r.controls) c->Enabled = r.on[effect] == 1;
}

void TBardataBind::NormalRadioClick(TObject*) { effectEnabling(0); }
void TBardataBind::GradientRadioClick(TObject*) { effectEnabling(1); }
void TBardataBind::RandomRadioClick(TObject*) { effectEnabling(2); }
void TBardataBind::CrossRadioClick(TObject*) { effectEnabling(3); }
void TBardataBind::CrossRandRadioClick(TObject*) { effectEnabling(4); }

// Common handler of the five count boxes: takes the typed count as columns or rows, sets the grid
// and resets every colour of it to black. The reset is needed because a cell's index depends on
// the number of columns, so old colours would land in other cells.
void TBardataBind::resizeGrid(TStringGrid* grid, TEdit* box, bool columns, int most, String& list, TColor* cells,
                              const char* deflt)
{
    // While a loader fills the boxes quietBoxes_ is above 0 and nothing may be reset. An emptied
    // box, or a text that is no number, also leaves grid and colours alone, so the user can clear
    // the box and type anew.
    if (quietBoxes_ || box->Text().IsEmpty()) return;
    int n = 0;
    if (!TryStrToInt(box->Text().Trim(), n)) return;
    // A count outside 1 to most is replaced, not cut to the limit: 20 in ColorNum gives 4 columns,
    // and 20 in ColNum gives 2.
    if (n < 1 || n > most) n = grid == ColorGrid ? 4 : 2;
    int cols = columns ? n : grid->ColCount;
    int rows = columns ? grid->RowCount : n;
    // Rows that gave way to the 256 colours come back with fewer columns:
    // the grid follows its row box, as the confirm does.
    int typedRows = 0;
    // Example: 16 columns cut 26 typed rows to 16; going back to 4 columns brings the 26 rows
    // back, since 4 x 26 = 104 cells fit. The limit of 26 is the one CodeRowNumChange passes.
    if (columns && grid == CodeColorGrid && TryStrToInt(CodeRowNum->Text().Trim(), typedRows) && typedRows >= 1 &&
        typedRows <= 26)
        rows = typedRows;
    // The cell colours live in 256 entries: rows give way first.
    if (cols * rows > 256) rows = std::max(1, 256 / cols);
    grid->ColCount = cols;
    grid->RowCount = rows;
    // The list gets one entry for each visible cell and the array is cleared in full. Both mean
    // black, so what is drawn and what is stored agree.
    std::vector<String> entries(size_t(cols * rows), String(deflt));
    list = joinList(entries);
    std::fill(cells, cells + 256, TColor(0));
    grid->Invalidate();
}

// Rounds to two decimals for display, so 12.3456 is shown as 12.35. The confirm keeps the
// element's exact height unless this box is edited.
void TBardataBind::showBarHeight(double bh) { bhEdit->Text = FloatToStr(RoundTo(bh, -2)); }

void TBardataBind::ColorNumChange(TObject*) { resizeGrid(ColorGrid, ColorNum, true, 16, randomcolor, colorarr, kRgbBlack); }
void TBardataBind::ColNumChange(TObject*)
{
    resizeGrid(CrossColorGrid, ColNum, true, 16, crosscolor, crosscolorarr, kRgbBlack);
}
void TBardataBind::RowNumChange(TObject*)
{
    resizeGrid(CrossColorGrid, RowNum, false, 16, crosscolor, crosscolorarr, kRgbBlack);
}
void TBardataBind::CodeColNumChange(TObject*)
{
    resizeGrid(CodeColorGrid, CodeColNum, true, 16, codecolor, codecolorarr, kCmykBlack);
}
void TBardataBind::CodeRowNumChange(TObject*)
{
    resizeGrid(CodeColorGrid, CodeRowNum, false, 26, codecolor, codecolorarr, kCmykBlack);
}

void TBardataBind::ColorGridDrawCell(TObject*, int ACol, int, TRect Rect, TGridDrawState)
{
    // One row, so the column is the index. The test keeps the read inside the array of 256.
    if (ACol >= 0 && ACol < 256) sunkenCell(ColorGrid, colorarr[ACol], Rect);
}

void TBardataBind::CrossColorGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState)
{
    // Cells are numbered row by row: with 5 columns, column 2 of row 1 is cell 7. editCell uses
    // the same formula, and the two have to agree for a picked colour to show in the cell that was
    // clicked.
    const int i = ARow * CrossColorGrid->ColCount + ACol;
    if (i >= 0 && i < 256) sunkenCell(CrossColorGrid, crosscolorarr[i], Rect);
}

void TBardataBind::CodeColorGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState)
{
    const int i = ARow * CodeColorGrid->ColCount + ACol;
    if (i >= 0 && i < 256) sunkenCell(CodeColorGrid, codecolorarr[i], Rect);
}

// Lets the user pick the colour of the selected cell and stores it in both forms, the entry of the
// text list and the number in the array. Nothing is changed when there is no colour window, no
// selected cell, an index past the array, or the pick is cancelled.
void TBardataBind::editCell(TStringGrid* grid, String& list, TColor* cells, const char* deflt, bool oneRow)
{
    if (!ColorForm) return;
    const int index = oneRow ? grid->Col : grid->Row * grid->ColCount + grid->Col;
    if (grid->Col < 0 || grid->Row < 0 || index >= 256) return;
    // A list loaded shorter than its grid gets the default for its missing cells.
    std::vector<String> entries = splitList(list, ":");
    // Also covers the clicked index itself. A 3 x 2 grid with a list of two entries grows to six,
    // four of them the default, so the entry of the cell can be read and written.
    const size_t cellCount = size_t(std::max(grid->ColCount * (oneRow ? 1 : grid->RowCount), index + 1));
    if (entries.size() < cellCount) entries.resize(cellCount, String(deflt));
    if (grid == CrossColorGrid && CustomizedColor) CustomizedColor->colorstr = entries[size_t(index)];
    if (grid == CodeColorGrid) {
        // Presets the colour window with the cell's present CMYK values. Four parts that all parse
        // as whole numbers are required; otherwise the window opens with colour type 1 and its
        // values as they were.
        const std::vector<String> parts = splitList(entries[size_t(index)], "_");
        int v[4] = {0, 0, 0, 0};
        bool cmyk = parts.size() == 4;
        for (size_t k = 0; cmyk && k < 4; ++k) cmyk = TryStrToInt(parts[k], v[k]);
        if (cmyk) {
            ColorForm->val1 = v[0], ColorForm->val2 = v[1], ColorForm->val3 = v[2], ColorForm->val4 = v[3];
            ColorForm->colortype = 2;
        } else {
            ColorForm->colortype = 1;
        }
    }
    // The padded list is still a local copy at this point, so cancelling leaves list and cells
    // untouched.
    if (ColorForm->ShowModal() != mrOk) return;
    cells[index] = ColorForm->color;
    entries[size_t(index)] = pickedColour();
    list = joinList(entries);
    grid->Invalidate();
}

void TBardataBind::ColorGridDblClick(TObject*) { editCell(ColorGrid, randomcolor, colorarr, kRgbBlack, true); }
void TBardataBind::CrossColorGridDblClick(TObject*)
{
    editCell(CrossColorGrid, crosscolor, crosscolorarr, kRgbBlack, false);
}
void TBardataBind::CodeColorGridDblClick(TObject*)
{
    editCell(CodeColorGrid, codecolor, codecolorarr, kCmykBlack, false);
}

// Shows the colour window and, after an accepted pick, paints the swatch and sets the colour text.
// A true result also tells the caller that ColorForm exists, which lets the click handlers read
// its numeric colour without a test of their own.
bool TBardataBind::pickSwatch(TImage* swatch, String& colour)
{
    if (!ColorForm || ColorForm->ShowModal() != mrOk) return false;
    fill(swatch, ColorForm->color);
    colour = pickedColour();
    return true;
}

void TBardataBind::BackImageClick(TObject*) { pickSwatch(BackImage, backcolor); }
void TBardataBind::SquareImageClick(TObject*) { pickSwatch(SquareImage, squarecolor); }
void TBardataBind::GradientImageClick(TObject*) { pickSwatch(GradientImage, gradientcolor); }
void TBardataBind::OutlineImageClick(TObject*) { pickSwatch(OutlineImage, outcolor); }
void TBardataBind::ForeImageClick(TObject*)
{
    if (pickSwatch(ForeImage, forecolor)) ForeColor = ColorForm->color;
}
// Writes the same two members as ForeImageClick; a dialog showing serves one kind of element, so
// the two swatches do not compete within it.
void TBardataBind::gsForeImageClick(TObject*)
{
    if (pickSwatch(gsForeImage, forecolor)) ForeColor = ColorForm->color;
}
void TBardataBind::BarImageClick(TObject*)
{
    if (pickSwatch(BarImage, barcolor)) BarColor = ColorForm->color;
}

void TBardataBind::LinewidthBoxChange(TObject*)
{
    const String t = LinewidthBox->Text;
    // Stops on the "none" item and on a text that already has its unit. The second test also ends
    // the matter if setting the text below raises the change event again.
    if (t == noOutlineWidth() || t.Pos("pt")) return;
    // The caret stays where the user types, before the unit, so that "0.1"
    // typed key by key ends as "0.1 pt".
    QLineEdit* typing = LinewidthBox->Combo()->lineEdit();
    const int at = typing ? typing->cursorPosition() : t.Length();
    LinewidthBox->Text = t + " pt";
    if (typing) typing->setCursorPosition(at);
}

void TBardataBind::LinewidthBoxKeyPress(TObject* Sender, WideChar& Key)
{
    // Enter (13) completes the unit for a text that still lacks it; other keys pass through
    // unchanged.
    if (Key == 13) LinewidthBoxChange(Sender);
}

// Opens the curve editor for the selected element. It takes a QR code only, because owner is set
// through a cast to TQrCode that the kind test has to justify.
void TBardataBind::CurveBtnClick(TObject*)
{
    if (!GradientCurve) return;
    GradientCurve->p = p;
    if (!SmartForm || !SmartForm->StretchHandle1 || SmartForm->StretchHandle1->GetChildCount() != 1) return;
    TControl* element = SmartForm->StretchHandle1->GetChildControl(0);
    if (!iskind(element, ElementKind::qrcode)) return;
    // The editor follows this element: when it is freed the editor hides.
    GradientCurve->owner = static_cast<TQrCode*>(element);
    GradientCurve->Show();
}

// Compare with this rather than a fixed word, since the text depends on the language; it is empty
// while the list has no items.
String TBardataBind::noOutlineWidth() const
{
    return LinewidthBox->Items()->Count() ? LinewidthBox->Items()->Strings[0] : String();
}

TBardataBind::~TBardataBind() = default;

namespace {
// Guards published, which is written and copied out under this lock.
std::mutex publishedLock;
BarcodeEnvironment published;
// The innermost job page of the current thread, null outside a job. It points at an object owned
// elsewhere, and each thread sees just its own.
thread_local const BarcodeJobPage* jobPage = nullptr;
}  // namespace

void publishBarcodeEnvironment(const BarcodeEnvironment& env)
{
    std::lock_guard<std::mutex> l(publishedLock);
    published = env;
}

// Returns a copy, so the caller can go on using it without the lock while another environment is
// published.
BarcodeEnvironment publishedBarcodeEnvironment()
{
    std::lock_guard<std::mutex> l(publishedLock);
    return published;
}

// Makes this page the current one for the thread as long as the object lives, and remembers the
// page it replaces. Pages may be nested but have to end in reverse order on the thread that made
// them. The colour memory is kept as a bare pointer and must outlive the object.
BarcodeJobPage::BarcodeJobPage(double width, double height, barcodes::BarColorMemory* colours)
    : outer_(jobPage), width_(width), height_(height), colours_(colours)
{
    jobPage = this;
}

BarcodeJobPage::~BarcodeJobPage() { jobPage = outer_; }

// Null when no job runs on this thread, or when the job was given no colour memory.
barcodes::BarColorMemory* BarcodeJobPage::colours() { return jobPage ? jobPage->colours_ : nullptr; }

// Without a job page the result is false and both arguments keep their values.
bool BarcodeJobPage::current(double& width, double& height)
{
    if (!jobPage) return false;
    width = jobPage->width_;
    height = jobPage->height_;
    return true;
}

// Builds the environment for one drawing: the dialog's own source if one is set, otherwise the
// published copy, with the live zoom put in. A job page on this thread then replaces the page
// size. A zoom of 0 or less counts as 1.
BarcodeEnvironment TBardataBind::currentEnvironment() const
{
    BarcodeEnvironment env = environment ? environment() : publishedBarcodeEnvironment();
    // Read at every call: the zoom changes while the designer runs, and each
    // job draws its own page.
    env.zoom = bl > 0 ? bl : 1;
    if (jobPage) {
        env.pdf.pageWidth = jobPage->width_;
        env.pdf.pageHeight = jobPage->height_;
    }
    return env;
}

void TSmartForm::bindcodeproperty()
{
    CodeProperty->OnClick = [this](TObject* s) { CodePropertyClick(s); };
}

// Opens the properties of the single selected element. For the code kinds it fills the source and
// the settings that FormShow does not load, then shows the dialog; for the other kinds it hands
// over to their own property windows. As the filling happens before the showing, the record made
// there includes it and none of it counts as an edit.
void TSmartForm::CodePropertyClick(TObject*)
{
    if (!StretchHandle1 || StretchHandle1->GetChildCount() != 1 || !BardataBind) return;
    TControl* element = StretchHandle1->GetChildControl(0);
    using K = ElementKind;
    const ElementKindEntry* entry = elementkind(element);
    const auto is = [entry](ElementKind k) { return entry && entry->kind == k; };
    TBardataBind* d = BardataBind;
    // An empty field name means fixed data, shown in the data box; otherwise the field name is
    // shown and the database choice checked. The confirm stores an empty field name for fixed
    // data, which keeps this test valid.
    auto source = [d](const String& colname, const String& caption) {
        if (colname.IsEmpty()) {
            d->Edit1->Text = caption;
            d->RadioButton1->Checked = true;
            d->RadioButton2->Checked = false;
        } else {
            d->Colname->Text = colname;
            d->RadioButton1->Checked = false;
            d->RadioButton2->Checked = true;
        }
    };
    if (is(K::barcode)) {
        auto* c = static_cast<TMyCode*>(element);
        d->BarType->ItemIndex = c->FBarcodeType;
        source(c->colname, c->FCaption);
        d->BarFont->Text = c->FFont->Name;
        d->BarfontSize->Text = IntToStr(int(c->FFont->Size));
        d->BarColor = c->FFont->Color;
        d->Offset->Text = c->offset;
        d->showBarHeight(c->bh);
        d->Overprintfillchk->Checked = c->overprintfill;
        d->BarShowfont->Checked = c->hasText;
        d->BarUpcScale->Checked = c->upcscale;
        // Width "0" means no outline. A stored "0.25" is shown as "0.25 pt", and the confirm cuts
        // that unit off again.
        if (c->pathwidth != "0") {
            d->OutlineBox->Checked = true;
            d->LinewidthBox->Text = c->pathwidth + " pt";
            d->outcolor = c->outcolor;
        } else {
            // Takes the language key that also gave the first item of the width box, so that
            // noOutlineWidth recognises the text as "none".
            d->LinewidthBox->Text = geti18("331");
            d->outcolor = "0_0_0_0";
            d->OutlineBox->Checked = false;
        }
    } else if (is(K::moncode)) {
        auto* m = static_cast<TMonCode*>(element);
        d->BarType->ItemIndex = 12;
        source(m->colname, m->caption);
        d->BarFont->Text = m->fontname;
        d->BarfontSize->Text = m->fontsize;
        d->BarShowfont->Checked = true;
    } else if (is(K::qrcode)) {
        auto* q = static_cast<TQrCode*>(element);
        d->BarType->ItemIndex = 12;
        source(q->colname, q->caption);
        d->overfillprint1->Checked = q->overfillprint1 == 1;
        d->overfillprint2->Checked = q->overfillprint2 == 1;
        d->BarShowfont->Checked = false;
        d->p = q->p;
    } else if (iskind(element, {K::randqr, K::datamatrix})) {
        d->BarType->ItemIndex = 12;
        // The two kinds have no common type with these fields, so each is read through its own
        // class.
        if (auto* r = dynamic_cast<TRandQr*>(element))
            source(r->colname, r->caption);
        else if (auto* m = dynamic_cast<TMatrxCode*>(element))
            source(m->colname, m->caption);
        d->BarShowfont->Checked = false;
    } else if (iskind(element, {K::randline, K::randgrid, K::curvetext, K::picture})) {
        // These kinds have no place in this dialog, so the method returns here instead of reaching
        // ShowModal.
        otherpropertyclick(element, entry->classname);
        return;
    } else if (is(K::richtext)) {
        richpropertyclick(element);
        return;
    } else {
        return;
    }
    // FormShow runs during this call and the confirm writes to the element itself, so the result
    // needs no handling.
    d->ShowModal();
}
