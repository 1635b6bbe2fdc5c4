// Stand-ins for calls of the selection and the commit whose owners have not
// landed yet; each does the least those callers need.
#include "app/smartform.h"
#include "model/mytrans.h"

// Stands for the end of in-place text editing (text creation and editing):
// the editor of a text picture hides and its picture is rendered again.
void TSmartForm::TransEditExit(TObject* Sender)
{
    auto* e = dynamic_cast<TMyTrans*>(Sender);
    if (!e || !e->Image) return;
    e->Visible = false;
    e->showimage();
    mouseflag = 1;
}
