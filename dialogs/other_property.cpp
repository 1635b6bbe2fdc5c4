// The property command for random lines, random grids, curve texts and pictures.
#include "app/smartform.h"

void TSmartForm::otherpropertyclick(TControl*, const String&) {}
