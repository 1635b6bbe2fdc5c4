// The File menu's output commands: export, imposed output, PPML and print
// open the output dialog and hand the job to the plain or the imposed job
// preparation, which set the window's job settings and start the job.
#include <QDir>
#include <QFile>

#include "base/log.h"
#include "app/smartform.h"
#include "model/trans_edit.h"
#include "layout/cut_form.h"
#include "layout/imposition_form.h"
#include "layout/margin_form.h"
#include "layout/page_set_form.h"
#include "layout/sheet/sheet.h"
#include "output/printer_form.h"
#include "vcl/vcl_gui.h"

namespace {

bool impositionset() { return PageSetForm && PageSetForm->ImpositeChk->Checked; }

void message(const String& text) { Application->MessageBox(text, "Tavik", MB_OK | MB_ICONWARNING); }

}  // namespace

void TSmartForm::saveoneup()
{
    savedsheet = {};
    if (!Imposition) return;
    TImposition* im = Imposition;
    savedsheet.valid = true;
    savedsheet.width = im->WidthEdt->Text;
    savedsheet.height = im->HeightEdt->Text;
    savedsheet.cols = im->ColNum->Text;
    savedsheet.rows = im->RowNum->Text;
    savedsheet.colnum = im->colnum;
    savedsheet.rownum = im->rownum;
    iwidth1 = int(StrToFloatDef(im->WidthEdt->Text->Trim(), 0));
    iheight1 = int(StrToFloatDef(im->HeightEdt->Text->Trim(), 0));
    // The counts the user asked for (what the boxes show and a template
    // stores), not the grid that fitted: put back, they must give the same
    // grid again, not shrink the boxes to it.
    icolnum1 = im->ColNum->Value;
    irownum1 = im->RowNum->Value;
    im->WidthEdt->Text = FloatToStr(PageWidth);
    im->HeightEdt->Text = FloatToStr(PageHeight);
    im->ColNum->Text = "1";
    im->RowNum->Text = "1";
    im->colnum = 1;
    im->rownum = 1;
}

void TSmartForm::restoreoneup()
{
    if (!savedsheet.valid || !Imposition) return;
    TImposition* im = Imposition;
    im->WidthEdt->Text = savedsheet.width;
    im->HeightEdt->Text = savedsheet.height;
    im->ColNum->Text = savedsheet.cols;
    im->RowNum->Text = savedsheet.rows;
    im->colnum = savedsheet.colnum;
    im->rownum = savedsheet.rownum;
    // Nothing is left for the job start to put back.
    iwidth1 = iheight1 = icolnum1 = irownum1 = 0;
    savedsheet = {};
}

void TSmartForm::restoreimposition()
{
    if (!Imposition) return;
    if (savedsheet.valid) {
        restoreoneup();
        return;
    }
    // Else what the job changed, each value to its own box: rows to the
    // rows, columns to the columns.
    if (iwidth1 > 0) Imposition->WidthEdt->Text = IntToStr(iwidth1);
    if (iheight1 > 0) Imposition->HeightEdt->Text = IntToStr(iheight1);
    if (icolnum1 > 0) {
        Imposition->ColNum->Value = icolnum1;
        Imposition->colnum = icolnum1;
    }
    if (irownum1 > 0) {
        Imposition->RowNum->Value = irownum1;
        Imposition->rownum = irownum1;
    }
    // The grid in use is what fits of the counts on the sheet, as the
    // dialog's own calculation gives it.
    if ((icolnum1 > 0 || irownum1 > 0) && SmartForm == this && PageWidth > 0 && PageHeight > 0) Imposition->Calc();
}

// Shows the output dialog for a command; false (with the imposition dialog
// as it was) when the user did not confirm it.
bool TSmartForm::showoutputdialog()
{
    if (!PrinterFrm) return false;
    if (PrinterFrm->ShowModal() == mrOk) {
        // From here the job start puts the sheet back, as iwidth1 ... say.
        savedsheet = {};
        return true;
    }
    restoreoneup();
    return false;
}

void TSmartForm::jetfilename()
{
    if (tiff >= 2 && SaveDialog1) SaveDialog1->FileName = "hotdir/jet.pdf";
}

void TSmartForm::NoutprintClick(TObject* Sender)
{
    if (!impositionset()) saveoneup();
    if (!PrinterFrm) return;
    PrinterFrm->flag = 0;
    previewchk = 0;
    if (PrinterFrm->Visible) PrinterFrm->Hide();
    ppml = 0;
    overprintbak = overprint;
    cutbak = cut;
    if (!showoutputdialog()) return;
    jetfilename();
    if (ImpositeChk) NtopdfClick(Sender);
    else NexppdfClick(Sender);
}

void TSmartForm::NmakeprintClick(TObject* Sender)
{
    if (!impositionset()) saveoneup();
    if (!PrinterFrm) return;
    PrinterFrm->flag = 1;
    previewchk = 0;
    ppml = 0;
    print = 0;
    PrinterFrm->PrintBtn->Enabled = true;
    PrinterFrm->SuspendBtn->Enabled = false;
    PrinterFrm->StopBtn->Enabled = false;
    if (!showoutputdialog()) return;
    jetfilename();
    if (ImpositeChk) NmakeupClick(Sender);
    else NprintClick(Sender);
}

void TSmartForm::NMPPMLClick(TObject* Sender)
{
    if (!PrinterFrm) return;
    print = 0;
    ppml = 1;
    PrinterFrm->flag = 0;
    previewchk = 0;
    if (PrinterFrm->Visible) PrinterFrm->Hide();
    if (!showoutputdialog()) return;
    if (ImpositeChk) NtopdfClick(Sender);
    else NexppdfClick(Sender);
}

void TSmartForm::plainsettings()
{
    cut = 0;
    hspacearr.fill(0);
    vspacearr.fill(0);
    lmargin = tmargin = rmargin = bmargin = 0;
    if (TScrollBoxEx* box = getscrollbox()) {
        box->VertScrollBar()->Position = 0;
        box->HorzScrollBar()->Position = 0;
    }
    if (ScrollBox2) ScrollBox2->VertScrollBar()->Position = 0;
    if (ScrollBox1) ScrollBox1->HorzScrollBar()->Position = 0;
    if (Imposition) Imposition->orient = 0;
}

void TSmartForm::NexppdfClick(TObject*)
{
    print = 0;
    plainsettings();
    startoutputjob();
}

void TSmartForm::NprintClick(TObject*)
{
    print = 1;
    ppml = 0;
    plainsettings();
    if (PrinterFrm) {
        PrinterFrm->PrintBtn->Enabled = true;
        PrinterFrm->SuspendBtn->Enabled = false;
        PrinterFrm->StopBtn->Enabled = false;
        if (tiff >= 2) PrinterFrm->Show();
    }
    if (!startoutputjob()) Show();
}

bool TSmartForm::imposedsettings(int cols, int rows, bool advancedneedsenabled, bool centreneedsradio)
{
    if (!CutForm || !Imposition) return false;
    cut = CutForm->CutChk->Checked ? 1 : 0;
    layout::SpacingTexts t = spacingtexts();
    if (!advancedneedsenabled) t.advanced = CutForm->SpaceChk->Checked && MarginForm;
    auto length = [](TEdit* e, double& out) {
        String s = e->Text->Trim();
        if (s.IsEmpty()) {
            out = 0;
            return true;
        }
        return TryStrToFloat(s, out);
    };
    if (t.on) {
        if (!length(CutForm->BOffset, boffset) || !length(CutForm->Offset, offset) ||
            !length(CutForm->BLen, lineLen) || !length(CutForm->ThinEdt, thin)) {
            message("出血、标记长度、线宽和标记距离必须是数字！");
            return false;
        }
    } else {
        cut = 0;
    }
    layout::Margins m;
    layout::GapTable h{}, v{};
    layout::GapStatus st = layout::sheetSpacing(t, cols, rows, m, h, v);
    if (st != layout::GapStatus::ok) {
        message(st == layout::GapStatus::tooMany ? String("间距的个数太多！") : String("边距和间距必须是数字！"));
        return false;
    }
    lmargin = m.left;
    tmargin = m.top;
    rmargin = m.right;
    bmargin = m.bottom;
    hspacearr = h;
    vspacearr = v;
    if (CutForm->AlignChk->Checked && CutForm->AlignChk->Enabled &&
        (!centreneedsradio || CutForm->RadioButton2->Enabled)) {
        double W = 0, H = 0;
        if (!TryStrToFloat(Imposition->WidthEdt->Text->Trim(), W) ||
            !TryStrToFloat(Imposition->HeightEdt->Text->Trim(), H)) {
            message("大版的宽度和高度必须是数字！");
            return false;
        }
        const bool turned = Imposition->orient == 1 && previewchk == 0;
        const double pw = turned ? PageHeight : PageWidth, ph = turned ? PageWidth : PageHeight;
        lmargin = float((W - (pw * cols + hspacearr[0])) / 2);
        tmargin = float((H - (ph * rows + vspacearr[0])) / 2);
    }
    return true;
}

void TSmartForm::NtopdfClick(TObject*)
{
    if (!Imposition) return;
    if (!imposedsettings(Imposition->colnum, Imposition->rownum, true, false)) return;
    previewchk = 0;
    startoutputjob();
}

void TSmartForm::NmakeupClick(TObject*)
{
    if (!Imposition) return;
    print = 1;
    ppml = 0;
    int cols = 0, rows = 0;
    if (!TryStrToInt(Imposition->ColNum->Text->Trim(), cols) || !TryStrToInt(Imposition->RowNum->Text->Trim(), rows) ||
        cols < 1 || rows < 1) {
        message("列数和行数必须是正整数！");
        return;
    }
    if (!imposedsettings(cols, rows, false, false)) return;
    if (!startoutputjob()) Show();
}

void TSmartForm::MakeUpPreviewClick(TObject*)
{
    if (!Imposition) return;
    print = 0;
    ppml = 0;
    if (!imposedsettings(Imposition->colnum, Imposition->rownum, false, true)) return;
    previewchk = 3;
    // The old work PDFs go before the preview's job writes new ones; only
    // this designer's own job folder is touched.
    QDir temp(jobfolder().qt());
    for (const QString& f : temp.entryList({"*.pdf"}, QDir::Files)) QFile::remove(temp.filePath(f));
    startoutputjob();
}

void TSmartForm::bindoutputcommands()
{
    auto bind = [this](TMenuItem* item, void (TSmartForm::*handler)(TObject*)) {
        if (item) item->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    };
    bind(Noutprint, &TSmartForm::NoutprintClick);
    bind(Nmakeprint, &TSmartForm::NmakeprintClick);
    bind(NMPPML, &TSmartForm::NMPPMLClick);
    bind(Nexppdf, &TSmartForm::NexppdfClick);
    bind(NExpImg, &TSmartForm::NexppdfClick);
    bind(Nprint, &TSmartForm::NprintClick);
    bind(Ntopdf, &TSmartForm::NtopdfClick);
    bind(Nmakeup, &TSmartForm::NmakeupClick);
    bind(MakeUpPreview, &TSmartForm::MakeUpPreviewClick);
    bind(Npreviewall, &TSmartForm::NpreviewallClick);
    bind(N26, &TSmartForm::N26Click);
    bind(NExp, &TSmartForm::NExpClick);
    if (SButtonprint) SButtonprint->OnClick = [this](TObject* s) { NpreviewallClick(s); };
    if (ClosePreview) ClosePreview->OnClick = [this](TObject* s) { N26Click(s); };
    if (SButtoneximg) SButtoneximg->OnClick = [this](TObject* s) { NoutprintClick(s); };
    if (SButtonmakeup) SButtonmakeup->OnClick = [this](TObject* s) { NmakeprintClick(s); };
}
