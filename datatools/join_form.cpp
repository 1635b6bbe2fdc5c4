#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "ado.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "datatools/join_sql.h"

String composedsql()
{
    String s = sel_sql;
    if (FilterFlag == 1) s += where_sql;
    if (SortFlag == 1) s += order_sql;
    return s;
}

namespace {
// Numeric in the sense of the join: small integer, integer, word, float,
// bytes, variable bytes, large integer.
bool numericfield(TADOQuery* q, const String& table, const String& field, bool workbook)
{
    TADOConnection* c = q ? static_cast<TADOConnection*>(q->Connection) : nullptr;
    if (!c || !c->Connected) return false;
    q->Close();
    q->SQL->Text = "select * from " + tableref(table, workbook);
    q->Open();
    TField* f = q->FindField(field);
    if (!f) return false;
    switch (TFieldType(f->DataType)) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftBytes: case ftVarBytes: case ftLargeint:
        return true;
    default: return false;
    }
}
}  // namespace

void TSelectDataForm::WhereGridSetEditText(TObject*, int, int, const String&)
{
    if (type != 2) return;
    const bool workbook = workbooksource();
    TADOQuery* q = recordquery();
    TStringGrid* g = WhereGrid;
    String where;
    bool first = true;
    for (int r = 1; r < g->RowCount && r <= 5; ++r) {
        const String lt = g->Cells[0][r], lf = g->Cells[1][r], rt = g->Cells[3][r], rf = g->Cells[4][r];
        if (lt.IsEmpty() || lf.IsEmpty() || rt.IsEmpty() || rf.IsEmpty()) continue;
        const bool ln = numericfield(q, lt, lf, workbook);
        const bool rn = numericfield(q, rt, rf, workbook);
        const String l = quoteident(lt) + "." + quoteident(lf), rr = quoteident(rt) + "." + quoteident(rf);
        String term;
        if (!ln && rn) term = "int(" + l + ")=" + rr;
        else if (ln && !rn) term = l + "=int(" + rr + ")";
        else term = l + "=" + rr;
        where += (first ? " where " : " and ") + term;
        first = false;
    }
    where_sql = where;
    sel_sql = Sheetfrm ? selectfrom(Sheetfrm->ListBox2->Items(), workbook) : String("select * from ");
    String text = sel_sql + where_sql;
    if (SortFlag == 1) text += order_sql;
    MemoSql->Text = text;
}
