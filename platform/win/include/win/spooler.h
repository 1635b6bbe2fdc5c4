// Printing a finished file through the system's print spooler (CUPS).
#pragma once

#include <vector>

#include "vcl/vcl.h"

namespace win {

// A print job for CUPS: the file (a PDF), the queue (the system's default
// when empty), the copies of every sheet and whether they come collated, and
// the page size in millimetres, which becomes the job's media so that the
// page arrives at its own size, unscaled and unrotated.
struct PrintRequest {
    String file;
    String printer;
    String title;
    int copies = 1;
    bool collate = false;
    double widthmm = 0, heightmm = 0;  // 0: the queue's own media
};

// What CUPS said of a job: its id ("q-12"), its state as CUPS keeps it and
// that state in words for the user, with the reasons CUPS gives.
struct PrintJob {
    String printer;      // the queue the job went to
    int id = 0;
    String name;         // printer + "-" + id, as lpstat names the job
    int state = 0;       // IPP job-state: 3 pending ... 9 completed; 0 unknown
    String statetext;    // "等待打印", "正在打印", "已完成", ...
    String reasons;      // job-state-reasons, comma-separated
    String media;        // the media the job asked for
    bool finished() const { return state >= 7; }
    bool failed() const { return state == 7 || state == 8; }  // canceled, aborted
    // "打印作业 q-12：已完成", with the reasons in brackets when there are any.
    String text() const;
};

// Hands the request to CUPS (the server of the environment: CUPS_SERVER or
// the client settings, as lp uses it) and reads the job's state back. Every
// wait on the server is bounded by `timeoutMs`. True when CUPS took the job;
// otherwise false with the reason in `error` (no server, no such queue, the
// queue refuses jobs, the file cannot be read).
bool SpoolFile(const PrintRequest& request, PrintJob& job, String& error, int timeoutMs = 30000);

// The job's state as CUPS keeps it now; false with the reason in `error`,
// and the state then reads unknown (0).
bool ReadJobState(PrintJob& job, String& error, int timeoutMs = 10000);

// What CUPS says of a queue now: whether it is started and whether it takes
// jobs, with the reasons CUPS gives.
struct PrinterState {
    int state = 0;           // IPP printer-state: 3 idle, 4 printing, 5 stopped; 0 unknown
    bool accepting = false;  // printer-is-accepting-jobs
    String reasons;          // printer-state-reasons, comma-separated
    // A job sent now is taken and printed.
    bool ready() const { return (state == 3 || state == 4) && accepting; }
};
// The state of `printer` ("name", or "name/instance" for one of its
// instances) as the scheduler keeps it now; false with the reason in
// `error` (no server, no such queue).
bool ReadPrinterState(const String& printer, PrinterState& state, String& error, int timeoutMs = 5000);

// The media keyword for a page of w × h mm on `printer`: the name of the
// queue's own size when one matches within a millimetre, else
// "Custom.WxHmm". Empty when the queue cannot be asked.
String MediaForPage(const String& printer, double widthmm, double heightmm, int timeoutMs = 10000);

// The queues the spooler offers ("lpstat -e"), in its order; empty when
// there are none or no spooler answers.
std::vector<String> PrinterNames();
// The spooler's default queue ("lpstat -d"); empty when there is none.
String DefaultPrinter();
// The options of `printer` as the spooler lists them ("lpoptions -p <name>
// -l"), one per line. Only reads them: nothing system-wide is changed. False
// with the reason in `error` when the spooler does not know the queue.
bool PrinterOptions(const String& printer, TStrings* lines, String& error);
// The folder whose "lpstat" and "lpoptions" are used (tests put stand-ins
// there); "" returns to the ones on the search path.
void SetSpoolerQueryFolder(const String& folder);

}  // namespace win
