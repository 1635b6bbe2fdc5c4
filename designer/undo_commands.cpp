// The main window's undo and redo commands.
#include "app/smartform.h"

void TSmartForm::bindundocommands()
{
}
