/*
 * Checks the text handling in front of a data source, with strings alone and no connection opened.
 * driverSql rewrites a statement into a driver's quoting and parameter form, while
 * parseLocalSelect breaks a small select into tables and conditions. ConnString::parse reads a
 * connection string into values by key, and serverOdbcString builds the ODBC string from that
 * result. Malformed input has to end in EADOError, so a bad statement or setting is not passed on
 * half read.
 */
#include <gtest/gtest.h>

#include "provider.h"

using namespace ado::impl;

namespace {

TEST(SqlForm, StatementsInTheDriversForm)
{
    struct Case {
        const char* sql;
        const char* open;
        // A closing quote inside a name must be doubled or it would end the name early: [we"ird]
        // becomes "we""ird". In the source form "]]" stands for one "]", so [a]]b] becomes "a]b".
        const char* close;
        // When true, int(...) stays as written; when false it becomes a CAST, nested calls
        // included. Only the whole word counts: point( and print( end in the same letters and
        // stay.
        bool keepInt;
        const char* expect;
    } cases[] = {
        {"select * from [a],[b] where int(a.id)=b.code", "\"", "\"", false,
         "select * from \"a\",\"b\" where CAST(a.id AS INTEGER)=b.code"},
        {"select * from [a],[b] where int(a.id)=b.code", "[", "]", true, "select * from [a],[b] where int(a.id)=b.code"},
        {"select count(*) from [order items]", "`", "`", false, "select count(*) from `order items`"},
        {"select * from [we\"ird]", "\"", "\"", false, "select * from \"we\"\"ird\""},
        {"select * from [a]]b]", "\"", "\"", false, "select * from \"a]b\""},
        {"select * from t where x='[not] int(1)' and INT ( y )=2", "\"", "\"", false,
         "select * from t where x='[not] int(1)' and CAST( y  AS INTEGER)=2"},
        {"select * from t where int(int(a))=b and point(1)=c", "\"", "\"", false,
         "select * from t where CAST(CAST(a AS INTEGER) AS INTEGER)=b and point(1)=c"},
        {"select * from t where print(x)=1", "\"", "\"", false, "select * from t where print(x)=1"},
        {"select a::text from t where n=:name and m = :m2", "\"", "\"", false, "select a::text from t where n=? and m = ?"},
    };
    for (const Case& c : cases) {
        std::vector<String> params;
        EXPECT_EQ(driverSql(c.sql, c.open, c.close, c.keepInt, &params).toStdString(), c.expect) << c.sql;
    }
    std::vector<String> params;
    // Each "?" is filled by position, so a name used twice is listed twice: :x, :z, :x give three
    // entries. The :y inside the literal is plain text and gives none.
    driverSql("select * from t where a=:x and b=':y' and c=:z and d=:x", "\"", "\"", false, &params);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0], "x");
    EXPECT_EQ(params[1], "z");
    EXPECT_EQ(params[2], "x");
    EXPECT_THROW(driverSql("select * from t where a='open", "\"", "\"", false, nullptr), EADOError);
    EXPECT_THROW(driverSql("select * from [open", "\"", "\"", false, nullptr), EADOError);
}

TEST(SqlForm, LocalSelects)
{
    // The condition 1=2 is reported as the noRows flag, and a single closing semicolon is
    // accepted.
    LocalSelect s = parseLocalSelect("SELECT * FROM [da#csv] WHERE 1=2;");
    EXPECT_FALSE(s.count);
    EXPECT_TRUE(s.noRows);
    ASSERT_EQ(s.tables.size(), 1u);
    EXPECT_EQ(s.tables[0], "da#csv");

    s = parseLocalSelect("select count(*) from da.csv");
    EXPECT_TRUE(s.count);
    EXPECT_EQ(s.tables[0], "da.csv");

    // A qualifier is reported as the condition spells it, "a", although the from list says [a$];
    // the parser does not replace one with the other. Brackets are stripped from fields and
    // qualifiers alike.
    s = parseLocalSelect("select * from [a$],[b$] where int(a.id)=b.code and a.[x y]=[b].z");
    ASSERT_EQ(s.tables.size(), 2u);
    ASSERT_EQ(s.where.size(), 2u);
    EXPECT_TRUE(s.where[0].left.asInt);
    EXPECT_EQ(s.where[0].left.table, "a");
    EXPECT_EQ(s.where[0].left.field, "id");
    EXPECT_FALSE(s.where[0].right.asInt);
    EXPECT_EQ(s.where[1].left.field, "x y");
    EXPECT_EQ(s.where[1].right.table, "b");

    // Conditions are equalities joined by "and"; anything after the closing semicolon is refused.
    for (const char* bad : {"delete from t", "select a from t", "select * from t where a>b", "select * from t; drop table t",
                            "select * from t where a=b or c=d", "select * from", ""})
        EXPECT_THROW(parseLocalSelect(bad), EADOError) << bad;
}

TEST(SqlForm, ConnectionStrings)
{
    // Each &quot; counts as a double quote, so the semicolons within Extended Properties belong to
    // its value and HDR is no key of its own. Inside quotes or braces the closing character is
    // written twice: {a;}}b} reads as a;}b.
    const ConnString cs = ConnString::parse(
        "Provider=Microsoft.ACE.OLEDB.12.0;User ID=Admin;Data Source=.\\;Mode=Share Deny None;"
        "Extended Properties=&quot;Text;HDR=Yes;IMEX=1;FMT=Delimited&quot;;Jet OLEDB:System database=&quot;&quot;;"
        "Password='it''s;=';X={a;}}b}");
    EXPECT_EQ(cs.get("provider"), "Microsoft.ACE.OLEDB.12.0");
    EXPECT_EQ(cs.get("DATA SOURCE"), ".\\");
    EXPECT_EQ(cs.get("Extended Properties"), "Text;HDR=Yes;IMEX=1;FMT=Delimited");
    EXPECT_EQ(cs.get("Jet OLEDB:System database"), "");
    EXPECT_EQ(cs.get("Password"), "it's;=");
    EXPECT_EQ(cs.get("X"), "a;}b");
    EXPECT_FALSE(cs.has("HDR"));
    EXPECT_THROW(ConnString::parse("Provider=x;Password=\"open"), EADOError);
    try {
        ConnString::parse("Provider=x;Password=abc;Top-Secret;User ID=u");  // an unquoted ";" in a password
        ADD_FAILURE() << "no error";
    } catch (const EADOError& e) {
        // The piece without "=" may be the rest of a password, so the message must not repeat it.
        EXPECT_EQ(e.Message.toStdString().find("Top-Secret"), std::string::npos) << e.Message.toStdString();
    }

    struct Q {
        const char* in;
        // Only "}" is doubled within the braces, hence {x becomes {{x}. A leading blank also needs
        // braces.
        const char* out;
    } quotes[] = {{"plain", "plain"}, {"a;b", "{a;b}"}, {"a=b", "{a=b}"}, {"a}b", "{a}}b}"}, {"{x", "{{x}"},
                  {" pad", "{ pad}"}, {"", ""}};
    for (const Q& q : quotes)
        EXPECT_EQ(OdbcQuoteValue(q.in).toStdString(), q.out) << q.in;

    // The SQL Server forms of a server with a port.
    struct S {
        // The port may follow a colon or a comma and moves to PORT; the tcp: prefix is dropped,
        // while an instance name stays in SERVER.
        const char* ds;
        const char* server;
    } servers[] = {{"srv:1433", "SERVER=srv;PORT=1433;"}, {"srv,1433", "SERVER=srv;PORT=1433;"},
                   {"tcp:srv,1500", "SERVER=srv;PORT=1500;"}, {"srv\\INST", "SERVER=srv\\INST;"},
                   {"(local)", "SERVER=localhost;"}};
    for (const S& s : servers) {
        const String odbc = serverOdbcString(
            ConnString::parse(String("Provider=SQLOLEDB.1;Data Source=") + s.ds + ";Initial Catalog=db;User ID=sa;Password=pw"), true);
        EXPECT_NE(odbc.toStdString().find(s.server), std::string::npos) << s.ds << " -> " << odbc.toStdString();
    }
    // The password passes through both quoting rules: parsing removes the double quotes, then the
    // ODBC form adds braces and doubles the "}".
    const String pw = serverOdbcString(ConnString::parse("Provider=SQLOLEDB.1;Data Source=h;Password=\"a;b=}c\""), true);
    EXPECT_NE(pw.toStdString().find("PWD={a;b=}}c};"), std::string::npos) << pw.toStdString();
    EXPECT_THROW(serverOdbcString(ConnString::parse("Provider=SQLOLEDB;Data Source=srv:port"), true), EADOError);
}

}  // namespace
