// The data tools' commands of the main window's menus, clicked as a user
// clicks them: the splitter beside the window, the record condition that
// reconnects the source with the new query, the code generator.
#include <QDir>
#include <QFile>
#include <QTimer>

#include <functional>

#include "app/i18.h"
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
        EXPECT_EQ(boxes[0], geti18("288").toStdString());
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
