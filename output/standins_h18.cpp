// Stand-ins for the design canvas's page, zoom and ruler handlers that the
// PDF background import calls, until the canvas provides them.
#include "app/smartform.h"
#include "app/trans_edit.h"

// Stands for the page sheet and grid redraw: nothing to draw yet.
void TSmartForm::drawcell() {}
// Stands for the ruler redraw: nothing to draw yet.
void TSmartForm::drawruler() {}
// Stands for the zoom box's change: the canvas repaints the background.
void TSmartForm::ComboBox3Change(TObject*) { PDF2image(0); }
// Stand for the page scroll box's click and scroll handlers: nothing.
void TSmartForm::Scroll0Click(TObject*) {}
void TSmartForm::Scroll0ScrollVert(TObject*, TScrollAction) {}
void TSmartForm::Scroll0ScrollHorz(TObject*, TScrollAction) {}
