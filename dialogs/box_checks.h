// The checks a dialog makes of its boxes before OK: a box whose text does
// not convert shows the message of its kind and takes the focus, so the user
// can correct it; nothing is written while one fails.
#pragma once

#include "vcl/vcl_gui.h"

// Shows the message, gives the box the focus; always false.
bool refuse(TWinControl* box, const String& message);
// A whole number in [low, high] in the box: otherwise key 342 (not a number)
// or 334 with the bound (out of range) is shown and the box takes the focus.
bool wholebox(TWinControl* box, int low, int high, int& v);
// A number above low and at most high in `text` (the text of `box`): the same
// messages; a value at or below low counts as out of range.
bool realbox(TWinControl* box, const String& text, double low, double high, double& v);
