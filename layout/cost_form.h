// The cost estimate "成本计算": the job's data with the plates the records
// fall on, a summary, and the number of plates. The output dialog fills it
// and goes on with the job only on OK; the grid and summary can be exported
// to an .xlsx workbook.
#pragma once

#include "vcl/splitter.h"
#include "vcl/vcl_gui.h"

class TCostForm : public TForm {
public:
    explicit TCostForm(TComponent* AOwner);
    String ClassName() const override { return "TCostForm"; }
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TSplitter* Splitter1 = nullptr;
    TStringGrid* StringGrid1 = nullptr;
    TMemo* Memo1 = nullptr;
    TLabel* Label1 = nullptr;
    TSpinEdit* CtpCount = nullptr;
    TButton* Comfirm = nullptr;
    TButton* ExportBtn = nullptr;
    TButton* Cancel = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    // The plate count the output dialog set last.
    int preval = 0;

    void CtpCountChange(TObject* Sender);
    void ComfirmClick(TObject* Sender);
    void CancelClick(TObject* Sender);
    void ExportBtnClick(TObject* Sender);
    // Writes the sheet "核对单": row 1 empty; the grid from row 2 with
    // alternating fills, text cells and thin borders; the summary merged over
    // columns A-F two rows below it. False, with the message, when the
    // workbook cannot be made or saved (no file is left then).
    bool ExportWorkbook(const String& path, String& error);
};
extern TCostForm* CostForm;
