#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <QDir>
#include <QFileDialog>

#include "datatools/datatools_forms.h"

TVarfrm* Varfrm = nullptr;

// The path is simply appended, so ProgramDir() has to end in a separator.
String TVarfrm::varpath() { return ProgramDir() + "data/var.csv"; }

TVarfrm::TVarfrm(TComponent* AOwner) : TForm(AOwner) {
    Name = "Varfrm";
    Caption = "全局变量";
    ClientWidth = 541;
    ClientHeight = 274;
    Font()->Name = "Tahoma";
    Font()->Height = -12;
    VarGrid = MakeControl<TStringGrid>(this, this, "VarGrid", 56, 24, 368, 169);
    VarGrid->ColCount = 2;
    VarGrid->RowCount = 5;
    // No fixed column, so the names can be edited too.
    VarGrid->FixedCols = 0;
    VarGrid->FixedRows = 1;
    VarGrid->ColWidths[0] = 64;
    VarGrid->ColWidths[1] = 277;
    TGridOptions opts = VarGrid->Options;
    opts << goEditing;
    VarGrid->Options = opts;
    AddBtn = MakeControl<TButton>(this, this, "AddBtn", 440, 72, 75, 25);
    DelBtn = MakeControl<TButton>(this, this, "DelBtn", 440, 120, 75, 25);
    SaveBtn = MakeControl<TButton>(this, this, "SaveBtn", 112, 224, 75, 25);
    CloseBtn = MakeControl<TButton>(this, this, "CloseBtn", 336, 224, 75, 25);
    AddBtn->Caption = "增加";
    DelBtn->Caption = "删除";
    SaveBtn->Caption = "保存";
    CloseBtn->Caption = "关闭";
    AddBtn->OnClick = [this](TObject* s) { AddBtnClick(s); };
    DelBtn->OnClick = [this](TObject* s) { DelBtnClick(s); };
    SaveBtn->OnClick = [this](TObject* s) { SaveBtnClick(s); };
    CloseBtn->OnClick = [this](TObject* s) { CloseBtnClick(s); };
    VarGrid->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        VarGridMouseDown(s, b, sh, x, y);
    };
    // Kept as a replaceable function, so a caller can answer without a dialog. On cancel it
    // returns false and leaves the argument alone.
    ChooseFolder = [this](String& folder) {
        const QString d = QFileDialog::getExistingDirectory(Widget(), "请选择目录");
        if (d.isEmpty()) return false;
        folder = String(d);
        return true;
    };

    // Set before loading, so they remain when there is no file; otherwise the file's first pair
    // replaces them.
    VarGrid->Cells[0][0] = "变量名";
    VarGrid->Cells[1][0] = "内容";
    const String path = varpath();
    if (!FileExists(path)) return;
    // A byte-order mark picks its encoding, otherwise the system code page.
    std::unique_ptr<TStringList> lines(new TStringList());
    try {
        lines->LoadFromFile(path);
    } catch (const Exception&) {
        return;   // an unreadable file is no variables, as a missing one
    }
    const int n = lines->Count();
    // Five rows hold ten lines, so 14 lines give 8 rows. The grid is not made smaller for a short
    // file.
    if (2 * VarGrid->RowCount < n) VarGrid->RowCount = n / 2 + 1;
    // Both lines of a pair must exist; an odd last line is left out.
    for (int i = 0; i < VarGrid->RowCount && 2 * i + 1 < n; ++i) {
        VarGrid->Cells[0][i] = lines->Get(2 * i);
        VarGrid->Cells[1][i] = lines->Get(2 * i + 1);
    }
}

void TVarfrm::AddBtnClick(TObject*)
{
    const int r = VarGrid->RowCount;
    VarGrid->RowCount = r + 1;
    VarGrid->Cells[0][r] = "";
    VarGrid->Cells[1][r] = "";
}

void TVarfrm::DelBtnClick(TObject*)
{
    const int r = VarGrid->RowCount - 1;
    // Row 0 holds the captions and stays.
    if (r < 1) return;
    // The row goes with its cells: a later AddBtn gives an empty row.
    VarGrid->Cells[0][r] = "";
    VarGrid->Cells[1][r] = "";
    VarGrid->RowCount = r;
}

void TVarfrm::SaveBtnClick(TObject*)
{
    std::unique_ptr<TStringList> lines(new TStringList());
    bool ansi = true;
    for (int r = 0; r < VarGrid->RowCount; ++r)
        for (int c = 0; c < 2; ++c) {
            const String cell = VarGrid->Cells[c][r];
            lines->Add(cell);
            // A cell fits the code page if it survives the way there and back. One misfit settles
            // it for the whole file.
            if (ansi && vcl::fromAnsi(vcl::toAnsi(cell.qt())) != cell.qt()) ansi = false;
        }
    // GBK as the stored files are, unless a cell has characters GBK lacks:
    // then UTF-8 with its mark, which the loader recognises.
    lines->WriteBOM = !ansi;
    const String path = varpath();
    try {
        // If the folder cannot be made, the save below fails and reports it.
        QDir().mkpath(QFileInfo(UnixPath(path).qt()).path());
        lines->SaveToFile(path, ansi ? TEncoding::ANSI() : TEncoding::UTF8());
    } catch (const Exception& e) {
        // The old file stays; the dialog stays open with its rows.
        vcl::ShowMessageBox("无法保存变量：" + e.Message, Caption, MB_OK | MB_ICONERROR);
        return;
    }
    ModalResult = mrOk;
}

void TVarfrm::CloseBtnClick(TObject*) { ModalResult = mrCancel; }

void TVarfrm::VarGridMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    int col = -1, row = -1;
    // Both stay at -1 unless a cell is found, and the check below then returns.
    VarGrid->MouseToCell(X, Y, col, row);
    if (col != 1 || row < 0 || row >= VarGrid->RowCount) return;
    const String name = VarGrid->Cells[0][row];
    // Pos gives 0 for not found and minds the case: "outdir" passes, "OutDir" does not.
    if (name.Pos("dir") == 0 && name.Pos("目录") == 0) return;
    String folder;
    if (ChooseFolder && ChooseFolder(folder)) VarGrid->Cells[1][row] = folder;
}

// Copies the rows below the captions that have a name, in grid order; repeated names stay. Without
// a form the result is empty.
std::vector<std::pair<String, String>> varsnapshot()
{
    std::vector<std::pair<String, String>> v;
    if (!Varfrm || !Varfrm->VarGrid) return v;
    TStringGrid* g = Varfrm->VarGrid;
    for (int r = 1; r < g->RowCount; ++r) {
        const String name = g->Cells[0][r];
        if (!name.IsEmpty()) v.emplace_back(name, g->Cells[1][r]);
    }
    return v;
}
