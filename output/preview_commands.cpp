// The page preview: the current design as a one-up PDF in the work folder.
#include <QFile>

#include <algorithm>

#include "base/log.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "layout/imposition_form.h"
#include "layout/sheet/sheet.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "output/printer_form.h"

void TSmartForm::NpreviewallClick(TObject* Sender)
{
    overprintbak = overprint;
    cutbak = cut;
    if (Sender) {
        previewchk = 2;
        print = 0;
    } else {
        overprint = 1;
        previewchk = 1;
    }
    cut = 0;
    hspacearr.fill(0);
    vspacearr.fill(0);
    saveoneup();
    // The preview's end puts the sheet back exactly (restoreimposition).
    lmargin = tmargin = rmargin = bmargin = 0;
    if (PrinterFrm) PrinterFrm->flag = 0;
    if (PageControl1) pageindex = PageControl1->ActivePageIndex;
    if (Imposition) Imposition->orient = PageWidth > PageHeight ? 1 : 0;
    QFile::remove((jobfolder() + "print0.pdf").qt());
    if (TScrollBoxEx* box = getscrollbox()) {
        box->VertScrollBar()->Position = 0;
        box->HorzScrollBar()->Position = 0;
    }
    if (ScrollBox2) ScrollBox2->VertScrollBar()->Position = 0;
    if (ScrollBox1) ScrollBox1->HorzScrollBar()->Position = 0;
    if (PrinterFrm && PrinterFrm->Visible && Visible) PrinterFrm->Hide();
    startoutputjob();
}

void TSmartForm::N26Click(TObject*)
{
    if (StretchHandle1) StretchHandle1->Detach();
    if (!PrinterFrm || !PrinterFrm->Visible) wenziflag = 0;
    for (int p = 0; PageControl1 && p < PageControl1->PageCount(); ++p) {
        auto* box = dynamic_cast<TWinControl*>(FindComponent("Scroll" + IntToStr(p)));
        if (!box) continue;
        for (int c = 0; c < box->ControlCount(); ++c) {
            TControl* ctl = box->Controls[c];
            if (auto* t = dynamic_cast<TMyTrans*>(ctl)) {
                if (t->Name().Pos("sedit") > 0) continue;
                if (!t->rtf.IsEmpty()) {
                    auto change = t->OnChange;
                    t->OnChange = nullptr;
                    t->SetRtf(AnsiString(t->rtf).bytes());
                    t->OnChange = change;
                }
                t->Visible = false;
                t->showimage();
            } else if (auto* img = dynamic_cast<TMyImage*>(ctl)) {
                img->imghandle = -1;
                // A variable picture shows its placeholder again; one bound to
                // a PDF keeps the page it shows.
                if (img->Name().Pos("VPICTURE") > 0 && img->filename.Pos(".pdf") == 0) {
                    TBitmap blank(std::max(1, int(img->Width)), std::max(1, int(img->Height)));
                    blank.image().fill(Qt::white);
                    img->Picture()->Bitmap = &blank;
                    TCanvas* cv = img->Picture()->Bitmap->Canvas();
                    if (bt) cv->Draw(10, 10, bt.get());
                    cv->Brush->Style = bsClear;
                    cv->TextOut(10, 30, img->Name());
                }
            }
        }
    }
    recno = 0;
    if (N10) N10->Enabled = true;
    if (NText) NText->Enabled = true;
    if (N26) N26->Enabled = false;
    // The tool bar's pair says the same as the menu: the preview is off and
    // can be opened again from there.
    if (OpenPreview) OpenPreview->Enabled = true;
    if (ClosePreview) ClosePreview->Enabled = false;
    NavShow();
}
