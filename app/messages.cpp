// Window messages of the output and print threads, and the processes the
// main window starts.
#include <algorithm>

#include <QCoreApplication>
#include <QThread>

#include "app/i18.h"
#include "app/job_globals.h"
#include "app/log.h"
#include "app/smartform.h"
#include "output/output_forms.h"
#include "pdflib.h"
#include "win/processes.h"
#include "win/script.h"
#include "win/spooler.h"

namespace {

// Holds the current output thread while a handler runs, and lets it go on
// every path. The hold is a request that the thread honours at its next safe
// point (TThread::CheckSuspended), never a stop wherever it happens to be: a
// thread stopped inside a lock or a library call could stop the window with
// it. A sender that is itself waiting in its send to the window already is at
// a safe point, so the handler never waits for the hold to take effect.
class JobHold {
public:
    JobHold() : thread_(hThreads[0]) {
        // Only a running job is held: resuming a thread that never started
        // would start it, and one paused by someone else stays theirs.
        QCoreApplication* app = QCoreApplication::instance();
        if (!thread_ || thread_->Finished() || thread_->Suspended() || !app ||
            QThread::currentThread() != app->thread())
            thread_ = nullptr;
        else
            thread_->Suspend();
    }
    ~JobHold() {
        if (thread_) thread_->Resume();
    }
    JobHold(const JobHold&) = delete;
    JobHold& operator=(const JobHold&) = delete;

private:
    TThread* thread_;
};

}  // namespace

bool expressionscript(String& s) {
    if (s.Pos("\"") == 0 && s.Pos("(") == 0 && s.Pos(" ") == 0) s = "\"" + s + "\"";
    return !(s.Pos("\"") == 0 && s.Pos(";") == 0);
}

void TSmartForm::Express(TMessage&) {
    JobHold hold;
    String s = expstr;
    if (!expressionscript(s)) return;
    try {
        expret = ScriptControl1->Eval(s);
    } catch (const Exception& e) {
        WriteLog("Expression " + s + ": " + e.Message);
        Show();
        if (Progress) Progress->Visible = false;
        vcl::ShowMessageBox(geti18("1611"), Application ? Application->Title : String("Tavik"), MB_OK);
    }
}

namespace {

// The size of the first page of a PDF in millimetres; false when it cannot
// be read (the queue's own media is used then).
bool firstpagesize(const String& file, double& widthmm, double& heightmm)
{
    PDF* p = PDF_new();
    PDF_set_option(p, "errorpolicy=return");
    const int doc = PDF_open_pdi_document(p, file.toStdString().c_str(), 0, "");
    bool ok = false;
    if (doc != -1) {
        const double w = PDF_pcos_get_number(p, doc, "pages[0]/width");
        const double h = PDF_pcos_get_number(p, doc, "pages[0]/height");
        if (w > 0 && h > 0) {
            widthmm = w * 25.4 / 72;
            heightmm = h * 25.4 / 72;
            ok = true;
        }
        PDF_close_pdi_document(p, doc);
    }
    PDF_delete(p);
    return ok;
}

}  // namespace

// WParam: the copies of every sheet (0 is one).
void TSmartForm::Printfile(TMessage& Message) {
    JobHold hold;
    String f = jobfolder() + "print0.pdf";
    if (!FileExists(f)) {
        Message.Result = 1;
        return;
    }
    win::PrintRequest request;
    request.file = f;
    request.printer = String(printname);
    request.copies = std::max(int(Message.WParam), 1);
    // Each sheet's copies follow one another, as an exported job holds them.
    request.collate = false;
    request.title = vdpfilename.IsEmpty() ? String("Tavik") : ExtractFileName(vdpfilename);
    if (!firstpagesize(f, request.widthmm, request.heightmm)) WriteLog("Printing " + f + ": the page size cannot be read");
    String error;
    win::PrintJob job;
    bool printed = win::SpoolFile(request, job, error);
    // The spooler keeps its own copy; the output thread waits for the file
    // to go. A file that cannot be deleted is logged after a bounded wait.
    for (int i = 0; i < 20 && FileExists(f); ++i) {
        if (!DeleteFile(f)) Sleep(100);
    }
    if (FileExists(f)) WriteLog("The print file " + f + " could not be deleted");
    if (printed && job.failed()) {
        printed = false;
        error = job.text();
    }
    lastprintjob = job;
    if (!printed) {
        // The job reports it with its other errors.
        printerror = error;
        WriteLog("Printing " + f + " on \"" + String(printname) + "\" failed: " + error);
        Message.Result = 2;
        return;
    }
    printerror = "";
    WriteLog(job.text() + "，" + IntToStr(request.copies) + " 份，纸张 " + job.media);
    Message.Result = 0;
}

int TSmartForm::CmdCall(const String& program, TStrings* arguments) {
    String error;
    if (win::StartProcess(program, arguments, error)) return 0;
    vcl::ShowMessageBox("CreateProcess   error:" + error, "Tavik", MB_OK);
    return 1;
}

void KillTask(const String& exeName) { win::KillStarted(exeName); }

// Handlers that the canvas, output and print code define. Until then a
// message that reaches one is logged.
void TSmartForm::DropFiles(TMessage& m) {
    HDROP drop = reinterpret_cast<HDROP>(m.WParam);
    UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    WriteLog("Dropped files: " + IntToStr(int(n)));
    DragFinish(drop);
}
void TSmartForm::PDFEvent(TMessage&) { WriteLog("PDFEvent"); }
