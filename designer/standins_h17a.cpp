// Stand-ins for handlers of other areas that the pages, zoom and rulers call;
// each does the least its caller needs until its own area lands.
#include "app/smartform.h"

// Stands for the click beside the page of the selection area: nothing.
void TSmartForm::Scroll0Click(TObject*) {}
