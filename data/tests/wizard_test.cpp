// The data-source wizard, driven as a user drives it: each kind's page, the
// Open branches and their connection strings, the virtual source, Cancel.
#include <QDir>
#include <QFile>
#include <QTimer>

#include <sys/stat.h>

#include "base/credentials.h"
#include "data/tests/data_window.h"
#include "testsupport/workbook_files.h"
#include "testsupport/modal_guard.h"

namespace {

using Strings = std::vector<String>;

class Wizard : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        w = datatest::ownwizard();
        dbflag = 0;
    }
    void TearDown() override
    {
        DataWindow::TearDown();
    }
    QString write(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Runs `user` inside the wizard's modal loop, as the connect command shows it.
    void connectwith(std::function<void()> user)
    {
        testsupport::ModalExpected modal;
        QTimer::singleShot(0, [=] {
            user();
            // Whatever the user did, the loop ends (a wizard left open is cancelled).
            QTimer::singleShot(0, [] {
                if (SeldatasrcForm->Visible) SeldatasrcForm->ModalResult = mrCancel;
            });
        });
        form->NnewconnectClick(nullptr);
    }
    void select(int kind)
    {
        w->ListBox1->ItemIndex = kind;
        w->ListBox1Click(w);
    }
    String connection() const { return w->ADOConnection1->ConnectionString; }
    TSeldatasrcForm* w = nullptr;
};

TEST_F(Wizard, EachKindShowsItsPage)
{
    ASSERT_EQ(w->ListBox1->Items()->Count(), 12);
    EXPECT_EQ(w->ListBox1->ItemIndex, 1);
    struct Case {
        int kind;
        TPanel* TSeldatasrcForm::*page;
        bool step3, header, login;
    } cases[] = {
        {0, &TSeldatasrcForm::TabSheet2, true, true, false},  {1, &TSeldatasrcForm::TabSheet1, true, true, false},
        {2, &TSeldatasrcForm::TabSheet1, true, false, false}, {3, &TSeldatasrcForm::TabSheet3, true, true, false},
        {7, &TSeldatasrcForm::TabSheet3, true, true, false},  {8, &TSeldatasrcForm::TabSheet1, true, false, false},
        {9, &TSeldatasrcForm::TabSheet4, true, true, false},  {10, &TSeldatasrcForm::TabSheet5, false, true, false},
    };
    for (const Case& c : cases) {
        select(1);  // the header box enabled again
        select(c.kind);
        for (TPanel* p : {w->TabSheet1, w->TabSheet2, w->TabSheet3, w->TabSheet4, w->TabSheet5})
            EXPECT_EQ(bool(p->Visible), p == w->*c.page) << c.kind << " " << p->Name().toStdString();
        EXPECT_EQ(bool(w->GroupBox12->Visible), c.step3) << c.kind;
        if (c.page == &TSeldatasrcForm::TabSheet1) {
            EXPECT_EQ(bool(w->CheckBox1->Enabled), c.header) << c.kind;
        }
        EXPECT_FALSE(w->GroupBox4->Visible);
    }
    select(11);
    EXPECT_TRUE(w->GroupBox4->Visible);
    // Without a platform address the sign-in fails with a message and the wizard stays.
    w->UrlEdt->Text = "";
    boxes.clear();
    w->Button2Click(w);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(w->ModalResult, 0);
}

TEST_F(Wizard, TextFilesOpenTheirWorkingCopyWithTheChosenHeaderAndDelimiter)
{
    const QString csv = write("My data.csv", "a;b\r\n1;2\r\n");
    // A template written with other letter cases is rewritten all the same.
    QFile ini(folder.path("datasource.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[csv]\r\nConnectString=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Extended Properties=\"text;hdr=YES;fmt=delimited\"\r\n");
    ini.close();
    struct Case {
        int delimiter;
        const char* edit;
        bool header;
        const char* expected;  // in the connection string; null: stays open with a message
    } cases[] = {
        {0, "", true, "hdr=YES;fmt=delimited"}, {0, "", false, "HDR=No;fmt=delimited"},
        {1, "", true, "hdr=YES;FMT=TabDelimited"}, {2, ";", false, "HDR=No;FMT=Delimited(;)"},
        {2, "", true, nullptr}, {2, ";;", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : c.edit);
        w->ADOConnection1->ConnectionString = "";
        w->ModalResult = 0;
        select(0);
        w->FileEdit1->Text = String(csv);
        w->ComboBox5->ItemIndex = c.delimiter;
        w->ComboBox5Change(w);
        EXPECT_EQ(bool(w->Edit1->Enabled), c.delimiter == 2);
        w->Edit1->Text = c.edit;
        w->CheckBox2->Checked = c.header;
        boxes.clear();
        w->Button7->Click();
        if (!c.expected) {
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_EQ(w->ModalResult, 0);
            continue;
        }
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_EQ(w->ModalResult, mrOk);
        EXPECT_NE(connection().Pos(c.expected), 0) << connection().toStdString();
        EXPECT_EQ(form->datafilename, String(csv));
        EXPECT_EQ(form->xlspath, String(dir.path() + "/"));
        EXPECT_TRUE(QFile::exists(folder.path("templ/da.csv")));
        EXPECT_EQ(Sheetfrm->ListBox1->Items()->Get(0), String("da.csv"));
    }
}

TEST_F(Wizard, ConnectingThroughTheWizardListsTheSourceAndCancelKeepsIt)
{
    const QString csv = write("d.csv", "name,qty\r\n苹果,3\r\n梨,4\r\n");
    connectwith([&] {
        select(0);
        w->FileEdit1->Text = String(csv);
        w->CheckBox2->Checked = true;
        w->ComboBox5->ItemIndex = 0;
        w->Button7->Click();
    });
    EXPECT_EQ(names(), (Strings{"name", "qty"}));
    EXPECT_EQ(form->recordcnt, 2);
    // Cancel leaves the grid and the record list as they were.
    connectwith([&] {
        select(0);
        w->FileEdit1->Text = String(write("other.csv", "x\r\n1\r\n"));
        w->Button3->Click();
    });
    EXPECT_EQ(names(), (Strings{"name", "qty"}));
    EXPECT_EQ(form->recordcnt, 2);
    EXPECT_EQ(record(2), (Strings{"梨", "4"}));
}

// The wizard opens over the main window, whole on the screen, not at the
// screen's corner with its title bar above it.
TEST_F(Wizard, OpensCentredOnTheMainWindow)
{
    form->SetBounds(100, 80, 700, 560);
    form->Show();
    QRect shown;
    connectwith([&] { shown = QRect(w->Left, w->Top, w->Width, w->Height); });
    const QRect main = form->Widget()->geometry();
    EXPECT_NEAR(shown.center().x(), main.center().x(), 2);
    EXPECT_NEAR(shown.center().y(), main.center().y(), 2);
    EXPECT_GT(shown.top(), 0);
    EXPECT_GT(shown.left(), 0);
}

TEST_F(Wizard, WorkbooksInAnyLetterCaseListTheirSheetsAndOkOpensThem)
{
    const QString book = dir.filePath("TABLE.XLSX");
    ASSERT_TRUE(wbtest::writeTableXlsx(book.toStdString(), false));
    connectwith([&] {
        select(1);
        w->FileEdit->Text = String(book);
        w->CheckBox1->Checked = true;
        // OK before Open opens the workbook; the user picks the sheet.
        QTimer::singleShot(0, [] {
            EXPECT_EQ(Sheetfrm->ListBox1->Items()->Count(), 2);
            Sheetfrm->ListBox1->ItemIndex = 0;
            Sheetfrm->Addbtn->Click();
            Sheetfrm->Confirm->Click();
        });
        w->Button2->Click();
    });
    EXPECT_NE(connection().Pos("Excel 12.0"), 0) << connection().toStdString();
    EXPECT_TRUE(QFile::exists(folder.path("templ/da.XLSX")));
    EXPECT_EQ(Sheetfrm->ListBox2->Items()->Get(0), String("数据"));
    EXPECT_EQ(names(), (Strings{"名称", "数量", "日期", "时间"}));
    EXPECT_EQ(record(1), (Strings{"苹果", "3", "2024-03-05", "09:05"}));
}

TEST_F(Wizard, ServerKindsQuoteTheirValuesAndKeepPasswordsApart)
{
    // A refused port answers at once.
    select(3);
    w->ServEdt->Text = "127.0.0.1";
    w->PortEdt->Text = "1";
    w->DbEdt->Text = "sales;Driver=x";
    w->UserEdt->Text = "sa";
    w->PwdEdt->Text = "p;w=\"1\"";
    boxes.clear();
    w->Button7->Click();
    EXPECT_EQ(w->ModalResult, 0);  // stays open
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].find("p;w="), std::string::npos) << boxes[0];
    EXPECT_NE(connection().Pos("Data Source=127.0.0.1,1;"), 0) << connection().toStdString();
    EXPECT_NE(connection().Pos("Initial Catalog=\"sales;Driver=x\";"), 0) << connection().toStdString();
    EXPECT_EQ(TCredentials().ReadString("DATASOURCE", "mssql|127.0.0.1%2C1|sales%3BDriver%3Dx|sa"), String("p;w=\"1\""));
    // DB2 without a port takes 50000.
    select(7);
    w->PortEdt->Text = "";
    w->PwdEdt->Text = "";
    w->Button7->Click();
    EXPECT_NE(connection().Pos("Port=50000"), 0) << connection().toStdString();
}

// Every database kind is opened through its template, or says why not and
// stays open: no server listens on port 1, and Oracle and DB2 have no
// driver here. The password is in no message and no log line; OK before
// Open opens the source as Open does.
TEST_F(Wizard, EveryDatabaseKindOpensOrSaysWhy)
{
    const char* secret = "Zq;x=\"Wv7\"}";
    struct Row {
        int kind;
        const char* connection;  // what the connection string holds
        const char* says;        // what the message holds
        bool ok = false;         // pressed OK instead of Open
    } rows[] = {
        {3, "Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;Initial Catalog=\"d;b\";", "打开数据库失败："},
        {4, "Provider=OraOLEDB.Oracle.1;Data Source=\"127.0.0.1:1/d;b\";", "no Oracle ODBC driver is installed"},
        {5, "Provider=MSDASQL.1;DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=\"d;b\";UID=sa;",
         "cannot connect to the odbc source", true},
        {6, "Provider=Sybase.ASEOLEDBProvider.2;Data Source=127.0.0.1,1;Initial Catalog=\"d;b\";",
         "cannot connect to the sybase source"},
        {7, "Provider=IBMDADB2.1;Hostname=127.0.0.1;Data Source=\"d;b\";Port=1;", "no IBM DB2 ODBC driver is installed"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        select(r.kind);
        w->ServEdt->Text = "127.0.0.1";
        w->PortEdt->Text = "1";
        w->DbEdt->Text = "d;b";
        w->UserEdt->Text = "sa";
        w->PwdEdt->Text = secret;
        w->ModalResult = 0;
        boxes.clear();
        (r.ok ? w->Button2 : w->Button7)->Click();
        EXPECT_EQ(w->ModalResult, 0);  // stays open
        EXPECT_NE(connection().Pos(r.connection), 0) << connection().toStdString();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(r.says), std::string::npos) << boxes[0];
        EXPECT_EQ(boxes[0].find("Wv7"), std::string::npos) << boxes[0];
    }
    // The ODBC kind: its own box, empty, a driver nobody has, a DSN nobody made.
    struct Typed {
        const char* text;
        const char* says;
    } typed[] = {
        {"  ", "请输入ODBC连接字符串"},
        {"DRIVER={No Such Driver};PWD={Wv7;x}", "the ODBC driver \"No Such Driver\" is not installed"},
        {"no such dsn", "Data source name not found"},
    };
    select(9);
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        w->ConnEdt->Text = t.text;
        boxes.clear();
        w->Button7->Click();
        EXPECT_EQ(w->ModalResult, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(t.says), std::string::npos) << boxes[0];
    }
    EXPECT_NE(connection().Pos("Provider=MSDASQL.1;DSN=no such dsn"), 0) << connection().toStdString();
    // A database without tables offers nothing to choose.
    const std::string empty = dir.filePath("empty.db").toStdString();
    ASSERT_EQ(testsupport::runTool({"sqlite3", empty, "create table t (x); drop table t;"}).exitCode, 0);
    w->ConnEdt->Text = String("DRIVER={SQLite3};Database=" + empty);
    boxes.clear();
    w->Button7->Click();
    EXPECT_EQ(w->ModalResult, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "数据库中没有可用的表");
    // Each failure is in the log, with the password masked.
    QFile log(folder.path("log/tavik.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_GE(lines.count("data source failed"), 7) << lines.toStdString();
    EXPECT_FALSE(lines.contains("Wv7")) << lines.toStdString();
}

// Where a kind's ODBC driver is not installed, Open says which Debian package
// brings it and the wizard stays open. unixODBC reads its list of drivers
// once a process: the kinds are tried in a process of their own, whose
// driver list is empty.
TEST_F(Wizard, AKindWhoseDriverIsMissingNamesItsPackage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto child = [&] {
        const QString ini = dir.filePath("odbc");
        QDir().mkpath(ini);
        QFile(ini + "/odbcinst.ini").open(QIODevice::WriteOnly);
        QFile(ini + "/odbc.ini").open(QIODevice::WriteOnly);
        ::setenv("ODBCSYSINI", QFile::encodeName(ini).constData(), 1);
        struct Row {
            int kind;
            const char* typed;  // the ODBC kind's connection string
            const char* package;
        } rows[] = {
            {3, "", "install the Debian package tdsodbc"},
            {6, "", "install the Debian package tdsodbc"},
            {5, "", "install the Debian package odbc-mariadb"},
            {9, "DRIVER={SQLite3};Database=/nonexistent/t.db", "install the Debian package libsqliteodbc"},
            {9, "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=1", "install the Debian package odbc-postgresql"},
        };
        std::string report;
        for (const Row& r : rows) {
            select(r.kind);
            w->ServEdt->Text = "127.0.0.1";
            w->PortEdt->Text = "1";
            w->ConnEdt->Text = r.typed;
            w->ModalResult = 0;
            boxes.clear();
            w->Button7->Click();
            if (w->ModalResult != 0 || boxes.size() != 1 || boxes[0].find(r.package) == std::string::npos)
                report += "kind " + std::to_string(r.kind) + ": " + (boxes.empty() ? "no message" : boxes[0]) + "\n";
        }
        std::fprintf(stderr, "%s", report.c_str());
        std::fflush(stderr);
        _exit(report.empty() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST(MaskPasswords, EveryPasswordOfALogLineIsMasked)
{
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {
        {"Provider=SQLOLEDB.1;User ID=sa;Password=\"p;w\"\"x\";Persist Security Info=False",
         "Provider=SQLOLEDB.1;User ID=sa;Password=***;Persist Security Info=False"},
        {"DRIVER={MariaDB Unicode};PWD={a}}b;c};UID=u", "DRIVER={MariaDB Unicode};PWD=***;UID=u"},
        {"Data Source=x;Jet OLEDB:Database Password=abc;Mode=Read", "Data Source=x;Jet OLEDB:Database Password=***;Mode=Read"},
        {"dsn=x; pwd = secret", "dsn=x; pwd = ***"},
        {"Provider=MSDASQL.1;Extended Properties=\"DSN=x;PWD=secret;UID=u\"",
         "Provider=MSDASQL.1;Extended Properties=\"DSN=x;PWD=***;UID=u\""},
        {"Provider=MSDASQL.1;PWD='it''s';UID=u", "Provider=MSDASQL.1;PWD=***;UID=u"},
        {"DSN=nopassword_here;UID=u", "DSN=nopassword_here;UID=u"},
    };
    for (const Row& r : rows) EXPECT_EQ(maskpasswords(r.in), String(r.out)) << r.in;
}

// Access through mdbtools' driver, as far as a file made here allows (no
// Debian package writes an .mdb): a missing file, an empty one and a file
// that is no database are refused with a message and the wizard stays open.
// A text file the reader would refuse is refused while it is copied: a line
// of 1 GB (a sparse file, so nothing is written to make it) stops the copy
// within the reader's limit, and neither the copy nor a connection is left.
// A FIFO is refused without waiting for a writer.
TEST_F(Wizard, TextFilesTheReaderRefusesAreNotCopied)
{
    const QString huge = write("huge.csv", "a,b\r\n1,");
    ASSERT_TRUE(QFile::resize(huge, (1ll << 30) + 9));
    const QString fifo = dir.filePath("pipe.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Row {
        QString file;
        const char* says;
    } rows[] = {{huge, "huge.csv line 2 is longer than the limit"}, {fifo, "not a regular file"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file.toStdString());
        w->ADOConnection1->ConnectionString = "";
        boxes.clear();
        w->ModalResult = 0;
        select(0);
        w->FileEdit1->Text = String(r.file);
        w->Button7->Click();
        EXPECT_EQ(w->ModalResult, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(r.says), std::string::npos) << boxes[0];
        EXPECT_FALSE(QFile::exists(folder.path("templ/da.csv")));
        EXPECT_TRUE(String(connection()).IsEmpty());
    }
}

TEST_F(Wizard, AccessFilesThatAreNoDatabaseAreRefused)
{
    QByteArray noise(8192, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) & 0xff);
    struct Row {
        const char* name;
        QByteArray bytes;  // none: the file is not there
    };
    // Behind a good header page: mdbtools reads it as a database without tables.
    const QByteArray jetzeros = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(12288, '\0');
    const Row rows[] = {{"gone.mdb", {}},   {"noise.mdb", noise},        {"TEXT.ACCDB", "name\r\nx\r\n"},
                        {"empty.mdb", ""}, {"jet_zeros.mdb", jetzeros}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString file = r.bytes.isNull() ? dir.filePath(r.name) : write(r.name, r.bytes);
        boxes.clear();
        w->ModalResult = 0;
        select(2);
        w->FileEdit->Text = String(file);
        w->Button7->Click();
        EXPECT_EQ(w->ModalResult, 0);  // stays open
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(boxes[0].empty());
    }
}

TEST_F(Wizard, TheVirtualSourceNumbersItsRecords)
{
    for (int n : {0, 5}) {
        connectwith([&] {
            select(10);
            w->Edit2->Text = IntToStr(n);
            w->Button2->Click();
        });
        QFile f(folder.path("temp/virtual.csv"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray want = "pageno\r\n";
        for (int i = 1; i <= n; ++i) want += QByteArray::number(i) + "\r\n";
        EXPECT_EQ(f.readAll(), want);
        EXPECT_EQ(names(), (Strings{"pageno"}));
        EXPECT_EQ(form->recordcnt, n);
    }
    // An empty count does nothing.
    select(10);
    w->Edit2->Text = "";
    w->ModalResult = 0;
    w->Button2Click(w);
    EXPECT_EQ(w->ModalResult, 0);
}

TEST_F(Wizard, AVirtualCountPastItsLimitIsRefusedAtOnce)
{
    // A billion records would be an 11 GB file: refused before anything is
    // written, the earlier source kept; a count within a lowered limit works.
    const QString file = folder.path("temp/virtual.csv");
    QFile::remove(file);
    for (const char* n : {"1000000000", "2147483647", "10000001"}) {
        SCOPED_TRACE(n);
        boxes.clear();
        connectwith([&] {
            select(10);
            w->Edit2->Text = n;
            w->Button2->Click();
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("virtualrecords"), std::string::npos) << boxes[0];
        EXPECT_FALSE(QFile::exists(file));
    }
    form->virtualrecords = 3;
    boxes.clear();
    connectwith([&] {
        select(10);
        w->Edit2->Text = "4";
        w->Button2->Click();
    });
    EXPECT_EQ(boxes.size(), 1u);
    connectwith([&] {
        select(10);
        w->Edit2->Text = "3";
        w->Button2->Click();
    });
    EXPECT_EQ(form->recordcnt, 3);
    form->virtualrecords = 10000000;
}

}  // namespace
