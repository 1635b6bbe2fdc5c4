#include "app/smartform.h"

void TSmartForm::bindrecordcommands() {}
