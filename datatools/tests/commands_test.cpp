// The data tools' commands of the main window's menus, clicked as a user
// clicks them: the splitter beside the window, the record condition that
// reconnects the source with the new query, the code generator.
#include <QDir>
#include <QTimer>

#include <functional>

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

TEST_F(Commands, TheConditionWithoutASourceSaysSoAndShowsNothing)
{
    bool opened = false;
    QTimer::singleShot(0, [&] {
        opened = SelectDataForm->Visible;
        if (opened) SelectDataForm->ModalResult = mrCancel;
    });
    form->NWhereEdit->Click();
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxes.size(), 1u);
    QCoreApplication::processEvents();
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
