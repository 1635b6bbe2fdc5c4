// The property command for rich-text elements.
#include "app/smartform.h"

void TSmartForm::richpropertyclick(TControl*) {}
