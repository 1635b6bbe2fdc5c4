#include "app/smartform.h"

void TSmartForm::bindcreatecommands() {}
