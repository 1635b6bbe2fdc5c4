/*
 * Lets the user mark which records of a grid to use. Column 1 of each row from 1 on holds the
 * mark, "1" or "0"; row 0 takes none. Clicks, the space bar and the two all-or-none buttons change
 * the marks in the grid itself, while Edit1 shows them as row ranges, refreshed on showing,
 * confirming and cancelling. Cancelling puts back the marks FormShow saved, so the grid has to be
 * filled before the form is shown.
 */
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "base/i18.h"
#include "datatools/datatools_forms.h"

TRecordFrm* RecordFrm = nullptr;

TRecordFrm::TRecordFrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "RecordFrm";
    Caption = "数据记录";
    ClientWidth = 640;
    ClientHeight = 480;
    StringGrid1 = MakeControl<TStringGrid>(this, this, "StringGrid1", 8, 8, 624, 400);
    Label1 = MakeControl<TLabel>(this, this, "Label1", 8, 420, 70, 14);
    Label1->Caption = "所选记录：";
    Edit1 = MakeControl<TEdit>(this, this, "Edit1", 80, 416, 250, 22);
    Edit1->ReadOnly = true;
    SelAllBtn = MakeControl<TButton>(this, this, "SelAllBtn", 8, 448, 75, 25);
    UnSelBtn = MakeControl<TButton>(this, this, "UnSelBtn", 92, 448, 75, 25);
    ConfirmBtn = MakeControl<TButton>(this, this, "ConfirmBtn", 472, 448, 75, 25);
    CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 556, 448, 75, 25);
    SelAllBtn->Caption = "全选";
    UnSelBtn->Caption = "全不选";
    ConfirmBtn->Caption = "确定";
    CancelBtn->Caption = "取消";
    OnShow = [this](TObject* s) { FormShow(s); };
    SelAllBtn->OnClick = [this](TObject* s) { SelAllBtnClick(s); };
    UnSelBtn->OnClick = [this](TObject* s) { UnSelBtnClick(s); };
    ConfirmBtn->OnClick = [this](TObject* s) { ConfirmBtnClick(s); };
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    StringGrid1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        StringGrid1MouseDown(s, b, sh, x, y);
    };
    StringGrid1->OnKeyPress = [this](TObject* s, WideChar& k) { StringGrid1KeyPress(s, k); };
}

namespace {
void markall(TStringGrid* g, const char* mark)
{
    for (int r = 1; r < g->RowCount; ++r) g->Cells[1][r] = mark;
    g->Repaint();
}
void toggle(TStringGrid* g, int r)
{
    // Row 0 and the -1 of a click outside the cells end here.
    if (r < 1 || r >= g->RowCount) return;
    // Anything but "1" counts as unmarked, so an empty cell becomes "1".
    g->Cells[1][r] = String(g->Cells[1][r]) == "1" ? "0" : "1";
}
}  // namespace

void TRecordFrm::FormShow(TObject*)
{
    // Sized with row 0 included, so an index here is the grid row itself.
    savedmarks.assign(size_t(StringGrid1->RowCount), false);
    for (int r = 1; r < StringGrid1->RowCount; ++r) savedmarks[size_t(r)] = String(StringGrid1->Cells[1][r]) == "1";
    Edit1->Text = rangetext();
}

void TRecordFrm::SelAllBtnClick(TObject*) { markall(StringGrid1, "1"); }
void TRecordFrm::UnSelBtnClick(TObject*) { markall(StringGrid1, "0"); }

void TRecordFrm::ConfirmBtnClick(TObject*)
{
    Edit1->Text = rangetext();
    ModalResult = mrOk;
}

// Rows added after FormShow have no saved mark and keep what they hold; a mark that was empty
// comes back as "0".
void TRecordFrm::CancelBtnClick(TObject*)
{
    // The job settings read the marks directly: a cancelled showing leaves
    // them as they were when it began.
    for (int r = 1; r < StringGrid1->RowCount && size_t(r) < savedmarks.size(); ++r)
        StringGrid1->Cells[1][r] = savedmarks[size_t(r)] ? "1" : "0";
    Edit1->Text = rangetext();
    ModalResult = mrCancel;
}

void TRecordFrm::StringGrid1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    int c = -1, r = -1;
    StringGrid1->MouseToCell(X, Y, c, r);
    if (c == 1) toggle(StringGrid1, r);
}

void TRecordFrm::StringGrid1KeyPress(TObject*, WideChar& Key)
{
    if (Key != u' ') return;
    toggle(StringGrid1, StringGrid1->Row);
    // The space is used up here, so the grid does not handle it as typing.
    Key = 0;
}

// Joins runs of neighbouring marked rows: with 1, 2, 3 and 5 marked, end moves from 1 to 3 and
// gives "1-3", r goes on at 4, and row 5 alone adds ",5", so the text is "1-3,5". Without marks it
// is empty.
String TRecordFrm::rangetext() const
{
    QString text;
    const int rows = StringGrid1->RowCount;
    int r = 1;
    while (r < rows) {
        if (String(StringGrid1->Cells[1][r]) != "1") {
            ++r;
            continue;
        }
        int end = r;
        while (end + 1 < rows && String(StringGrid1->Cells[1][end + 1]) == "1") ++end;
        if (!text.isEmpty()) text += ',';
        text += QString::number(r);
        if (end > r) text += '-' + QString::number(end);
        r = end + 1;
    }
    return String(text);
}

// Copies the cell texts with row 0 included; the result is indexed [row][column], the reverse of
// the grid's Cells[column][row].
std::vector<std::vector<String>> TRecordFrm::recordcopy() const
{
    std::vector<std::vector<String>> cells(size_t(StringGrid1->RowCount));
    for (int r = 0; r < StringGrid1->RowCount; ++r) {
        cells[size_t(r)].reserve(size_t(StringGrid1->ColCount));
        for (int c = 0; c < StringGrid1->ColCount; ++c) cells[size_t(r)].push_back(StringGrid1->Cells[c][r]);
    }
    return cells;
}
