#include "app/job_globals.h"

// Each on a cache line of its own: the job's first worker writes PAGENO for
// every sheet while every worker reads printover and printnumpending.
alignas(64) std::atomic<int> PAGENO{0};
int isBrisol = 0;
alignas(64) std::atomic<int> threadalivecnt{0};
alignas(64) std::atomic<int> printover{0};
alignas(64) std::atomic<bool> printnumpending{false};

namespace {
thread_local int workerpage = 0;
}

int jobpage() { return workerpage > 0 ? workerpage : PAGENO.load(); }

void setjobpage(int page) { workerpage = page; }
