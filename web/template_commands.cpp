// The template manager's commands of the main window.
#include "app/smartform.h"

void TSmartForm::bindtemplatewebcommands() {}
