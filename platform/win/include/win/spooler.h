// Printing a finished file through the system's print spooler (CUPS).
#pragma once

#include <vector>

#include "vcl/vcl.h"

namespace win {

// Hands `file` to the spooler for `printer` (the default printer when empty):
// runs the spooler command ("lp" unless SetSpoolerCommand says otherwise) with
// the arguments  -d <printer> -- <file>, each one argument, never a command
// line built from text. Waits for the command at most `timeoutMs`. True when
// the spooler accepted the job; otherwise false with the reason in `error`.
bool SpoolFile(const String& file, const String& printer, String& error, int timeoutMs = 30000);

// The program that takes print jobs (tests put a stand-in there); "" returns
// to "lp".
void SetSpoolerCommand(const String& program);
String SpoolerCommand();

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
