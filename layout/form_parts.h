// Small pieces the dialogs of this folder are built from.
#pragma once

#include "vcl/vcl_gui.h"

namespace layout {

// A label or an edit made as a form's definition makes it: owned by `owner`,
// named, on `parent` at x, y.
TLabel* putlabel(TComponent* owner, TWinControl* parent, const String& name, int x, int y, const String& caption);
TEdit* putedit(TComponent* owner, TWinControl* parent, const String& name, int x, int y, int width,
               const String& text, bool digitsOnly = false);

// Whether a typed key passes a number box's filter: digits, backspace and,
// when `point`, the decimal point. Enter is the caller's business.
bool numberkey(WideChar key, bool point);

}  // namespace layout
