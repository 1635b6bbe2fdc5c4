// Every kind of source, made by a program other than ours, through the
// connect command: the field names, the records and the shown values are
// exactly what that kind's own reader gives (Python's csv module, openpyxl,
// the sqlite3 client), a code bound to each field shows the record's value,
// and an order by each field, quoted as the data tools quote it, reads every
// record in the source's order.
#include <QFile>

#include <algorithm>

#include "ado.h"
#include "model/trans_edit.h"
#include "data/tests/data_window.h"
#include "datatools/join_sql.h"
#include "model/qrcode.h"
#include "testsupport/data_oracles.h"
#include "testsupport/tool_run.h"

namespace {

using Strings = std::vector<String>;
using Rows = std::vector<Strings>;

// Names that break bare SQL or the placeholders, and values with the
// delimiter, quotes, a line break, an empty field and an empty line between
// records. The first record has every field, so that each code shows it.
const char* const kCsvScript = R"PY(
import csv, io, sys
rows = [['名称', '单 价', 'a] or 1=1 --', '备注'],
        ['苹果', '3', '含,逗号', 'x'],
        ['梨', '12.5', '6" ruler', ''],
        [],
        ['two\nlines', '-1', '', 'z'],
        ['桃', '', 'end', '"q"']]
s = io.StringIO(newline='')
csv.writer(s).writerows(rows)
text = s.getvalue()
if sys.argv[3] == '0':
    text = text[:-2]
open(sys.argv[1], 'w', encoding=sys.argv[2], newline='').write(text)
)PY";

// The order of the local (text and workbook) sources: empty values first,
// then numbers by value, then texts by their UTF-16 code units.
bool localBefore(const String& a, const String& b)
{
    auto kind = [](const String& v, double& n) {
        if (v.IsEmpty()) return 0;
        bool ok = false;
        n = v.qt().trimmed().toDouble(&ok);
        return ok ? 1 : 2;
    };
    double na = 0, nb = 0;
    const int ka = kind(a, na), kb = kind(b, nb);
    if (ka != kb) return ka < kb;
    if (ka == 1) return na < nb;
    return a.qt() < b.qt();
}

class SourceTable : public datatest::DataWindow {
protected:
    void SetUp() override
    {
        DataWindow::SetUp();
        form->Show();
    }
    // What the connect command read, record by record.
    Rows records() const
    {
        Rows out;
        for (int r = 1; r <= form->recordcnt; ++r) out.push_back(record(r));
        return out;
    }
    // A code bound to each field shows record r's value.
    void checkShown(const Strings& fields, const Rows& expected)
    {
        std::vector<TQrCode*> codes;
        for (size_t i = 0; i < fields.size(); ++i) {
            auto* qr = new TQrCode(form.get());
            qr->Name = "qr" + IntToStr(int(i) + 1);
            qr->Parent = form->Scroll0;
            qr->SetBounds(10 + 170 * int(i), 10, 160, 160);
            qr->colname = fields[i];
            codes.push_back(qr);
        }
        ASSERT_EQ(form->showdata(1), 0);
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(codes[i]->caption, expected[0][i]) << fields[i].toStdString();
        for (TQrCode* c : codes) delete c;
    }
    // "select * from table order by <field>" for each field on the connection
    // gives every record, in `order`'s sense of the field.
    void checkSorted(TADOConnection& conn, const String& table, const Strings& fields, const Rows& expected,
                     const std::function<Rows(const String& field)>& order)
    {
        for (size_t i = 0; i < fields.size(); ++i) {
            SCOPED_TRACE(fields[i].toStdString());
            TADOQuery q;
            q.Connection = &conn;
            q.SQL->Text = "select * from " + table + " order by " + quoteident(fields[i]);
            q.Open();
            Rows got;
            for (; !q.Eof; q.Next()) {
                Strings row;
                for (int j = 0; j < q.FieldCount; ++j) row.push_back(q.Fields->Fields[j]->AsString);
                got.push_back(row);
            }
            EXPECT_EQ(got, order(fields[i]));
            EXPECT_EQ(got.size(), expected.size());
        }
    }
};

TEST_F(SourceTable, TextFilesInEveryEncodingWithAndWithoutAFinalLineBreak)
{
    const char* encodings[] = {"utf-8", "utf-8-sig", "gb18030", "utf-16"};
    for (const char* enc : encodings)
        for (const char* finalBreak : {"1", "0"}) {
            SCOPED_TRACE(std::string(enc) + (finalBreak[0] == '1' ? " with" : " without") + " a final line break");
            const QString file = dir.filePath(QString("src_%1_%2.csv").arg(enc).arg(finalBreak));
            const auto made = testsupport::runTool({"/usr/bin/python3", "-c", kCsvScript, file.toStdString(), enc, finalBreak});
            ASSERT_EQ(made.exitCode, 0) << made.output;
            std::string error;
            auto oracle = testsupport::pythonCsvRows(file.toStdString(), enc, ',', &error);
            ASSERT_TRUE(error.empty()) << error;
            std::erase_if(oracle, [](const auto& r) { return r.empty(); });
            ASSERT_EQ(oracle.size(), 5u);
            Strings fields;
            for (const std::string& n : oracle[0]) fields.push_back(String(n));
            Rows expected;
            for (size_t r = 1; r < oracle.size(); ++r) {
                Strings row;
                for (const std::string& v : oracle[r]) row.push_back(String(v));
                expected.push_back(row);
            }

            SeldatasrcForm->ADOConnection1->ConnectionString =
                "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x;Extended Properties=\"text;HDR=Yes;FMT=Delimited\"";
            connect(file, 0, true);
            EXPECT_EQ(names(), fields);
            EXPECT_EQ(form->recordcnt, int(expected.size()));
            EXPECT_EQ(records(), expected);
            checkShown(fields, expected);

            TADOConnection conn;
            conn.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + String(file) +
                                    ";Extended Properties=\"text;HDR=Yes;FMT=Delimited\"";
            TStringList tables;
            conn.GetTableNames(&tables);
            ASSERT_EQ(tables.Count(), 1);
            checkSorted(conn, quoteident(tables.Get(0)), fields, expected, [&](const String& f) {
                const size_t k = size_t(std::find(fields.begin(), fields.end(), f) - fields.begin());
                Rows sorted = expected;
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [&](const Strings& a, const Strings& b) { return localBefore(a[k], b[k]); });
                return sorted;
            });
        }
}

// A cell as the connect shows it, from what openpyxl reads: numbers in their
// general form, dates, times and date-times in ISO order with the seconds
// only when there are any.
String shownCell(const testsupport::OracleCell& c)
{
    std::string v = c.value;
    auto dropZeroSeconds = [](std::string t) {
        if (t.size() >= 8 && t.compare(t.size() - 3, 3, ":00") == 0) t.resize(t.size() - 3);
        return t;
    };
    switch (c.kind) {
    case 'n':
        if (v.size() > 2 && v.compare(v.size() - 2, 2, ".0") == 0) v.resize(v.size() - 2);
        return String(v);
    case 'b': return v == "True" ? "TRUE" : "FALSE";
    case 't': return String(dropZeroSeconds(v));
    case 'd': {
        std::replace(v.begin(), v.end(), 'T', ' ');
        v = dropZeroSeconds(v);
        if (v.size() > 10 && v.compare(10, 6, " 00:00") == 0 && v.size() == 16) v.resize(10);
        return String(v);
    }
    default: return String(v);
    }
}

TEST_F(SourceTable, WorkbooksFromOpenpyxlShowWhatOpenpyxlReads)
{
    const QString book = dir.filePath("openpyxl.xlsx");
    const auto made = testsupport::runTool({"/usr/bin/python3", "-c", R"PY(
import openpyxl, datetime, sys
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '数据'
ws.append(['名称', '数 量', '日期', '时间', '到期', 'a] or 1=1 --'])
ws.append(['苹果', 3, datetime.date(2024, 3, 5), datetime.time(9, 5), datetime.datetime(1999, 12, 31, 23, 59), '6" ruler'])
ws.append(['梨', 12.5, datetime.date(2000, 2, 29), datetime.time(23, 59, 30), datetime.datetime(2024, 2, 29, 0, 0, 1), 'x'])
ws.append(['桃', -0.25, datetime.date(1900, 3, 1), datetime.time(0, 0, 1), datetime.datetime(2001, 1, 1, 12, 0), True])
ws['B2'].number_format = '0.00'
ws['B4'].number_format = '0%'
ws['C2'].number_format = 'yyyy"年"m"月"d"日"'
ws['E2'].number_format = 'yyyy/m/d h:mm'
wb.save(sys.argv[1])
)PY", book.toStdString()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::string error;
    const auto cells = testsupport::openpyxlCells(book.toStdString(), &error);
    ASSERT_TRUE(error.empty()) << error;
    Rows table(4, Strings(6));
    for (const auto& c : cells) {
        ASSERT_TRUE(c.row < 4 && c.col < 6) << c.row << "," << c.col;
        table[size_t(c.row)][size_t(c.col)] = shownCell(c);
    }
    const Strings fields = table[0];
    const Rows expected(table.begin() + 1, table.end());
    // The oracle's own reading, so that a fault in both sides cannot hide.
    EXPECT_EQ(expected[0][4], String("1999-12-31 23:59"));
    EXPECT_EQ(expected[1][3], String("23:59:30"));

    Sheetfrm->ListBox2->Items()->Add("数据");
    connect(book, 1, true);
    EXPECT_EQ(names(), fields);
    EXPECT_EQ(form->recordcnt, 3);
    EXPECT_EQ(records(), expected);
    checkShown(fields, expected);

    TADOConnection conn;
    conn.ConnectionString = "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + String(book) +
                            ";Extended Properties=\"Excel 12.0;HDR=Yes\"";
    checkSorted(conn, BracketName("数据$"), fields, expected, [&](const String& f) {
        const size_t k = size_t(std::find(fields.begin(), fields.end(), f) - fields.begin());
        // Dates and times are ordered by the serial they hold, which is their text's order.
        Rows sorted = expected;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Strings& a, const Strings& b) {
            return k >= 2 && k <= 4 ? a[k].qt() < b[k].qt() : localBefore(a[k], b[k]);
        });
        return sorted;
    });
}

TEST_F(SourceTable, SqliteTablesWithOddNamesShowWhatTheSqliteClientReads)
{
    ASSERT_TRUE(databasesource(R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table "产品 表" ("名称" text, "单 价" real, "a] or 1=1 --" integer, "[x]" text)')
c.executemany('insert into "产品 表" values (?,?,?,?)', [('苹果', 1.5, 2, 'b'), ('梨', 2.25, 1, 'a'), ('桃子', 0.5, 3, 'c')])
c.commit()
)PY"));
    const std::string db = dir.filePath("t.db").toStdString();
    auto client = [&](const std::string& sql) {
        const auto r = testsupport::runTool({"sqlite3", "-separator", "\t", db, sql});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        Rows rows;
        Strings row;
        QString field;
        for (QChar ch : QString::fromStdString(r.output)) {
            if (ch == '\t' || ch == '\n') {
                row.push_back(String(field));
                field.clear();
                if (ch == '\n') rows.push_back(row), row.clear();
            } else {
                field += ch;
            }
        }
        return rows;
    };
    TADOConnection* conn = SeldatasrcForm->ADOConnection1;
    SeldatasrcForm->ADOQuery1->SQL->Text = "select * from " + quoteident("产品 表");
    form->NnewconnectClick(nullptr);
    const Strings fields = {"名称", "单 价", "a] or 1=1 --", "[x]"};
    EXPECT_EQ(names(), fields);
    const Rows expected = client("select * from \"产品 表\"");
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(records(), expected);
    checkShown(fields, expected);
    checkSorted(*conn, quoteident("产品 表"), fields, expected, [&](const String& f) {
        QString q = f.qt();
        q.replace("\"", "\"\"");
        return client("select * from \"产品 表\" order by \"" + q.toStdString() + "\"");
    });
}

}  // namespace
