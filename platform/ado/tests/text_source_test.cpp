#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <random>

#include "ado.h"
#include "open_files.h"
#include "testsupport/csv_fixture.h"
#include "testsupport/data_oracles.h"
#include "testsupport/program_folder.h"
#include "testsupport/tool_run.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The data every text variant holds: quoted delimiters, doubled quotes, a
// quote inside an unquoted field, an empty first field, a line break inside
// quotes, Chinese text and an empty line (which is no record).
const char* kRecords[][3] = {
    {"名称", "数量", "备注"},
    {"苹果", "3", "with D, quoted"},
    {"6\" ruler", "12", "产品\"A\""},
    {"", "", "empty first"},
    {"two\nlines", "5", "x"},
};

std::string field(const std::string& v, char delim, bool forceQuote)
{
    const bool quote = forceQuote || v.find(delim) != std::string::npos || v.find('\n') != std::string::npos ||
                       (!v.empty() && v[0] == '"');
    if (!quote)
        return v;  // a quote inside an unquoted field stays as it is
    std::string q = "\"";
    for (char c : v)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string textOf(char delim, bool header)
{
    std::string s;
    for (size_t r = header ? 0 : 1; r < std::size(kRecords); ++r) {
        for (int c = 0; c < 3; ++c) {
            std::string v = kRecords[r][c];
            if (r == 1 && c == 2)
                v.replace(v.find('D'), 1, std::string(1, delim));  // a delimiter inside quotes
            s += (c ? std::string(1, delim) : std::string()) + field(v, delim, r == 3 && c == 1);
        }
        s += "\r\n";
        if (r == 2)
            s += "\r\n";  // an empty line
    }
    return s;
}

QByteArray encode(const std::string& utf8, const char* enc)
{
    const QString t = QString::fromStdString(utf8);
    if (!std::strcmp(enc, "utf-8-sig"))
        return QByteArray("\xEF\xBB\xBF") + t.toUtf8();
    if (!std::strcmp(enc, "utf-16"))
        return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    QStringEncoder e("GB18030");
    return e(t);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct Read {
    std::vector<std::string> names;
    std::vector<TFieldType> types;
    Rows rows;
};

Read readAll(TADOConnection& conn, const String& sql)
{
    TADOQuery q;
    q.Connection = &conn;
    q.SQL->Text = sql;
    q.Open();
    Read r;
    for (int i = 0; i < q.FieldCount; ++i) {
        r.names.push_back(q.Fields->Fields[i]->FieldName().toStdString());
        r.types.push_back(q.Fields->Fields[i]->DataType);
    }
    while (!q.Eof) {
        std::vector<std::string> row;
        for (int i = 0; i < q.FieldCount; ++i)
            row.push_back(q.Fields->Fields[i]->AsString().toStdString());
        r.rows.push_back(row);
        q.Next();
    }
    return r;
}

String textConn(const QString& folder, const char* props)
{
    return String("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + String(folder) + ";Extended Properties=\"" + props + "\";";
}

TEST(TextSource, EncodingsDelimitersAndHeadersAgreeWithPythonCsv)
{
    struct Case {
        const char* encoding;  // Python's name for it
        char delim;
        const char* fmt;       // as the wizard writes it, in assorted letter case
        bool header;
        const char* ext;
    } cases[] = {
        {"gb18030", ',', "text;HDR=Yes;FMT=Delimited", true, "csv"},
        {"utf-8-sig", '\t', "Text;hdr=YES;fmt=TabDelimited", true, "txt"},
        {"utf-16", ';', "TEXT;HDR=yes;FMT=Delimited(;)", true, "dat"},
        {"gb18030", ',', "text;HDR=NO;FMT=Delimited", false, "csv"},
        {"utf-16", '\t', "text;Hdr=No;FMT=tabdelimited", false, "txt"},
        {"utf-8-sig", ';', "text;HDR=no;FMT=delimited(;)", false, "csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.fmt);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString("da.") + c.ext);
        writeFile(path, encode(textOf(c.delim, c.header), c.encoding));
        TADOConnection conn;
        std::vector<std::string> log;
        conn.OnLog = [&](const String& s) { log.push_back(s.toStdString()); };
        conn.ConnectionString = textConn(dir.path(), c.fmt);
        TStringList tables;
        conn.GetTableNames(&tables);
        ASSERT_EQ(tables.Count(), 1);
        EXPECT_EQ(tables.Strings[0], String("da#") + c.ext);

        const Read got = readAll(conn, String("select * from [da#") + c.ext + "]");
        std::string err;
        Rows oracle = testsupport::pythonCsvRows(path.toStdString(), c.encoding, c.delim, &err);
        ASSERT_TRUE(err.empty()) << err;
        std::erase_if(oracle, [](const auto& r) { return r.empty(); });  // empty lines are no records
        std::vector<std::string> names = c.header ? oracle.front() : std::vector<std::string>{"F1", "F2", "F3"};
        if (c.header)
            oracle.erase(oracle.begin());
        if (!names.empty() && names[0].rfind("\xEF\xBB\xBF", 0) == 0)
            names[0].erase(0, 3);
        EXPECT_EQ(got.names, names);
        EXPECT_EQ(got.rows, oracle);
        // And the table itself, so that the oracle is not the only judge.
        ASSERT_EQ(got.rows.size(), 4u);
        EXPECT_EQ(got.rows[1][0], "6\" ruler");
        EXPECT_EQ(got.rows[1][2], "产品\"A\"");
        EXPECT_EQ(got.rows[0][2], std::string("with ") + c.delim + ", quoted");
        EXPECT_EQ(got.rows[2][0], "");
        EXPECT_EQ(got.rows[3][0], "two\nlines");
        for (TFieldType t : got.types)
            EXPECT_EQ(t, ftWideString);
        EXPECT_TRUE(log.empty());

        EXPECT_EQ(readAll(conn, String("select count(*) from da#") + c.ext).rows, Rows{{"4"}});
        const Read none = readAll(conn, String("select * from [da#") + c.ext + "] where 1=2");
        EXPECT_EQ(none.names, names);
        EXPECT_TRUE(none.rows.empty());
    }
}

TEST(TextSource, FilesLargerThanTheReadBufferAgreeWithPythonCsv)
{
    // Several MiB, so that records, quoted fields, CR LF pairs and multi-byte
    // characters fall across the reader's buffer boundaries in every encoding.
    std::string text = "id,name,note\r\n";
    for (int i = 0; i < 40000; ++i)
        text += std::to_string(i) + ",产品" + std::string(size_t(i % 7), 'x') + "名,\"lot " + std::to_string(i % 31) +
                ", \"\"box\"\"\"\r\n";
    for (const char* enc : {"utf-8-sig", "gb18030", "utf-16"}) {
        SCOPED_TRACE(enc);
        QTemporaryDir dir;
        const QString path = dir.filePath("big.csv");
        writeFile(path, encode(text, enc));
        TADOConnection conn;
        conn.ConnectionString = textConn(dir.path(), "text;HDR=Yes;FMT=Delimited");
        const Read got = readAll(conn, "select * from big#csv");
        std::string err;
        Rows oracle = testsupport::pythonCsvRows(path.toStdString(), enc, ',', &err);
        ASSERT_TRUE(err.empty()) << err;
        oracle.erase(oracle.begin());
        ASSERT_EQ(got.rows.size(), 40000u);
        EXPECT_TRUE(got.rows == oracle);
        EXPECT_EQ(got.rows[39999][2], "lot 9, \"box\"");
    }
}

// The source as the window connects a data file (the file itself as the
// data source, no header, the comma format): 5,000 records with line breaks
// inside quotes, doubled quotes and mixed line ends, in UTF-8, GB18030 and
// UTF-16LE, are Python's csv records field by field. The job's stream and the
// splitter read the same fixture through the same reader in their tests.
TEST(TextSource, TheWindowsConnectionReadsPythonsRecords)
{
    const std::string text = testsupport::trickyCsvText(5000);
    struct Case {
        const char* write;
        bool bom;
        const char* read;
    } cases[] = {{"utf-8", false, "utf-8"}, {"gb18030", false, "gb18030"}, {"utf-16-le", true, "utf-16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.csv");
        std::string err;
        ASSERT_TRUE(testsupport::pythonWriteText(path.toStdString(), text, c.write, c.bom, &err)) << err;
        const Rows oracle = testsupport::pythonCsvRows(path.toStdString(), c.read, ',', &err);
        ASSERT_TRUE(err.empty()) << err;
        TADOConnection conn;
        conn.ConnectionString = String("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"") + String(path) +
                                "\";Extended Properties=\"Text;HDR=No;FMT=Delimited\"";
        TStringList tables;
        conn.GetTableNames(&tables);
        ASSERT_EQ(tables.Count(), 1);
        const Read got = readAll(conn, "select * from " + conn.QuoteTable(tables.Get(0)));
        ASSERT_EQ(got.rows.size(), 5001u);
        ASSERT_EQ(oracle.size(), 5001u);
        for (size_t k = 0; k < oracle.size(); ++k)
            ASSERT_EQ(got.rows[k], oracle[k]) << "record " << k;
    }
}

TEST(TextSource, RandomQuotingAgreesWithPythonCsv)
{
    // Seeded random texts of quotes, doubled quotes, delimiters, blanks and
    // every kind of line end; without a header the first record sets the
    // field count, and Python's records are padded or cut to it as ours are.
    const char* pieces[] = {"a", "b", "1", " ", ",", ",", "\"", "\"", "\n", "\r\n", "\r", "x\"y", "产", "\"\"", "é"};
    std::mt19937 rng(20261231);
    QTemporaryDir dir;
    TADOConnection conn;
    conn.OnLog = [](const String&) {};
    conn.ConnectionString = textConn(dir.path(), "text;HDR=No;FMT=Delimited");
    for (int i = 0; i < 40; ++i) {
        std::string text;
        const int n = 1 + int(rng() % 100);
        for (int k = 0; k < n; ++k)
            text += pieces[rng() % std::size(pieces)];
        SCOPED_TRACE(text);
        const QString path = dir.filePath(QString("r%1.csv").arg(i));
        writeFile(path, QByteArray::fromStdString(text));
        std::string err;
        Rows oracle = testsupport::pythonCsvRows(path.toStdString(), "utf-8", ',', &err);
        ASSERT_TRUE(err.empty()) << err;
        std::erase_if(oracle, [](const auto& r) { return r.empty(); });
        if (!oracle.empty())
            for (auto& r : oracle)
                r.resize(oracle.front().size());
        EXPECT_EQ(readAll(conn, String("select * from r") + String(i) + "#csv").rows, oracle);
    }
}

TEST(TextSource, RecordsTakeTheHeadersFieldCount)
{
    QTemporaryDir dir;
    const std::string longField(20000, 'x');  // longer than the 12000 bytes the stored sources allowed
    writeFile(dir.filePath("odd.csv"), QByteArray::fromStdString("a,b,c\n1,2\n1,2,3,4,5\n" + longField + ",y,z\n"));
    TADOConnection conn;
    std::vector<std::string> log;
    conn.OnLog = [&](const String& s) { log.push_back(s.toStdString()); };
    conn.ConnectionString = textConn(dir.path(), "text;HDR=Yes;FMT=Delimited");
    const Read got = readAll(conn, "select * from odd#csv");
    EXPECT_EQ(got.rows, (Rows{{"1", "2", ""}, {"1", "2", "3"}, {longField, "y", "z"}}));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("line 2: 2 fields"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("line 3: 5 fields"), std::string::npos) << log[1];

    // NULL for a padded field, as a database gives for a missing value.
    TADOQuery q;
    q.Connection = &conn;
    q.SQL->Text = "select * from odd#csv";
    q.Open();
    EXPECT_TRUE(q.FieldByName("C")->IsNull);  // field names without letter case
    EXPECT_FALSE(q.FieldByName("b")->IsNull);
    EXPECT_THROW(q.FieldByName("nope"), EDatabaseError);
    EXPECT_EQ(q.RecordCount, -1);
    q.Next();
    EXPECT_THROW(q.First(), EADOError);  // forward-only
    // A value the caller keeps stays as it was when the cursor moves on.
    const String kept = q.Fields->Fields[0]->AsString;
    q.Next();
    EXPECT_EQ(kept, "1");
    EXPECT_EQ(q.Fields->Fields[0]->AsString().Length(), 20000);
    q.SQL->Text = "select count(*) from odd#csv";  // a new statement closes the query
    EXPECT_FALSE(q.Active);
    EXPECT_EQ(q.FieldCount, 0);
}

TEST(TextSource, HostileFilesAreRefused)
{
    QTemporaryDir dir;
    ASSERT_EQ(::mkfifo(dir.filePath("pipe.csv").toUtf8().constData(), 0600), 0);
    writeFile(dir.filePath("endless.csv"), QByteArray("a\n") + QByteArray(300000, 'x'));
    writeFile(dir.filePath("quote.csv"), QByteArray("a\n\"") + QByteArray(300000, 'x') + "\n1\n2\n");
    TADOConnection conn;
    conn.TextLimits.maxRecordBytes = 100000;
    conn.ConnectionString = textConn(dir.path(), "text;HDR=Yes;FMT=Delimited");
    TStringList tables;
    conn.GetTableNames(&tables);
    EXPECT_EQ(tables.IndexOf("pipe#csv"), -1);  // only regular files are tables
    struct Case {
        const char* sql;
        const char* says;
    } cases[] = {
        {"select * from endless#csv", "longer than the limit"},
        {"select * from quote#csv", "longer than the limit"},  // an open quote swallows no more than the limit
        {"select * from missing#csv", "no table"},
        {"select name from endless#csv", "understands"},
        {"select * from endless#csv; delete from x", "understands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            readAll(conn, c.sql);
            ADD_FAILURE() << "no error";
        } catch (const EADOError& e) {
            EXPECT_NE(e.Message.toStdString().find(c.says), std::string::npos) << e.Message.toStdString();
        }
    }
    // A pipe given as the data source itself is refused at once, not waited on.
    TADOConnection pipe;
    pipe.ConnectionString = textConn(dir.filePath("pipe.csv"), "text;HDR=Yes;FMT=Delimited");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(pipe.Open(), EADOError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    TADOConnection badFmt;
    badFmt.ConnectionString = textConn(dir.path(), "text;FMT=Delimited(\xE2\x80\x9C)");
    EXPECT_THROW(badFmt.Open(), EADOError);
}

TEST(TextSource, JoinsAndCountsOverTwoFiles)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.csv"), "id,name\n007,seven\n2,two\n3.9,three\nx,none\n");
    writeFile(dir.filePath("b.CSV"), "code,name\n7,Sieben\n3,Drei\n2,Zwei\n");
    TADOConnection conn;
    conn.ConnectionString = textConn(dir.path(), "text;HDR=Yes;FMT=Delimited");
    const Read got = readAll(conn, "select * from [a#csv],[b#csv] where int(a.id)=b.code");
    EXPECT_EQ(got.names, (std::vector<std::string>{"id", "a#csv.name", "code", "b#csv.name"}));
    EXPECT_EQ(got.rows, (Rows{{"007", "seven", "7", "Sieben"}, {"2", "two", "2", "Zwei"}, {"3.9", "three", "3", "Drei"}}));
    EXPECT_EQ(readAll(conn, "select * from [a#csv],[b#csv] where a.id=b.code").rows, (Rows{{"2", "two", "2", "Zwei"}}));
    EXPECT_EQ(readAll(conn, "select count(*) from [a#csv],[b#csv]").rows, Rows{{"12"}});
    EXPECT_EQ(conn.QuoteTable("B#csv").toStdString(), "[b#CSV]") << "names the source lists, in its own spelling";
    EXPECT_EQ(conn.QuoteField("a#csv", "name").toStdString(), "[name]");
    EXPECT_THROW(conn.QuoteTable("a#csv]; drop"), EADOError);
    EXPECT_THROW(conn.QuoteField("a#csv", "nope"), EADOError);
}

TEST(TextSource, OrderByFieldsAgreesWithPythonSorting)
{
    QTemporaryDir dir;
    // Texts with commas and doubled quotes, numbers that sort wrongly as
    // text, empty values and a GBK file.
    const std::string csv = "name,qty,note\n"
                            "b,10,\"x, \"\"y\"\"\"\n"
                            "a,9,\n"
                            "b,2,z\n"
                            "苹果,1.5,\n"
                            ",7,e\n"
                            "a,10,\n";
    writeFile(dir.filePath("s.csv"), encode(csv, "GBK"));
    writeFile(dir.filePath("k.csv"), "name,w\nb,1\na,2\n");
    TADOConnection conn;
    conn.ConnectionString = textConn(dir.path(), "text;HDR=Yes;FMT=Delimited");
    std::string error;
    const std::string path = dir.filePath("s.csv").toStdString();
    for (bool desc : {false, true}) {
        const Read got = readAll(conn, String("select * from [s#csv] order by name,qty") + (desc ? " desc" : ""));
        // Python: empty first, numbers by value, then texts by code point.
        const auto r = testsupport::runTool({"python3", "-c", R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='gbk', newline='')))[1:]
def key(v):
    if v == '': return (0, 0, '')
    try: return (1, float(v), '')
    except ValueError: return (2, 0, v)
rows.sort(key=lambda r: (key(r[0]), key(r[1])), reverse=sys.argv[2] == '1')
for r in rows: print('\t'.join(r))
)", path, desc ? "1" : "0"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::string mine;
        for (const auto& row : got.rows) {
            for (size_t i = 0; i < row.size(); ++i) mine += (i ? "\t" : "") + row[i];
            mine += "\n";
        }
        EXPECT_EQ(mine, r.output) << (desc ? "desc" : "asc");
    }
    // A join, sorted by a field of the second table.
    const Read joined = readAll(conn, "select * from [s#csv],[k#csv] where s.name=k.name order by w,qty desc");
    ASSERT_EQ(joined.rows.size(), 4u);
    // One direction for the whole order: w descending, then qty descending.
    EXPECT_EQ(joined.rows[0][0], "a");
    EXPECT_EQ(joined.rows[0][1], "10");
    EXPECT_EQ(joined.rows[3][1], "2");
    EXPECT_THROW(readAll(conn, "select * from [s#csv] order by nosuch"), EADOError);
    EXPECT_THROW(readAll(conn, "select * from [s#csv] order by name; drop"), EADOError);
}

}  // namespace

namespace {

TEST(TextSource, SortsLargerThanTheirRunsSpillToTempAndAgreeWithPython)
{
    testsupport::ProgramFolder folder(false);
    QTemporaryDir dir;
    std::mt19937 rng(3);
    const char* names[] = {"", "b", "a", "苹果", "x, \"y\"", "10", "9"};
    std::string csv = "name,qty,id\n", keys = "id,k\n";
    for (int i = 0; i < 4000; ++i) {
        const std::string n = names[rng() % std::size(names)];
        csv += field(n, ',', false) + "," + std::to_string(int(rng() % 50) - 10) + (rng() % 4 ? "" : ".5") + "," +
               std::to_string(i % 500) + "\n";
    }
    for (int k = 0; k < 500; k += 2)
        keys += std::to_string(k) + ",k" + std::to_string(k) + "\n";
    writeFile(dir.filePath("s.csv"), QByteArray::fromStdString(csv));
    writeFile(dir.filePath("k.csv"), QByteArray::fromStdString(keys));
    const QString temp = QFileInfo(folder.dir.path()).canonicalFilePath() + "/temp";
    for (const char* sql : {"select * from [s#csv] order by name,qty desc",
                            "select * from [s#csv],[k#csv] where s.id=k.id order by k,name"}) {
        Read spilled, held;
        for (long long runBytes : {4096ll, 64ll << 20}) {
            TADOConnection conn;
            conn.ConnectionString = textConn(dir.path(), "text;HDR=Yes;FMT=Delimited");
            conn.TextLimits.sortRunBytes = runBytes;
            TADOQuery q;
            q.Connection = &conn;
            q.SQL->Text = sql;
            q.Open();
            EXPECT_EQ(filesOpenIn(temp), runBytes == 4096 ? 1 : 0) << "one unnamed file while the rows are read";
            q.Close();
            (runBytes == 4096 ? spilled : held) = readAll(conn, sql);
        }
        EXPECT_EQ(spilled.rows, held.rows) << sql;
        EXPECT_EQ(filesOpenIn(temp), 0);
        EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        const bool join = std::string(sql).find("k.id") != std::string::npos;
        const auto r = testsupport::runTool({"python3", "-c", R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline='')))[1:]
def key(v):
    if v == '': return (0, 0, '')
    try: return (1, float(v), '')
    except ValueError: return (2, 0, v)
if sys.argv[3] == '1':
    ks = list(csv.reader(open(sys.argv[2], encoding='utf-8', newline='')))[1:]
    rows = [r + k for r in rows for k in ks if r[2] == k[0]]
    rows.sort(key=lambda r: (key(r[4]), key(r[0])))
else:
    rows.sort(key=lambda r: (key(r[0]), key(r[1])), reverse=True)
for r in rows: print('\t'.join(r))
)", dir.filePath("s.csv").toStdString(), dir.filePath("k.csv").toStdString(), join ? "1" : "0"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::string mine;
        for (const auto& row : spilled.rows) {
            for (size_t i = 0; i < row.size(); ++i) mine += (i ? "\t" : "") + row[i];
            mine += "\n";
        }
        EXPECT_EQ(mine, r.output) << sql;
    }
}

}  // namespace

namespace {

// A second (and third) table past the bound is joined through temp/: the same
// rows in the same order as when it is held, and as Python's csv module gives,
// with duplicate keys on both sides, empty keys, a row too short to have a
// key, keys that differ only after a long common prefix, int() keys.
TEST(TextSource, JoinedTablesPastTheBoundGoThroughTempAndAgreeWithTheHeldJoin)
{
    testsupport::ProgramFolder folder(false);
    QTemporaryDir dir;
    std::mt19937 rng(7);
    const std::string prefix(300, 'p');
    std::vector<std::string> keys = {"", "a", "b", "苹果", "x, \"y\"", prefix + "1", prefix + "2", "7", "07"};
    for (int k = 0; k < 50; ++k)
        keys.push_back("k" + std::to_string(k));
    auto key = [&] { return keys[rng() % keys.size()]; };
    std::string a = "id,k,n\n", b = "k,w,n\n", c = "w,z\n";
    for (int i = 0; i < 600; ++i)
        a += std::to_string(i) + "," + field(key(), ',', false) + "," + std::to_string(int(rng() % 40)) + "\n";
    a += "600\n";  // too short: no key, joins nothing
    for (int i = 0; i < 400; ++i)
        b += field(key(), ',', false) + ",w" + std::to_string(i % 40) + "," + std::to_string(int(rng() % 40)) +
             (i % 97 ? "" : ",beyond") + "\n";
    for (int i = 0; i < 60; ++i)
        c += "w" + std::to_string(i % 45) + ",z" + std::to_string(i) + "\n";
    writeFile(dir.filePath("a.csv"), QByteArray::fromStdString(a));
    writeFile(dir.filePath("b.csv"), QByteArray::fromStdString(b));
    writeFile(dir.filePath("c.csv"), QByteArray::fromStdString(c));
    writeFile(dir.filePath("d.csv"), "w,y\nw1,y1\nw2,y2\nw1,y3\n");  // held even with the bound
    const QString temp = QFileInfo(folder.dir.path()).canonicalFilePath() + "/temp";

    auto run = [&](const char* sql, bool spill) {
        TADOConnection conn;
        conn.ConnectionString = textConn(dir.path(), "text;HDR=Yes;FMT=Delimited");
        conn.OnLog = [](const String&) {};  // the short and long rows are meant
        if (spill) {
            conn.TextLimits.joinTableBytes = 600;
            conn.TextLimits.sortRunBytes = 4096;
        }
        TADOQuery q;
        q.Connection = &conn;
        q.SQL->Text = sql;
        q.Open();
        // A count has read its rows by now and holds no file.
        EXPECT_EQ(filesOpenIn(temp) > 0, spill && !std::strstr(sql, "count(")) << sql;
        q.Close();
        Read r = readAll(conn, sql);
        EXPECT_EQ(filesOpenIn(temp), 0) << sql;
        return r;
    };
    const char* statements[] = {
        "select * from [a#csv],[b#csv] where a.k=b.k",
        "select * from [a#csv],[b#csv] where b.k=a.k and a.n=b.n",
        "select * from [a#csv],[b#csv] where int(a.n)=int(b.n) and a.id=a.id",
        "select * from [a#csv],[b#csv],[c#csv] where a.k=b.k and c.w=b.w",
        "select * from [a#csv],[b#csv],[d#csv] where a.k=b.k and d.w=b.w",
        "select * from [a#csv],[b#csv] where a.k=b.k order by w,id desc",
        "select count(*) from [a#csv],[b#csv] where a.k=b.k",
    };
    for (const char* sql : statements) {
        const Read held = run(sql, false), spilled = run(sql, true);
        EXPECT_GT(held.rows.size(), 0u) << sql;
        EXPECT_EQ(spilled.names, held.names) << sql;
        EXPECT_EQ(spilled.rows, held.rows) << sql;
    }
    EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // Python's csv doing the first join: for each row of a, in order, the rows
    // of b with its key, in order; missing fields empty, those beyond left out.
    const auto py = testsupport::runTool({"python3", "-c", R"(
import csv, sys
a = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline='')))[1:]
b = [(r + ['', '', ''])[:3] for r in list(csv.reader(open(sys.argv[2], encoding='utf-8', newline='')))[1:]]
by = {}
for r in b: by.setdefault(r[0], []).append(r)
for r in a:
    if len(r) > 1:
        for s in by.get(r[1], []): print('\t'.join(r + s))
)", dir.filePath("a.csv").toStdString(), dir.filePath("b.csv").toStdString()});
    ASSERT_EQ(py.exitCode, 0) << py.output;
    std::string mine;
    for (const auto& row : run(statements[0], true).rows) {
        for (size_t i = 0; i < row.size(); ++i) mine += (i ? "\t" : "") + row[i];
        mine += "\n";
    }
    EXPECT_EQ(mine, py.output);

    // A record past the limit halfway through the join: a message, and the
    // temporary file goes with the query.
    writeFile(dir.filePath("long.csv"), QByteArray::fromStdString("id,k\n1,a\n2," + std::string(5000, 'x') + "\n"));
    {
        TADOConnection conn;
        conn.ConnectionString = textConn(dir.path(), "text;HDR=Yes;FMT=Delimited");
        conn.OnLog = [](const String&) {};
        conn.TextLimits.joinTableBytes = 600;
        conn.TextLimits.maxRecordBytes = 1000;
        EXPECT_THROW(readAll(conn, "select * from [long#csv],[b#csv] where long.k=b.k"), EADOError);
        EXPECT_EQ(filesOpenIn(temp), 0);
    }

    // Without a temporary folder the join is a message, not a wrong result.
    ASSERT_TRUE(QDir(temp).removeRecursively());
    ASSERT_TRUE(folder.writeBytes("temp", "not a folder"));
    TADOConnection conn;
    conn.ConnectionString = textConn(dir.path(), "text;HDR=Yes;FMT=Delimited");
    conn.OnLog = [](const String&) {};
    conn.TextLimits.joinTableBytes = 600;
    try {
        readAll(conn, statements[0]);
        ADD_FAILURE() << "the join ran without its temporary file";
    } catch (const EADOError& e) {
        EXPECT_TRUE(e.Message.Pos("temporary file for joining") > 0) << e.Message.toStdString();
    }
}

}  // namespace
