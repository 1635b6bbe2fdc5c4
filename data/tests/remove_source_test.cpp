// Removing the data source: what the user's command empties, what the
// reconnects of the sort and condition commands keep, and that connecting
// again shows only the new source.
#include <QFile>

#include "ado.h"
#include "data/tests/data_window.h"

namespace {

using Strings = std::vector<String>;

class RemoveSource : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        datatest::make(SortForm);
    }
    QString csv(const char* name, const char* text)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    void expectremoved()
    {
        EXPECT_FALSE(form->m_pDataTable);
        EXPECT_FALSE(form->data2list);
        EXPECT_FALSE(form->colnamelist);
        EXPECT_EQ(form->recordcnt, 0);
        EXPECT_EQ(form->recno, 0);
        EXPECT_EQ(dbflag, 0);
        EXPECT_EQ(form->StringGrid1->RowCount, 1);
        EXPECT_EQ(String(form->RecEdt->Text), String("0"));
        EXPECT_TRUE(form->Nnewconnect->Enabled && form->SButtonselsrc->Enabled);
        EXPECT_FALSE(form->N1->Enabled || form->SButtondelsrc->Enabled);
        EXPECT_FALSE(form->N10->Enabled || form->OpenPreview->Enabled);
        EXPECT_FALSE(form->N26->Enabled || form->ClosePreview->Enabled);
        EXPECT_FALSE(SeldatasrcForm->ADOQuery1->Active);
        EXPECT_EQ(Sheetfrm->ListBox1->Items()->Count() + Sheetfrm->ListBox2->Items()->Count(), 0);
    }
};

TEST_F(RemoveSource, TheCommandEmptiesTheSourceAndAConnectShowsOnlyTheNewOne)
{
    SeldatasrcForm->ADOConnection1->ConnectionString =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x;Extended Properties=\"text;HDR=Yes;FMT=Delimited\"";
    connect(csv("three.csv", "a,b,c\r\n1,2,3\r\n4,5,6\r\n"), 0, true);
    ASSERT_EQ(form->recordcnt, 2);
    ASSERT_TRUE(form->N1->Enabled);
    SeldatasrcForm->ADOQuery1->SQL->Text = "select 1";
    SortForm->ListBox1->Items()->Add("a");
    SortForm->ListBox2->Items()->Add("b");
    Sheetfrm->ListBox2->Items()->Add("three#csv");

    // The menu item and its tool button give the command with a sender.
    form->N1->OnClick(form->N1);
    expectremoved();
    EXPECT_EQ(String(SeldatasrcForm->ADOConnection1->ConnectionString), String());
    EXPECT_EQ(SeldatasrcForm->ADOQuery1->SQL->Count(), 0);
    EXPECT_EQ(SortForm->ListBox1->Items()->Count() + SortForm->ListBox2->Items()->Count(), 0);
    EXPECT_EQ(expressionform->col_list->Count(), 0);
    EXPECT_EQ(randgridfrm->ColName->Items()->Count(), 0);

    // A source of two fields: the third name of the old one does not come back.
    SeldatasrcForm->ADOConnection1->ConnectionString =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x;Extended Properties=\"text;HDR=Yes;FMT=Delimited\"";
    dbflag = 1;
    connect(csv("two.csv", "x,y\r\n7,8\r\n"), 0, true);
    EXPECT_EQ(names(), (Strings{"x", "y"}));
    EXPECT_EQ(String(form->StringGrid1->Cells[0][3]), String());
    EXPECT_EQ(form->recordcnt, 1);
    EXPECT_TRUE(form->N1->Enabled);

    form->SButtondelsrc->OnClick(form->SButtondelsrc);
    expectremoved();
}

TEST_F(RemoveSource, WithoutSenderTheConnectionAndQueryTextStayForTheReconnect)
{
    ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table t (name varchar(20), qty integer)')
c.execute("insert into t values ('苹果', 3)")
c.execute("insert into t values ('梨', 5)")
c.commit()
)PY"));
    const String conn = SeldatasrcForm->ADOConnection1->ConnectionString;
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from t";
    form->NnewconnectClick(nullptr);
    ASSERT_EQ(form->recordcnt, 2);
    SortForm->ListBox2->Items()->Add("qty");

    // The sort and condition commands: new query text, the removal without
    // sender, then the connect that skips the wizard.
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from t order by qty desc";
    form->N1Click(nullptr);
    expectremoved();
    EXPECT_EQ(String(SeldatasrcForm->ADOConnection1->ConnectionString), conn);
    EXPECT_EQ(SortForm->ListBox2->Items()->Count(), 1);
    dbflag = 1;
    form->NnewconnectClick(nullptr);
    EXPECT_EQ(names(), (Strings{"name", "qty"}));
    EXPECT_EQ(form->recordcnt, 2);
    EXPECT_EQ(form->m_pDataTable->Get(0), String("梨"));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
