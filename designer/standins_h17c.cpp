// Stand-ins for the selection area's handlers that the creation commands
// call, until that area lands: each does the least the creators rely on.
#include "app/smartform.h"
#include "app/stretch_handle.h"

// Stands for the selection area's press time of the last selected element.
TDateTime datetime;

// Stands for the press on an element: selects it alone.
void TSmartForm::ImageDown(TObject* Sender, TMouseButton, TShiftState, int, int)
{
    auto* c = dynamic_cast<TControl*>(Sender);
    if (!selarrow || !c) return;
    StretchHandle1->Detach();
    StretchHandle1->Attach(c);
}

// Stands for the press on a bordered rich edit: nothing.
void TSmartForm::TransEditClick(TObject*, TMouseButton, TShiftState, int, int) {}

// Stands for the commit at the end of a drag: the creators call it with the
// pixel box they stored, so the real commit changes no box either.
void TSmartForm::StretchHandle1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
