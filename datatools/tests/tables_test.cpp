// The sheet and table picker, the sort settings and the join texts they
// build, opened through the ado layer on SQLite and compared with Python's
// sqlite3 running the same selection.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "ado.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"
#include "datatools/join_sql.h"
#include "testsupport/db_servers.h"
#include "testsupport/gui_test_app.h"
#include "testsupport/program_folder.h"
#include "testsupport/tool_run.h"

namespace {

template <class F>
void make(F*& global)
{
    if (!global) global = new F(nullptr);
}

std::vector<std::string> items(TListBox* b)
{
    std::vector<std::string> v;
    for (int i = 0; i < b->Items()->Count(); ++i) v.push_back(b->Items()->Get(i).toStdString());
    return v;
}
using S = std::vector<std::string>;

class Tables : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder{false};
    std::vector<std::string> boxes;
    void SetUp() override
    {
        vcl::EnsureGlobals();
        make(SeldatasrcForm);
        make(Dbmain);
        make(SelectDataForm);
        make(SortForm);
        delete Sheetfrm;   // built afresh in the empty program folder
        Sheetfrm = new TSheetfrm(nullptr);
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        SeldatasrcForm->ADOQuery1->Close();
        SeldatasrcForm->ADOConnection1->Close();
        SelectDataForm->type = 0;
        for (int r = 1; r < 6; ++r)
            for (int c = 0; c < 5; ++c) SelectDataForm->WhereGrid->Cells[c][r] = "";
        sel_sql = where_sql = order_sql = "";
        SortFlag = FilterFlag = 0;
    }
    void TearDown() override
    {
        SeldatasrcForm->ADOQuery1->Close();
        SeldatasrcForm->ADOConnection1->Close();
        vcl::SetMessageBoxHook(nullptr);
    }
    void add(const char* name)
    {
        Sheetfrm->ListBox1->ItemIndex = Sheetfrm->ListBox1->Items()->IndexOf(name);
        Sheetfrm->Addbtn->Click();
    }
    std::vector<std::string> tree() const
    {
        std::vector<std::string> v;
        TTreeNode* root = Dbmain->TreeView1->Items()->GetFirstNode();
        for (int i = 0; root && i < root->Count(); ++i) v.push_back(String(root->GetItem(i)->Text).toStdString());
        return v;
    }
};

TEST_F(Tables, PickerMovesNamesAndConfirmListsThemInTheTree)
{
    EXPECT_EQ(String(Sheetfrm->Caption), String("选择表"));
    EXPECT_EQ(S({String(Sheetfrm->Label1->Caption).toStdString(), String(Sheetfrm->Label2->Caption).toStdString(),
                 String(Sheetfrm->Addbtn->Caption).toStdString(), String(Sheetfrm->Delbtn->Caption).toStdString(),
                 String(Sheetfrm->Confirm->Caption).toStdString(), String(Sheetfrm->Cancel->Caption).toStdString()}),
              S({"可用表", "要使用的表", "添加", "删除", "完成", "取消"}));
    for (const char* t : {"a", "b", "c", "d"}) Sheetfrm->ListBox1->Items()->Add(t);
    add("c");
    add("a");
    add("d");
    EXPECT_EQ(items(Sheetfrm->ListBox2), S({"c", "a", "d"}));
    // Back to the end of the available tables, not to its old place.
    Sheetfrm->ListBox2->ItemIndex = 1;
    Sheetfrm->ListBox2DblClick(nullptr);
    EXPECT_EQ(items(Sheetfrm->ListBox1), S({"b", "a"}));
    Sheetfrm->ListBox1->ItemIndex = -1;
    Sheetfrm->Addbtn->Click();
    EXPECT_EQ(items(Sheetfrm->ListBox1), S({"b", "a"}));
    add("b");
    add("a");
    EXPECT_TRUE(items(Sheetfrm->ListBox1).empty());
    Sheetfrm->Addbtn->Click();
    EXPECT_EQ(items(Sheetfrm->ListBox2), S({"c", "d", "b", "a"}));

    // No query behind the picker: the join rows get the two tables only.
    Sheetfrm->ModalResult = mrNone;
    Sheetfrm->Confirm->Click();
    EXPECT_EQ(Sheetfrm->ModalResult, mrOk);
    EXPECT_EQ(tree(), S({"c", "d", "b", "a"}));
    EXPECT_TRUE(boxes.empty());

    // Cancel keeps the moves; confirming nothing leaves the root bare.
    for (int i = 0; i < 4; ++i) {
        Sheetfrm->ListBox2->ItemIndex = 0;
        Sheetfrm->Delbtn->Click();
    }
    Sheetfrm->Cancel->Click();
    EXPECT_EQ(Sheetfrm->ModalResult, mrCancel);
    EXPECT_EQ(items(Sheetfrm->ListBox1).size(), 4u);
    Sheetfrm->ModalResult = mrNone;
    Sheetfrm->Confirm->Click();
    EXPECT_EQ(boxes, S({"请选择数据库表！"}));
    EXPECT_EQ(Sheetfrm->ModalResult, mrNone);
    EXPECT_TRUE(tree().empty());
}

TEST(JoinNames, QuotedOnlyWhenTheyNeedIt)
{
    struct Case { const char* name; const char* quoted; } cases[] = {
        {"id", "id"}, {"名称", "名称"}, {"a_1", "a_1"}, {"my table", "[my table]"}, {"order", "[order]"},
        {"ORDER", "[ORDER]"}, {"da#csv", "[da#csv]"}, {"1st", "[1st]"}, {"a-b", "[a-b]"},
    };
    for (const Case& c : cases) EXPECT_EQ(quoteident(c.name), String(c.quoted)) << c.name;
}

// Two SQLite tables whose names break a bare query, joined on id.
class SqliteTables : public Tables {
protected:
    QTemporaryDir dir;
    std::string db;
    void SetUp() override
    {
        Tables::SetUp();
        db = dir.filePath("t.db").toStdString();
        const auto r = testsupport::runTool({"python3", "-c", R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table "order" (id integer, name text)')
c.execute('create table "my table" (id integer, qty integer, note text)')
c.executemany('insert into "order" values (?,?)', [(1,'苹果'),(2,'梨, "大"'),(3,'桃'),(5,'x')])
c.executemany('insert into "my table" values (?,?,?)', [(2,20,'b'),(1,10,'a'),(3,30,'c'),(3,31,'d'),(4,40,'e')])
c.commit()
)", db});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        SeldatasrcForm->ADOConnection1->ConnectionString = String(testsupport::sqliteOdbcString(db));
        SeldatasrcForm->ADOConnection1->Open();
        SeldatasrcForm->ADOQuery1->Connection = SeldatasrcForm->ADOConnection1;
        TStrings* kinds = SeldatasrcForm->ListBox1->Items();
        kinds->Clear();
        kinds->Add("ODBC数据源");
        SeldatasrcForm->ListBox1->ItemIndex = 0;
    }
    // Every row of a query, fields joined by tabs, through the ado layer.
    S adoRows(const String& sql)
    {
        TADOQuery* q = SeldatasrcForm->ADOQuery1;
        q->Close();
        q->SQL->Text = sql;
        q->Open();
        S rows;
        for (; !q->Eof; q->Next()) {
            std::string row;
            for (int i = 0; i < q->FieldCount; ++i) row += (i ? "\t" : "") + String(q->Fields->Fields[i]->AsString).toStdString();
            rows.push_back(row);
        }
        q->Close();
        return rows;
    }
    S pythonRows(const std::string& sql)
    {
        const auto r = testsupport::runTool({"python3", "-c", R"(
import sqlite3, sys
for row in sqlite3.connect(sys.argv[1]).execute(sys.argv[2]):
    print('\t'.join('' if v is None else str(v) for v in row))
)", db, sql});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        S rows;
        std::string line;
        for (char ch : r.output) {
            if (ch == '\n') { rows.push_back(line); line.clear(); } else line += ch;
        }
        return rows;
    }
};

TEST_F(SqliteTables, ConfirmPrefillsTheJoinOnTheSameFirstColumn)
{
    SeldatasrcForm->ADOConnection1->GetTableNames(Sheetfrm->ListBox1->Items());
    add("order");
    add("my table");
    Sheetfrm->Confirm->Click();
    ASSERT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(Sheetfrm->ModalResult, mrOk);
    EXPECT_EQ(SelectDataForm->type, 2);
    TStringGrid* g = SelectDataForm->WhereGrid;
    EXPECT_EQ(S({g->Cells[0][1]().toStdString(), g->Cells[1][1]().toStdString(), g->Cells[2][1]().toStdString(),
                 g->Cells[3][1]().toStdString(), g->Cells[4][1]().toStdString()}),
              S({"order", "id", "=", "my table", "id"}));
    EXPECT_EQ(sel_sql, String("select * from [order],[my table]"));
    EXPECT_EQ(where_sql, String(" where [order].id=[my table].id"));
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text).Trim(), sel_sql + where_sql);
    EXPECT_EQ(adoRows(sel_sql + where_sql + " order by qty desc"),
              pythonRows("select * from \"order\",\"my table\" where \"order\".id=\"my table\".id order by qty desc"));
}

TEST_F(SqliteTables, SortClauseFromTheQueryFieldsRunsOnTheSource)
{
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from [my table]";
    SeldatasrcForm->ADOQuery1->Open();
    SortForm->ListBox1->Items()->Clear();
    SortForm->ListBox2->Items()->Clear();
    SortForm->FormShow(nullptr);
    EXPECT_EQ(items(SortForm->ListBox1), S({"id", "qty", "note"}));
    SortForm->FormShow(nullptr);
    EXPECT_EQ(items(SortForm->ListBox1).size(), 3u);
    SeldatasrcForm->ADOQuery1->Close();

    auto pick = [](const char* f) {
        SortForm->ListBox1->ItemIndex = SortForm->ListBox1->Items()->IndexOf(f);
        SortForm->AddBtn->Click();
    };
    pick("note");
    pick("id");
    SortForm->RadioDesc->Checked = true;
    sel_sql = "select * from [my table]";
    where_sql = " where qty>10";
    SortFlag = 1;
    SortForm->ConfirmBtn->Click();
    EXPECT_EQ(SortForm->ModalResult, mrOk);
    EXPECT_EQ(order_sql, String(" order by note,id desc"));
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text).Trim(), String("select * from [my table] order by note,id desc"));
    EXPECT_EQ(adoRows(SelectDataForm->MemoSql->Text),
              pythonRows("select * from \"my table\" order by note,id desc"));

    // Cancel keeps the moves and the clause; an empty sort list gives none.
    SortForm->ListBox2->ItemIndex = 0;
    SortForm->DelBtn->Click();
    SortForm->CancelBtn->Click();
    EXPECT_EQ(order_sql, String(" order by note,id desc"));
    SortForm->ListBox2->ItemIndex = 0;
    SortForm->DelBtn->Click();
    FilterFlag = 1;
    SortForm->RadioAsc->Checked = true;
    SortForm->ConfirmBtn->Click();
    EXPECT_EQ(order_sql, String(""));
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text).Trim(), String("select * from [my table] where qty>10"));
    EXPECT_EQ(items(SortForm->ListBox1), S({"qty", "note", "id"}));
}

TEST_F(SqliteTables, JoinDialogModesTextsAndConfirm)
{
    SeldatasrcForm->ADOConnection1->GetTableNames(Sheetfrm->ListBox1->Items());
    Sheetfrm->ListBox1->Items()->Add("third");
    SelectDataForm->MemoSql->Text = "";
    SelectDataForm->FormShow(nullptr);
    EXPECT_EQ(SelectDataForm->type, 0);
    add("order");
    SelectDataForm->FormShow(nullptr);
    EXPECT_EQ(SelectDataForm->type, 1);
    EXPECT_EQ(sel_sql, String("select * from [order]"));
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text).Trim(), sel_sql);
    add("my table");
    add("third");
    SelectDataForm->FormShow(nullptr);
    EXPECT_EQ(SelectDataForm->type, 2);
    EXPECT_EQ(sel_sql, String("select * from [order],[my table],third"));
    EXPECT_EQ(where_sql, String(""));
    Sheetfrm->ListBox2->ItemIndex = 2;
    Sheetfrm->Delbtn->Click();

    // A text field against a number is compared as a number.
    TStringGrid* g = SelectDataForm->WhereGrid;
    const char* row[] = {"order", "name", "=", "my table", "id"};
    for (int c = 0; c < 5; ++c) g->Cells[c][1] = row[c];
    SortFlag = 1;
    order_sql = " order by qty";
    SelectDataForm->WhereGridSetEditText(SelectDataForm, 1, 1, "");
    EXPECT_EQ(where_sql, String(" where int([order].name)=[my table].id"));
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text).Trim(),
              String("select * from [order],[my table] where int([order].name)=[my table].id order by qty"));
    EXPECT_EQ(adoRows(SelectDataForm->MemoSql->Text),
              pythonRows("select * from \"order\",\"my table\" where cast(\"order\".name as integer)=\"my table\".id order by qty"));

    // A bad hand-typed text is shown and kept; a good one opens the query.
    SelectDataForm->ModalResult = mrNone;
    SelectDataForm->MemoSql->Text = "select * from nosuch";
    SelectDataForm->ConfirmBtn->Click();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(SelectDataForm->ModalResult, mrNone);
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text), String("select * from nosuch"));
    SelectDataForm->MemoSql->Text = "select * from [my table]";
    SelectDataForm->ConfirmBtn->Click();
    EXPECT_EQ(SelectDataForm->ModalResult, mrOk);
    EXPECT_TRUE(SeldatasrcForm->ADOQuery1->Active);
}

}  // namespace
