// Databases bound through the wizard alone, as a user binds them: the kind
// picked, the connection typed, 打开数据库 pressed, the table chosen. The
// fields dropped on the page are exported to a PDF, and every page's text,
// as MuPDF reads it, holds its record as the databases' own clients give it.
#include <QDir>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "data/tests/data_window.h"
#include "layout/layout_forms.h"
#include "testsupport/modal_guard.h"
#include "testsupport/mupdf_render.h"

namespace {

using Strings = std::vector<String>;
using Rows = std::vector<Strings>;

// The rows a client printed: one line each, fields tab-separated.
Rows rowsof(const std::string& out)
{
    Rows rows;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        Strings row;
        for (const QString& v : QString::fromStdString(line).split('\t')) row.push_back(String(v));
        rows.push_back(row);
    }
    return rows;
}

std::string utf8(const std::u32string& s)
{
    return QString::fromUcs4(s.data(), qsizetype(s.size())).toStdString();
}

// The characters of a page, in reading order, without blanks.
std::string pagetext(const std::string& pdf, int page)
{
    std::string all;
    for (const auto& g : testsupport::pageGlyphs(pdf, page))
        if (g.c != U" ") all += utf8(g.c);
    return all;
}

class WizardDatabase : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        w = datatest::ownwizard();
        // What the export reaches besides the data windows.
        datatest::make(PageSetForm);
        datatest::make(CutForm);
        datatest::make(Foot);
        datatest::make(FParity);
        datatest::make(Mix);
        datatest::make(o2nfrm);
        datatest::make(MarginForm);
        datatest::make(Dbmain);
        dbflag = 0;
        vcl::SetDialogHook([this](TCommonDialog* d) {
            auto* save = dynamic_cast<TSaveDialog*>(d);
            if (!save || output.empty()) return false;
            save->FileName = String(output);
            return true;
        });
        // Shown: the navigator fills the field grid of a shown window.
        form->Show();
    }
    void TearDown() override
    {
        vcl::SetDialogHook(nullptr);
        DataWindow::TearDown();
    }
    // Picks the kind as a user clicks it.
    void select(int kind)
    {
        w->ListBox1->ItemIndex = kind;
        w->ListBox1->Click();
    }
    // 选择数据源 from the menu: `fill` picks the kind and types, 打开数据库 is
    // pressed and the table chosen in the chooser that follows.
    void bind(const std::function<void()>& fill, const String& table)
    {
        testsupport::ModalExpected modal;
        QTimer::singleShot(0, [=, this] {
            fill();
            QTimer::singleShot(0, [=] {
                if (!Sheetfrm->Visible) return;
                Sheetfrm->ListBox1->ItemIndex = Sheetfrm->ListBox1->Items()->IndexOf(table);
                Sheetfrm->Addbtn->Click();
                Sheetfrm->Confirm->Click();
            });
            w->Button7->Click();
            QTimer::singleShot(0, [] {
                if (SeldatasrcForm->Visible) SeldatasrcForm->ModalResult = mrCancel;
            });
        });
        form->Nnewconnect->Click();
    }
    // One variable text per field, dropped from the field grid onto the page.
    void dropfields()
    {
        for (int row = 1; row < form->StringGrid1->RowCount; ++row) {
            form->StringGrid1->Row = row;
            bool accept = false;
            const int y = 20 + 40 * row;
            form->StringGrid1DragOver(form->Image1, form->StringGrid1, 40, y, dsDragMove, accept);
            ASSERT_TRUE(accept);
            form->StringGrid1DragDrop(form->Image1, form->StringGrid1, 40, y);
        }
    }
    // 导出PDF through the output dialog; true when the job wrote the file.
    bool exportpdf(const std::string& file)
    {
        output = file;
        QFile::remove(QString::fromStdString(file));
        {
            testsupport::ModalExpected modal;
            QTimer::singleShot(0, [] { PrinterFrm->ExportPDFBtn->Click(); });
            form->Noutprint->Click();
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (form->jobrunning() && std::chrono::steady_clock::now() < end) {
            CheckSynchronize();
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        CheckSynchronize();
        Application->ProcessMessages();
        return !form->jobrunning() && QFile::exists(QString::fromStdString(file));
    }
    // Every page of the export holds its record, and there is one page per record.
    void expectpages(const std::string& pdf, const Rows& rows)
    {
        ASSERT_TRUE(testsupport::qpdfCheck(pdf)) << form->errorstr.toStdString();
        ASSERT_EQ(testsupport::pdfPageCount(pdf), int(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string text = pagetext(pdf, int(r) + 1);
            for (const String& v : rows[r])
                EXPECT_NE(text.find(v.toStdString()), std::string::npos)
                    << "page " << r + 1 << " lacks " << v.toStdString() << ": " << text;
        }
    }
    TSeldatasrcForm* w = nullptr;
    std::string output;
};

// SQLite through the ODBC kind, with the connection string typed in its
// box; then MariaDB through the MySQL kind and PostgreSQL through an ODBC
// string, into the same design, whose fields have the same names.
TEST_F(WizardDatabase, ChineseTablesBoundThroughTheWizardExportEveryRecord)
{
    const Strings wanted{"名称", "数量", "产地"};
    const std::string rowsql =
        "insert into \"产品 清单\" values ('苹果', 3, '山东'), ('梨', 12, '河北'), ('葡萄', 7, '新疆');";

    // SQLite, in a folder and a file of Chinese names.
    QDir().mkpath(dir.filePath("数据"));
    const std::string db = dir.filePath("数据/产品.db").toStdString();
    auto made = testsupport::runTool({"sqlite3", db,
                                      "create table \"产品 清单\" (名称 text, 数量 integer, 产地 text);"
                                      "create table 其他 (x text); insert into 其他 values ('无关');" +
                                          rowsql});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const auto sqlite = testsupport::runTool({"sqlite3", "-separator", "\t", db, "select * from \"产品 清单\""});
    ASSERT_EQ(sqlite.exitCode, 0) << sqlite.output;
    const Rows sqliterows = rowsof(sqlite.output);
    ASSERT_EQ(sqliterows.size(), 3u);

    bind(
        [&] {
            select(9);
            EXPECT_TRUE(w->TabSheet4->Visible);
            w->ConnEdt->Text = String("DRIVER={SQLite3};Database=" + db);
        },
        "产品 清单");
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(String(w->ADOQuery1->SQL->Text().Trim()), String("select * from \"产品 清单\""));
    ASSERT_EQ(names(), wanted);
    ASSERT_EQ(form->recordcnt, 3);
    dropfields();
    // What the drop itself says is not this test's concern.
    boxes.clear();
    EXPECT_TRUE(exportpdf(dir.filePath("sqlite.pdf").toStdString())) << form->errorstr.toStdString();
    expectpages(dir.filePath("sqlite.pdf").toStdString(), sqliterows);

    // MariaDB through the MySQL kind, with a password the string must quote.
    {
        const std::string password = "p;w=\"1\"}";
        testsupport::MariaDbServer my(password);
        if (!my.ok()) GTEST_SKIP() << "no MariaDB server can start here: " << my.why();
        std::string out;
        ASSERT_TRUE(my.sql("create database 测试库 character set utf8mb4; use 测试库;"
                           "create table `产品 清单` (名称 varchar(40), 数量 int, 产地 varchar(40));"
                           "create table 其他 (x int);" +
                               QString::fromStdString(rowsql).replace('"', '`').toStdString(),
                           &out))
            << out;
        ASSERT_TRUE(my.rows("select * from 测试库.`产品 清单`", &out)) << out;
        const Rows myrows = rowsof(out);
        ASSERT_EQ(myrows.size(), 3u);
        form->N1->Click();
        bind(
            [&] {
                select(5);
                EXPECT_TRUE(w->TabSheet3->Visible);
                w->ServEdt->Text = "127.0.0.1";
                w->PortEdt->Text = IntToStr(my.port());
                w->DbEdt->Text = "测试库";
                w->UserEdt->Text = String(my.user());
                w->PwdEdt->Text = String(password);
            },
            "产品 清单");
        ASSERT_TRUE(boxes.empty()) << boxes.front();
        ASSERT_EQ(names(), wanted);
        ASSERT_EQ(form->recordcnt, 3);
        EXPECT_TRUE(exportpdf(dir.filePath("mariadb.pdf").toStdString())) << form->errorstr.toStdString();
        expectpages(dir.filePath("mariadb.pdf").toStdString(), myrows);
    }

    // PostgreSQL through the ODBC kind.
    {
        testsupport::PostgresServer pg("pw");
        if (!pg.ok()) GTEST_SKIP() << "no PostgreSQL server can start here: " << pg.why();
        std::string out;
        ASSERT_TRUE(pg.psql("create table \"产品 清单\" (名称 varchar(40), 数量 integer, 产地 varchar(40));" + rowsql,
                            &out))
            << out;
        ASSERT_TRUE(pg.psqlRows("select * from \"产品 清单\"", &out)) << out;
        const Rows pgrows = rowsof(out);
        ASSERT_EQ(pgrows.size(), 3u);
        form->N1->Click();
        bind(
            [&] {
                select(9);
                w->ConnEdt->Text = String(pg.odbcString("pw"));
            },
            "产品 清单");
        ASSERT_TRUE(boxes.empty()) << boxes.front();
        ASSERT_EQ(names(), wanted);
        EXPECT_TRUE(exportpdf(dir.filePath("postgresql.pdf").toStdString())) << form->errorstr.toStdString();
        expectpages(dir.filePath("postgresql.pdf").toStdString(), pgrows);
    }
}

// Cancelling the table chooser leaves the wizard open and nothing bound;
// a database without the chosen table's rows still lists its fields.
TEST_F(WizardDatabase, CancellingTheTableChoiceKeepsTheWizardOpen)
{
    const std::string db = dir.filePath("t.db").toStdString();
    auto made = testsupport::runTool({"sqlite3", db, "create table 空表 (甲 text, 乙 integer);"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    bool stayed = false;
    {
        testsupport::ModalExpected modal;
        QTimer::singleShot(0, [&] {
            select(9);
            w->ConnEdt->Text = String("DRIVER={SQLite3};Database=" + db);
            QTimer::singleShot(0, [] { Sheetfrm->Cancel->Click(); });
            w->Button7->Click();
            stayed = w->Visible && w->ModalResult == 0;
            // Then the table is chosen after all.
            QTimer::singleShot(0, [] {
                Sheetfrm->ListBox1->ItemIndex = 0;
                Sheetfrm->Addbtn->Click();
                Sheetfrm->Confirm->Click();
            });
            w->Button7->Click();
        });
        form->Nnewconnect->Click();
    }
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
    EXPECT_EQ(names(), (Strings{"甲", "乙"}));
    EXPECT_EQ(form->recordcnt, 0);
}

}  // namespace
