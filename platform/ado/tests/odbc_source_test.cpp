/*
 * Runs TADOConnection and TADOQuery against real engines over ODBC, and against connection strings
 * and files that must be refused. readAll() turns a statement into names, types and text rows, and
 * checkOrderItems() and checkOddNames() put the same expectations to SQLite and PostgreSQL, so the
 * tables made for both engines must hold the same data. errorOf() returns the message of a failed
 * connection, which the tests search for the reason and, where one was given, for the password
 * that must not appear. The PostgreSQL parts skip themselves when no server can start.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "ado.h"
#include "testsupport/db_servers.h"
#include "testsupport/tool_run.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One statement's outcome. names and types run in parallel by field index, and each row has one
// text per field in the same order.
struct Result {
    std::vector<std::string> names;
    std::vector<TFieldType> types;
    Rows rows;
};

Result readAll(TADOConnection& conn, const String& sql, const std::vector<std::pair<String, String>>& params = {})
{
    TADOQuery q;
    q.Connection = &conn;
    q.SQL->Text = sql;
    for (const auto& [k, v] : params) {
        // The parameters are made from the ":name" marks in the statement before a value is set by
        // name. A call without params skips this step.
        q.Parameters->parse(sql);
        q.Parameters->ParamByName(k)->Value = v;
    }
    q.Open();
    Result r;
    // Names and types are taken before the rows are walked, so a result without rows still has
    // them.
    for (int i = 0; i < q.FieldCount; ++i) {
        r.names.push_back(q.Fields->Fields[i]->FieldName().toStdString());
        r.types.push_back(q.Fields->Fields[i]->DataType);
    }
    for (; !q.Eof; q.Next()) {
        std::vector<std::string> row;
        // Null gets a text of its own, so a test can tell it from an empty string, which
        // AsString() alone might not show.
        for (int i = 0; i < q.FieldCount; ++i)
            row.push_back(q.Fields->Fields[i]->IsNull ? "<null>" : q.Fields->Fields[i]->AsString().toStdString());
        r.rows.push_back(row);
    }
    return r;
}

// The type label the field grid shows: 157 numeric, 332 date and time, 333 the rest.
int label(TFieldType t)
{
    // Tests compare these labels instead of the exact types, which leaves an engine free to
    // report, say, ftInteger or ftLargeint for the same column.
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftBytes: case ftVarBytes: case ftLargeint: return 157;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: return 332;
    default: return 333;
    }
}

// Opens a connection that is expected to fail. Only EADOError is caught, so an exception of
// another kind fails the calling test.
std::string errorOf(const String& connectionString)
{
    TADOConnection conn;
    conn.ConnectionString = connectionString;
    try {
        conn.Open();
    } catch (const EADOError& e) {
        return e.Message.toStdString();
    }
    // An empty text means the connection opened. A test must therefore look for the expected
    // reason too: a check that the password is absent would pass on "" by itself.
    return "";
}

// The same checks on any SQL engine holding the table "order items".
void checkOrderItems(TADOConnection& conn, const std::vector<int>& labels)
{
    TStringList tables;
    conn.GetTableNames(&tables);
    EXPECT_GE(tables.IndexOf("order items"), 0);
    EXPECT_GE(tables.IndexOf("codes"), 0);
    // The engines' own catalogue tables, named sqlite_... and pg_..., must not be offered to the
    // user.
    for (int i = 0; i < tables.Count(); ++i)
        EXPECT_FALSE(tables.Strings[i].qt().startsWith("sqlite_") || tables.Strings[i].qt().startsWith("pg_"))
            << tables.Strings[i].toStdString();

    // The name holds a blank, so it works in a statement only when quoted; the connection picks
    // the quoting.
    const String t = conn.QuoteTable("order items");
    const Result all = readAll(conn, "select * from " + t);
    EXPECT_EQ(all.names, (std::vector<std::string>{"item name", "qty", "price", "made", "at", "stamp", "big", "small"}));
    std::vector<int> got;
    for (TFieldType ft : all.types)
        got.push_back(label(ft));
    EXPECT_EQ(got, labels);
    // Stops the function here if the count is off, since the lines below index rows 0 to 2
    // directly.
    ASSERT_EQ(all.rows.size(), 3u);
    EXPECT_EQ(all.rows[0][0], "苹果");
    EXPECT_EQ(all.rows[0][1], "3");
    EXPECT_EQ(all.rows[0][3], "2024-03-05");
    // Only hours and minutes are compared, as an engine may or may not add seconds: "09:05:00" and
    // "09:05" both pass.
    EXPECT_EQ(all.rows[0][4].substr(0, 5), "09:05");
    EXPECT_EQ(all.rows[1][0], "O'Brien; drop table x");
    // The third row has nulls in every column but its name.
    EXPECT_EQ(all.rows[2][1], "<null>");

    // PostgreSQL does not know names in square brackets, so this passes there only if the
    // statement is rewritten on its way to the server.
    EXPECT_EQ(readAll(conn, "select count(*) from [order items]").rows, Rows{{"3"}});
    // A condition that is never true must give an empty result, not an error.
    EXPECT_TRUE(readAll(conn, "select * from [order items] where 1=2").rows.empty());
    // A value with quotes and ";" goes as a parameter and matches only itself.
    const Result one = readAll(conn, "select qty from " + t + " where " + conn.QuoteField("order items", "item name") + " = :name",
                               {{"name", "O'Brien; drop table x"}});
    // Only the O'Brien row has quantity 7. The quote, the semicolon and the words after it are
    // compared as data.
    EXPECT_EQ(one.rows, Rows{{"7"}});
    // The join with int() on an engine that has no int().
    const Result join = readAll(conn, "select * from [order items],[codes] where int([order items].price)=codes.code");
    // int(2.5) is 2, the one code in the table. int(1.25) is 1 and the null price matches nothing,
    // so a single row is left.
    ASSERT_EQ(join.rows.size(), 1u);
    EXPECT_EQ(join.rows[0][0], "苹果");
    // Names a source does not list never reach the SQL.
    EXPECT_THROW(conn.QuoteTable("order items\"; drop table codes; --"), EADOError);
    // A field name is checked against the table's own fields, just as a table name is against the
    // source's tables.
    EXPECT_THROW(conn.QuoteField("order items", "qty; drop"), EADOError);
}

TEST(OdbcSource, SqliteThroughItsDriver)
{
    QTemporaryDir dir;
    const std::string db = dir.filePath("t.db").toStdString();
    // Python's sqlite3 module writes the file, so the data does not depend on the code being
    // tested. The path is passed as an argument and read as sys.argv[1], which spares it any
    // quoting inside the script.
    const auto made = testsupport::runTool({"/usr/bin/python3", "-c", R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('create table "order items" ("item name" varchar(40), qty integer, price real, made date, at time, stamp timestamp, big bigint, small smallint)')
c.execute("insert into \"order items\" values ('苹果', 3, 2.5, '2024-03-05', '09:05:00', '2024-03-05 09:05:00', 9007199254740993, 1)")
c.execute("insert into \"order items\" values ('O''Brien; drop table x', 7, 1.25, '2023-01-01', '23:59:00', '2023-01-01 00:00:00', -1, 2)")
c.execute("insert into \"order items\" values ('none', null, null, null, null, null, null, null)")
c.execute('create table codes (code integer, label varchar(10))')
c.execute("insert into codes values (2, 'two')")
c.commit()
)PY", db});
    // Without the database each later check would fail for the wrong reason, so the test ends here
    // and shows the script's output.
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // Also where the file's path is not ASCII (the driver manager does not
    // convert it for a driver with only the narrow calls).
    ASSERT_TRUE(QDir().mkpath(dir.filePath("数据")));
    const std::string chinese = dir.filePath("数据/产品 表.db").toStdString();
    // The copy is taken after the script has committed and ended, so both paths hold the same data
    // and must pass the same checks.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(db), QString::fromStdString(chinese)));
    for (const std::string& path : {db, chinese}) {
        SCOPED_TRACE(path);
        TADOConnection conn;
        conn.ConnectionString = String(testsupport::sqliteOdbcString(path));
        // One label per column in table order: the name is 333, qty and price are 157, made, at
        // and stamp are 332, big and small are 157.
        checkOrderItems(conn, {333, 157, 157, 332, 332, 332, 157, 157});
        EXPECT_EQ(conn.ProviderKind(), "odbc");
    }
}

TEST(OdbcSource, PostgresqlOnAServerOfItsOwn)
{
    // The server gets the password in its plain form. The connection strings below write its "}"
    // as "}}", the way ODBC escapes a closing brace inside a braced value.
    testsupport::PostgresServer pg("pw;with=}brace");
    if (!pg.ok())
        GTEST_SKIP() << "no PostgreSQL server can start here: " << pg.why();
    std::string out;
    // The same rows as in the SQLite test, with times written without seconds. A change to the
    // data here must be made there as well, since checkOrderItems() serves both.
    ASSERT_TRUE(pg.psql(R"SQL(
create table "order items" ("item name" varchar(40), qty integer, price real, made date, at time, stamp timestamp, big bigint, small smallint);
insert into "order items" values ('苹果', 3, 2.5, '2024-03-05', '09:05', '2024-03-05 09:05', 9007199254740993, 1),
  ('O''Brien; drop table x', 7, 1.25, '2023-01-01', '23:59', '2023-01-01', -1, 2), ('none', null, null, null, null, null, null, null);
create table codes (code integer, label varchar(10));
insert into codes values (2, 'two');
)SQL", &out)) << out;
    TADOConnection conn;
    // The password holds ";", "=" and "}": it reaches the server intact only when quoted as ODBC requires.
    conn.ConnectionString = String(pg.odbcString("pw;with=}}brace"));
    checkOrderItems(conn, {333, 157, 157, 332, 332, 332, 157, 157});

    // The same server through the ODBC provider's OLE DB form.
    TADOConnection msdasql;
    // The whole driver string is nested in Extended Properties. The double quotes around it keep
    // its semicolons from ending that property early.
    msdasql.ConnectionString = String("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"") +
                               String(pg.odbcString("pw;with=}}brace")) + "\"";
    EXPECT_EQ(readAll(msdasql, "select count(*) from codes").rows, Rows{{"1"}});

    // A wrong password: refused, and the message does not show it.
    const std::string err = errorOf(String(pg.odbcString("Wrong-Secret-42")));
    // Both halves matter: the first proves that the connection was refused, the second that the
    // refusal does not repeat the password.
    EXPECT_NE(err.find("cannot connect"), std::string::npos) << err;
    EXPECT_EQ(err.find("Wrong-Secret-42"), std::string::npos) << err;
}

TEST(OdbcSource, MissingDriversNameTheirPackage)
{
    // A connection string and a piece of the message it must bring, which names a package, a
    // product or the fact that the provider is unknown.
    struct Case {
        const char* conn;
        const char* says;
    } cases[] = {
        {"Provider=MSDASQL.1;Extended Properties=\"DRIVER={MySQL ODBC 8.0 Unicode Driver};SERVER=127.0.0.1;PWD=Top-Secret\"",
         "odbc-mariadb"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=orcl;User ID=u;Password=Top-Secret", "Oracle"},
        {"Provider=IBMDADB2.1;Data Source=db;Location=127.0.0.1:50000;User ID=u;Password=Top-Secret", "DB2"},
        {"Provider=VFPOLEDB.1;Data Source=/tmp", "FoxPro"},
        {"Provider=Some.Unknown.1;Data Source=x", "not one this system knows"},
    };
    // If one of these strings opened after all, errorOf() would give "" and the search for c.says
    // would fail.
    for (const Case& c : cases) {
        const std::string err = errorOf(c.conn);
        EXPECT_NE(err.find(c.says), std::string::npos) << c.conn << ": " << err;
        EXPECT_EQ(err.find("Top-Secret"), std::string::npos) << err;
    }
}

TEST(OdbcSource, SqlServerThroughFreetds)
{
    // No SQL Server runs here: a port nobody listens on must fail quickly,
    // through FreeTDS, without showing the password.
    const std::string err = errorOf("Provider=SQLOLEDB.1;Password=\"Top;Secret\";Persist Security Info=True;User ID=sa;"
                                    "Initial Catalog=db;Data Source=127.0.0.1:1");
    // The message names the kind of source, which shows that the SQLOLEDB provider was taken for
    // sqlserver. The password is quoted because of its ";" and must be absent as a whole.
    EXPECT_NE(err.find("cannot connect to the sqlserver source"), std::string::npos) << err;
    EXPECT_EQ(err.find("Top;Secret"), std::string::npos) << err;
}

// Names that break bare SQL, in Chinese, with blanks and with a bracket, on
// every engine: the tables, the field names and the values arrive exactly as
// the engine's own client shows them, and an order by each field (quoted as
// the connection quotes it) gives the rows in the engine's own order. The
// test process runs in the "C" locale, where a driver manager that converts
// through the locale loses every non-ASCII name.
const char* const kOddTable = "产品 表";
// In the column order of kOddSchema, because checkOddNames() compares the lists position by
// position.
const char* const kOddNames[] = {"名称", "a] or 1=1 --", "单 价", "[x]"};
// No column holds a value twice, so an order by on any of them has one right answer. The real
// values 1.5, 2.25 and 0.5 are exact in binary, which keeps rounding out of the text comparison.
const char* const kOddSchema = R"SQL(create table "产品 表" ("名称" varchar(20), "a] or 1=1 --" integer, "单 价" real, "[x]" varchar(10));
insert into "产品 表" values ('苹果', 2, 1.5, 'b'), ('梨', 1, 2.25, 'a'), ('桃子', 3, 0.5, 'c');
create table "my] t" (id integer);
insert into "my] t" values (7);
)SQL";

// The rows the engine's client gives for a statement, fields tab-separated.
using Client = std::function<Rows(const std::string& sql)>;

// Asks each question twice, through the connection and through the engine's own client, and
// compares the answers as text. The client must run on the same database and return its fields
// unformatted.
void checkOddNames(TADOConnection& conn, const Client& client)
{
    TStringList tables;
    conn.GetTableNames(&tables);
    EXPECT_GE(tables.IndexOf(kOddTable), 0);
    EXPECT_GE(tables.IndexOf("my] t"), 0);
    // The "]" inside the name would end a name in square brackets too early if it were not
    // escaped.
    EXPECT_EQ(readAll(conn, "select * from " + conn.QuoteTable("my] t")).rows, Rows{{"7"}});
    const String t = conn.QuoteTable(kOddTable);
    const Result all = readAll(conn, "select * from " + t);
    EXPECT_EQ(all.names, std::vector<std::string>(std::begin(kOddNames), std::end(kOddNames)));
    // A std::string can carry zero bytes that do not show when printed; a name converted with the
    // wrong length or width could have them.
    for (const std::string& n : all.names)
        EXPECT_EQ(n.find('\0'), std::string::npos);
    TStringList fields;
    conn.GetFieldNames(kOddTable, &fields);
    ASSERT_EQ(fields.Count(), 4);
    // Neither statement has an order by, so this also expects both ways to give the rows in the
    // same sequence.
    EXPECT_EQ(all.rows, client("select * from \"产品 表\""));
    for (const char* f : kOddNames) {
        SCOPED_TRACE(f);
        // The name is quoted here by the SQL standard's rule, with an inner double quote doubled,
        // and not by QuoteField(). A mistake there thus cannot appear on both sides and cancel
        // out.
        std::string quoted = "\"";
        for (const char* c = f; *c; ++c)
            quoted += *c == '"' ? std::string("\"\"") : std::string(1, *c);
        quoted += "\"";
        // Descending by the integer column gives 3, 2, 1 while the rows were inserted as 2, 1, 3,
        // so an order by that gets lost is noticed.
        EXPECT_EQ(readAll(conn, "select * from " + t + " order by " + conn.QuoteField(kOddTable, f) + " desc").rows,
                  client("select * from \"产品 表\" order by " + quoted + " desc"));
    }
}

// Splits client output into rows: "a\tb\n" gives one row of two fields, and "a\t\n" a second field
// that is empty. A row is stored at its newline, so each must end with one, and values must hold
// no tab or newline themselves.
Rows tabRows(const std::string& out)
{
    Rows rows;
    std::string line;
    std::vector<std::string> row;
    std::string field;
    for (char ch : out) {
        if (ch == '\t') {
            row.push_back(field);
            field.clear();
        } else if (ch == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
        } else {
            field += ch;
        }
    }
    return rows;
}

TEST(OdbcSource, OddNamesOnSqliteAndPostgresqlAgreeWithTheirOwnClients)
{
    QTemporaryDir dir;
    const std::string db = dir.filePath("odd.db").toStdString();
    // executescript() is needed because the schema holds several statements, and execute() takes
    // only one.
    const auto made = testsupport::runTool({"/usr/bin/python3", "-c", "import sqlite3, sys\n"
                                            "c = sqlite3.connect(sys.argv[1]); c.executescript(sys.argv[2]); c.commit()",
                                            db, kOddSchema});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    {
        SCOPED_TRACE("sqlite");
        TADOConnection conn;
        conn.ConnectionString = String(testsupport::sqliteOdbcString(db));
        checkOddNames(conn, [&](const std::string& sql) {
            const auto r = testsupport::runTool({"sqlite3", "-separator", "\t", db, sql});
            // EXPECT and not ASSERT, as ASSERT returns without a value and cannot be used in a
            // lambda that returns rows.
            EXPECT_EQ(r.exitCode, 0) << r.output;
            return tabRows(r.output);
        });
    }
    testsupport::PostgresServer pg;
    // The SQLite half stands before this skip, so it is checked even where PostgreSQL cannot
    // start.
    if (!pg.ok())
        GTEST_SKIP() << "no PostgreSQL server can start here: " << pg.why();
    std::string out;
    ASSERT_TRUE(pg.psql(kOddSchema, &out)) << out;
    SCOPED_TRACE("postgresql");
    TADOConnection conn;
    conn.ConnectionString = String(pg.odbcString("secret"));
    checkOddNames(conn, [&](const std::string& sql) {
        std::string o;
        EXPECT_TRUE(pg.psqlRows(sql, &o)) << o;
        return tabRows(o);
    });
}

// Files that are no Access database, also behind a good header page, are
// refused at the connection with a message; none opens as a source without
// tables and records.
TEST(OdbcSource, GarbageAccessFilesAreRefused)
{
    QTemporaryDir dir;
    QByteArray noise(12288, '\0');
    // A fixed formula instead of random bytes, so each run writes the same file: byte 0 is 13,
    // byte 1 is 7932 & 0xff = 252.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xff);
    // The length is given because the header has zero bytes in it, and the text would otherwise
    // end at the first one: 4 bytes, 15 letters and blanks, and a closing zero make 20.
    const QByteArray jet = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    const QByteArray ace = QByteArray("\x00\x01\x00\x00Standard ACE DB\x00", 20);
    // Files without a header need only the short message. Those with a good header must bring the
    // longer one that names the driver, which shows that they got past the header check.
    struct Row {
        const char* name;
        QByteArray bytes;
        const char* says;
    } rows[] = {
        {"noise.mdb", noise, "is not an Access database"},
        {"empty.mdb", QByteArray(""), "is not an Access database"},
        {"jet_noise.mdb", jet + noise, "is not an Access database that the mdbtools driver can read"},
        {"jet_zeros.mdb", jet + QByteArray(12288, '\0'), "is not an Access database that the mdbtools driver can read"},
        {"ace_zeros.accdb", ace + QByteArray(12288, '\0'), "is not an Access database that the mdbtools driver can read"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QFile f(dir.filePath(r.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(r.bytes);
        // Closed before the connection is tried, so that the buffered bytes are in the file when
        // it is read.
        f.close();
        const std::string err = errorOf(String("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + String(f.fileName()));
        EXPECT_NE(err.find(r.says), std::string::npos) << err;
    }
}

TEST(OdbcSource, AccessNeedsAFixtureMadeElsewhere)
{
    // A skip keeps the gap visible in each test report, where a test left out would go unnoticed.
    GTEST_SKIP() << "no Debian package writes an .mdb file: the Access test waits for a fixture made by another "
                    "program and committed with its origin";
}

}  // namespace
