/*
 * Builds and runs the select statement over the chosen tables. FormShow sets the mode from the
 * number of tables and writes sel_sql; with two or more, each row of WhereGrid holds one join
 * condition, picked through combo boxes laid over its cells. Leaving a box stores the choice, and
 * WhereGridSetEditText turns the complete rows into where_sql and the memo text. ConfirmClick runs
 * whatever the memo then holds. The field lookups share the wizard's one record query, so each
 * replaces its previous result.
 */
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "ado.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "datatools/join_sql.h"

// where_sql and order_sql carry their own leading blank, so the parts are simply appended, in the
// order SQL demands: select, where, order by.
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
    // Without a live connection both sides of a condition count as not numeric, and the caller
    // falls back to a plain comparison.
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

// Rebuilds the condition from the whole grid, so the cell arguments are ignored and the other
// methods may pass any. While connected it opens the query once per side: two complete rows mean
// four openings.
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
        // Only a mixed pair is converted, on the side that is not numeric: numeric a.id against
        // text b.code gives " where a.id=int(b.code)", and a second complete row continues with "
        // and ".
        if (!ln && rn) term = "int(" + l + ")=" + rr;
        else if (ln && !rn) term = l + "=int(" + rr + ")";
        else term = l + "=" + rr;
        where += (first ? " where " : " and ") + term;
        first = false;
    }
    where_sql = where;
    sel_sql = Sheetfrm ? selectfrom(Sheetfrm->ListBox2->Items(), workbook) : String("select * from ");
    // Unlike in composedsql, the conditions go in whatever FilterFlag holds.
    String text = sel_sql + where_sql;
    if (SortFlag == 1) text += order_sql;
    MemoSql->Text = text;
}

void TSelectDataForm::FormShow(TObject*)
{
    TStrings* tables = Sheetfrm ? Sheetfrm->ListBox2->Items() : nullptr;
    const int n = tables ? tables->Count() : 0;
    type = n == 0 ? 0 : n == 1 ? 1 : 2;
    if (type == 0) return;
    // The sort and filter switches compose their text from sel_sql: it is
    // the base query over the tables to use from the first showing on.
    sel_sql = selectfrom(tables, workbooksource());
    ComboBox1->Items()->Assign(tables);
    if (type == 2) {
        WhereGridSetEditText(this, 0, 1, "");
    } else if (String(MemoSql->Text).Trim().IsEmpty()) {
        // Only a blank memo is filled, so a single-table text edited earlier survives another
        // showing.
        MemoSql->Text = composedsql();
    }
}

namespace {
void placeover(TStringGrid* g, TComboBox* box, int col, int row, const String& text)
{
    const TRect rc = g->CellRect(col, row);
    box->Left = g->Left + rc.Left;
    box->Top = g->Top + rc.Top;
    box->Width = rc.Right - rc.Left + 2;
    // A text that is not in the list gives -1, no selection, and the exit handlers then leave the
    // cell as it is.
    box->ItemIndex = box->Items()->IndexOf(text);
    box->Visible = true;
    box->BringToFront();
    box->SetFocus();
}
}  // namespace

void TSelectDataForm::WhereGridSelectCell(TObject*, int ACol, int ARow, bool&)
{
    if (type != 2 || ARow < 1) return;
    TStringGrid* g = WhereGrid;
    if (ACol == 0 || ACol == 3) {
        // Rows fill from the top: a further row opens only once the one above has its right-hand
        // table.
        if (ARow > 1 && String(g->Cells[3][ARow - 1]).IsEmpty()) return;
        placeover(g, ComboBox1, ACol, ARow, g->Cells[ACol][ARow]);
    } else if (ACol == 1 || ACol == 4) {
        const String table = g->Cells[ACol - 1][ARow];
        TADOQuery* q = recordquery();
        if (table.IsEmpty() || !q) return;
        // The fields come from the source itself, never from typing.
        q->Close();
        q->SQL->Text = "select * from " + tableref(table, workbooksource());
        q->Open();
        ComboBox2->Items()->Clear();
        for (int i = 0; i < q->FieldCount; ++i) ComboBox2->Items()->Add(q->Fields->Fields[i]->FieldName);
        q->Close();
        placeover(g, ComboBox2, ACol, ARow, g->Cells[ACol][ARow]);
    } else if (ACol == 2 && !String(g->Cells[1][ARow]).IsEmpty()) {
        g->Cells[2][ARow] = "=";
    }
}

void TSelectDataForm::ComboBox1Exit(TObject*)
{
    ComboBox1->Visible = false;
    TStringGrid* g = WhereGrid;
    const int i = ComboBox1->ItemIndex;
    if (i >= 0 && g->Row > 0) {
        g->Cells[g->Col][g->Row] = ComboBox1->Items()->Get(i);
        // A new table: its field cell and the text start again.
        if (g->Col + 1 < g->ColCount) g->Cells[g->Col + 1][g->Row] = "";
        // The row now lacks a field, so the text is blanked rather than rebuilt; until a rebuild
        // ConfirmClick has nothing to run.
        MemoSql->Text = "";
        return;
    }
    WhereGridSetEditText(this, g->Col, g->Row, "");
}

void TSelectDataForm::ComboBox2Exit(TObject*)
{
    ComboBox2->Visible = false;
    TStringGrid* g = WhereGrid;
    const int i = ComboBox2->ItemIndex;
    if (i >= 0 && g->Row > 0) g->Cells[g->Col][g->Row] = ComboBox2->Items()->Get(i);
    WhereGridSetEditText(this, g->Col, g->Row, "");
}

void TSelectDataForm::ConfirmClick(TObject*)
{
    const String sql = String(MemoSql->Text).Trim();
    TADOQuery* q = recordquery();
    if (!sql.IsEmpty() && q) {
        try {
            q->Close();
            q->SQL->Text = sql;
            q->Open();
        } catch (const Exception& e) {
            vcl::ShowMessageBox(e.Message, Caption, MB_OK | MB_ICONERROR);
            // ModalResult stays unset, so the dialog remains open and the text can be corrected.
            return;
        }
    }
    ModalResult = mrOk;
}

void TSelectDataForm::CancelClick(TObject*) { ModalResult = mrCancel; }
