// The sheet and table picker, the sort settings and the join texts they
// build, opened through the ado layer on SQLite and compared with Python's
// sqlite3 running the same selection.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QFile>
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
#include "testsupport/data_oracles.h"
#include "testsupport/tool_run.h"
#include "testsupport/workbook_files.h"

namespace {

// The forms are globals that outlive one test: the first caller builds them and later ones reuse
// them. State left in a form therefore reaches the next test unless SetUp or the test itself
// clears it.
template <class F>
void make(F*& global)
{
    if (!global) global = new F(nullptr);
}

// Texts in display order, so a comparison checks the order of the moves as well as the names.
std::vector<std::string> items(TListBox* b)
{
    std::vector<std::string> v;
    for (int i = 0; i < b->Items()->Count(); ++i) v.push_back(b->Items()->Get(i).toStdString());
    return v;
}
using S = std::vector<std::string>;

// Drives the real dialogs through their global pointers. Since the dialogs also pass clause texts
// and flags through globals, SetUp puts these back to a known start before each test.
class Tables : public ::testing::Test {
protected:
    // Every row of a query, fields joined by tabs, through the ado layer;
    // each value through `value` (numbers written alike for a comparison).
    static S adoRows(const String& sql, std::string (*value)(const std::string&) = nullptr)
    {
        TADOQuery* q = SeldatasrcForm->ADOQuery1;
        // The forms and the tests share this one query component, so it may still be open on
        // another statement when a test arrives here.
        q->Close();
        q->SQL->Text = sql;
        q->Open();
        S rows;
        // A result without rows is at Eof at once and gives an empty list.
        for (; !q->Eof; q->Next()) {
            std::string row;
            for (int i = 0; i < q->FieldCount; ++i) {
                const std::string v = String(q->Fields->Fields[i]->AsString).toStdString();
                // The tab goes before every field but the first, so an empty value still holds its
                // place: 2, empty, b becomes "2\t\tb".
                row += (i ? "\t" : "") + (value ? value(v) : v);
            }
            rows.push_back(row);
        }
        q->Close();
        return rows;
    }
    // As a member it is built before SetUp runs and destroyed after TearDown, so the folder is
    // there for the whole life of a test.
    testsupport::ProgramFolder folder{false};
    // Message box texts in the order shown. An empty list at the end of a step shows that no
    // dialog complained.
    std::vector<std::string> boxes;
    void SetUp() override
    {
        vcl::EnsureGlobals();
        make(SeldatasrcForm);
        make(Dbmain);
        make(SelectDataForm);
        make(SortForm);
        // The picker's two lists must start empty, which a new form gives. Delete accepts a null
        // pointer, so no check is needed.
        delete Sheetfrm;   // built afresh in the empty program folder
        Sheetfrm = new TSheetfrm(nullptr);
        // No box opens on screen: the text is recorded and the caller goes on as if OK had been
        // pressed. The hook holds this fixture's address, so TearDown has to take it away.
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        // The query runs on the connection, so it is closed first.
        SeldatasrcForm->ADOQuery1->Close();
        SeldatasrcForm->ADOConnection1->Close();
        // The join dialog keeps here how many tables it works on: 0 for none, 1 for one, 2 for two
        // or more.
        SelectDataForm->type = 0;
        // Rows 1 to 5 hold the join conditions. A cell left from an earlier test would find its
        // way into the next where clause; row 0 is left as it is.
        for (int r = 1; r < 6; ++r)
            for (int c = 0; c < 5; ++c) SelectDataForm->WhereGrid->Cells[c][r] = "";
        // The dialogs write their clauses into these globals and read each other's, so an old
        // clause would turn up in the next text.
        sel_sql = where_sql = order_sql = "";
        SortFlag = FilterFlag = 0;
    }
    void TearDown() override
    {
        SeldatasrcForm->ADOQuery1->Close();
        SeldatasrcForm->ADOConnection1->Close();
        // The hook points into a fixture about to be destroyed; a box shown later must not call
        // it.
        vcl::SetMessageBoxHook(nullptr);
    }
    // Picks by name and clicks the real button. A name not in the list gives index -1, which is no
    // selection, and the click then moves nothing.
    void add(const char* name)
    {
        Sheetfrm->ListBox1->ItemIndex = Sheetfrm->ListBox1->Items()->IndexOf(name);
        Sheetfrm->Addbtn->Click();
    }
    // Captions of the root's children in order. A tree without a root and a root without children
    // both give an empty list.
    std::vector<std::string> tree() const
    {
        std::vector<std::string> v;
        TTreeNode* root = Dbmain->TreeView1->Items()->GetFirstNode();
        for (int i = 0; root && i < root->Count(); ++i) v.push_back(String(root->GetItem(i)->Text).toStdString());
        return v;
    }
};

// Runs the picker on names typed into the list, with no connection open, so the moves and the tree
// are checked apart from any database.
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
    // The chosen list follows the order of the clicks, not that of the available list.
    EXPECT_EQ(items(Sheetfrm->ListBox2), S({"c", "a", "d"}));
    // Back to the end of the available tables, not to its old place.
    Sheetfrm->ListBox2->ItemIndex = 1;
    // Index 1 is "a". It goes behind "b", the one name still available.
    Sheetfrm->ListBox2DblClick(nullptr);
    EXPECT_EQ(items(Sheetfrm->ListBox1), S({"b", "a"}));
    // With no row selected, the click must leave both lists alone.
    Sheetfrm->ListBox1->ItemIndex = -1;
    Sheetfrm->Addbtn->Click();
    EXPECT_EQ(items(Sheetfrm->ListBox1), S({"b", "a"}));
    add("b");
    add("a");
    EXPECT_TRUE(items(Sheetfrm->ListBox1).empty());
    // The available list is empty now, and a further click adds no blank entry to the chosen ones.
    Sheetfrm->Addbtn->Click();
    EXPECT_EQ(items(Sheetfrm->ListBox2), S({"c", "d", "b", "a"}));

    // No query behind the picker: the join rows get the two tables only.
    Sheetfrm->ModalResult = mrNone;
    // ModalResult was set back first, so the mrOk below can come from this click alone.
    Sheetfrm->Confirm->Click();
    EXPECT_EQ(Sheetfrm->ModalResult, mrOk);
    EXPECT_EQ(tree(), S({"c", "d", "b", "a"}));
    EXPECT_TRUE(boxes.empty());

    // Cancel keeps the moves; confirming nothing leaves the root bare.
    for (int i = 0; i < 4; ++i) {
        // Each removal moves the rest up, so index 0 is picked anew; four rounds empty the list.
        Sheetfrm->ListBox2->ItemIndex = 0;
        Sheetfrm->Delbtn->Click();
    }
    Sheetfrm->Cancel->Click();
    EXPECT_EQ(Sheetfrm->ModalResult, mrCancel);
    EXPECT_EQ(items(Sheetfrm->ListBox1).size(), 4u);
    // Cancel left mrCancel here. Clearing it shows below that the refused confirm sets no result,
    // which keeps the dialog open.
    Sheetfrm->ModalResult = mrNone;
    Sheetfrm->Confirm->Click();
    EXPECT_EQ(boxes, S({"请选择数据库表！"}));
    EXPECT_EQ(Sheetfrm->ModalResult, mrNone);
    // The earlier confirm had put four names in the tree; the refused one takes them out again.
    EXPECT_TRUE(tree().empty());
}

// Letters, Chinese ones included, digits and underscores stay bare. Reserved words in either case,
// a leading digit and other signs bring brackets. A closing bracket inside is doubled: "]]"
// becomes four brackets between the outer pair, five closing ones in a row.
TEST(JoinNames, QuotedOnlyWhenTheyNeedIt)
{
    struct Case { const char* name; const char* quoted; } cases[] = {
        {"id", "id"}, {"名称", "名称"}, {"a_1", "a_1"}, {"my table", "[my table]"}, {"order", "[order]"},
        {"ORDER", "[ORDER]"}, {"da#csv", "[da#csv]"}, {"1st", "[1st]"}, {"a-b", "[a-b]"},
        {"a] or 1=1 --", "[a]] or 1=1 --]"}, {"]]", "[]]]]]"},
    };
    for (const Case& c : cases) EXPECT_EQ(quoteident(c.name), String(c.quoted)) << c.name;
}

// Two SQLite tables whose names break a bare query, joined on id.
class SqliteTables : public Tables {
protected:
    // Removed with its files when the fixture is destroyed, which is after TearDown has closed the
    // connection.
    QTemporaryDir dir;
    std::string db;
    void SetUp() override
    {
        // The base goes first: it makes the forms and closes the old connection that the lines
        // below set up again.
        Tables::SetUp();
        db = dir.filePath("t.db").toStdString();
        // The rows are put in out of order. Joined on id they give four rows: one for 1, one for 2
        // and two for 3, while 5 and 4 have no partner.
        const auto r = testsupport::runTool({"python3", "-c", R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table "order" (id integer, name text)')
c.execute('create table "my table" (id integer, qty integer, note text)')
c.executemany('insert into "order" values (?,?)', [(1,'苹果'),(2,'梨, "大"'),(3,'桃'),(5,'x')])
c.executemany('insert into "my table" values (?,?,?)', [(2,20,'b'),(1,10,'a'),(3,30,'c'),(3,31,'d'),(4,40,'e')])
c.commit()
)", db});
        // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
        // database.
        ASSERT_EQ(r.exitCode, 0) << r.output;
        SeldatasrcForm->ADOConnection1->ConnectionString = String(testsupport::sqliteOdbcString(db));
        SeldatasrcForm->ADOConnection1->Open();
        SeldatasrcForm->ADOQuery1->Connection = SeldatasrcForm->ADOConnection1;
        // Leaves the source form with one kind listed and selected, as a user's choice would.
        TStrings* kinds = SeldatasrcForm->ListBox1->Items();
        kinds->Clear();
        kinds->Add("ODBC数据源");
        SeldatasrcForm->ListBox1->ItemIndex = 0;
    }
    // The expected side: Python opens the same file and prints the rows in the form adoRows
    // builds, tabs between fields and an empty text for None. The SQL differs in its quoting,
    // double quotes here and brackets there.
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
            // A row is complete at its line feed, so a value with a line break in it would count
            // as two rows; the test tables hold none.
            if (ch == '\n') { rows.push_back(line); line.clear(); } else line += ch;
        }
        return rows;
    }
};

// Confirming two tables that both begin with an id column fills the first condition row and
// carries it on into the global clauses and the memo, without a hand-made entry.
TEST_F(SqliteTables, ConfirmPrefillsTheJoinOnTheSameFirstColumn)
{
    SeldatasrcForm->ADOConnection1->GetTableNames(Sheetfrm->ListBox1->Items());
    add("order");
    add("my table");
    Sheetfrm->Confirm->Click();
    // The message is put together only when the check fails, so boxes[0] is not read from an empty
    // list.
    ASSERT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(Sheetfrm->ModalResult, mrOk);
    EXPECT_EQ(SelectDataForm->type, 2);
    TStringGrid* g = SelectDataForm->WhereGrid;
    // A condition row reads table, field, operator, table, field. The names stand bare in the
    // grid; the brackets come in when the clause is written.
    EXPECT_EQ(S({g->Cells[0][1]().toStdString(), g->Cells[1][1]().toStdString(), g->Cells[2][1]().toStdString(),
                 g->Cells[3][1]().toStdString(), g->Cells[4][1]().toStdString()}),
              S({"order", "id", "=", "my table", "id"}));
    EXPECT_EQ(sel_sql, String("select * from [order],[my table]"));
    EXPECT_EQ(where_sql, String(" where [order].id=[my table].id"));
    // Trimmed, so that a line end around the memo's text does not count as a difference.
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text).Trim(), sel_sql + where_sql);
    // The qty values of the four joined rows differ, so sorting by them (31, 30, 20, 10) fixes the
    // order. Without a sort the two sides could return the same rows in different orders.
    EXPECT_EQ(adoRows(sel_sql + where_sql + " order by qty desc"),
              pythonRows("select * from \"order\",\"my table\" where \"order\".id=\"my table\".id order by qty desc"));
}

// Takes the field names from an open query, builds a clause from two of them and runs the finished
// text on the database.
TEST_F(SqliteTables, SortClauseFromTheQueryFieldsRunsOnTheSource)
{
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from [my table]";
    // FormShow reads its names from the fields of the query, so the query has to be open by then.
    SeldatasrcForm->ADOQuery1->Open();
    // SortForm is kept between tests, and its lists may still hold names from the last one.
    SortForm->ListBox1->Items()->Clear();
    SortForm->ListBox2->Items()->Clear();
    SortForm->FormShow(nullptr);
    EXPECT_EQ(items(SortForm->ListBox1), S({"id", "qty", "note"}));
    // Showing the form again must not list the fields a second time.
    SortForm->FormShow(nullptr);
    EXPECT_EQ(items(SortForm->ListBox1).size(), 3u);
    SeldatasrcForm->ADOQuery1->Close();

    // Moves one field to the sort list. The order of the calls is the order of the keys in the
    // clause.
    auto pick = [](const char* f) {
        SortForm->ListBox1->ItemIndex = SortForm->ListBox1->Items()->IndexOf(f);
        SortForm->AddBtn->Click();
    };
    pick("note");
    pick("id");
    SortForm->RadioDesc->Checked = true;
    sel_sql = "select * from [my table]";
    where_sql = " where qty>10";
    // SortFlag lets the sort clause into the memo's text. FilterFlag is still 0, so the where
    // clause set above stays out.
    SortFlag = 1;
    SortForm->ConfirmBtn->Click();
    EXPECT_EQ(SortForm->ModalResult, mrOk);
    // The desc is written once, at the end. In SQLite it belongs to id, and note still sorts
    // upwards.
    EXPECT_EQ(order_sql, String(" order by note,id desc"));
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text).Trim(), String("select * from [my table] order by note,id desc"));
    EXPECT_EQ(adoRows(SelectDataForm->MemoSql->Text),
              pythonRows("select * from \"my table\" order by note,id desc"));

    // Cancel keeps the moves and the clause; an empty sort list gives none.
    SortForm->ListBox2->ItemIndex = 0;
    // "note" goes back first and "id" below, so the available list ends as qty, note, id.
    SortForm->DelBtn->Click();
    SortForm->CancelBtn->Click();
    EXPECT_EQ(order_sql, String(" order by note,id desc"));
    SortForm->ListBox2->ItemIndex = 0;
    SortForm->DelBtn->Click();
    // With this flag the where clause joins the text, and with no sort field left the clause is
    // empty, not a bare "order by".
    FilterFlag = 1;
    SortForm->RadioAsc->Checked = true;
    SortForm->ConfirmBtn->Click();
    EXPECT_EQ(order_sql, String(""));
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text).Trim(), String("select * from [my table] where qty>10"));
    EXPECT_EQ(items(SortForm->ListBox1), S({"qty", "note", "id"}));
}

// A name with a closing bracket inside stays one name in every clause the
// data tools write: the table, the join condition and the sort all reach the
// table and field so named.
TEST_F(SqliteTables, NamesWithABracketInsideQueryThatTableAndField)
{
    // The table and its first column share the awkward name, so a wrong quoting of either one
    // shows. The values 3, 1, 2 are stored unsorted to make the sort visible.
    const auto made = testsupport::runTool({"python3", "-c", R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table "a] or 1=1 --" ("a] or 1=1 --" integer, id integer)')
c.executemany('insert into "a] or 1=1 --" values (?,?)', [(3,1),(1,2),(2,3)])
c.commit()
)", db});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const String t = "a] or 1=1 --";
    TStringList tables;
    tables.Add(t);
    tables.Add("order");
    // The names go in bare and come out quoted, with a comma between them. The bracket inside is
    // doubled, so the text after it stays part of the name.
    EXPECT_EQ(selectfrom(&tables, false), String("select * from [a]] or 1=1 --],[order]"));
    const String cond = " where " + quoteident(t) + "." + quoteident("id") + "=[order].id";
    const String order = " order by " + quoteident(t) + " desc";
    // Ids 1, 2 and 3 each find one partner in "order", so three rows come back, with 3, 2, 1 in
    // the first column.
    EXPECT_EQ(adoRows(selectfrom(&tables, false) + cond + order),
              pythonRows("select * from \"a] or 1=1 --\",\"order\" where \"a] or 1=1 --\".id=\"order\".id "
                         "order by \"a] or 1=1 --\" desc"));

    // The sort dialog over the query's fields writes the same clause.
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from " + quoteident(t);
    SeldatasrcForm->ADOQuery1->Open();
    SortForm->ListBox1->Items()->Clear();
    SortForm->ListBox2->Items()->Clear();
    SortForm->FormShow(nullptr);
    SeldatasrcForm->ADOQuery1->Close();
    // The list holds the field name as the query gives it, so the search uses the unquoted text.
    SortForm->ListBox1->ItemIndex = SortForm->ListBox1->Items()->IndexOf(t);
    SortForm->AddBtn->Click();
    SortForm->RadioAsc->Checked = true;
    sel_sql = "select * from " + quoteident(t);
    SortFlag = 1;
    // Set here because the form reads the flags when it confirms; a where clause is not wanted in
    // this text.
    FilterFlag = 0;
    SortForm->ConfirmBtn->Click();
    EXPECT_EQ(order_sql, String(" order by [a]] or 1=1 --]"));
    // "order by 1" in Python means the first column, the same one the dialog names in full.
    EXPECT_EQ(adoRows(SelectDataForm->MemoSql->Text), pythonRows("select * from \"a] or 1=1 --\" order by 1"));
}

// Walks the join dialog through none, one and three tables, then a condition typed into the grid,
// then text typed into the memo.
TEST_F(SqliteTables, JoinDialogModesTextsAndConfirm)
{
    SeldatasrcForm->ADOConnection1->GetTableNames(Sheetfrm->ListBox1->Items());
    // A name without a table behind it. It serves for the texts alone and is taken out again
    // before a query runs.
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
    // FormShow fills no condition row by itself, so there is no where clause yet.
    EXPECT_EQ(where_sql, String(""));
    // Index 2 is "third", the last one added.
    Sheetfrm->ListBox2->ItemIndex = 2;
    Sheetfrm->Delbtn->Click();

    // A text field against a number is compared as a number.
    TStringGrid* g = SelectDataForm->WhereGrid;
    const char* row[] = {"order", "name", "=", "my table", "id"};
    // Writing the cells from code does not rebuild the texts; the handler call below does that.
    for (int c = 0; c < 5; ++c) g->Cells[c][1] = row[c];
    SortFlag = 1;
    order_sql = " order by qty";
    // The handler builds the clause from what the grid holds. The empty value passed in does not
    // end up in it.
    SelectDataForm->WhereGridSetEditText(SelectDataForm, 1, 1, "");
    EXPECT_EQ(where_sql, String(" where int([order].name)=[my table].id"));
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text).Trim(),
              String("select * from [order],[my table] where int([order].name)=[my table].id order by qty"));
    // The names cast to 0 in SQLite and no id is 0, so neither side returns a row; what counts is
    // that the source accepts the built text.
    EXPECT_EQ(adoRows(SelectDataForm->MemoSql->Text),
              pythonRows("select * from \"order\",\"my table\" where cast(\"order\".name as integer)=\"my table\".id order by qty"));

    // A bad hand-typed text is shown and kept; a good one opens the query.
    SelectDataForm->ModalResult = mrNone;
    // Confirm runs the memo's text as it stands and does not put the built clauses back over it.
    SelectDataForm->MemoSql->Text = "select * from nosuch";
    SelectDataForm->ConfirmBtn->Click();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(SelectDataForm->ModalResult, mrNone);
    EXPECT_EQ(String(SelectDataForm->MemoSql->Text), String("select * from nosuch"));
    SelectDataForm->MemoSql->Text = "select * from [my table]";
    SelectDataForm->ConfirmBtn->Click();
    EXPECT_EQ(SelectDataForm->ModalResult, mrOk);
    // The open query is the dialog's result. TearDown closes it.
    EXPECT_TRUE(SeldatasrcForm->ADOQuery1->Active);
}

// The same selection in Python over the rows of two tables: the join of
// the first columns as texts, the order the local sources give (empty first,
// numbers by value, then texts; desc reverses it, equal rows keep their order).
// Numbers print in one form on both sides.
const char* kPySelect = R"PY(
def norm(v):
    try: return '%.15g' % float(v)
    except ValueError: return v
def key(v):
    if v == '': return (0, 0, '')
    try: return (1, float(v), '')
    except ValueError: return (2, 0, v)
def select(a, b, join, order, desc):
    rows = [x + y for x in a for y in b if x[0] == y[0]] if join else a
    names = (ha + hb) if join else ha
    ks = [names.index(f) for f in order]
    rows = sorted(rows, key=lambda r: tuple(key(r[k]) for k in ks), reverse=desc)
    for r in rows: out(*[norm(v) for v in r])
)PY";

// The counterpart of norm in the script above. Fifteen digits hide the last-bit noise of a double,
// so 0.1 prints as 0.1 from either side; an empty or other non-numeric text comes back unchanged.
std::string normalized(const std::string& v)
{
    bool ok = false;
    const double d = QString::fromStdString(v).toDouble(&ok);
    if (!ok) return v;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// Runs the same clicks on files and workbooks, which have no second SQL engine to ask. The
// expected rows come from the Python selection above.
class LocalTables : public Tables {
protected:
    QTemporaryDir dir;
    void open(const String& conn, const char* kind)
    {
        SeldatasrcForm->ADOConnection1->ConnectionString = conn;
        SeldatasrcForm->ADOConnection1->Open();
        SeldatasrcForm->ADOQuery1->Connection = SeldatasrcForm->ADOConnection1;
        TStrings* kinds = SeldatasrcForm->ListBox1->Items();
        kinds->Clear();
        kinds->Add(kind);
        SeldatasrcForm->ListBox1->ItemIndex = 0;
    }
    // Hides the base version, so the tests of this fixture get normalized numbers without asking
    // for them.
    S adoRows(const String& sql) { return Tables::adoRows(sql, normalized); }
    // The join the picker prefills and the order the sort form builds on the
    // joined fields: the query a user gets by clicking.
    String builtQuery(const char* first, const char* second, const std::vector<const char*>& order, bool desc)
    {
        SeldatasrcForm->ADOConnection1->GetTableNames(Sheetfrm->ListBox1->Items());
        add(first);
        add(second);
        Sheetfrm->Confirm->Click();
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
        // The join runs once without a sort, just to give the sort form its fields. It can be
        // closed as soon as FormShow has copied the names.
        SeldatasrcForm->ADOQuery1->Close();
        SeldatasrcForm->ADOQuery1->SQL->Text = sel_sql + where_sql;
        SeldatasrcForm->ADOQuery1->Open();
        SortForm->ListBox1->Items()->Clear();
        SortForm->ListBox2->Items()->Clear();
        SortForm->FormShow(nullptr);
        SeldatasrcForm->ADOQuery1->Close();
        for (const char* f : order) {
            SortForm->ListBox1->ItemIndex = SortForm->ListBox1->Items()->IndexOf(f);
            SortForm->AddBtn->Click();
        }
        (desc ? SortForm->RadioDesc : SortForm->RadioAsc)->Checked = true;
        SortFlag = 1;
        SortForm->ConfirmBtn->Click();
        // Put together here and not read from the memo, so the where clause is in it although
        // FilterFlag is 0.
        return sel_sql + where_sql + order_sql;
    }
};

// Two tables a join and a sort can trip on: texts with commas and quotes,
// numbers that sort wrongly as text, equal keys, an empty value, a key
// without a partner on either side.
const char* kOrder[][2] = {{"1", "苹果"}, {"2", "梨, \"大\""}, {"3", "桃"}, {"5", "x"}, {"3", "桃2"}};
// Joined with the rows above on the first column this gives seven rows: one for 1, two for 2, and
// four for 3, two names times two quantities. Keys 5 and 4 drop out.
const char* kMine[][3] = {{"2", "20", "b"},  {"1", "0.1", "a, \"q\""}, {"3", "1e-07", "c"},
                          {"3", "123456789012345", "c"}, {"4", "12", ""}, {"2", "", "b"}};

// Quotes a field just when it holds a comma or a quote: a, "q" becomes "a, ""q""". A line break
// alone brings no quotes, and the test rows have none.
std::string csvField(const std::string& v)
{
    if (v.find_first_of(",\"") == std::string::npos) return v;
    std::string q = "\"";
    // Copying byte by byte keeps UTF-8 whole, since no byte of a multi-byte character equals a
    // quote or a comma.
    for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

TEST_F(LocalTables, BuiltJoinAndSortOnCsvFilesMatchPythonCsv)
{
    std::string a = "id,name\r\n", b = "id,qty,note\r\n";
    for (const auto& r : kOrder) a += csvField(r[0]) + "," + csvField(r[1]) + "\r\n";
    // These rows end in a bare line feed after a header ending in CR LF, so the reader has to take
    // both in one file.
    for (const auto& r : kMine) b += csvField(r[0]) + "," + csvField(r[1]) + "," + csvField(r[2]) + "\n";
    for (const auto& [name, text] : {std::pair{"order.csv", a}, std::pair{"my table.csv", b}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written without text mode, so the line ends reach the file as built. The file closes at
        // the end of each round, before the connection opens.
        f.write(text.data(), qint64(text.size()));
    }
    // The source is the folder, and the files in it are the tables.
    open(String("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + String(dir.path()) +
             ";Extended Properties=\"text;HDR=Yes;FMT=Delimited\"",
         "文本文件");
    const String sql = builtQuery("order#csv", "my table#csv", {"note", "qty"}, true);
    // The dot of the file name is a # in the table name, and that sign is what brings the
    // brackets.
    EXPECT_EQ(sql, String("select * from [order#csv],[my table#csv] where [order#csv].id=[my table#csv].id order by note,qty desc"));
    // The script is joined from three parts: out, the shared selection, and the reading of the
    // files. The selection takes ha and hb as globals, so they are set before select is called.
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", std::string(R"PY(
import csv, sys
def out(*f): print('\t'.join(f))
)PY") + kPySelect + R"PY(
a = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline='')))
b = list(csv.reader(open(sys.argv[2], encoding='utf-8', newline='')))
ha, hb = a.pop(0), b.pop(0)
select(a, b, sys.argv[3] == '1', sys.argv[4].split(','), True)
)PY", dir.filePath("order.csv").toStdString(), dir.filePath("my table.csv").toStdString(), "1", "note,qty"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    S py;
    std::string line;
    for (char ch : r.output) {
        if (ch == '\n') { py.push_back(line); line.clear(); } else line += ch;
    }
    // A fixed count, so that two empty results cannot pass as equal.
    EXPECT_EQ(py.size(), 7u);
    // The lists are compared in order. The script reverses note and qty together, so the two "c"
    // rows with 123456789012345 come first and the "a" row last; equal keys stay in file order.
    EXPECT_EQ(adoRows(sql), py);
}

TEST_F(LocalTables, BuiltJoinAndSortOnWorkbookSheetsMatchOpenpyxl)
{
    // The ending is in capitals, so the source must be recognised whatever the case.
    const std::string book = dir.filePath("Data.XLSX").toStdString();
    lxw_workbook* wb = workbook_new(book.c_str());
    auto cell = [](lxw_worksheet* ws, int r, int c, const char* v) {
        char* end = nullptr;
        const double d = std::strtod(v, &end);
        // Has to come before the number check: for an empty text the end pointer also stands on
        // the terminator, and the cell would be written as 0 instead of being left out.
        if (!*v) return;
        // A number only if the whole text was read as one.
        if (end && !*end) worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), d, nullptr);
        else worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v, nullptr);
    };
    lxw_worksheet* o = workbook_add_worksheet(wb, "order");
    worksheet_write_string(o, 0, 0, "id", nullptr);
    worksheet_write_string(o, 0, 1, "name", nullptr);
    // Row 0 holds the headings, so the data starts one row down.
    for (int i = 0; i < int(std::size(kOrder)); ++i)
        for (int c = 0; c < 2; ++c) cell(o, i + 1, c, kOrder[i][c]);
    lxw_worksheet* m = workbook_add_worksheet(wb, "my table");
    const char* heads[] = {"id", "qty", "note"};
    for (int c = 0; c < 3; ++c) worksheet_write_string(m, 0, lxw_col_t(c), heads[c], nullptr);
    for (int i = 0; i < int(std::size(kMine)); ++i)
        for (int c = 0; c < 3; ++c) cell(m, i + 1, c, kMine[i][c]);
    // Closing is what writes the file, so it must come before the connection opens it.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    open(String("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + String(QString::fromStdString(book)) +
             ";Extended Properties=\"Excel 12.0 Xml;HDR=YES\"",
         "Excel文件");
    // A sheet is a table whose name ends in a dollar sign.
    const String sql = builtQuery("order$", "my table$", {"qty", "note"}, false);
    EXPECT_EQ(sql, String("select * from [order$],[my table$] where [order$].id=[my table$].id order by qty,note"));
    std::string error;
    // Numbers become float texts on both sheets, so the keys match as texts ("3.0" with "3.0"),
    // and norm prints them as 3 again.
    const S py = testsupport::openpyxlQuery(book, std::string(kPySelect) + R"PY(
def rows(ws):
    got = [['' if v is None else repr(float(v)) if isinstance(v, (int, float)) else str(v) for v in r]
           for r in ws.iter_rows(values_only=True)]
    return got[0], got[1:]
ha, a = rows(wb['order'])
hb, b = rows(wb['my table'])
select(a, b, True, ['qty', 'note'], False)
)PY", &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(py.size(), 7u);
    EXPECT_EQ(adoRows(sql), py);

    // A sort of the .xls fixture's sheet, against its twin written by libxlsxwriter.
    const QString xls = dir.filePath("da.xls");
    ASSERT_TRUE(QFile::copy(QString(TAVIK_SOURCE_DIR) + "/platform/libxl/tests/fixtures/gnumeric.xls", xls));
    const std::string twin = dir.filePath("twin.xlsx").toStdString();
    ASSERT_TRUE(wbtest::writeTableXlsx(twin, false));
    // The source changes, so the old connection is closed before open gives it a new string.
    SeldatasrcForm->ADOConnection1->Close();
    open(String("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + String(xls) + ";Extended Properties=\"Excel 8.0;HDR=Yes\"",
         "Excel文件");
    const String sheetSort = String("select * from [数据$] order by 数量 desc");
    S mine;
    // Keeps the first two fields by cutting at the second tab: "a\tb\tc" becomes "a\tb". The
    // script reads two columns as well.
    for (const std::string& row : adoRows(sheetSort)) mine.push_back(row.substr(0, row.find('\t', row.find('\t') + 1)));
    const S twinRows = testsupport::openpyxlQuery(twin, std::string(kPySelect) + R"PY(
ws = wb['数据']
got = [['' if v is None else repr(float(v)) if isinstance(v, (int, float)) else str(v) for v in r]
       for r in ws.iter_rows(min_row=ws.min_row, min_col=ws.min_column, max_col=ws.min_column + 1, values_only=True)]
ha, a = got[0], got[1:]
select(a, [], False, ['数量'], True)
)PY", &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(mine.size(), 3u);
    EXPECT_EQ(mine, twinRows);
}

}  // namespace
