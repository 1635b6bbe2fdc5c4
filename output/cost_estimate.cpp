// The cost estimate of an offset job.
#include "output/printer_form.h"

int TPrinterFrm::CalcData(int)
{
    // The plate planner is not part of this build yet: an offset job is
    // refused with a message rather than started without its plan.
    Application->MessageBox("胶印成本计算尚不可用，请勾选\"数码\"后再输出。", "Tavik", MB_OK | MB_ICONWARNING);
    return -1;
}
