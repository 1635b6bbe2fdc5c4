#include "app/smartform.h"

void TSmartForm::bindselectioncommands() {}
