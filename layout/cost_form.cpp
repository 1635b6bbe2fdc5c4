/*
 * Builds the cost dialog in code, with a grid above a movable splitter and a bottom panel, and
 * exports what it shows to an .xlsx workbook. The export button asks for a path and shows any
 * error; ExportWorkbook does the writing and only hands back a message, so it needs no dialog of
 * its own. The grid and the memo are read at the moment of export.
 */
#include "layout/cost_form.h"

#include "libxl.h"

TCostForm* CostForm = nullptr;

TCostForm::TCostForm(TComponent* AOwner) : TForm(AOwner)
{
    Name = "CostForm";
    Caption = "成本计算";
    Position = poMainFormCenter;
    SetBounds(0, 0, 640, 480);
    Panel2 = MakeControl<TPanel>(this, this, "Panel2", 0, 380, 640, 100);
    Panel2->Align = alBottom;
    // Between the grid and the bottom panel: dragging it gives the summary
    // more room or the grid.
    Splitter1 = MakeControl<TSplitter>(this, this, "Splitter1", 0, 377, 640, 3);
    Splitter1->Align = alBottom;
    // A splitter starts aligned to the left, where it took the full height.
    Splitter1->Height = 3;
    Splitter1->Cursor = crVSplit;
    Panel1 = MakeControl<TPanel>(this, this, "Panel1", 0, 0, 640, 380);
    Panel1->Align = alClient;
    StringGrid1 = MakeControl<TStringGrid>(this, Panel1, "StringGrid1", 0, 0, 640, 380);
    StringGrid1->Align = alClient;
    StringGrid1->FixedCols = 0;
    StringGrid1->Options = TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                                        goColSizing, goColMoving};
    Memo1 = MakeControl<TMemo>(this, Panel2, "Memo1", 0, 0, 400, 100);
    Memo1->Align = alLeft;
    Memo1->Text = "Memo1";
    Label1 = MakeControl<TLabel>(this, Panel2, "Label1", 410, 10, 0, 0);
    Label1->Caption = "大版数量";
    CtpCount = MakeControl<TSpinEdit>(this, Panel2, "CtpCount", 480, 6, 80, 22);
    CtpCount->Value = 0;
    Comfirm = MakeControl<TButton>(this, Panel2, "Comfirm", 410, 60, 70, 28);
    Comfirm->Caption = "确定";
    ExportBtn = MakeControl<TButton>(this, Panel2, "ExportBtn", 485, 60, 75, 28);
    ExportBtn->Caption = "导出Excel";
    Cancel = MakeControl<TButton>(this, Panel2, "Cancel", 565, 60, 70, 28);
    Cancel->Caption = "取消";
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Name = "SaveDialog1";
    // The handlers are bound after the initial values are set, so the assignments above do not
    // call them.
    CtpCount->OnChange = [this](TObject* s) { CtpCountChange(s); };
    Comfirm->OnClick = [this](TObject* s) { ComfirmClick(s); };
    Cancel->OnClick = [this](TObject* s) { CancelClick(s); };
    ExportBtn->OnClick = [this](TObject* s) { ExportBtnClick(s); };
}

void TCostForm::CtpCountChange(TObject*) {}
void TCostForm::ComfirmClick(TObject*) { ModalResult = mrOk; }
void TCostForm::CancelClick(TObject*) { ModalResult = mrCancel; }

void TCostForm::ExportBtnClick(TObject*)
{
    SaveDialog1->Filter = "Excel files (.xlsx)|*.xlsx";
    SaveDialog1->DefaultExt = "xlsx";
    // A cancelled dialog ends here, before any workbook is made.
    if (!SaveDialog1->Execute()) return;
    String error;
    if (!ExportWorkbook(SaveDialog1->FileName, error))
        Application->MessageBox(error, "Error", MB_OK | MB_ICONERROR);
}

// Returns false with error filled in when the workbook cannot be created or saved; on success
// error is left untouched.
bool TCostForm::ExportWorkbook(const String& path, String& error)
{
    const int R = StringGrid1->RowCount, C = StringGrid1->ColCount;
    libxl::Book* book = xlCreateXMLBook();
    libxl::Sheet* sheet = book ? book->addSheet("核对单") : nullptr;
    if (!sheet) {
        // The guard below does not exist yet, so this path has to release the book itself.
        if (book) book->release();
        error = "无法启动Excel,可能尚未安装或文件已经损坏！";
        return false;
    }
    // From here on each return releases the book, and with it the sheet, formats and fonts taken
    // from it.
    struct Release {
        libxl::Book* b;
        ~Release() { b->release(); }
    } release{book};

    // The grid's rows alternate between two fills by their sheet row number
    // (odd rows 188,244,254; even rows 213,251,206), in text format, framed.
    libxl::Format* rowFormat[2];
    // Indexed by row number modulo 2, so the even fill comes first.
    const libxl::Color fills[2] = {book->colorPack(213, 251, 206), book->colorPack(188, 244, 254)};
    for (int odd = 0; odd < 2; ++odd) {
        libxl::Format* f = book->addFormat();
        f->setFillPattern(libxl::FILLPATTERN_SOLID);
        f->setPatternForegroundColor(fills[odd]);
        f->setNumFormat(libxl::NUMFORMAT_TEXT);
        f->setBorder(libxl::BORDERSTYLE_THIN);
        rowFormat[odd] = f;
    }
    for (int j = 0; j < R; ++j) {
        // Grid row 0 goes to sheet row 2 and takes the even fill, grid row 1 to row 3 with the odd
        // one. Sheet row 1 stays empty. The library counts from 0, hence i - 1 in the calls.
        const int i = j + 2;   // sheet row, counted from 1
        for (int k = 0; k < C; ++k) {
            // Widths are set once, during the first grid row; a grid without rows leaves them at
            // their defaults.
            if (j == 0) sheet->setCol(k, k, StringGrid1->ColWidths[k] / 7);
            const std::string v = String(StringGrid1->Cells[k][j]).Trim().toStdString();
            sheet->writeStr(i - 1, k, v.c_str(), rowFormat[i % 2]);
        }
        sheet->setRow(i - 1, 20);
    }

    // The summary: rows R+3 .. R+10 of columns A-F as one centred block.
    libxl::Font* font = book->addFont();
    font->setName("宋体");
    libxl::Format* summary = book->addFormat();
    summary->setFont(font);
    summary->setAlignH(libxl::ALIGNH_CENTER);
    summary->setAlignV(libxl::ALIGNV_CENTER);
    summary->setWrap(true);
    summary->setFillPattern(libxl::FILLPATTERN_SOLID);
    summary->setPatternForegroundColor(book->colorPack(204, 204, 255));   // colour index 24
    // Zero-based rows. With R = 5 the grid fills 1 to 5, row 6 stays empty, and the summary takes
    // 7 to 14, which are sheet rows 8 to 15.
    const int top = R + 2, bottom = R + 9;
    // Each cell of the block gets the format first. The text must follow, because a blank written
    // later would replace it, and it goes to the top left cell, the one a merged range displays.
    for (int r = top; r <= bottom; ++r)
        for (int c = 0; c < 6; ++c) sheet->writeBlank(r, c, summary);
    sheet->writeStr(top, 0, Memo1->Text().toStdString().c_str(), summary);
    sheet->setMerge(top, bottom, 0, 5);

    if (!book->save(path.toStdString().c_str())) {
        // The message is copied into error before the guard releases the book that holds it.
        error = "无法保存Excel文件：" + path + " " + String(book->errorMessage());
        return false;
    }
    return true;
}
