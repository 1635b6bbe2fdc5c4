#include "app/job_globals.h"

std::atomic<int> PAGENO{1};
int isBrisol = 0;
