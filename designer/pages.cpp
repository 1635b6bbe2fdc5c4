#include "app/smartform.h"

void TSmartForm::bindpagecommands() {}
