// Process-wide values that the output jobs share with the main window.
#pragma once

#include <atomic>

// The running page counter of the PDF job: 1 when a job starts, advanced by
// one for every page by the job engine; "COUNT(" reads it.
extern std::atomic<int> PAGENO;
// Non-zero when the program runs as its sibling edition.
extern int isBrisol;
