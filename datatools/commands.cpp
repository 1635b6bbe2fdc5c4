#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "ado.h"
#include "app/i18.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"

void TSmartForm::binddatatools()
{
    Nsplit->OnClick = [this](TObject* s) { NsplitClick(s); };
    NWhereEdit->OnClick = [this](TObject* s) { NWhereEditClick(s); };
    Ncode->OnClick = [this](TObject* s) { NcodeClick(s); };
}

// The splitter is independent of the design: it is shown beside the main
// window, not modal.
void TSmartForm::NsplitClick(TObject*)
{
    if (Spliter) Spliter->Show();
}

// The record condition: also for a connected source whose query is not open
// yet, so that the first query of a database source is built here.
void TSmartForm::NWhereEditClick(TObject*)
{
    TADOQuery* q = SeldatasrcForm ? SeldatasrcForm->ADOQuery1 : nullptr;
    TADOConnection* c = SeldatasrcForm ? SeldatasrcForm->ADOConnection1 : nullptr;
    if (!q || (!q->Active && !(c && c->Connected))) {
        vcl::ShowMessageBox(geti18("288"), "Tavik", MB_OK);
        return;
    }
    if (!SelectDataForm || SelectDataForm->ShowModal() != mrOk) return;
    q->SQL->Text = SelectDataForm->MemoSql->Text;
    // The old records go; the connect command reads the query as it now
    // stands, on the connection the removal keeps.
    N1Click(nullptr);
    dbflag = 1;
    NnewconnectClick(nullptr);
}

void TSmartForm::NcodeClick(TObject*)
{
    if (gencodefrm) gencodefrm->ShowModal();
}
