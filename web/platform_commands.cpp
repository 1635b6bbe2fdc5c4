// The platform login, task panel and printed-code upload commands of the main window.
#include "app/smartform.h"

void TSmartForm::bindplatformcommands() {}
