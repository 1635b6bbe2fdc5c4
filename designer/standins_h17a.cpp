// Stand-ins for handlers of other areas that the pages, zoom and rulers call;
// each does the least its caller needs until its own area lands.
#include "app/smartform.h"

// Stands for the PDF background painter: no background was imported.
void TSmartForm::PDF2image(int) {}
