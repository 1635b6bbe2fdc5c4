#include "app/smartform.h"

void TSmartForm::bindpastecommands() {}
