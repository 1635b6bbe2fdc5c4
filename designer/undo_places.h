// What the undo records share: finding their element by name and placing
// it from millimetres on its page at the zoom in force.
#pragma once

#include "vcl/vcl.h"

class TControl;
class TMyShape;
class TRichImage;

namespace undoplace {

// The element of that name: a component of the main window or a control on
// one of its pages (the shapes a template brought belong to their page).
TControl* findnamed(const String& name);
// findnamed, or null (with a log line naming
// the kind of step) when the design no longer holds it.
TControl* findelement(const String& name, const char* what);
// The scroll position of the page box the control stands on (0 off a page).
int scrollof(TControl* c, bool horizontal);
// The pixel box of a millimetre box, page-relative, at the zoom bl.
void placemm(TControl* c, double l, double t, double w, double h);
// A shape's pixel box from its x, y, w, h (and corners for the rounded kinds).
void placeshape(TMyShape* s);
// The property grid's left, top, width and height rows ("0.00"); during an
// Undo or Redo step they are written when the step ends.
void showgrid(double l, double t, double w, double h);
// One row of the grid by its language key ("102": the arc width), likewise.
void showgridrow(const char* key, double v);
// The selection handle on c's page, holding c alone.
void selectalone(TControl* c);
// The text editor of picture p laid over it: p's box, turned a quarter about
// its centre for a text at 90 or 270 degrees, its millimetres from those
// pixels; then the text is drawn again with the picture left where it stands.
void editoroverpicture(TRichImage* p);
// The text of picture p drawn again, p left where it stands.
void showinplace(TRichImage* p);

}  // namespace undoplace
