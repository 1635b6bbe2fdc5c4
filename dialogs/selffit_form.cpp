// The text and paragraph window. Its colour cells are edited through the
// colour window; the number boxes are checked together before OK, so the
// property command that reads them back never meets a box it cannot convert.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "dialogs/selffit_form.h"

#include <QTableView>

#include <algorithm>
#include <vector>

#include "base/i18.h"
#include "dialogs/box_checks.h"
#include "model/element_colors.h"
#include "vcl/dialogs.h"

// Builds the text and paragraph window and handles its colour cells, number boxes and two buttons.
// The constructor creates the controls, sets their defaults and connects the handlers. Rainbow
// colours live twice, as the text list codecolor and the screen colours codecolorarr, and both are
// edited in place under the same cell index. Digit colours are edited in digits_, which FormShow
// copies from numcolor and ConfirmBtnClick copies back. Both grids go through editentry, which
// shows ColorForm modally and rewrites one entry of a colon-separated list.
TSelfFitForm* SelfFitForm = nullptr;

namespace {

// Four parts mark an ink colour and three parts a red, green, blue one; editentry tells the two
// kinds apart by this count.
const char* const Black = "0_0_0_100";
// The square of this side, 256, is the length of codecolorarr, so a larger side would need a
// longer array too.
constexpr int GridSide = 16;  // the rainbow grid's largest column or row count

template <class C>
C* captioned(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int w, int h,
             const String& caption)
{
    C* c = MakeControl<C>(owner, parent, name, l, t, w, h);
    c->Caption = caption;
    return c;
}

// The text starts 4 pixels below t, so a label and the box beside it can be given the same t and
// still look level.
void label(TComponent* owner, TWinControl* parent, const char* name, int l, int t, const String& text)
{
    captioned<TLabel>(owner, parent, name, l, t + 4, 0, 0, text);
}

TComboBox* droplist(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int w,
                    std::initializer_list<String> items)
{
    auto* c = MakeControl<TComboBox>(owner, parent, name, l, t, w, 22);
    c->Style = csDropDownList;
    for (const String& s : items) c->Items()->Add(s);
    // Selected after the items are in, so the list starts on its first entry. The order of items
    // fixes the index that each choice stands for.
    c->ItemIndex = 0;
    return c;
}

TSpinEdit* spin(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int value)
{
    auto* c = MakeControl<TSpinEdit>(owner, parent, name, l, t, 80, 22);
    c->Value = value;
    return c;
}

// Splits a colour list at its colons. Empty parts are kept, so an entry's position stays its cell
// index.
std::vector<String> entries(const String& list)
{
    std::vector<String> out;
    // Splitting an empty string would give one empty entry, not none, and the list would seem to
    // hold a colour.
    if (list.IsEmpty()) return out;
    for (const QString& p : list.qt().split(':')) out.push_back(String(p));
    return out;
}

// The reverse of entries: an empty vector gives an empty string, and no colon follows the last
// entry.
String joined(const std::vector<String>& list)
{
    QStringList q;
    for (const String& s : list) q << s.qt();
    return String(q.join(':'));
}

// Entry `index` of `list` edited through the colour window, the list first
// padded with black to hold it. False when the window was not confirmed
// (the list is then left as it was).
bool editentry(String& list, int index, TColor& shown)
{
    // Without a colour window there is nothing to ask, and a negative index, as from a grid with
    // no current cell, names no entry.
    if (!ColorForm || index < 0) return false;
    std::vector<String> e = entries(list);
    // A list shorter than the grid is allowed: the missing entry is offered as black, as the
    // padding below would store it.
    const String old = index < int(e.size()) ? e[index] : String(Black);
    const QStringList p = old.qt().split('_');
    // "0_0_0_100" has four parts and opens the window with its four ink values; "255_128_0" has
    // three and opens it by screen colour alone. A part that is no number is read as 0.
    if (p.size() == 4) {
        ColorForm->colortype = 2;
        ColorForm->val1 = p[0].toInt(), ColorForm->val2 = p[1].toInt();
        ColorForm->val3 = p[2].toInt(), ColorForm->val4 = p[3].toInt();
    } else {
        ColorForm->colortype = 1;
    }
    ColorForm->color = colortexttocolor(old);
    if (ColorForm->ShowModal() != mrOk) return false;
    // Padding waits until the window is confirmed. With two entries and index 4 the list grows to
    // five, entries 2 and 3 becoming black and entry 4 taking the new colour.
    if (int(e.size()) <= index) e.resize(index + 1, String(Black));
    shown = ColorForm->color;
    if (ColorForm->colortype == 2) {
        e[index] = IntToStr(ColorForm->val1) + "_" + IntToStr(ColorForm->val2) + "_" + IntToStr(ColorForm->val3) +
                   "_" + IntToStr(ColorForm->val4);
    } else {
        // A TColor holds red in its lowest byte, then green, then blue. 0x0080FF gives 255, 128
        // and 0, stored as "255_128_0". The shifts bind tighter than the masks, so no brackets are
        // needed.
        const int c = int(ColorForm->color);
        e[index] = IntToStr(c & 255) + "_" + IntToStr(c >> 8 & 255) + "_" + IntToStr(c >> 16 & 255);
    }
    // The list is replaced as a whole after the entry is built, and both early returns come before
    // it.
    list = joined(e);
    return true;
}

// A colour cell in a sunken frame.
void drawcell(TStringGrid* g, const TRect& r, TColor c)
{
    TCanvas* cv = g->Canvas();
    // The whole cell is cleared first, since the frame lines and the inner rectangle leave a
    // margin uncovered.
    cv->Brush->Color = clBtnFace;
    cv->FillRect(r);
    // Grey on the left and top with white on the right and bottom makes the cell look sunken.
    cv->Pen->Color = clGray;
    cv->MoveTo(r.Left + 1, r.Bottom - 2);
    cv->LineTo(r.Left + 1, r.Top + 1);
    cv->LineTo(r.Right - 1, r.Top + 1);
    cv->Pen->Color = clWhite;
    cv->MoveTo(r.Right - 2, r.Top + 2);
    cv->LineTo(r.Right - 2, r.Bottom - 2);
    cv->LineTo(r.Left + 1, r.Bottom - 2);
    cv->Brush->Color = c;
    // The inset of 3 pixels on each side keeps the colour off the frame lines.
    cv->FillRect(TRect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3));
}

// A whole number in [low, high] in the box, or the message of its fault
// (342 when it is no number, 334 with the upper bound when out of range).
bool inrange(TWinControl* box, int low, int high)
{
    // The converted number is dropped; callers here need just the verdict.
    int v = 0;
    return wholebox(box, low, high, v);
}

}  // namespace

void TSelfFitForm::gridsize(int& cols, int& rows)
{
    // Both counts are changed in place: 20 columns and 0 rows become 16 and 1.
    cols = std::clamp(cols, 1, GridSide);
    rows = std::clamp(rows, 1, GridSide);
}

TSelfFitForm::TSelfFitForm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "SelfFitForm";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    ClientWidth = 640;
    ClientHeight = 540;
    i18reader f;
    const String none = f.text("331", "无");
    Caption = "文本与段落";
    // Ten entries, one for each digit from 0 to 9, matching the ten columns of NumColorGrid.
    numcolor = joined(std::vector<String>(10, String(Black)));

    FitGroup = captioned<TGroupBox>(this, this, "FitGroup", 8, 8, 304, 196, "文本适应");
    const char* fits[7] = {"不适应", "向上延展", "向下延展", "多行垂直居中", "单行自动缩小", "单行自动扩满", "单行自适应"};
    // Pointers to the members let the loop fill them in order, so button i + 1 carries text i and
    // sits 24 pixels below the one before it.
    TRadioButton** fitbuttons[7] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4,
                                    &RadioButton5, &RadioButton6, &RadioButton7};
    for (int i = 0; i < 7; ++i) {
        const String name = "RadioButton" + IntToStr(i + 1);
        *fitbuttons[i] = captioned<TRadioButton>(this, FitGroup, name.toStdString().c_str(), 12, 20 + 24 * i, 280,
                                                 20, fits[i]);
    }
    // Radio buttons exclude one another within their parent, so each group box needs a default of
    // its own.
    RadioButton7->Checked = true;

    ParagraphGroup = captioned<TGroupBox>(this, this, "ParagraphGroup", 8, 210, 304, 322, "段落");
    label(this, ParagraphGroup, "AlignLabel", 12, 20, "对齐方式");
    AlignBox = droplist(this, ParagraphGroup, "AlignBox", 120, 20, 170, {"左对齐", "居中对齐", "右对齐"});
    label(this, ParagraphGroup, "AlignVLabel", 12, 48, "垂直位置");
    AlignVBox = droplist(this, ParagraphGroup, "AlignVBox", 120, 48, 170, {"上部", "居中", "底部"});
    label(this, ParagraphGroup, "DirectionLabel", 12, 76, "文字方向");
    ComboBox1 = droplist(this, ParagraphGroup, "ComboBox1", 120, 76, 170, {"水平", "垂直"});
    label(this, ParagraphGroup, "LetterSpaceLabel", 12, 104, "字间距(%)");
    LetterSpace = spin(this, ParagraphGroup, "LetterSpace", 120, 104, 0);
    label(this, ParagraphGroup, "RowSpaceLabel", 12, 132, "行间距(%)");
    RowSpace = spin(this, ParagraphGroup, "RowSpace", 120, 132, 20);
    label(this, ParagraphGroup, "HorizScaleLabel", 12, 160, "水平缩放(%)");
    HorizScale = spin(this, ParagraphGroup, "HorizScale", 120, 160, 100);
    label(this, ParagraphGroup, "AngleLabel", 12, 188, "字符旋转角度");
    Angle = MakeControl<TEdit>(this, ParagraphGroup, "Angle", 120, 188, 80, 22);
    Angle->Text = "0";
    label(this, ParagraphGroup, "RotateLabel", 12, 216, "文本旋转角度");
    Rotate = MakeControl<TEdit>(this, ParagraphGroup, "Rotate", 120, 216, 80, 22);
    Rotate->Text = "0";
    label(this, ParagraphGroup, "TransLabel", 12, 244, "透明度(%)");
    TransEdit = MakeControl<TEdit>(this, ParagraphGroup, "TransEdit", 120, 244, 80, 22);
    TransEdit->Text = "0";
    Overprintfillchk = captioned<TCheckBox>(this, ParagraphGroup, "Overprintfillchk", 210, 244, 80, 20, "叠印");
    RotateCheck = captioned<TCheckBox>(this, ParagraphGroup, "RotateCheck", 12, 274, 100, 20, "圆形排列");
    RotateDir = droplist(this, ParagraphGroup, "RotateDir", 120, 272, 170, {"顺时针", "逆时针"});

    RainbowGroup = captioned<TGroupBox>(this, this, "RainbowGroup", 320, 8, 312, 150, "彩虹文字");
    RadioNone = captioned<TRadioButton>(this, RainbowGroup, "RadioNone", 12, 20, 80, 20, none);
    RandomChk = captioned<TRadioButton>(this, RainbowGroup, "RandomChk", 100, 20, 90, 20, "随机色");
    GradientChk = captioned<TRadioButton>(this, RainbowGroup, "GradientChk", 200, 20, 90, 20, "渐变色");
    RadioNone->Checked = true;
    label(this, RainbowGroup, "CodeRowLabel", 12, 46, "颜色组数");
    CodeRowNum = MakeControl<TEdit>(this, RainbowGroup, "CodeRowNum", 80, 46, 60, 22);
    label(this, RainbowGroup, "CodeColLabel", 160, 46, "每组颜色数");
    CodeColNum = MakeControl<TEdit>(this, RainbowGroup, "CodeColNum", 240, 46, 60, 22);
    for (TEdit* e : {CodeRowNum, CodeColNum}) {
        e->NumbersOnly = true;
        e->Text = "1";
    }
    CodeColorGrid = MakeControl<TStringGrid>(this, RainbowGroup, "CodeColorGrid", 12, 76, 288, 66);
    CodeColorGrid->FixedCols = 0;
    CodeColorGrid->FixedRows = 0;
    CodeColorGrid->DefaultColWidth = 18;
    CodeColorGrid->DefaultRowHeight = 18;
    CodeColorGrid->ColCount = 1;
    CodeColorGrid->RowCount = 1;
    codecolor = Black;
    // Connected after the boxes got their "1" and the grid exists: resizegrid uses CodeColorGrid,
    // and setting the text earlier with a handler in place would reach a null pointer.
    CodeColNum->OnChange = [this](TObject* s) { CodeColNumChange(s); };
    CodeRowNum->OnChange = [this](TObject* s) { CodeRowNumChange(s); };
    CodeColorGrid->OnDrawCell = [this](TObject* s, int c, int r, TRect rc, TGridDrawState st) {
        CodeColorGridDrawCell(s, c, r, rc, st);
    };

    WarpGroup = captioned<TGroupBox>(this, this, "WarpGroup", 320, 164, 312, 80, "变形文字");
    patternBox = droplist(this, WarpGroup, "patternBox", 12, 20, 120, {none, "弧形", "拱形字符", "波浪形"});
    label(this, WarpGroup, "RAngleLabel", 144, 20, "弯曲角度(度)");
    RAngle = MakeControl<TEdit>(this, WarpGroup, "RAngle", 240, 20, 60, 22);
    RAngle->Text = "0";
    AntiCheck = captioned<TCheckBox>(this, WarpGroup, "AntiCheck", 12, 50, 120, 20, "防伪文字");
    SupCheck = captioned<TCheckBox>(this, WarpGroup, "SupCheck", 144, 50, 120, 20, "上标");

    DigitGroup = captioned<TGroupBox>(this, this, "DigitGroup", 320, 250, 312, 128, "彩色数字");
    ColorRadio0 = captioned<TRadioButton>(this, DigitGroup, "ColorRadio0", 12, 20, 290, 20, none);
    ColorRadio1 = captioned<TRadioButton>(this, DigitGroup, "ColorRadio1", 12, 42, 290, 20, "启用交叉色二维码");
    ColorRadio2 = captioned<TRadioButton>(this, DigitGroup, "ColorRadio2", 12, 64, 150, 20, "选择颜色匹配字段");
    ColorRadio0->Checked = true;
    ColBox = MakeControl<TComboBox>(this, DigitGroup, "ColBox", 170, 64, 130, 22);
    NumColorGrid = MakeControl<TStringGrid>(this, DigitGroup, "NumColorGrid", 12, 92, 288, 28);
    NumColorGrid->FixedCols = 0;
    NumColorGrid->FixedRows = 0;
    NumColorGrid->DefaultColWidth = 26;
    NumColorGrid->DefaultRowHeight = 24;
    NumColorGrid->ColCount = 10;
    NumColorGrid->RowCount = 1;
    NumColorGrid->OnDrawCell = [this](TObject* s, int c, int r, TRect rc, TGridDrawState st) {
        NumColorGridDrawCell(s, c, r, rc, st);
    };

    SpaceGroup = captioned<TGroupBox>(this, this, "SpaceGroup", 320, 384, 312, 112, "文本空格");
    StringGrid1 = MakeControl<TStringGrid>(this, SpaceGroup, "StringGrid1", 12, 18, 288, 88);
    StringGrid1->ColCount = 3;
    // One title row and ten rows for entries.
    StringGrid1->RowCount = 11;
    StringGrid1->FixedCols = 0;
    StringGrid1->FixedRows = 1;
    StringGrid1->DefaultColWidth = 90;
    StringGrid1->DefaultRowHeight = 20;
    // The options are copied, extended and assigned back, which keeps the defaults and adds typing
    // into cells.
    TGridOptions options = StringGrid1->Options;
    options << goEditing;
    StringGrid1->Options = options;
    // Cells takes the column first, then the row, so these three fill the title row.
    StringGrid1->Cells[0][0] = "位置";
    StringGrid1->Cells[1][0] = "数量";
    StringGrid1->Cells[2][0] = "字符";

    ConfirmBtn = captioned<TButton>(this, this, "ConfirmBtn", 440, 504, 90, 28, f.text("96", "确定"));
    CancelBtn = captioned<TButton>(this, this, "CancelBtn", 542, 504, 90, 28, f.text("97", "取消"));
    ConfirmBtn->OnClick = [this](TObject* s) { ConfirmBtnClick(s); };
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };

    OnShow = [this](TObject* s) { FormShow(s); };
    // A double click edits the cell under the pointer.
    QObject::connect(CodeColorGrid->Table(), &QAbstractItemView::doubleClicked, CodeColorGrid->Table(),
                     [this](const QModelIndex& at) {
                         // Row and Col are set before the call because the handler takes its cell
                         // from them, not from an argument. The table is the connection's context
                         // object, so the connection ends with it.
                         CodeColorGrid->Row = at.row();
                         CodeColorGrid->Col = at.column();
                         CodeColorGridDblClick(CodeColorGrid);
                     });
    QObject::connect(NumColorGrid->Table(), &QAbstractItemView::doubleClicked, NumColorGrid->Table(),
                     [this](const QModelIndex& at) {
                         NumColorGrid->Row = at.row();
                         NumColorGrid->Col = at.column();
                         NumColorGridDblClick(NumColorGrid);
                     });
}

// Reshapes the rainbow grid after one of its count boxes changed; columns says which. Each reshape
// discards the colours chosen so far.
void TSelfFitForm::resizegrid(TEdit* box, bool columns)
{
    // An empty box changes nothing, so a count can be deleted and retyped without the grid jumping
    // in between.
    if (box->Text().Trim().IsEmpty()) return;
    int n = 0;
    // Any other unusable entry is drawn as 2 while the box keeps its text: "17" shows two columns,
    // and ConfirmBtnClick still refuses the 17.
    if (!TryStrToInt(box->Text().Trim(), n) || n < 1 || n > GridSide) n = 2;
    // The count that did not change is taken from the grid, not from its box, which may be empty
    // or unusable at this moment.
    int cols = columns ? n : CodeColorGrid->ColCount;
    int rows = columns ? CodeColorGrid->RowCount : n;
    gridsize(cols, rows);  // 16 x 16 at most: the 256 colours
    CodeColorGrid->ColCount = cols;
    CodeColorGrid->RowCount = rows;
    // A new shape starts black: the property command sets an element's own
    // colours after it has set these boxes.
    codecolor = joined(std::vector<String>(cols * rows, String(Black)));
    // All 256 colours are reset, not just the cells in use, so no colour of an earlier shape
    // returns when the grid grows.
    std::fill(std::begin(codecolorarr), std::end(codecolorarr), clBlack);
    CodeColorGrid->Invalidate();
}

void TSelfFitForm::FormShow(TObject*)
{
    // Edits go to this copy, taken anew at each showing, so what a cancelled session left in it is
    // overwritten.
    digits_ = numcolor;
    NumColorGrid->Invalidate();
}

void TSelfFitForm::CodeColNumChange(TObject*) { resizegrid(CodeColNum, true); }

void TSelfFitForm::CodeRowNumChange(TObject*) { resizegrid(CodeRowNum, false); }

void TSelfFitForm::CodeColorGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState)
{
    // Cells count along the rows: with 4 columns, row 2 and column 1 give 2 x 4 + 1 = 9. The
    // double click must use the same formula, or it would edit a cell other than the one drawn.
    const int k = ARow * CodeColorGrid->ColCount + ACol;
    drawcell(CodeColorGrid, Rect, k >= 0 && k < 256 ? codecolorarr[k] : clBlack);
}

void TSelfFitForm::CodeColorGridDblClick(TObject*)
{
    const int k = CodeColorGrid->Row * CodeColorGrid->ColCount + CodeColorGrid->Col;
    // The bound guards codecolorarr, which has 256 places.
    if (k < 0 || k >= 256) return;
    TColor c = codecolorarr[k];
    // The list entry and the screen colour change together or not at all, so the drawn cell agrees
    // with the stored text.
    if (editentry(codecolor, k, c)) codecolorarr[k] = c;
    CodeColorGrid->Invalidate();
}

void TSelfFitForm::NumColorGridDrawCell(TObject*, int ACol, int, TRect Rect, TGridDrawState)
{
    // The colours are read from the working text at each drawing, so this grid needs no colour
    // array and a repaint is enough after an edit. Digits beyond the end of the list are drawn
    // black.
    const std::vector<String> e = entries(digits_);
    drawcell(NumColorGrid, Rect, ACol < int(e.size()) ? colortexttocolor(e[ACol]) : clBlack);
    TCanvas* cv = NumColorGrid->Canvas();
    // drawcell leaves the brush on the cell's colour. Without this change the digit would be
    // written on that colour, which for a black cell hides the black figure.
    cv->Brush->Color = clBtnFace;
    cv->Font->Color = clBlack;
    cv->TextOut(Rect.Left + 1, Rect.Top, IntToStr(ACol));
}

void TSelfFitForm::NumColorGridDblClick(TObject*)
{
    // editentry needs a place for the screen colour, but it is not used here, since drawing works
    // from digits_. The result can be ignored too: an unconfirmed edit leaves the list as it was.
    TColor shown = clBlack;
    editentry(digits_, NumColorGrid->Col, shown);
    NumColorGrid->Invalidate();
}

void TSelfFitForm::ConfirmBtnClick(TObject*)
{
    // One box with the lowest and highest number it accepts, both included.
    struct Range {
        TWinControl* box;
        int low, high;
    };
    // 2000 is the bound of this window's spacing and turn boxes.
    const Range checks[] = {{LetterSpace, -2000, 2000}, {RowSpace, -2000, 2000}, {Angle, -2000, 2000},
                            {Rotate, -2000, 2000},      {RAngle, -2000, 2000},   {HorizScale, 1, 2000},
                            {TransEdit, 0, 100},        {CodeRowNum, 1, GridSide}, {CodeColNum, 1, GridSide}};
    // The order of the table decides which fault is reported first. The first bad box returns
    // before numcolor and the modal result are touched.
    for (const Range& r : checks)
        if (!inrange(r.box, r.low, r.high)) return;
    // One whole assignment: a job starting meanwhile copies the old list or
    // the new one, never a mixture.
    numcolor = digits_;
    // Set after numcolor, so code that sees mrOk finds the new digit colours in place.
    ModalResult = mrOk;
}

// The digit edits stay behind in digits_ and numcolor keeps its old list; no box is checked on
// this way out.
void TSelfFitForm::CancelBtnClick(TObject*) { ModalResult = mrCancel; }
