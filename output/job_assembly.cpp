#include "app/smartform.h"

void TSmartForm::bindjobcommands() {}

bool TSmartForm::jobrunning() const { return jobrunner && !jobrunner->Finished(); }

bool TSmartForm::MPDFPrint() { return false; }
