// The trace statements of QR codes: one SQL insert into tp_trace_code per
// drawn code, appended whole to the job's trace file.
#pragma once

#include <vector>

#include "vcl/vcl.h"

class PDFThread;

namespace coderender {

// Why a code cannot be traced ("" when it can): a text value with a
// backslash or a control character, a batchid or corpid that is no whole
// number, or group colours (grouped) with randomnum outside 1..8, whose
// packed numbers would overflow.
String tracerefusal(const PDFThread& job, const std::vector<String>& texts, bool grouped, int randomnum);
// An SQL string literal, quotes doubled.
String sqltext(const String& s);
// "%02x%02x%02x" of a TColor's red, green and blue.
String hexcolour(TColor c);
// The colour description: concat of the char terms, or ''.
String colordesc(const std::vector<long long>& values);
// Appends the statement, in the system code page, to the job's trace file
// under the lock all jobs share; a failure goes to the job's errors.
void writetrace(PDFThread& job, const String& sql, const String& code);

}  // namespace coderender
