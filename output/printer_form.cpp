#include "app/smartform.h"

void TSmartForm::bindoutputcommands() {}
