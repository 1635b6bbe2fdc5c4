#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "ado.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "datatools/join_sql.h"

namespace {
// The name of column 0 of a table, through the wizard's record query.
String firstcolumn(TADOQuery* q, const String& table, bool workbook)
{
    q->SQL->Text = "select * from " + tableref(table, workbook);
    q->Open();
    return q->FieldCount > 0 ? String(q->Fields->Fields[0]->FieldName) : String();
}

// With two tables or more, the join dialog switches to its several-table
// mode and gets the first two tables in its first condition row; when their
// first columns have the same name, the row becomes a complete join on them.
void joinprefill(TStrings* tables)
{
    if (!SelectDataForm || tables->Count() < 2) return;
    SelectDataForm->type = 2;
    TStringGrid* g = SelectDataForm->WhereGrid;
    g->Cells[0][1] = tables->Get(0);
    g->Cells[3][1] = tables->Get(1);
    TADOQuery* q = recordquery();
    TADOConnection* c = q ? static_cast<TADOConnection*>(q->Connection) : nullptr;
    if (!c || !c->Connected) return;
    const bool workbook = workbooksource();
    q->Close();
    const String a = firstcolumn(q, tables->Get(0), workbook);
    q->Close();
    const String b = firstcolumn(q, tables->Get(1), workbook);
    if (!a.IsEmpty() && a == b) {
        g->Cells[1][1] = a;
        g->Cells[2][1] = "=";
        g->Cells[4][1] = b;
        SelectDataForm->WhereGridSetEditText(Sheetfrm, 1, 1, "");
    }
    q->Close();
}
}  // namespace

void TSheetfrm::AddbtnClick(TObject*) { movename(ListBox1, ListBox2); }
void TSheetfrm::ListBox1DblClick(TObject* Sender) { AddbtnClick(Sender); }
void TSheetfrm::DelbtnClick(TObject*) { movename(ListBox2, ListBox1); }
void TSheetfrm::ListBox2DblClick(TObject* Sender) { DelbtnClick(Sender); }

void TSheetfrm::ConfirmClick(TObject*)
{
    TStrings* tables = ListBox2->Items();
    if (Dbmain && Dbmain->TreeView1) {
        TTreeNodes* nodes = Dbmain->TreeView1->Items();
        TTreeNode* root = nodes->GetFirstNode();
        if (!root) root = nodes->Add(nullptr, "数据表");
        while (root->Count() > 0) nodes->Delete(root->GetItem(0));
        for (int i = 0; i < tables->Count(); ++i) nodes->AddChild(root, tables->Get(i));
    }
    // A provider error is shown and the dialog stays open, the tree and the
    // cells filled so far kept.
    try {
        joinprefill(tables);
    } catch (const Exception& e) {
        vcl::ShowMessageBox(e.Message, Caption, MB_OK | MB_ICONERROR);
        return;
    }
    if (tables->Count() == 0) {
        vcl::ShowMessageBox("请选择数据库表！", Caption, MB_OK);
        return;
    }
    ModalResult = mrOk;
}

void TSheetfrm::CancelClick(TObject*) { ModalResult = mrCancel; }
