// The job's end, error and print-count messages: the print counter of the
// output dialog, the error box, and the end that shows a finished preview
// and puts the design back.
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include "app/i18.h"
#include "app/job_globals.h"
#include "app/log.h"
#include "app/smartform.h"
#include "layout/imposition_form.h"
#include "output/output_forms.h"
#include "web/platform_session.h"

void TSmartForm::PrintNumEvent(TMessage& Message)
{
    printnumpending = false;
    if (PrinterFrm && PrinterFrm->PrintLabel)
        PrinterFrm->PrintLabel->Caption = IntToStr(int(Message.WParam) + 1) + "/" + IntToStr(int(Message.LParam));
}

void TSmartForm::PDFError(TMessage&)
{
    ShowMessage(errorstr);
}

void TSmartForm::openpreview(const String& path)
{
    if (pdfopener) {
        pdfopener(path);
        return;
    }
    // The reader runs on its own; the window never waits for it.
    if (!adobefile.IsEmpty() && FileExists(adobefile)) {
        std::unique_ptr<TStringList> args(new TStringList());
        args->Add(path);
        CmdCall(adobefile, args.get());
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path.qt())))
        WriteLog("No program opened " + path);
}

void TSmartForm::PDFEndEvent(TMessage&)
{
    if (previewchk != 0 || print == 2) previewchk = 2;
    if (print == 1) return;
    if (tiff == 2) {
        if (PreviewForm) {
            if (PreviewForm->bitmap) {
                PreviewForm->PaintBox1->Width = PreviewForm->bitmap->Width;
                PreviewForm->PaintBox1->Height = PreviewForm->bitmap->Height;
                PreviewForm->ScrollBox1->HorzScrollBar()->Range = PreviewForm->bitmap->Width;
                PreviewForm->ScrollBox1->VertScrollBar()->Range = PreviewForm->bitmap->Height;
            }
            PreviewForm->Show();
        }
        return;
    }
    if (errorstr.IsEmpty()) {
        if (Progress) Progress->Hide();
        if (print == 3 && overprint == 1) {
            overprint = 0;
            if (NOverPrint) NOverPrint->Caption = geti18("32");
        } else if (previewchk == 2) {
            // The job has ended before this message is sent, so its PDF is
            // either there now or was never written: nothing to wait for.
            const String temp = ProgramDir() + "temp/";
            const String preview = temp + "preview.pdf";
            QFile::remove(preview.qt());
            for (const char* name : {"print0.pdf", "print.pdf", "print0_0.pdf"}) {
                if (FileExists(preview)) break;
                if (FileExists(temp + name)) QFile::rename((temp + name).qt(), preview.qt());
            }
            if (FileExists(preview)) openpreview(preview);
            else WriteLog("The preview job left no PDF in " + temp);
        }
    }
    // The printed codes go to the code service only after a job without error.
    if (errorstr.IsEmpty() && platformmode(qrurl, readplatformsettings().marker)) UpdataClick(nullptr);
    if (recordcnt < 0) recordcnt = 0;
    if (SButtonzoomout) SButtonzoomout->Enabled = true;
    if (SButtonzoomin) SButtonzoomin->Enabled = true;
    if (PageControl1 && currentpage >= 0 && currentpage < PageControl1->PageCount()) PageControl1->ActivePageIndex = currentpage;
    if (Imposition) restoreimposition();
    iwidth1 = iheight1 = icolnum1 = irownum1 = 0;
    previewchk = 0;
}
