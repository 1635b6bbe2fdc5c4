#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "ado.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "datatools/join_sql.h"

void TSortForm::FormShow(TObject*)
{
    if (ListBox1->Items()->Count() > 0) return;
    TADOQuery* q = SeldatasrcForm ? SeldatasrcForm->ADOQuery1 : nullptr;
    if (!q) return;
    // A text file's query is opened here, on its own, for its fields.
    TADOConnection tc;
    TADOQuery tq;
    if (!q->Active && textqueryready()) {
        try {
            opentextquery(tc, tq);
        } catch (const Exception&) {
            return;
        }
        q = &tq;
    }
    if (!q->Active) return;
    for (int i = 0; i < q->FieldCount; ++i) ListBox1->Items()->Add(q->Fields->Fields[i]->FieldName);
}

void TSortForm::AddBtnClick(TObject*) { movename(ListBox1, ListBox2); }
void TSortForm::DelBtnClick(TObject*) { movename(ListBox2, ListBox1); }

void TSortForm::ConfirmBtnClick(TObject*)
{
    order_sql = "";
    TStrings* names = ListBox2->Items();
    if (names->Count() > 0) {
        order_sql = " order by";
        // The names come from the query's own fields; one that a query
        // cannot hold bare goes in brackets.
        for (int i = 0; i < names->Count(); ++i) order_sql += String(i == 0 ? " " : ",") + quoteident(names->Get(i));
        if (!RadioAsc->Checked) order_sql += " desc";
    }
    if (SelectDataForm) {
        String text = sel_sql;
        if (FilterFlag == 1) text += where_sql;
        if (SortFlag == 1) text += order_sql;
        SelectDataForm->MemoSql->Text = text;
    }
    ModalResult = mrOk;
}

void TSortForm::CancelBtnClick(TObject*) { ModalResult = mrCancel; }
