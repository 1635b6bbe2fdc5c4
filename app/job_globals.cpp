#include "app/job_globals.h"

std::atomic<int> PAGENO{0};
int isBrisol = 0;
std::atomic<int> threadalivecnt{0};
std::atomic<int> printover{0};
std::atomic<bool> printnumpending{false};

namespace {
thread_local int workerpage = 0;
}

int jobpage() { return workerpage > 0 ? workerpage : PAGENO.load(); }

void setjobpage(int page) { workerpage = page; }
