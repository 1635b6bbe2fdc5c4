// The data tools' commands of the main window's menus, clicked as a user
// clicks them: the splitter beside the window, the record condition that
// reconnects the source with the new query, the code generator.
#include <QDir>
#include <QFile>
#include <QTimer>

#include <functional>

#include <xlsxwriter.h>

#include "base/i18.h"
#include "data/tests/data_window.h"
#include "testsupport/modal_guard.h"

namespace {

using Strings = std::vector<String>;

class Commands : public datatest::DataWindow {
protected:
    // The source's connect leaves the process in the test's folder, which
    // goes with the test: the next tests start where this one did.
    void SetUp() override
    {
        cwd = QDir::currentPath();
        DataWindow::SetUp();
    }
    void TearDown() override
    {
        DataWindow::TearDown();
        QDir::setCurrent(cwd);
    }
    QString cwd;
    // Runs `user` inside the modal loop the click opens; a dialog left open
    // is cancelled so the click returns.
    void clickwith(TMenuItem* item, TForm* dialog, std::function<void()> user)
    {
        testsupport::ModalExpected modal;
        QTimer::singleShot(0, [this, dialog, user] {
            shown = dialog->Visible;
            user();
            QTimer::singleShot(0, [=] {
                if (dialog->Visible) dialog->ModalResult = mrCancel;
            });
        });
        item->Click();
    }
    bool shown = false;
};

TEST_F(Commands, TheConditionReconnectsWithTheQueryTheUserWrote)
{
    ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table t (name varchar(20), qty integer)')
c.executemany('insert into t values (?, ?)', [('苹果', 3), ('梨', 5), ('桃', 1)])
c.commit()
)PY"));
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from t";
    form->NnewconnectClick(nullptr);
    ASSERT_EQ(form->recordcnt, 3);

    // Cancelled: the source stays as it was.
    clickwith(form->NWhereEdit, SelectDataForm, [] { SelectDataForm->MemoSql->Text = "select * from t where qty > 2"; });
    EXPECT_TRUE(shown);
    EXPECT_EQ(form->recordcnt, 3);

    clickwith(form->NWhereEdit, SelectDataForm, [] {
        SelectDataForm->MemoSql->Text = "select * from t where qty > 2";
        SelectDataForm->ModalResult = mrOk;
    });
    EXPECT_EQ(String(SeldatasrcForm->ADOQuery1->SQL->Text).Trim(), String("select * from t where qty > 2"));
    EXPECT_EQ(form->recordcnt, 2);
    ASSERT_EQ(RecordFrm->StringGrid1->RowCount, 3);  // the old records went
    EXPECT_EQ(record(1), (Strings{"苹果", "3"}));
    EXPECT_EQ(record(2), (Strings{"梨", "5"}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A database source connected without a query yet: its first query is
// written in the condition dialog and read at once.
TEST_F(Commands, TheConditionGivesAConnectedSourceItsFirstQuery)
{
    ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table t (name varchar(20), qty integer)')
c.executemany('insert into t values (?, ?)', [('苹果', 3), ('梨', 5), ('桃', 1)])
c.commit()
)PY"));
    SeldatasrcForm->ADOConnection1->Open();
    ASSERT_TRUE(SeldatasrcForm->ADOConnection1->Connected);
    ASSERT_FALSE(SeldatasrcForm->ADOQuery1->Active);
    clickwith(form->NWhereEdit, SelectDataForm, [] {
        SelectDataForm->MemoSql->Text = "select * from t where qty < 5";
        SelectDataForm->ModalResult = mrOk;
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(form->recordcnt, 2);
    EXPECT_EQ(record(1), (Strings{"苹果", "3"}));
    EXPECT_EQ(record(2), (Strings{"桃", "1"}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Without a source the condition and sort dialogs do not open: the user is
// told; the sort switches still switch, and say so.
TEST_F(Commands, TheConditionAndTheSortWithoutASourceSaySoAndShowNothing)
{
    datatest::make(SortForm);
    const std::pair<TMenuItem*, TForm*> rows[] = {{form->NWhereEdit, SelectDataForm}, {form->N15, SortForm}};
    for (const auto& row : rows) {
        TMenuItem* item = row.first;
        TForm* dialog = row.second;
        SCOPED_TRACE(item->Name().toStdString());
        boxes.clear();
        bool opened = false;
        QTimer::singleShot(0, [&] {
            opened = dialog->Visible;
            if (opened) dialog->ModalResult = mrCancel;
        });
        item->Click();
        EXPECT_FALSE(opened);
        ASSERT_EQ(boxes.size(), 1u);
        // What the command needs, not a question it does not ask.
        EXPECT_EQ(boxes[0], geti18(item == form->N15 ? "288" : "2881").toStdString());
        EXPECT_NE(boxes[0].find("数据库"), std::string::npos) << boxes[0];
        QCoreApplication::processEvents();
    }
    SortFlag = 0;
    form->SortOpen->Click();
    EXPECT_EQ(form->SortOpen->Caption, geti18("66") + "  √");
    form->SelectAll->Click();
    EXPECT_EQ(form->SortOpen->Caption, geti18("66"));
    EXPECT_EQ(SortFlag, 0);
}

TEST_F(Commands, SortFilterAndShowAllRunTheSourceAgain)
{
    struct Source {
        const char* name;
        std::function<void()> connect;
        const char* condition;  // as the join dialog leaves where_sql
    };
    const Source sources[] = {
        {"SQLite",
         [&] {
             ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table t (name varchar(20), qty varchar(4), ref varchar(4))')
c.executemany('insert into t values (?, ?, ?)', [('苹果', '3', '3'), ('梨', '5', '0'), ('桃', '1', '1')])
c.commit()
)PY"));
             SeldatasrcForm->ADOQuery1->SQL->Text = "select * from t";
             form->NnewconnectClick(nullptr);
         },
         " where qty=ref"},
        {"CSV",
         [&] {
             QFile f(dir.filePath("fruit.csv"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("name,qty,ref\r\n苹果,3,3\r\n梨,5,0\r\n桃,1,1\r\n");
             f.close();
             connect(dir.filePath("fruit.csv"), 0, true);
         },
         " where qty=ref"},
    };
    datatest::make(SortForm);
    const String off = geti18("66"), on = off + "  √";
    for (const Source& src : sources) {
        SCOPED_TRACE(src.name);
        dbflag = 1;
        sel_sql = where_sql = order_sql = "";
        SortFlag = FilterFlag = 0;
        SortForm->ListBox1->Items()->Clear();
        SortForm->ListBox2->Items()->Clear();
        SortForm->RadioAsc->Checked = true;
        src.connect();
        ASSERT_EQ(form->recordcnt, 3);
        ASSERT_FALSE(sel_sql.IsEmpty());

        // The sort dialog lists the source's fields; qty descending is chosen.
        std::vector<String> listed;
        clickwith(form->N15, SortForm, [&] {
            for (int i = 0; i < SortForm->ListBox1->Items()->Count(); ++i) listed.push_back(SortForm->ListBox1->Items()->Get(i));
            SortForm->ListBox1->ItemIndex = 1;
            SortForm->AddBtn->Click();
            SortForm->RadioDesc->Checked = true;
            SortForm->ConfirmBtn->Click();
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(listed, (Strings{"name", "qty", "ref"}));
        EXPECT_EQ(order_sql, String(" order by qty desc"));
        // With the sort off the order is the source's own.
        ASSERT_EQ(form->recordcnt, 3);
        EXPECT_EQ(record(1), (Strings{"苹果", "3", "3"}));

        form->SortOpen->Click();
        EXPECT_EQ(SortFlag, 1);
        EXPECT_EQ(form->SortOpen->Caption, on);
        ASSERT_EQ(form->recordcnt, 3);
        EXPECT_EQ(record(1), (Strings{"梨", "5", "0"}));
        EXPECT_EQ(record(2), (Strings{"苹果", "3", "3"}));
        EXPECT_EQ(record(3), (Strings{"桃", "1", "1"}));
        EXPECT_EQ(names(), (Strings{"name", "qty", "ref"}));

        where_sql = src.condition;
        form->FilterOpen->Click();
        EXPECT_EQ(FilterFlag, 1);
        EXPECT_EQ(form->FilterOpen->Caption, on);
        ASSERT_EQ(form->recordcnt, 2);
        EXPECT_EQ(record(1), (Strings{"苹果", "3", "3"}));
        EXPECT_EQ(record(2), (Strings{"桃", "1", "1"}));

        // The sort switched off again: the filter alone.
        form->SortOpen->Click();
        EXPECT_EQ(form->SortOpen->Caption, off);
        EXPECT_EQ(form->recordcnt, 2);

        form->SortOpen->Click();
        form->SelectAll->Click();
        EXPECT_EQ(SortFlag, 0);
        EXPECT_EQ(FilterFlag, 0);
        EXPECT_EQ(form->SortOpen->Caption, off);
        EXPECT_EQ(form->FilterOpen->Caption, off);
        EXPECT_EQ(order_sql, String(" order by qty desc"));  // kept for the next switch-on
        EXPECT_EQ(String(SelectDataForm->MemoSql->Text).Trim(), sel_sql);
        ASSERT_EQ(form->recordcnt, 3);
        EXPECT_EQ(record(1), (Strings{"苹果", "3", "3"}));
        EXPECT_EQ(record(3), (Strings{"桃", "1", "1"}));
        // The sort's choice survives the re-reads.
        EXPECT_EQ(SortForm->ListBox2->Items()->Count(), 1);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        boxes.clear();
        form->N1Click(form.get());
    }
    sel_sql = where_sql = order_sql = "";
}

// The sort and filter commands over every kind of source, each command on
// the source just connected: a text file chosen in the wizard and the same
// file linked by a template sort and filter alike; a workbook is refused
// with what the sort and the condition need; a database takes both. After
// every command "选择数据源" shows the wizard again.
class SourceCommands : public Commands {
protected:
    void SetUp() override
    {
        Commands::SetUp();
        datatest::ownwizard();
        datatest::make(SortForm);
        datatest::make(Dbmain);
        sel_sql = where_sql = order_sql = "";
        SortFlag = FilterFlag = 0;
        form->SortOpen->Caption = geti18("66");
        form->FilterOpen->Caption = geti18("66");
        dbflag = 0;
    }
    void TearDown() override
    {
        sel_sql = where_sql = order_sql = "";
        SortFlag = FilterFlag = 0;
        Commands::TearDown();
    }
    // Runs `user` inside the wizard that "选择数据源" shows.
    void throughwizard(std::function<void()> user)
    {
        testsupport::ModalExpected modal;
        QTimer::singleShot(0, [user] {
            user();
            QTimer::singleShot(0, [] {
                if (SeldatasrcForm->Visible) SeldatasrcForm->ModalResult = mrCancel;
            });
        });
        form->Nnewconnect->Click();
    }
    void kind(int k)
    {
        SeldatasrcForm->ListBox1->ItemIndex = k;
        SeldatasrcForm->ListBox1Click(SeldatasrcForm);
    }
    // "选择数据源" clicked: true when the wizard shows (it is cancelled; a
    // database source's table dialog before it is confirmed).
    bool wizardshows()
    {
        testsupport::ModalExpected modal;
        bool wizard = false;
        std::function<void()> answer;
        answer = [&] {
            if (Dbmain->Visible) {
                Dbmain->ModalResult = mrOk;
                QTimer::singleShot(0, answer);
            } else if (SeldatasrcForm->Visible) {
                wizard = true;
                SeldatasrcForm->ModalResult = mrCancel;
            }
        };
        QTimer::singleShot(0, answer);
        form->Nnewconnect->Click();
        QCoreApplication::processEvents();
        return wizard;
    }
};

TEST_F(SourceCommands, SortAndFilterOnEveryKindOfSourceAndTheWizardAfterwards)
{
    const QByteArray fruit = "name,qty,ref\r\n苹果,3,3\r\n梨,5,0\r\n桃,1,1\r\n";
    {
        QFile f(dir.filePath("fruit.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fruit);
    }
    {
        // The template beside the file, as a save writes it.
        QFile f(dir.filePath("fruit.vdp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root width=\"100\" height=\"80\" tmargin=\"0\" "
                "bmargin=\"0\" lmargin=\"0\" rmargin=\"0\" originx=\"0\" originy=\"0\" bl=\"1\" "
                "datafilename=\"fruit.csv\" connectstr=\"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\;"
                "Extended Properties=&quot;text;HDR=Yes;FMT=Delimited&quot;\" sql=\"select * from [fruit#csv]\">\r\n"
                "  <page id=\"0\" title=\"Page0\">\r\n  </page>\r\n</root>\r\n");
    }
    const std::string book = dir.filePath("fruit.xlsx").toStdString();
    {
        lxw_workbook* wb = workbook_new(book.c_str());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "水果");
        const char* cells[4][3] = {{"name", "qty", "ref"}, {"苹果", "3", "3"}, {"梨", "5", "0"}, {"桃", "1", "1"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cells[r][c], nullptr);
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    const char* const database = R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table t (name varchar(20), qty varchar(4), ref varchar(4))')
c.executemany('insert into t values (?, ?, ?)', [('苹果', '3', '3'), ('梨', '5', '0'), ('桃', '1', '1')])
c.commit()
)PY";

    struct Source {
        const char* name;
        std::function<void()> connect;
        bool sorts, conditions;
    };
    const Source sources[] = {
        {"CSV chosen in the wizard",
         [&] {
             throughwizard([&] {
                 kind(0);
                 SeldatasrcForm->FileEdit1->Text = String(dir.filePath("fruit.csv"));
                 SeldatasrcForm->CheckBox2->Checked = true;
                 SeldatasrcForm->ComboBox5->ItemIndex = 0;
                 SeldatasrcForm->Button7->Click();
             });
         },
         true, false},
        {"CSV linked by its template", [&] { form->openxml(String(dir.filePath("fruit.vdp"))); }, true, false},
        {"workbook chosen in the wizard",
         [&] {
             throughwizard([&] {
                 kind(1);
                 SeldatasrcForm->FileEdit->Text = String(QString::fromStdString(book));
                 SeldatasrcForm->CheckBox1->Checked = true;
                 QTimer::singleShot(0, [] {
                     Sheetfrm->ListBox1->ItemIndex = 0;
                     Sheetfrm->Addbtn->Click();
                     Sheetfrm->Confirm->Click();
                 });
                 SeldatasrcForm->Button2->Click();
             });
         },
         false, false},
        {"SQLite database",
         [&] {
             SeldatasrcForm->ADOConnection1->Close();
             QFile::remove(dir.filePath("t.db"));
             ASSERT_TRUE(databasesource(database));
             SeldatasrcForm->ADOQuery1->SQL->Text = "select * from t";
             dbflag = 1;
             form->NnewconnectClick(nullptr);
             // As after a connect through the wizard.
             dbflag = 0;
         },
         true, true},
    };
    const std::vector<Strings> natural = {{"苹果", "3", "3"}, {"梨", "5", "0"}, {"桃", "1", "1"}};
    const std::vector<Strings> bydesc = {{"梨", "5", "0"}, {"苹果", "3", "3"}, {"桃", "1", "1"}};
    const std::vector<Strings> equal = {{"苹果", "3", "3"}, {"桃", "1", "1"}};
    const std::vector<Strings> above2 = {{"苹果", "3", "3"}, {"梨", "5", "0"}};
    struct Command {
        const char* name;
        std::function<void(const Source&)> run;
        // The records after it when the source takes it; otherwise the
        // source's own, and the refusal's key (none: no message).
        std::function<std::vector<Strings>(const Source&)> records;
        const char* refusal;
        bool (*refused)(const Source&);
    };
    auto sortdialog = [this] {
        clickwith(form->N15, SortForm, [] {
            SortForm->ListBox1->ItemIndex = 1;
            SortForm->AddBtn->Click();
            SortForm->RadioDesc->Checked = true;
            SortForm->ConfirmBtn->Click();
        });
    };
    const Command commands[] = {
        {"排序方式 → 编辑 with the sort on",
         [&](const Source&) {
             SortFlag = 1;
             sortdialog();
         },
         [&](const Source& s) { return s.sorts ? bydesc : natural; }, "288",
         [](const Source& s) { return !s.sorts; }},
        {"排序方式 → 开启",
         [&](const Source&) {
             order_sql = " order by qty desc";
             form->SortOpen->Click();
         },
         [&](const Source& s) { return s.sorts ? bydesc : natural; }, nullptr, [](const Source&) { return false; }},
        {"设置过滤条件 → 开启",
         [&](const Source&) {
             where_sql = " where qty=ref";
             form->FilterOpen->Click();
         },
         [&](const Source& s) { return s.sorts ? equal : natural; }, nullptr, [](const Source&) { return false; }},
        {"设置过滤条件 → 编辑",
         [&](const Source&) {
             clickwith(form->NWhereEdit, SelectDataForm, [] {
                 SelectDataForm->MemoSql->Text = "select * from t where qty > 2";
                 SelectDataForm->ConfirmBtn->Click();
             });
         },
         [&](const Source& s) { return s.conditions ? above2 : natural; }, "2881",
         [](const Source& s) { return !s.conditions; }},
        {"显示全部数据 after sort and filter",
         [&](const Source&) {
             order_sql = " order by qty desc";
             where_sql = " where qty=ref";
             form->SortOpen->Click();
             form->FilterOpen->Click();
             form->SelectAll->Click();
         },
         [&](const Source&) { return natural; }, nullptr, [](const Source&) { return false; }},
    };
    for (const Source& src : sources) {
        for (const Command& cmd : commands) {
            SCOPED_TRACE(std::string(src.name) + " / " + cmd.name);
            sel_sql = where_sql = order_sql = "";
            SortFlag = FilterFlag = 0;
            SortForm->ListBox1->Items()->Clear();
            SortForm->ListBox2->Items()->Clear();
            SortForm->RadioAsc->Checked = true;
            SelectDataForm->MemoSql->Text = "";
            src.connect();
            ASSERT_EQ(form->recordcnt, 3);
            ASSERT_EQ(names(), (Strings{"name", "qty", "ref"}));
            ASSERT_EQ(dbflag, 0);
            boxes.clear();
            cmd.run(src);
            if (cmd.refused(src)) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0], geti18(cmd.refusal).toStdString());
            } else {
                EXPECT_TRUE(boxes.empty()) << boxes.front();
            }
            const std::vector<Strings> expected = cmd.records(src);
            ASSERT_EQ(form->recordcnt, int(expected.size()));
            for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(record(int(r + 1)), expected[r]) << r + 1;
            EXPECT_TRUE(wizardshows());
            form->N1Click(form.get());
        }
    }
}

TEST_F(Commands, SplitterShowsBesideTheWindowAndTheGeneratorModal)
{
    datatest::make(Spliter);
    datatest::make(gencodefrm);
    Spliter->Hide();
    form->Nsplit->Click();
    EXPECT_TRUE(Spliter->Visible);
    EXPECT_FALSE(Spliter->Modal());
    Spliter->Hide();

    bool modal = false;
    clickwith(form->Ncode, gencodefrm, [&] { modal = gencodefrm->Modal(); });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(gencodefrm->Visible);
}

}  // namespace
