#include "app/smartform.h"

void TSmartForm::bindjobcommands() {}
