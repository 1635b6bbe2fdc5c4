// The main window's alignment, distribution, centring and keyboard moves.
#include "app/smartform.h"

void TSmartForm::bindaligncommands()
{
}
