// Connecting text files, workbooks and databases: the field grid, the record
// list and the value lists against what outside readers (Python's csv
// module, libxlsxwriter's own table, SQLite) hold.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>

#include "ado.h"
#include "base/i18.h"
#include "data/tests/data_window.h"
#include "testsupport/data_oracles.h"
#include "testsupport/db_servers.h"
#include "testsupport/tool_run.h"
#include "testsupport/workbook_files.h"

namespace {

using datatest::DataWindow;
using Strings = std::vector<String>;

QByteArray encode(const QString& text, const char* encoding)
{
    const std::string e = encoding;
    if (e == "utf-8-sig") return "\xEF\xBB\xBF" + text.toUtf8();
    if (e == "utf-16") {
        QByteArray b("\xFF\xFE", 2);
        for (QChar c : text) {
            b += char(c.unicode() & 0xff);
            b += char(c.unicode() >> 8);
        }
        return b;
    }
    if (e == "gbk") return vcl::toAnsi(text);
    return text.toUtf8();
}

class Connect : public DataWindow {
protected:
    QString write(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

// Quoted commas, doubled quotes, a quote inside an unquoted field, a short
// and a long line: every record ends with the header's field count.
const char* const kCsv =
    "名称,数量,备注\r\n"
    "\"苹果, 红\",3,\"6\"\" ruler\"\r\n"
    "产品\"A\",12.5,6\" ruler\r\n"
    "短行,1\r\n"
    "长行,2,x,extra\r\n";

TEST_F(Connect, TextFilesAgreeWithPythonCsvInEveryEncodingAndDelimiter)
{
    struct Case {
        const char* encoding;
        char delimiter;
        const char* fmt;
    } cases[] = {
        {"utf-8", ',', "Delimited"}, {"utf-8-sig", ',', "Delimited"}, {"utf-16", ',', "Delimited"},
        {"gbk", ',', "Delimited"},   {"utf-8", '\t', "TabDelimited"}, {"gbk", ';', "Delimited(;)"},
    };
    // The navigator fills the field grid of a shown window.
    form->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.fmt);
        QString text = QString::fromUtf8(kCsv);
        text.replace(',', QChar(c.delimiter));
        const QString file = write(c.delimiter == '\t' ? "data.txt" : "data.csv", encode(text, c.encoding));
        std::string error;
        auto rows = testsupport::pythonCsvRows(file.toStdString(), c.encoding, c.delimiter, &error);
        ASSERT_EQ(rows.size(), 5u) << error;
        SeldatasrcForm->ADOConnection1->ConnectionString =
            String("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x;Extended Properties=\"text;HDR=Yes;FMT=") + c.fmt + "\"";
        for (bool header : {true, false}) {
            connect(file, 0, header);
            const size_t first = header ? 1 : 0;
            ASSERT_EQ(form->recordcnt, int(rows.size() - first));
            EXPECT_EQ(form->recordcntbak, form->recordcnt);
            EXPECT_EQ(form->recno, 1);
            if (header) EXPECT_EQ(names(), (Strings{"名称", "数量", "备注"}));
            else EXPECT_EQ(names(), (Strings{"F1", "F2", "F3"}));
            EXPECT_EQ(form->colnamelist->Count(), 3);
            Strings expected;
            for (size_t r = first; r < rows.size(); ++r) {
                Strings rec;
                for (size_t i = 0; i < 3; ++i) rec.push_back(i < rows[r].size() ? String(rows[r][i]) : String());
                EXPECT_EQ(record(int(r - first + 1)), rec) << "record " << r;
                expected.insert(expected.end(), rec.begin(), rec.end());
            }
            EXPECT_EQ(values(), expected);
            EXPECT_EQ(form->m_pDataTable->Count(), form->data2list->Count());
            EXPECT_EQ(RecordFrm->StringGrid1->Cells[0][2], String("2"));
            EXPECT_EQ(RecordFrm->StringGrid1->Cells[1][2], String("1"));
            EXPECT_EQ(RecordFrm->StringGrid1->Cells[5][2], String("0"));
            // The connected state.
            EXPECT_TRUE(form->N1->Enabled && form->N10->Enabled && form->OpenPreview->Enabled);
            EXPECT_FALSE(form->N26->Enabled || form->ClosePreview->Enabled);
            EXPECT_EQ(String(form->RecEdt->Text), IntToStr(form->recordcnt));
            EXPECT_EQ(String(form->StringGrid1->Cells[1][1]), record(1)[0]);
            EXPECT_EQ(String(form->StringGrid1->Cells[2][1]), geti18("333"));
        }
    }
}

TEST_F(Connect, EmptyFilesVirtualListsAndHostileFiles)
{
    connect(write("empty.csv", ""), 0, true);
    EXPECT_EQ(form->recordcnt, 0);
    EXPECT_EQ(form->data2list->Count(), 0);

    // The virtual source always has its header line "pageno".
    QByteArray list = "pageno\r\n";
    for (int i = 1; i <= 5; ++i) list += QByteArray::number(i) + "\r\n";
    connect(write("virtual.csv", list), 10, false);
    EXPECT_TRUE(SeldatasrcForm->CheckBox2->Checked);
    EXPECT_EQ(names(), (Strings{"pageno"}));
    EXPECT_EQ(form->recordcnt, 5);
    connect(write("virtual0.csv", "pageno\r\n"), 10, false);
    EXPECT_EQ(form->recordcnt, 0);
    EXPECT_EQ(names(), (Strings{"pageno"}));

    // A FIFO is refused at once and the previous source stays.
    const QString fifo = dir.filePath("pipe.csv");
    ASSERT_EQ(testsupport::runTool({"/usr/bin/mkfifo", fifo.toStdString()}).exitCode, 0);
    boxes.clear();
    connect(fifo, 0, true);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(names(), (Strings{"pageno"}));
    EXPECT_EQ(form->recordcnt, 0);
    // So is a missing file.
    boxes.clear();
    connect(dir.filePath("missing.csv"), 0, true);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(names(), (Strings{"pageno"}));
}

TEST_F(Connect, LinesLongerThanTheOldBufferAreReadWhole)
{
    const QByteArray longvalue(30000, 'x');
    connect(write("long.csv", "a,b\r\n" + longvalue + ",1\r\n2,3\r\n"), 0, true);
    EXPECT_EQ(form->recordcnt, 2);
    EXPECT_EQ(record(1), (Strings{String(QString::fromLatin1(longvalue)), "1"}));
    EXPECT_EQ(record(2), (Strings{"2", "3"}));
}

TEST_F(Connect, AConnectWhileAJobRunsIsRefused)
{
    connect(write("a.csv", "a\r\n1\r\n"), 0, true);
    TThread* running = reinterpret_cast<TThread*>(this);  // only looked at, never called
    hThreads[0] = running;
    boxes.clear();
    connect(write("b.csv", "b\r\n1\r\n2\r\n"), 0, true);
    hThreads[0] = nullptr;
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(names(), (Strings{"a"}));
    EXPECT_EQ(form->recordcnt, 1);
}

TEST_F(Connect, WorkbooksStopAtTheFirstEmptyRowAndSayWhatTheyLeft)
{
    const QString book = dir.filePath("table.xlsx");
    ASSERT_TRUE(wbtest::writeTableXlsx(book.toStdString(), false));
    Sheetfrm->ListBox2->Items()->Add("数据");
    form->maxsize = 10;
    boxes.clear();
    connect(book, 1, true);
    EXPECT_EQ(form->maxsize, 100);
    EXPECT_EQ(names(), (Strings{"名称", "数量", "日期", "时间"}));
    EXPECT_EQ(form->recordcnt, 1);
    EXPECT_EQ(record(1), (Strings{"苹果", "3", "2024-03-05", "09:05"}));
    EXPECT_EQ(values(), (Strings{"苹果", "3", "2024-03-05", "09:05"}));
    ASSERT_EQ(boxes.size(), 1u);  // the row after the empty one
    EXPECT_NE(boxes[0].find("1"), std::string::npos);

    // The same table in an .xls that ssconvert wrote.
    boxes.clear();
    connect(QString(TAVIK_SOURCE_DIR) + "/platform/libxl/tests/fixtures/gnumeric.xls", 1, true);
    EXPECT_EQ(names(), (Strings{"名称", "数量", "日期", "时间"}));
    EXPECT_EQ(record(1), (Strings{"苹果", "3", "2024-03-05", "09:05"}));
    EXPECT_EQ(boxes.size(), 1u);

    // Without a header the first row is record 1; an unknown sheet name reads the last sheet.
    Sheetfrm->ListBox2->Items()->Clear();
    Sheetfrm->ListBox2->Items()->Add("nosuch");
    connect(book, 1, false);
    EXPECT_EQ(names(), (Strings{"F1", "F2", "F3"}));
    EXPECT_EQ(record(1), (Strings{"x", "", ""}));

    // A file that is no workbook is reported and not taken as connected.
    Sheetfrm->ListBox2->Items()->Clear();
    Sheetfrm->ListBox2->Items()->Add("数据");
    const int before = form->recordcnt;
    boxes.clear();
    connect(write("broken.xlsx", "not a zip"), 1, true);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(form->recordcnt, before);
    EXPECT_EQ(names(), (Strings{"F1", "F2", "F3"}));
    // So is a FIFO under a workbook's name, without waiting for a writer.
    const QString fifo = dir.filePath("pipe.xlsx");
    ASSERT_EQ(testsupport::runTool({"/usr/bin/mkfifo", fifo.toStdString()}).exitCode, 0);
    boxes.clear();
    connect(fifo, 1, true);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(form->recordcnt, before);
}

// One cell at the sheet's last place (XFD1048576) makes the sheet's bounds
// the whole sheet; the connect goes by the cells the sheet holds: the fields
// are the columns the records use, and the rows below the empty one are
// counted by their cells. A file libxlsxwriter wrote, a few KB; the bound is
// only there to fail instead of hanging.
TEST_F(Connect, AFarOffCellCostsOneCell)
{
    struct Row {
        const char* name;
        int records;
        const char* emptyrow;  // the message's row of the first empty row
    } rows[] = {{"two records", 2, "第 4 行"}, {"a thousand records", 1000, "第 1002 行"}};
    Sheetfrm->ListBox2->Items()->Add("数据");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string book = dir.filePath(QString("far%1.xlsx").arg(r.records)).toStdString();
        lxw_workbook* wb = workbook_new(book.c_str());
        ASSERT_TRUE(wb);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "数据");
        worksheet_write_string(ws, 0, 0, "名称", nullptr);
        worksheet_write_string(ws, 0, 1, "数量", nullptr);
        for (int i = 1; i <= r.records; ++i) {
            worksheet_write_string(ws, lxw_row_t(i), 0, ("品" + std::to_string(i)).c_str(), nullptr);
            worksheet_write_number(ws, lxw_row_t(i), 1, i, nullptr);
        }
        // Below the empty row: the far cell and a row of one value.
        worksheet_write_string(ws, lxw_row_t(r.records + 3), 0, "后", nullptr);
        worksheet_write_string(ws, 1048575, 16383, "远", nullptr);
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
        ASSERT_LT(QFileInfo(QString::fromStdString(book)).size(), 64 * 1024);

        boxes.clear();
        QElapsedTimer clock;
        clock.start();
        connect(QString::fromStdString(book), 1, true);
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(names(), (Strings{"名称", "数量"}));
        EXPECT_EQ(form->colnamelist->Count(), 2);
        ASSERT_EQ(form->recordcnt, r.records);
        EXPECT_EQ(form->data2list->Count(), 2 * r.records);
        EXPECT_EQ(record(1), (Strings{"品1", "1"}));
        EXPECT_EQ(record(r.records), (Strings{"品" + IntToStr(r.records), IntToStr(r.records)}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(r.emptyrow), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("其后的 2 行"), std::string::npos) << boxes[0];

        // The output job's reload reads the same.
        form->newconnect(String(QString::fromStdString(book)), true, "数据");
        EXPECT_EQ(form->colnamelist->Count(), 2);
        EXPECT_EQ(form->recordcnt, r.records);
    }
}

TEST_F(Connect, DatabaseQueriesListTypesAndKeepEveryRecord)
{
    ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table "order items" ("item name" varchar(40), qty integer, made date)')
c.execute("insert into \"order items\" values ('苹果', 3, '2024-03-05')")
c.execute("insert into \"order items\" values ('', 7, '2023-01-01')")
c.execute("insert into \"order items\" values ('6\"', null, null)")
c.commit()
)PY"));
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from [order items]";
    PrinterFrm->Edit1->Text = "2-3";
    form->NnewconnectClick(nullptr);
    EXPECT_EQ(names(), (Strings{"item name", "qty", "made"}));
    // The records come all marked, and the output dialog's range says so.
    EXPECT_EQ(String(PrinterFrm->Edit1->Text), String("1..."));
    // The shipped language file names each kind for what it is: a text, a
    // number, a date.
    EXPECT_EQ(String(form->StringGrid1->Cells[2][1]), String("文本"));
    EXPECT_EQ(String(form->StringGrid1->Cells[2][2]), String("数字"));
    EXPECT_EQ(String(form->StringGrid1->Cells[2][3]), String("日期"));
    // The record with an empty first field is kept.
    EXPECT_EQ(form->recordcnt, 3);
    EXPECT_EQ(record(2), (Strings{"", "7", "2023-01-01"}));
    // The preview's hidden mode and the jobs read the same values.
    EXPECT_EQ(form->m_pDataTable->Count(), 9);
    EXPECT_EQ(form->m_pDataTable->Get(6), String("6\""));
    EXPECT_EQ(form->colnamelist->Count(), 3);
    // An empty statement for a database kind ends the command (the join
    // dialog, shown while a query is open, comes with its own tests).
    SeldatasrcForm->ADOQuery1->Close();
    SeldatasrcForm->ADOQuery1->SQL->Clear();
    form->NnewconnectClick(nullptr);
    EXPECT_EQ(form->recordcnt, 3);
}

// Every connect refills the field lists of the code, fitting and output
// dialogs; a query connect then gives the output dialog's serial and
// quantity boxes the fields the template chose.
TEST_F(Connect, EveryConnectRefillsTheDialogsFieldLists)
{
    auto items = [](TStrings* s) {
        Strings out;
        for (int i = 0; i < s->Count(); ++i) out.push_back(s->Get(i));
        return out;
    };
    auto lists = [&] {
        return std::vector<Strings>{items(BardataBind->Colname->Items()), items(BardataBind->ColBox->Items()),
                                    items(SelfFitForm->ColBox->Items()), items(PrinterFrm->SeqBox->Items()),
                                    items(PrinterFrm->SeqnumBox->Items())};
    };
    connect(write("f.csv", "serial,count,name\r\n1,2,x\r\n"), 0, true);
    for (const Strings& l : lists()) EXPECT_EQ(l, (Strings{"serial", "count", "name"}));
    ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table t (code text, qty integer)')
c.execute("insert into t values ('A1', 5)")
c.commit()
)PY"));
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from t";
    form->seq_start_index = 1;
    form->seq_num_index = -1;
    form->NnewconnectClick(nullptr);
    for (const Strings& l : lists()) EXPECT_EQ(l, (Strings{"code", "qty"}));  // replaced, not appended to
    EXPECT_EQ(PrinterFrm->SeqBox->ItemIndex, 1);
    EXPECT_EQ(PrinterFrm->SeqnumBox->ItemIndex, -1);
    // An index the source has no field for leaves the box as it is.
    form->seq_start_index = 5;
    form->NnewconnectClick(nullptr);
    EXPECT_EQ(PrinterFrm->SeqBox->ItemIndex, -1);
}

// Two chosen tables: the first table's fields, then the second's; the
// records side by side, row by row, when the join statement has no
// condition, or the join's own rows when it has one.
TEST_F(Connect, TwoTablesSideBySideOrJoined)
{
    ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table "a b" (id integer, name text)')
c.executemany('insert into "a b" values (?, ?)', [(1, 'x'), (2, 'y'), (3, 'z')])
c.execute('create table b (code integer, "unit price" text)')
c.executemany('insert into b values (?, ?)', [(2, '9.5'), (1, '3')])
c.commit()
)PY"));
    Sheetfrm->ListBox2->Items()->Add("a b");
    Sheetfrm->ListBox2->Items()->Add("b");
    struct Row {
        const char* statement;
        int records;
        std::vector<Strings> values;
    };
    const Row rows[] = {
        {"", 3, {{"1", "x", "2", "9.5"}, {"2", "y", "1", "3"}, {"3", "z", "", ""}}},
        {"select * from [a b],b", 3, {{"1", "x", "2", "9.5"}, {"2", "y", "1", "3"}, {"3", "z", "", ""}}},
        {"select * from [a b],b where [a b].id=b.code order by id", 2, {{"1", "x", "1", "3"}, {"2", "y", "2", "9.5"}}},
        {"SELECT * FROM [a b],b WHERE [a b].id=b.code AND b.code=2", 1, {{"2", "y", "2", "9.5"}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.statement);
        SelectDataForm->MemoSql->Text = r.statement;
        SeldatasrcForm->ADOQuery1->SQL->Text = "select * from [a b]";
        form->NnewconnectClick(nullptr);
        EXPECT_EQ(names(), (Strings{"id", "name", "code", "unit price"}));
        EXPECT_EQ(String(form->StringGrid1->Cells[2][3]), geti18("157"));
        EXPECT_EQ(form->colnamelist->Count(), 4);
        EXPECT_EQ(form->fieldcnt1, 2);
        EXPECT_EQ(form->fieldcnt2, 2);
        ASSERT_EQ(form->recordcnt, r.records);
        Strings all;
        for (int k = 0; k < r.records; ++k) {
            EXPECT_EQ(record(k + 1), r.values[size_t(k)]) << k + 1;
            all.insert(all.end(), r.values[size_t(k)].begin(), r.values[size_t(k)].end());
        }
        EXPECT_EQ(values(), all);
        EXPECT_EQ(form->m_pDataTable->Count(), int(all.size()));
    }
}

// PostgreSQL through the connect command, on a server the test starts:
// names with blanks, the three type labels, every record, and two tables.
TEST_F(Connect, PostgresqlThroughTheConnectCommand)
{
    testsupport::PostgresServer pg("pw");
    if (!pg.ok()) GTEST_SKIP() << "no PostgreSQL server can start here: " << pg.why();
    std::string out;
    ASSERT_TRUE(pg.psql("create table \"order items\" (\"item name\" varchar(40), qty integer, made date);"
                        "insert into \"order items\" values ('苹果', 3, '2024-03-05'), ('', 7, '2023-01-01'),"
                        " ('6\"'';', null, null);"
                        "create table prices (item varchar(40), \"unit price\" real);"
                        "insert into prices values ('苹果', 2.5);",
                        &out))
        << out;
    SeldatasrcForm->ADOConnection1->ConnectionString = String(pg.odbcString("pw"));
    SeldatasrcForm->ListBox1->ItemIndex = 9;
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from [order items] order by qty";
    form->NnewconnectClick(nullptr);
    EXPECT_EQ(names(), (Strings{"item name", "qty", "made"}));
    EXPECT_EQ(String(form->StringGrid1->Cells[2][1]), geti18("333"));
    EXPECT_EQ(String(form->StringGrid1->Cells[2][2]), geti18("157"));
    EXPECT_EQ(String(form->StringGrid1->Cells[2][3]), geti18("332"));
    ASSERT_EQ(form->recordcnt, 3);
    EXPECT_EQ(record(1), (Strings{"苹果", "3", "2024-03-05"}));
    EXPECT_EQ(record(2), (Strings{"", "7", "2023-01-01"}));
    EXPECT_EQ(values()[6], String("6\"';"));
    // Two tables side by side.
    Sheetfrm->ListBox2->Items()->Add("order items");
    Sheetfrm->ListBox2->Items()->Add("prices");
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from [order items]";
    form->NnewconnectClick(nullptr);
    EXPECT_EQ(names(), (Strings{"item name", "qty", "made", "item", "unit price"}));
    EXPECT_EQ(String(form->StringGrid1->Cells[2][5]), geti18("157"));
    EXPECT_EQ(form->recordcnt, 3);
    EXPECT_EQ(form->data2list->Count(), 15);
    EXPECT_EQ(form->data2list->Get(3), String("苹果"));
    EXPECT_EQ(form->data2list->Get(4), String("2.5"));
}

TEST_F(Connect, ReloadForAJobFillsOnlyTheValueLists)
{
    const QString csv = write("r.csv", "a,b\r\n1,2\r\n3,4\r\n");
    const Strings grid = names();
    form->newconnect(String(csv), true, "");
    EXPECT_EQ(form->colnamelist->Count(), 2);
    EXPECT_EQ(values(), (Strings{"1", "2", "3", "4"}));
    EXPECT_EQ(form->recordcnt, 2);
    EXPECT_EQ(form->recordcntbak, 2);
    EXPECT_EQ(form->recno, 1);
    EXPECT_EQ(names(), grid);  // the grid is left alone
    form->newconnect(String(csv), false, "");
    EXPECT_EQ(form->colnamelist->Get(0), String("F1"));
    EXPECT_EQ(form->data2list->Count(), 6);
    EXPECT_EQ(form->recordcnt, 3);
    // ".dat" and UTF-16 are read as the connect reads them.
    const QString dat = write("r.dat", encode("名,值\r\n甲,1\r\n", "utf-16"));
    form->newconnect(String(dat), true, "");
    EXPECT_EQ(form->colnamelist->Get(0), String("名"));
    EXPECT_EQ(values(), (Strings{"甲", "1"}));
    // Other kinds of file do nothing.
    form->newconnect(String(write("r.json", "{}")), true, "");
    EXPECT_EQ(values(), (Strings{"甲", "1"}));
}

}  // namespace
