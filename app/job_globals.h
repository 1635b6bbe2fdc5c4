// Process-wide values that the output jobs share with the main window.
#pragma once

#include <atomic>

// The running page counter of the PDF job: 0 until a job first starts, 1
// when a job starts, advanced by one for every page by the job engine;
// "COUNT(" and the record preview's [PAGENO] read it.
extern std::atomic<int> PAGENO;
// The page number "COUNT(" counts with: that of the sheet the calling job
// worker draws (each worker of a job draws its own sheets), PAGENO on any
// other thread.
int jobpage();
void setjobpage(int page);  // by a worker, before each sheet; 0 when it ends
// Non-zero when the program runs as its sibling edition.
extern int isBrisol;

// Output jobs running now: the job starter counts up before it resumes a
// worker, the worker counts down as its very last act.
extern std::atomic<int> threadalivecnt;
// 1 asks every running job to end at its next sheet (the stop button).
extern std::atomic<int> printover;
// A progress message (813) is waiting in the window's queue; the window's
// handler clears it, so that a fast job never floods the queue.
extern std::atomic<bool> printnumpending;
