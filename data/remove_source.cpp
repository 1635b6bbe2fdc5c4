// The remove-data-source command "移去数据源": the elements lose their record
// values, the record navigator and the field grid empty, and the connect
// command is the way back.
#include "ado.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"

void TSmartForm::N1Click(TObject* Sender)
{
    StretchHandle1->Detach();
    if (Sheetfrm) {
        Sheetfrm->ListBox1->Items()->Clear();
        Sheetfrm->ListBox2->Items()->Clear();
    }
    // Texts and pictures drawn again from the design, without record data.
    N26Click(nullptr);

    TSeldatasrcForm* w = SeldatasrcForm;
    if (w) {
        // The reconnects of the sort, filter and condition commands come
        // without a sender: they keep the query's text and the connection
        // string and reopen the query they have just rewritten.
        w->ADOQuery1->Close();
        w->ADOConnection1->Close();
        if (Sender) {
            w->ADOQuery1->SQL->Clear();
            w->ADOConnection1->ConnectionString = "";
        }
    }
    if (Sender) {
        if (SortForm) {
            SortForm->ListBox1->Items()->Clear();
            SortForm->ListBox2->Items()->Clear();
        }
        clearfieldlists(false);
    }

    m_pDataTable.reset();
    data2list.reset();
    colnamelist.reset();
    recordcnt = 0;
    recordcntbak = 0;
    recno = 0;
    dbflag = 0;

    // The field grid keeps its header row alone; the old names are wiped so
    // that a grid grown again by the next connect shows none of them.
    for (int r = 1; r < StringGrid1->RowCount; ++r)
        for (int c = 0; c < StringGrid1->ColCount; ++c) StringGrid1->Cells[c][r] = "";
    StringGrid1->RowCount = 1;
    if (RecordFrm && RecordFrm->StringGrid1) {
        RecordFrm->StringGrid1->Visible = false;
        RecordFrm->StringGrid1->RowCount = 1;
    }

    Nnewconnect->Enabled = true;
    SButtonselsrc->Enabled = true;
    N1->Enabled = false;
    SButtondelsrc->Enabled = false;
    N10->Enabled = false;
    OpenPreview->Enabled = false;
    N26->Enabled = false;
    ClosePreview->Enabled = false;
    NavShow();
}
