// The main window's the property grid, rotation and the font and size boxes.
#include "app/smartform.h"

void TSmartForm::bindpropertycommands()
{
}
