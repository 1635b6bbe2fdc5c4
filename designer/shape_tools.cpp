#include "app/smartform.h"

void TSmartForm::bindshapecommands() {}
