#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "app/smartform.h"
#include "datatools/datatools_forms.h"

void TSmartForm::binddatatools()
{
    Nsplit->OnClick = [this](TObject* s) { NsplitClick(s); };
}

// The splitter is independent of the design: it is shown beside the main
// window, not modal.
void TSmartForm::NsplitClick(TObject*)
{
    if (Spliter) Spliter->Show();
}
