/*
 * Wraps MakeControl for labels and edits and filters typed keys for the number boxes.
 */
#include "layout/form_parts.h"

namespace layout {

TLabel* putlabel(TComponent* owner, TWinControl* parent, const String& name, int x, int y, const String& caption)
{
    TLabel* l = MakeControl<TLabel>(owner, parent, name, x, y, 0, 0);
    l->Caption = caption;
    return l;
}

TEdit* putedit(TComponent* owner, TWinControl* parent, const String& name, int x, int y, int width,
               const String& text, bool digitsOnly)
{
    TEdit* e = MakeControl<TEdit>(owner, parent, name, x, y, width, 22);
    e->NumbersOnly = digitsOnly;
    e->Text = text;
    return e;
}

// Looks at one key alone, never at the text so far, so "1..2" can be typed; the whole text still
// has to be checked when it is read.
bool numberkey(WideChar key, bool point) { return (key >= u'0' && key <= u'9') || key == VK_BACK || (point && key == u'.'); }

}  // namespace layout
