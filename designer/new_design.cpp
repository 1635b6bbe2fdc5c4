// "新建": the design on the page gives way to a new, empty one, as the
// program starts without a file: one empty page of the start-up size, no
// data source, no background, no template name and no undo steps. A design
// that holds something a save keeps is offered for saving first.
#include "base/i18.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "data/data_forms.h"
#include "data/work_folder.h"
#include "datatools/datatools_forms.h"
#include "designer/undo.h"
#include "layout/layout_forms.h"
#include "output/output_forms.h"
#include "template/reader.h"
#include "template/savexml.h"

namespace {

// The controls of a page that are the canvas's own, not the design's.
bool canvaspart(const String& name)
{
    return name == "Image1" || name == "StretchHandle1" || name == "TransEditTemp" || name == "TransEdit1" ||
           name == "ScriptControl1";
}

TScrollBoxEx* pagebox(TTabSheet* tab)
{
    for (int i = 0; tab && i < tab->ControlCount(); ++i)
        if (auto* s = dynamic_cast<TScrollBoxEx*>(static_cast<TControl*>(tab->Controls[i]))) return s;
    return nullptr;
}

// More than the empty page: a second page, a background or any element.
bool holdsdesign(const TSmartForm* f)
{
    if (f->PageControl1->PageCount() > 1 || !f->pdfname.IsEmpty()) return true;
    for (int k = 0; k < f->PageControl1->PageCount(); ++k) {
        TScrollBoxEx* box = pagebox(f->PageControl1->Pages[k]);
        for (int c = 0; box && c < box->ControlCount(); ++c)
            if (!canvaspart(box->GetControl(c)->Name())) return true;
    }
    return false;
}

}  // namespace

void TSmartForm::NnewClick(TObject*)
{
    // A running job reads the design and the value lists until its end.
    if (hThreads[0] || jobrunning() || threadalivecnt > 0) {
        vcl::ShowMessageBox("输出任务正在进行，不能新建模板", "Tavik", MB_OK | MB_ICONWARNING);
        return;
    }
    // A text being edited in place is ended first, so a save keeps it.
    if (Image1) Image1Click(Image1);
    // Saved as it stands, or nothing on the page: nothing to lose.
    if (holdsdesign(this) && !tplwrite::unchangedsincesave(this)) {
        const int answer = vcl::ShowMessageBox("是否保存当前模板？", "Tavik", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer != IDYES && answer != IDNO) return;
        if (answer == IDYES) {
            NsaveClick(this);
            // A save that failed or was cancelled keeps the design.
            if (!lastsaveok) return;
        }
    }
    newdesign();
}

void TSmartForm::newdesign()
{
    // The elements, pages and background go, and with them their numbers.
    StretchHandle1->Detach();
    StretchHandle1->Parent = this;
    tpl::clearcounters();
    delpages();
    picid = 0;

    // No data source: the wizard's connection and query go as well, and what
    // the sort and filter commands composed over the old source.
    N1Click(this);
    datafilename = "";
    xlspath = "";
    connstr = "";
    sql = "";
    if (SeldatasrcForm) SeldatasrcForm->FileEdit->Text = "";
    if (Dbmain && Dbmain->MemoSql) Dbmain->MemoSql->Text = "";
    sel_sql = "";
    where_sql = "";
    order_sql = "";
    if (SortFlag || FilterFlag) {
        SortFlag = FilterFlag = 0;
        SortOpen->Caption = geti18("66");
        FilterOpen->Caption = geti18("66");
    }
    // The work copy of the old source's file.
    String error;
    if (!emptyworkfolder(templname(), &error)) WriteLog("新建：工作文件夹未能清空：" + error);

    // The page of the start-up and what a template always sets.
    OriginX = 50.0;
    OriginY = 5.0;
    PageWidth = 210;
    PageHeight = 297;
    TMargin = BMargin = LMargin = RMargin = 5;
    ImpositeChk = false;
    seq_start_index = seq_num_index = -1;
    mergefilename = "";
    if (PageSetForm) {
        PageSetForm->SetSizeMM(PageWidth, PageHeight);
        PageSetForm->ImpositeChk->Checked = false;
    }
    if (PrinterFrm) {
        PrinterFrm->SeqBox->Text = "";
        PrinterFrm->SeqnumBox->Text = "";
        if (PrinterFrm->RotateBox) PrinterFrm->RotateBox->ItemIndex = 0;
    }
    if (CutForm) {
        CutForm->PageNoBox->Checked = false;
        if (CutForm->mergefilename) CutForm->mergefilename->Text = "";
    }
    if (Foot) {
        Foot->RowCheck->Checked = false;
        Foot->ColCheck->Checked = false;
    }
    if (overprint == 1) {
        overprint = 0;
        i18reader texts;
        NOverPrint->Caption = texts.text("32", "套印");
    }

    // A design without a name: Save asks for one.
    vdpfilename = "";
    SaveDialog1->FileName = "";
    Caption = "Tavik";

    // The commands a background held back, the start zoom, the first page.
    setzoomcommands(true);
    Ninputp->Enabled = true;
    Ndelp->Enabled = true;
    FormatPanel->Enabled = true;
    ComboBox3->ItemIndex = 3;
    ComboBox3Change(ComboBox3);
    showfirstpage();
}

void TSmartForm::bindnewcommands()
{
    auto fresh = [this](TObject* s) { NnewClick(s); };
    Nnew->OnClick = fresh;
    SButtonnew->OnClick = fresh;
}
