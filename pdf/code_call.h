// What the code drawing operations of the job share: the element's data
// text for the record, and the box turned about its centre.
#pragma once

#include "model/elements.h"
#include "pdf/pdf_thread.h"

namespace coderender {

// The value of the element's bound column for the current record, written
// into `caption`; true when it was. A column the page does not list, or no
// current record (recno 0), keeps the caption as stored.
bool bindcaption(const PDFThread& job, const String& colname, String& caption);

// The render box of an element: for exactly 90 or 270 degrees the box
// swapped about its centre; t moved down by the job's page offset poffseth,
// as every element is.
void renderbox(const PDFThread& job, const hobject& o, double& l, double& t, double& w, double& h);

// Thrown to leave an element whose failure is already in the job's errors.
struct Reported {};

}  // namespace coderender
