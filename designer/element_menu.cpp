// The main window's the element menu, colours, line style, view and insert commands.
#include "app/smartform.h"

void TSmartForm::bindformatcommands()
{
}
