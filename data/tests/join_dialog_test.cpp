// The join dialog's SQL: names quoted for the driver and checked against the
// source, and the statement runs on the real driver.
#include <QFile>
#include <QTimer>

#include "data/tests/data_window.h"
#include "testsupport/db_servers.h"
#include "testsupport/tool_run.h"
#include "testsupport/modal_guard.h"

namespace {

// Fixture with the join dialog made and its condition grid emptied. Tests fill grid rows, fire the
// grid's edit handler to rebuild the SQL, and run the result on the wizard's connection.
class Join : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        // The base goes first: it creates the Qt application, which must exist before any window
        // such as Dbmain is made.
        DataWindow::SetUp();
        datatest::make(Dbmain);
        Dbmain->type = 2;
        for (int r = 1; r <= 5; ++r)
            for (int c = 0; c < 5; ++c) Dbmain->WhereGrid->Cells[c][r] = "";
    }
    // Writes one condition as left table, left field, operator, right table, right field. The SQL
    // is not rebuilt until a test calls WhereGridSetEditText. With empty names the "=" still stays
    // in its column, so such a row is incomplete rather than blank.
    void row(int r, const char* lt, const char* lf, const char* rt, const char* rf)
    {
        Dbmain->WhereGrid->Cells[0][r] = lt;
        Dbmain->WhereGrid->Cells[1][r] = lf;
        Dbmain->WhereGrid->Cells[2][r] = "=";
        Dbmain->WhereGrid->Cells[3][r] = rt;
        Dbmain->WhereGrid->Cells[4][r] = rf;
    }
    String sql() { return String(Dbmain->MemoSql->Lines()->Text().qt().trimmed()); }
    // Uses the wizard's own connection, so its connection string must be set first. Values are
    // copied out as strings because the query ends with this call.
    std::vector<std::vector<String>> run(const String& text)
    {
        TADOQuery q;
        q.Connection = SeldatasrcForm->ADOConnection1;
        q.SQL->Text = text;
        q.Open();
        std::vector<std::vector<String>> rows;
        for (; !q.Eof; q.Next()) {
            rows.emplace_back();
            for (int i = 0; i < q.FieldCount; ++i) rows.back().push_back(q.Fields->Fields[i]->AsString);
        }
        return rows;
    }
};

// The table names contain a space and an SQL keyword, and both tables have a code column, so the
// statement runs only with names quoted and fields told apart by table.
TEST_F(Join, DatabaseJoinsQuoteTheirNamesAndRun)
{
    testsupport::ModalExpected modal;  // the join dialog is answered by a timer
    ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table "order items" ("item name" varchar(40), code integer)')
c.execute("insert into \"order items\" values ('苹果', 2)")
c.execute("insert into \"order items\" values ('梨', 3)")
c.execute('create table "select" ("code" integer, label varchar(10))')
c.execute("insert into \"select\" values (2, 'two')")
c.commit()
)PY"));
    Sheetfrm->ListBox2->Items()->Add("order items");
    Sheetfrm->ListBox2->Items()->Add("select");
    // No complete row: the tables alone.
    Dbmain->WhereGridSetEditText(Dbmain->WhereGrid, 0, 1, "");
    // With no condition every row pairs with every other: 2 items times 1 label gives 2 rows.
    EXPECT_EQ(run(sql()).size(), 2u) << sql().toStdString();
    row(1, "order items", "code", "select", "code");
    Dbmain->WhereGridSetEditText(Dbmain->WhereGrid, 4, 1, "");
    // Pos counts from 1 and gives 0 for no match, so the two integer columns must be compared
    // without an int( conversion.
    EXPECT_EQ(sql().Pos("int("), 0) << sql().toStdString();
    const auto rows = run(sql());
    ASSERT_EQ(rows.size(), 1u) << sql().toStdString();
    // Only code 2 is in both tables. The columns run item name, code, code, label, hence indexes 0
    // and 3.
    EXPECT_EQ(rows[0][0], String("苹果"));
    EXPECT_EQ(rows[0][3], String("two"));
    // where_sql holds the condition from its leading space to the end of the statement.
    EXPECT_EQ(where_sql, String(sql().qt().mid(sql().qt().indexOf(" where "))));
    // A name the source does not list never reaches the SQL.
    row(2, "order items", "code\"; drop table x; --", "select", "code");
    EXPECT_THROW(Dbmain->WhereGridSetEditText(Dbmain->WhereGrid, 4, 2, ""), Exception);
    // Confirm hands the text over and closes with OK.
    row(2, "", "", "", "");
    // Rebuilds the text from row 1 alone, now that row 2 is incomplete again.
    Dbmain->WhereGridSetEditText(Dbmain->WhereGrid, 4, 1, "");
    datatest::make(SelectDataForm);
    Dbmain->ConfirmClick(Dbmain);
    EXPECT_EQ(String(SelectDataForm->MemoSql->Lines()->Text().qt().trimmed()), sql());
    EXPECT_EQ(Dbmain->ModalResult, mrOk);

    // With a database source open, a new connect asks the dialog first; its Cancel ends the connect.
    // The two tables' fields are listed, the records are the join's.
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from [order items]";
    // No query is open yet, so this connect does not stop at the dialog. One record, where order
    // items has two, shows that the join was used.
    form->NnewconnectClick(nullptr);
    ASSERT_EQ(form->recordcnt, 1);
    ASSERT_TRUE(SeldatasrcForm->ADOQuery1->Active);
    bool shown = false;
    // Queued before the connect because that call blocks in the dialog; the dialog's event loop
    // then runs the timer, which presses Cancel.
    QTimer::singleShot(0, [&] {
        shown = Dbmain->Visible;
        Dbmain->Cancel->Click();
    });
    form->NnewconnectClick(nullptr);
    EXPECT_TRUE(shown);
    // The cancelled connect leaves the earlier source's record count and field list in place.
    EXPECT_EQ(form->recordcnt, 1);
    EXPECT_EQ(names(), (std::vector<String>{"item name", "code", "code", "label"}));
}

TEST_F(Join, TextTablesJoinThroughTheTextReader)
{
    auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("a b.csv", "id,name\r\n1,苹果\r\n2,梨\r\n");
    write("codes.csv", "code,label\r\n2,two\r\n");
    // The folder acts as the database and each file in it as a table; HDR=Yes takes the first line
    // as field names.
    SeldatasrcForm->ADOConnection1->ConnectionString =
        String("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"") + String(dir.path()) +
        "\";Extended Properties=\"text;HDR=Yes;FMT=Delimited\"";
    SeldatasrcForm->ListBox1->ItemIndex = 0;
    // A table name carries "#" where the file name has its dot: "a b#csv" is a b.csv.
    Sheetfrm->ListBox2->Items()->Add("a b#csv");
    Sheetfrm->ListBox2->Items()->Add("codes#csv");
    row(1, "a b#csv", "id", "codes#csv", "code");
    Dbmain->WhereGridSetEditText(Dbmain->WhereGrid, 4, 1, "");
    const auto rows = run(sql());
    ASSERT_EQ(rows.size(), 1u) << sql().toStdString();
    // Of ids 1 and 2 only 2 has a matching code, so the one row is the second line of a b.csv,
    // with its name at index 1.
    EXPECT_EQ(rows[0][1], String("梨"));
}

}  // namespace
