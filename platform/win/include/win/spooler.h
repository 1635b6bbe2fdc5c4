// Printing a finished file through the system's print spooler (CUPS).
#pragma once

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

}  // namespace win
