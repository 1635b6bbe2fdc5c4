#include "app/job_globals.h"

std::atomic<int> PAGENO{0};
int isBrisol = 0;
