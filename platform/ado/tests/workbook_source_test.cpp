/*
 * Checks that a TADOConnection serves the sheets of .xlsx and .xls workbooks as tables: their
 * names, reading with and without a header, joins held in memory or spilled to disk, and the error
 * for files that cannot be opened. The tests put their workbooks in a QTemporaryDir, reach them
 * through a string from bookConn and compare rows as text through readAll. A workbook begun with
 * sheetsAB reaches the disk only in workbook_close, so that call has to come before the connection
 * opens.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ado.h"
#include "open_files.h"
#include "testsupport/data_oracles.h"
#include "testsupport/program_folder.h"
#include "testsupport/workbook_files.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Walks a query of its own to Eof and returns each field as text, so numbers and dates are
// compared in their displayed form. Passing names also checks that each field is ftWideString;
// calls without it skip that check.
Rows readAll(TADOConnection& conn, const String& sql, std::vector<std::string>* names = nullptr)
{
    TADOQuery q;
    q.Connection = &conn;
    q.SQL->Text = sql;
    q.Open();
    if (names)
        for (int i = 0; i < q.FieldCount; ++i) {
            names->push_back(q.Fields->Fields[i]->FieldName().toStdString());
            EXPECT_EQ(q.Fields->Fields[i]->DataType, ftWideString);
        }
    Rows rows;
    for (; !q.Eof; q.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < q.FieldCount; ++i)
            row.push_back(q.Fields->Fields[i]->AsString().toStdString());
        rows.push_back(row);
    }
    return rows;
}

String bookConn(const QString& path, const char* props)
{
    // The property list holds a semicolon of its own, so it is wrapped in double quotes; unquoted,
    // HDR would read as a separate connection setting.
    return String("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + String(path) + ";Extended Properties=\"" + props + "\"";
}

// A workbook with sheets "a" and "b" headed by the given names; the caller
// writes the rows and closes it.
lxw_workbook* sheetsAB(const std::string& path, const std::vector<const char*>& headA,
                       const std::vector<const char*>& headB, lxw_worksheet** a, lxw_worksheet** b)
{
    // Headers go in row 0, so callers write record i at row i + 1. workbook_close later frees the
    // workbook together with both sheet pointers.
    lxw_workbook* wb = workbook_new(path.c_str());
    *a = workbook_add_worksheet(wb, "a");
    *b = workbook_add_worksheet(wb, "b");
    for (size_t i = 0; i < headA.size(); ++i)
        worksheet_write_string(*a, 0, lxw_col_t(i), headA[i], nullptr);
    for (size_t i = 0; i < headB.size(); ++i)
        worksheet_write_string(*b, 0, lxw_col_t(i), headB[i], nullptr);
    return wb;
}

TEST(WorkbookSource, SheetsAsTablesInEveryForm)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("DA.XLSX");  // capitals, as the stored sources may name them
    ASSERT_TRUE(wbtest::writeTableXlsx(xlsx.toStdString(), false));
    const QString xls = dir.filePath("da.xls");
    ASSERT_TRUE(QFile::copy(QString(TAVIK_SOURCE_DIR) + "/platform/libxl/tests/fixtures/gnumeric.xls", xls));
    // One expected table serves both formats, so the two files have to hold the same cells. The
    // blank second record still counts, as it lies between filled rows: count(*) below is 3.
    const Rows data = {{"苹果", "3", "2024-03-05", "09:05"}, {"", "", "", ""}, {"6\" ruler", "12.5", "1999-12-31", "23:59"}};
    struct Case {
        QString path;
        // The two property strings spell HDR and its value in different case, and both must turn
        // the header on.
        const char* props;
    } cases[] = {{xlsx, "Excel 12.0 Xml;HDR=YES"}, {xls, "Excel 8.0;hdr=Yes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TADOConnection conn;
        conn.ConnectionString = bookConn(c.path, c.props);
        TStringList tables;
        conn.GetTableNames(&tables);
        ASSERT_EQ(tables.Count(), 2);
        // The order is part of the check: by character code, Second$ would come first.
        EXPECT_EQ(tables.Strings[0], "数据$");
        EXPECT_EQ(tables.Strings[1], "Second$");
        std::vector<std::string> names;
        EXPECT_EQ(readAll(conn, "select * from [数据$]", &names), data);
        EXPECT_EQ(names, (std::vector<std::string>{"名称", "数量", "日期", "时间"}));
        EXPECT_EQ(readAll(conn, "select * from [数据]"), data);
        EXPECT_EQ(readAll(conn, "select count(*) from [数据$]"), Rows{{"3"}});
        EXPECT_TRUE(readAll(conn, "select * from [数据$] where 1=2").empty());
    }
    // Without a header the first row is a record and fields are F1.. from the first used column.
    TADOConnection conn;
    conn.ConnectionString = bookConn(xlsx, "Excel 12.0 Xml;HDR=No");
    std::vector<std::string> names;
    const Rows rows = readAll(conn, "select * from [数据$]", &names);
    EXPECT_EQ(names, (std::vector<std::string>{"F1", "F2", "F3", "F4"}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "名称");

    // The text and numbers openpyxl reads from the same file.
    std::string err;
    const auto cells = testsupport::openpyxlCells(xlsx.toStdString(), &err);
    ASSERT_TRUE(err.empty()) << err;
    for (const auto& cell : cells) {
        if (cell.sheet != "数据" || cell.row < 2 || (cell.kind != 's' && cell.kind != 'n'))
            continue;
        std::string v = cell.value;
        // A whole number may arrive as 3.0 where data has 3, so a final .0 is cut; 12.5 stays as
        // it is.
        if (cell.kind == 'n' && v.size() > 2 && v.compare(v.size() - 2, 2, ".0") == 0)
            v.erase(v.size() - 2);
        // The table starts in the second column and data leaves out the header, hence both offsets
        // of 2: the cell at row 4, column 3 is checked against data[2][1], which is 12.5.
        EXPECT_EQ(data[size_t(cell.row - 2)][size_t(cell.col - 2)], v);
    }
}

TEST(WorkbookSource, JoinsNameSheetsAsTheirTables)
{
    // Terms name a sheet without its "$" (a.id), as the join dialog writes them.
    QTemporaryDir dir;
    const std::string path = dir.filePath("j.xlsx").toStdString();
    lxw_worksheet *a, *b;
    lxw_workbook* wb = sheetsAB(path, {"id", "name"}, {"code", "label"}, &a, &b);
    const char* ids[] = {"007", "2", "x"};
    for (int i = 0; i < 3; ++i) {
        worksheet_write_string(a, lxw_row_t(i + 1), 0, ids[i], nullptr);  // numbers stored as text
        worksheet_write_string(a, lxw_row_t(i + 1), 1, std::string(1, char('p' + i)).c_str(), nullptr);
        worksheet_write_number(b, lxw_row_t(i + 1), 0, double(7 - 5 * i), nullptr);  // 7, 2, -3
        worksheet_write_string(b, lxw_row_t(i + 1), 1, std::string(1, char('A' + i)).c_str(), nullptr);
    }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    TADOConnection conn;
    conn.ConnectionString = bookConn(QString::fromStdString(path), "Excel 12.0 Xml;HDR=Yes");
    std::vector<std::string> names;
    // int() turns the text 007 into 7, which meets the number 7. Without it, in the query further
    // down, 007 and 7 differ and only 2 joins. The x pairs with nothing, as the third code is -3.
    EXPECT_EQ(readAll(conn, "select * from [a$],[b$] where int(a.id)=b.code", &names), (Rows{{"007", "p", "7", "A"}, {"2", "q", "2", "B"}}));
    EXPECT_EQ(names, (std::vector<std::string>{"id", "name", "code", "label"}));
    EXPECT_EQ(readAll(conn, "select * from [a$],[b$] where a.id=b.code"), (Rows{{"2", "q", "2", "B"}}));
    EXPECT_EQ(readAll(conn, "select count(*) from [a$],[b$] where int(a.id)=b.code"), Rows{{"2"}});
}

// The connection's limits hold for sheets as for text files: a second sheet
// past the bound is joined through temp/, and the rows put back in order
// through it, with the same rows as when it is held.
TEST(WorkbookSource, SheetsPastTheJoinBoundGoThroughTemp)
{
    testsupport::ProgramFolder folder(false);
    const QString temp = QFileInfo(folder.dir.path()).canonicalFilePath() + "/temp";
    QTemporaryDir dir;
    const std::string path = dir.filePath("j.xlsx").toStdString();
    lxw_worksheet *a, *b;
    lxw_workbook* wb = sheetsAB(path, {"id"}, {"code", "label"}, &a, &b);
    Rows expected;
    for (int i = 0; i < 300; ++i) {
        // 7 and 300 share no factor, so the formula meets each key once in scattered order: k0,
        // k7, and at i = 43 it wraps to k1. Sheet b runs from k0 to k299, so a result left in b's
        // order would fail.
        const std::string id = "k" + std::to_string((i * 7) % 300), label = "标签" + std::to_string(i);
        worksheet_write_string(a, lxw_row_t(i + 1), 0, id.c_str(), nullptr);
        worksheet_write_string(b, lxw_row_t(i + 1), 0, ("k" + std::to_string(i)).c_str(), nullptr);
        worksheet_write_string(b, lxw_row_t(i + 1), 1, label.c_str(), nullptr);
    }
    for (int i = 0; i < 300; ++i) {
        const int k = (i * 7) % 300;
        // Rows are expected in the order of sheet a; label k stands beside code k in b, so the key
        // gives all three values.
        expected.push_back({"k" + std::to_string(k), "k" + std::to_string(k), "标签" + std::to_string(k)});
    }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    for (bool spill : {false, true}) {
        SCOPED_TRACE(spill ? "through temp/" : "held");
        TADOConnection conn;
        conn.ConnectionString = bookConn(QString::fromStdString(path), "Excel 12.0 Xml;HDR=Yes");
        if (spill) {
            // One byte is less than any row here, so the joined table and the sort both pass their
            // limits at once.
            conn.TextLimits.joinTableBytes = 1;
            conn.TextLimits.sortRunBytes = 1;
        }
        TADOQuery q;
        q.Connection = &conn;
        q.SQL->Text = "select * from [a$],[b$] where a.id=b.code";
        q.Open();
        // Checked while the query is open, and both ways: a spilled join must have files open in
        // temp/, a held one none.
        EXPECT_EQ(filesOpenIn(temp) > 0, spill);
        q.Close();
        EXPECT_EQ(readAll(conn, "select * from [a$],[b$] where a.id=b.code"), expected);
        // The connection is still alive here, so the spill files have to go with the queries and
        // not with the connection.
        EXPECT_EQ(filesOpenIn(temp), 0);
    }
}

TEST(WorkbookSource, UnreadableWorkbooksAreReportedNotConnected)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("bad.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    // The first file exists but holds no workbook, the second does not exist; both have to fail in
    // Open.
    for (const QString& path : {dir.filePath("bad.xlsx"), dir.filePath("missing.xls")}) {
        TADOConnection conn;
        conn.ConnectionString = bookConn(path, "Excel 12.0 Xml;HDR=Yes");
        EXPECT_THROW(conn.Open(), EADOError);
        EXPECT_FALSE(conn.Connected);
    }
}

}  // namespace
