// The main window's commands of imposition and odd/even merging (page setup
// is the design canvas's: designer/pages.cpp).
#include "base/log.h"
#include "app/smartform.h"
#include "layout/layout_forms.h"

void TSmartForm::ImpositeSetClick(TObject*)
{
    if (CutForm->ShowModal() != mrOk) return;
    PageSetForm->ImpositeChk->Checked = true;
    mergefilename = CutForm->mergefilename->Text;
    ImpositeChk = true;
}

void TSmartForm::NparityClick(TObject*)
{
    if (FParity->ShowModal() != mrOk) return;
    const String temp = jobfolder() + "print.pdf";
    ForceDirectories(jobfolder());
    String error;
    if (!mergeparity(FParity->Edit1->Text, FParity->Edit2->Text, FParity->CheckBox1->Checked, temp, error)) {
        ShowMessage(error);
        return;
    }
    TSaveDialog dlg(this);
    dlg.Filter = "PDF files (*.pdf)|*.pdf";
    dlg.DefaultExt = "pdf";
    dlg.FileName = "";
    if (!dlg.Execute()) return;   // the merge stays in temp/print.pdf
    if (!replacefile(temp, dlg.FileName, error)) ShowMessage(error);
}
