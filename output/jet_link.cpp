// The main window's the jet printer link, PPML and the printer hand-off.
#include "app/smartform.h"

void TSmartForm::bindjetcommands()
{
}
