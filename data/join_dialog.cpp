// The table and condition dialog: browsing one table, and building the
// join of the chosen tables. Names are checked against the source's own
// lists and quoted for its driver; int() appears only where the source is
// one of the Jet-style text or workbook readers that know it.
#include "ado.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"

// where_sql is defined with the data tools' other query parts (datatools/datatools_forms.h).

namespace {

TADOConnection* wizardconnection() { return SeldatasrcForm ? SeldatasrcForm->ADOConnection1 : nullptr; }

// The source's own name of a chosen table (a sheet "a" is the table "a$").
String tablename(TADOConnection* conn, const String& chosen)
{
    TStringList names;
    conn->GetTableNames(&names);
    // The exact name wins: if the source lists both "a" and "a$", choosing "a" gives "a".
    if (names.IndexOf(chosen) >= 0) return chosen;
    if (names.IndexOf(chosen + "$") >= 0) return chosen + "$";
    return chosen;  // QuoteTable refuses it
}

// Opens the record query on one table and gives its field names (and types).
void openon(TADOQuery* q, TADOConnection* conn, const String& chosen)
{
    // The query must be closed before its connection and text change. It is left open on the first
    // record, so callers read from it directly and close it themselves if they need to. conn must
    // not be null, since the table's name is looked up through it.
    q->Close();
    q->Connection = conn;
    q->SQL->Text = "select * from " + tablefromterm(conn, chosen);
    q->Open();
}

bool numeric(TFieldType t)
{
    // A type missing from this list counts as text when WhereGridSetEditText decides whether one
    // side needs int().
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftBytes || t == ftVarBytes ||
           t == ftLargeint;
}

}  // namespace

String tablefromterm(TADOConnection* conn, const String& chosen) { return conn->QuoteTable(tablename(conn, chosen)); }

void TDbmain::TreeView1Click(TObject*)
{
    TTreeNode* node = TreeView1->Selected;
    if (!node) return;
    // The root entry leads to the join page and every deeper node to the browsing page. The wanted
    // sheet is shown and activated before the other is hidden, so the active sheet is never the
    // one being hidden.
    if (node->Level() == 0) {
        TabSheet2->TabVisible = true;
        PageControl1->ActivePage = TabSheet2;
        TabSheet1->TabVisible = false;
        return;
    }
    TabSheet1->TabVisible = true;
    PageControl1->ActivePage = TabSheet1;
    TabSheet2->TabVisible = false;
    TADOConnection* conn = wizardconnection();
    openon(ADOQuery1, conn, node->Text);
    const int n = ADOQuery1->FieldCount;
    // A result without fields still gets one column.
    StringGrid1->ColCount = std::max(1, n);
    // Cutting the grid back to the heading row drops the rows of the table browsed before.
    StringGrid1->RowCount = 1;
    for (int i = 0; i < n; ++i) StringGrid1->Cells[i][0] = ADOQuery1->Fields->Fields[i]->FieldName;
    int k = 1;
    // k is the grid row of the current record. Three records fill rows 1 to 3 and leave RowCount
    // at 4; an empty table leaves only the headings.
    for (; !ADOQuery1->Eof; ADOQuery1->Next(), ++k) {
        StringGrid1->RowCount = k + 1;
        for (int i = 0; i < n; ++i) StringGrid1->Cells[i][k] = ADOQuery1->Fields->Fields[i]->AsString;
    }
    ADOQuery1->Close();
}

void TDbmain::WhereGridSelectCell(TObject*, int ACol, int ARow, bool&)
{
    if (type != 2 || ARow < 1) return;
    TADOQuery* record = SeldatasrcForm ? SeldatasrcForm->ADOQuery1 : nullptr;
    auto place = [&](TComboBox* box) {
        const TRect r = WhereGrid->CellRect(ACol, ARow);
        // CellRect is relative to the grid, but the box is the grid's sibling on the sheet, so the
        // grid's own offset is added: a cell at 100 in a grid at 4 puts the box at 104.
        box->SetBounds(r.Left + WhereGrid->Left, r.Top + WhereGrid->Top, r.Right - r.Left + 2, box->Height + 4);
        box->ItemIndex = box->Items()->IndexOf(WhereGrid->Cells[ACol][ARow]);
        box->Visible = true;
        box->BringToFront();
        box->SetFocus();
    };
    if (ACol == 0 || ACol == 3) {
        // A join row can be started only once the row above has its right-hand table; row 3 waits
        // for column 3 of row 2.
        if (ARow > 1 && String(WhereGrid->Cells[3][ARow - 1]).IsEmpty()) return;
        place(ComboBox1);
    } else if (ACol == 1 || ACol == 4) {
        // The table stands one column to the left of its field, in column 0 for 1 and in column 3
        // for 4. Without it there are no fields to offer.
        const String table = WhereGrid->Cells[ACol - 1][ARow];
        if (table.IsEmpty() || !record) return;
        // This borrows the wizard's record query to list the fields, so whatever it had open is
        // replaced.
        openon(record, wizardconnection(), table);
        ComboBox2->Items()->Clear();
        for (int i = 0; i < record->FieldCount; ++i) ComboBox2->Items()->Add(record->Fields->Fields[i]->FieldName);
        place(ComboBox2);
    } else if (ACol == 2) {
        if (!String(WhereGrid->Cells[1][ARow]).IsEmpty()) WhereGrid->Cells[2][ARow] = "=";
    }
}

void TDbmain::ComboBox1Exit(TObject*)
{
    ComboBox1->Visible = false;
    const int c = WhereGrid->Col, r = WhereGrid->Row;
    if (ComboBox1->ItemIndex >= 0 && r > 0) {
        WhereGrid->Cells[c][r] = ComboBox1->Items()->Get(ComboBox1->ItemIndex);
        if (type == 2) {
            TADOQuery* record = SeldatasrcForm->ADOQuery1;
            openon(record, wizardconnection(), WhereGrid->Cells[c][r]);
            ComboBox2->Items()->Clear();
            for (int i = 0; i < record->FieldCount; ++i) ComboBox2->Items()->Add(record->Fields->Fields[i]->FieldName);
            // The field beside a changed table belonged to the old one, so it is emptied: column 1
            // for table column 0, column 4 for 3. The row is then incomplete, and the SQL stays
            // blank until a field is chosen.
            WhereGrid->Cells[c + 1][r] = "";
            MemoSql->Lines()->Clear();
        }
        return;
    }
    // Nothing was picked, so the SQL is rebuilt from the unchanged cells. The arguments are
    // ignored, as the method reads the whole grid.
    WhereGridSetEditText(WhereGrid, c, r, "");
}

void TDbmain::ComboBox2Exit(TObject*)
{
    ComboBox2->Visible = false;
    const int c = WhereGrid->Col, r = WhereGrid->Row;
    if (ComboBox2->ItemIndex >= 0 && r > 0) WhereGrid->Cells[c][r] = ComboBox2->Items()->Get(ComboBox2->ItemIndex);
    WhereGridSetEditText(WhereGrid, c, r, "");
}

void TDbmain::WhereGridSetEditText(TObject*, int, int, const String&)
{
    if (type != 2) return;
    TADOConnection* conn = wizardconnection();
    TADOQuery* record = SeldatasrcForm->ADOQuery1;
    const String kind = conn->ProviderKind();
    const bool jet = kind == "text" || kind == "workbook";
    where_sql = "";
    for (int r = 1; r <= 5; ++r) {
        const String lt = WhereGrid->Cells[0][r], lf = WhereGrid->Cells[1][r], op = WhereGrid->Cells[2][r],
                     rt = WhereGrid->Cells[3][r], rf = WhereGrid->Cells[4][r];
        // A row with any empty cell adds no condition.
        if (lt.IsEmpty() || lf.IsEmpty() || op.IsEmpty() || rt.IsEmpty() || rf.IsEmpty()) continue;
        // Both sides are opened in turn on the same query, so the type of the left field has to be
        // read before the right table replaces it.
        openon(record, conn, lt);
        const bool ln = numeric(record->FieldByName(lf)->DataType);
        openon(record, conn, rt);
        const bool rn = numeric(record->FieldByName(rf)->DataType);
        record->Close();
        // Both sides in the FROM clause's form, each name checked and quoted.
        const String ltn = tablename(conn, lt), rtn = tablename(conn, rt);
        const String left = conn->QuoteTable(ltn) + "." + conn->QuoteField(ltn, lf);
        const String right = conn->QuoteTable(rtn) + "." + conn->QuoteField(rtn, rf);
        String term = left + "=" + right;
        // Only a mixed pair is wrapped, and always on its text side: text on the left and a number
        // on the right gives int(left)=right. Two numbers or two texts are compared directly.
        if (jet && !ln && rn) term = "int(" + left + ")=" + right;
        else if (jet && ln && !rn) term = left + "=int(" + right + ")";
        // where_sql carries its own leading " where ", so it can follow the table list directly
        // and is empty when no row is complete.
        where_sql += (where_sql.IsEmpty() ? " where " : " and ") + term;
    }
    String tables;
    TStrings* chosen = Sheetfrm->ListBox2->Items();
    // Every chosen table is listed, joined or not. Tables A and B without a complete row give
    // "select * from A,B", which pairs all their rows.
    for (int i = 0; i < chosen->Count(); ++i) tables += (i ? "," : "") + tablefromterm(conn, chosen->Get(i));
    MemoSql->Lines()->Text = "select * from " + tables + where_sql;
}

void TDbmain::ConfirmClick(TObject*)
{
    if (SelectDataForm && SelectDataForm->MemoSql) SelectDataForm->MemoSql->Lines()->Text = MemoSql->Lines()->Text;
    ModalResult = mrOk;
}
