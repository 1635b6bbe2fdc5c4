// The job's end, error and print-count messages: the print counter of the
// output dialog, the error box, and the end that shows a finished preview
// and puts the design back.
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "base/i18.h"
#include "app/job_globals.h"
#include "base/log.h"
#include "app/open_document.h"
#include "app/smartform.h"
#include "layout/imposition_form.h"
#include "output/output_forms.h"
#include "output/print_counter.h"
#include "web/platform_session.h"

std::function<printcounter::Clock::time_point()> printcounter::clock = [] { return Clock::now(); };

namespace {

// The window has one print counter; its state lives on the window thread.
struct CounterState {
    bool shown = false;                    // a count was shown since the program started
    printcounter::Clock::time_point last;  // when
    String held;                           // the newest count not shown yet
    bool armed = false;                    // a timer will show `held`
} counter;

void showcount(const String& text)
{
    if (PrinterFrm && PrinterFrm->PrintLabel) PrinterFrm->PrintLabel->Caption = text;
    counter.shown = true;
    counter.last = printcounter::clock();
    counter.held = String();
}

} // namespace

void printcounter::flush()
{
    if (!counter.held.IsEmpty()) showcount(counter.held);
}

void TSmartForm::PrintNumEvent(TMessage& Message)
{
    printnumpending = false;
    const int sheet = int(Message.WParam) + 1, total = int(Message.LParam);
    const String text = IntToStr(sheet) + "/" + IntToStr(total);
    const auto since = printcounter::clock() - counter.last;
    if (!counter.shown || sheet >= total || since >= printcounter::interval) {
        showcount(text);
        return;
    }
    counter.held = text;
    if (counter.armed || !QCoreApplication::instance()) return;
    // A job that stalls or stops still shows the count it reached.
    counter.armed = true;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(printcounter::interval - since);
    QTimer::singleShot(wait, QCoreApplication::instance(), [] {
        counter.armed = false;
        printcounter::flush();
    });
}

void TSmartForm::PDFError(TMessage&)
{
    printcounter::flush();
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
    // Without a reader the user still learns where the preview is.
    opendocument(path, [path](const String& why) {
        WriteLog("No program opened " + path + ": " + why);
        Application->MessageBox("预览已写到 " + path + "，但没有打开它的程序：" + why + "。请用PDF阅读器打开这个文件。",
                                "Tavik", MB_OK | MB_ICONINFORMATION);
    });
}

void TSmartForm::PDFEndEvent(TMessage&)
{
    printcounter::flush();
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
            const String temp = jobfolder();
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
