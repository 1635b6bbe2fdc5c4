// Stand-ins for what the shape tools and Delete call from other canvas areas
// until those land; each does the least its callers need.
#include "app/smartform.h"
#include "designer/undo.h"
#include "model/draw_tools.h"
#include "vcl/buttons.h"

// Stands for the unique-name helper of new elements (designer/element_names.cpp):
// prefix + the first number from `number` on that no component of owner has.
String uniquename(const TComponent* owner, const String& prefix, int number)
{
    auto* o = const_cast<TComponent*>(owner);
    while (o && o->FindComponent(prefix + IntToStr(number))) ++number;
    return prefix + IntToStr(number);
}

// Stands for the select tool button's command (designer/selection.cpp): it
// abandons a shape drag and gives the select tool back.
void TSmartForm::SButtonselectClick(TObject*)
{
    line.reset();
    selected = false;
    SButtonselect->Down = true;
    selarrow = SButtonselect->Down;
    shape = -1;
    m_bDraw = 0;
    Screen->Cursor = crDefault;
}
