// The random-line dialog and the colour-list editor of the pattern dialogs.
// The dialog checks every box before it closes with OK, so the property
// command converts only texts that are known good.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <QTableView>

#include "dialogs/randline_pro.h"

#include "base/i18.h"
#include "dialogs/box_checks.h"
#include "dialogs/color_form.h"
#include "model/color_convert.h"
#include "model/element_colors.h"
#include "vcl/dialogs.h"
#include "vcl/grids.h"

// Keeps a colour list in two forms, the text of its entries and a table of 256 screen colours, and
// edits both through one row of cells. Editor refers to the dialog's own String and table, so
// edits land there directly and a cancel undoes nothing by itself. A change of the count box leads
// to countchange, a double click on a cell to edit, and showing the form to show; both OK handlers
// call settle so that list and count agree.
TRandLinePro* RandLinePro = nullptr;

TEdit* labelledit(TForm* f, const String& name, int x, int y, const String& caption, int labelwidth, int editwidth)
{
    TLabel* l = MakeControl<TLabel>(f, f, name + "Label", x, y + 4, labelwidth, 18);
    l->Caption = caption;
    return MakeControl<TEdit>(f, f, name, x + labelwidth, y, editwidth, 22);
}

namespace colorlist {

namespace {

const char* const Black = "0_0_0_100";

// Empty parts are kept: "1::2" split at ":" gives three, and an empty text gives one empty part.
// The list functions therefore test for an empty list first.
std::vector<String> split(const String& s, char c)
{
    std::vector<String> out;
    for (const QString& p : s.qt().split(QLatin1Char(c))) out.push_back(String(p));
    return out;
}

int part(const std::vector<String>& v, size_t i)
{
    int n = 0;
    return i < v.size() && TryStrToInt(v[i].Trim(), n) ? n : 0;
}

String join(const std::vector<String>& v)
{
    String s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ":" : "") + v[i];
    return s;
}

}  // namespace

// Red sits in the low byte: "255_128_0" gives 255 + 128 * 256 = 33023. The masks keep each part in
// its byte, so 256 counts as 0.
TColor entrycolor(const String& entry)
{
    const std::vector<String> v = split(entry, '_');
    if (v.size() == 4) return cmyktocolor(part(v, 0), part(v, 1), part(v, 2), part(v, 3));
    return TColor((part(v, 0) & 255) | (part(v, 1) & 255) << 8 | (part(v, 2) & 255) << 16);
}

int entries(const String& list) { return list.IsEmpty() ? 0 : int(split(list, ':').size()); }

// Table cells from the returned count on are left as they were; settle uses that count to know
// where black has to start.
int fill(const String& list, TColor* table, int capacity)
{
    if (list.IsEmpty()) return 0;
    const std::vector<String> v = split(list, ':');
    const int n = std::min(int(v.size()), capacity);
    for (int i = 0; i < n; ++i) table[i] = entrycolor(v[size_t(i)]);
    return n;
}

// For example, "255_0_0" at n = 2 becomes "255_0_0:0_0_0_100".
String resized(const String& list, int n)
{
    std::vector<String> v = list.IsEmpty() ? std::vector<String>{} : split(list, ':');
    v.resize(size_t(std::max(0, n)), Black);
    return join(v);
}

// The handlers capture this, so the editor has to stay where it was built for as long as the grid
// can call it.
Editor::Editor(TForm* owner, String& l, TColor* c, int x, int y) : list(l), colors(c)
{
    count = labelledit(owner, "ColorNum", x, y, "颜色数", 80, 110);
    count->NumbersOnly = true;
    grid = MakeControl<TStringGrid>(owner, owner, "ColorGrid", x, y + 30, maxcells * 25 + 4, 30);
    grid->FixedCols = 0;
    grid->FixedRows = 0;
    grid->RowCount = 1;
    grid->ColCount = 1;
    grid->DefaultColWidth = 24;
    grid->DefaultRowHeight = 24;
    grid->OnDrawCell = [this](TObject*, int col, int, TRect r, TGridDrawState) {
        TCanvas* cv = grid->Canvas();
        cv->Pen->Color = clGray;
        cv->Brush->Color = clWhite;
        // The frame is one pixel in and the colour three, so a cell's outline shows even when its
        // colour is white.
        cv->Rectangle(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        cv->Brush->Color = col >= 0 && col < 256 ? colors[col] : clBlack;
        cv->FillRect(TRect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3));
    };
    // The table is also the context object, so the connection ends with it. With one row and no
    // fixed columns, the column number is the cell's index.
    QObject::connect(grid->Table(), &QAbstractItemView::doubleClicked, grid->Table(),
                     [this](const QModelIndex& at) { edit(at.column()); });
}

void Editor::drawcells(int n)
{
    grid->ColCount = std::clamp(n, 1, maxcells);
    grid->Invalidate();
}

void Editor::show()
{
    fill(list, colors, 256);
    drawcells(std::max(1, entries(list)));
}

void Editor::countchange()
{
    int n = 0;
    // An empty or out-of-range text, as can occur during typing, must not cut the list.
    if (!TryStrToInt(count->Text().Trim(), n) || n < 1 || n > maxcells) return;
    settle(n);
}

void Editor::edit(int i)
{
    if (!ColorForm || i < 0 || i >= 256) return;
    // Works on a copy of the entries, so a cancelled colour window leaves list and table
    // unchanged.
    std::vector<String> v = list.IsEmpty() ? std::vector<String>{} : split(list, ':');
    if (int(v.size()) <= i) v.resize(size_t(i) + 1, Black);
    const std::vector<String> p = split(v[size_t(i)], '_');
    if (p.size() == 4) {
        ColorForm->val1 = part(p, 0), ColorForm->val2 = part(p, 1);
        ColorForm->val3 = part(p, 2), ColorForm->val4 = part(p, 3);
        ColorForm->colortype = 2;
    } else {
        ColorForm->color = entrycolor(v[size_t(i)]);
        ColorForm->colortype = 1;
    }
    if (ColorForm->ShowModal() != mrOk) return;
    const TColor c = ColorForm->color;
    if (ColorForm->colortype == 2) {
        v[size_t(i)] = cmyktext(ColorForm->val1, ColorForm->val2, ColorForm->val3, ColorForm->val4);
    } else {
        // A pattern leaves the colour as it was: the cell takes that colour.
        v[size_t(i)] = rgbtext(int(c) & 255, int(c) >> 8 & 255, int(c) >> 16 & 255);
    }
    // Has to run before list is replaced, because entries(list) must still give the old length.
    // With 2 entries and i = 4, cells 2 to 4 turn black, and cell 4 then takes c.
    for (int k = entries(list); k < int(v.size()); ++k) colors[k] = entrycolor(Black);
    colors[i] = c;
    list = join(v);
    grid->Invalidate();
}

void Editor::settle(int n)
{
    // The table is filled before the list is resized, so had is the old length: going from 3
    // entries to n = 5 turns cells 3 and 4 black. A smaller n cuts the list text, and the table's
    // cells past n are just no longer drawn.
    const int had = fill(list, colors, 256);
    list = resized(list, n);
    for (int i = had; i < n; ++i) colors[i] = entrycolor(Black);
    drawcells(n);
}

}  // namespace colorlist

namespace {

TEdit* labelled(TForm* f, const char* name, int x, int y, const String& caption)
{
    return labelledit(f, name, x, y, caption, 80, 110);
}

}  // namespace

TRandLinePro::TRandLinePro(TComponent* AOwner) : TForm(AOwner)
{
    Name = "RandLinePro";
    i18reader texts;
    Caption = texts.text("379", "随机曲线");
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetClientWidth(420);
    SetClientHeight(300);
    rows = labelled(this, "rows", 8, 10, "行数");
    cols = labelled(this, "cols", 214, 10, "列数");
    num = labelled(this, "num", 8, 40, "数量");
    LenEdt = labelled(this, "LenEdt", 214, 40, "长度(mm)");
    rows->NumbersOnly = true;
    cols->NumbersOnly = true;
    num->NumbersOnly = true;
    TLabel* tl = MakeControl<TLabel>(this, this, "thickLabel", 8, 74, 80, 18);
    tl->Caption = "粗细";
    thick = MakeControl<TComboBox>(this, this, "thick", 88, 70, 110, 22);
    // The choices run from "0.1 mm" to "1 mm"; thicknumber takes the unit off again before a
    // conversion.
    for (int i = 1; i <= 10; ++i) thick->Items()->Add(FloatToStr(i / 10.0) + " mm");
    ColorNum = cells_.count;
    ColorNum->OnChange = [this](TObject* s) { ColorNumChange(s); };
    ColorGrid = cells_.grid;
    CheckBox1 = MakeControl<TCheckBox>(this, this, "CheckBox1", 8, 172, 120, 22);
    CheckBox1->Caption = "整页";
    const char* names[4] = {"Radioline", "Radiocurve", "Radiodot", "Radioboth"};
    const char* captions[4] = {"直线", "曲线", "点", "混合"};
    TRadioButton** radios[4] = {&Radioline, &Radiocurve, &Radiodot, &Radioboth};
    for (int i = 0; i < 4; ++i) {
        *radios[i] = MakeControl<TRadioButton>(this, this, names[i], 8 + i * 100, 204, 90, 22);
        (*radios[i])->Caption = captions[i];
    }
    ConfirmBtn = MakeControl<TButton>(this, this, "ConfirmBtn", 230, 262, 85, 26);
    ConfirmBtn->Caption = "确定";
    ConfirmBtn->OnClick = [this](TObject* s) { ConfirmBtnClick(s); };
    CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 325, 262, 85, 26);
    CancelBtn->Caption = "取消";
    CancelBtn->Cancel = true;
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

// The cells are drawn from color, so the caller has to set it before ShowModal.
void TRandLinePro::FormShow(TObject*) { cells_.show(); }

void TRandLinePro::ColorNumChange(TObject*) { cells_.countchange(); }

void TRandLinePro::ColorGridDblClick(int cell) { cells_.edit(cell); }

String TRandLinePro::thicknumber(const String& text) { return String(QString(text.qt()).replace(" mm", "")); }

void TRandLinePro::ConfirmBtnClick(TObject*)
{
    // The pattern divides by rows and columns; the other bounds keep a
    // preview and an output within reach.
    int r = 0, c = 0, n = 0, k = 0;
    double len = 0, t = 0;
    // The first box that fails ends the handler with ModalResult unset, so the dialog stays open.
    // Apart from k, the numbers read here are dropped: the property command converts the texts
    // again.
    if (!wholebox(rows, 1, 100, r) || !wholebox(cols, 1, 100, c) ||
        !wholebox(num, 0, 10000, n) || !wholebox(ColorNum, 1, colorlist::maxcells, k) ||
        !realbox(LenEdt, LenEdt->Text, 0, 1000, len))
        return;
    if (!realbox(thick, thicknumber(thick->Text), 0, 100, t)) return;
    // The property command sets ColorNum before color, so count and list can differ until here: a
    // count of 5 over 3 entries pads the list to 5 before color is read.
    cells_.settle(k);
    ModalResult = mrOk;
}

// Nothing is put back here: the property command loads the boxes from the element before it shows
// the dialog.
void TRandLinePro::CancelBtnClick(TObject*) { ModalResult = mrCancel; }
