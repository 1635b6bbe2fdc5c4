// Reading the services' replies and writing their request values: letter
// case and every character kept, keys matched whole, values unescaped and
// cut at the right place; request values arriving as typed.
#include <gtest/gtest.h>

#include <QUrl>

#include "web/web_reply.h"

TEST(WebReply, DecodingUnescapesAndKeepsEveryCharacter)
{
    struct Case {
        const char* name;
        const char* in;
        std::u16string out;
    } cases[] = {
        {"escapes in a row", R"(\u4e2d\u6587)", u"中文"},
        {"upper-case hex digits", R"(\u4E2D)", u"中"},
        {"letter case kept", R"({"Name":"ABC"})", u"{\"Name\":\"ABC\"}"},
        {"surrogate pair", R"(\ud83d\ude00)", u"\U0001F600"},
        {"JSON escapes", R"(a\nb\tc\"d\/e\\f)", u"a\nb\tc\"d/e\\f"},
        {"escape cut short stays", R"(x\u12)", u"x\\u12"},
        {"a bare backslash-u at the end stays", R"(x\u)", u"x\\u"},
        {"not hex digits stay", R"(\u00zz)", u"\\u00zz"},
        {"an escaped backslash is not an escape", R"(\\u0041)", u"\\u0041"},
        {"characters sent unescaped are kept", "😀 中 é", u"😀 中 é"},
        {"backslash-U is not an escape", R"(\U4E2D)", u"\\U4E2D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UTFStrToUnicode(String(c.in)).qt(), QString::fromStdU16String(c.out));
    }
}

TEST(WebReply, MembersAreFoundWholeAndCutAtTheirEnd)
{
    const String reply(R"([{"corpid":"9","ID":"12","Name":"Ab \"x\" 中","n":7,"flag":true},)"
                       R"({"corpid":"8","id" : "13","Name":"B\u00e9"}])");
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"id", "12"},           // not the end of "corpid", any letter case
        {"name", "Ab \"x\" 中"}, // cut at the unescaped quote, then unescaped
        {"n", "7"},             // bare: ends at the comma
        {"flag", "true"},       // bare: ends at the brace
        {"corpid", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        String v;
        ASSERT_TRUE(WebMember(reply, String(c.key), v));
        EXPECT_EQ(v.toStdString(), c.value);
    }
    String v = "unchanged";
    EXPECT_FALSE(WebMember(reply, "orpid", v));
    EXPECT_FALSE(WebMember(reply, "missing", v));
    EXPECT_EQ(v.toStdString(), "unchanged");
    // A key quoted inside a string value is no member.
    EXPECT_EQ(WebValue(String(R"({"note":"\"id\":\"1\"","id":"2"})"), "id").toStdString(), "2");
    // A value cut short by the end of the text.
    EXPECT_EQ(WebValue(String(R"({"name":"abc)"), "name").toStdString(), "abc");

    // Records: each member is sought only within its own record, so a
    // member missing from the first record is not taken from the second.
    const auto recs = WebRecords(reply, "corpid");
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(WebValue(recs[0], "id").toStdString(), "12");
    EXPECT_EQ(WebValue(recs[1], "id").toStdString(), "13");
    EXPECT_EQ(WebValue(recs[1], "name").toStdString(), "Bé");
    EXPECT_FALSE(WebMember(recs[1], "n", v));
    EXPECT_TRUE(WebRecords(String("<html>error</html>"), "corpid").empty());
}

TEST(WebReply, RequestValuesArriveAsTyped)
{
    const String pw("a&b+c'd\"e%中\\");
    // A query value decodes back to the text itself.
    const String q = WebEncode(pw);
    for (const QChar c : q.qt())
        EXPECT_TRUE((c.isLetterOrNumber() && c.unicode() < 128) || QString("%-._~").contains(c)) << q.toStdString();
    EXPECT_EQ(QUrl::fromPercentEncoding(q.qt().toLatin1()), pw.qt());

    // The json= body: one form field whose value is the object, whose string
    // members come back whole after unescaping.
    const std::string body = WebJsonForm({{"username", "张三"}, {"password", pw}});
    ASSERT_EQ(body.rfind("json=", 0), 0u);
    EXPECT_EQ(body.find_first_of("&+'\"", 5), std::string::npos) << body;
    const QString obj = QUrl::fromPercentEncoding(QByteArray::fromStdString(body.substr(5)));
    EXPECT_EQ(obj, QString::fromUtf8(R"({'username':'张三','password':'a&b+c\'d\"e%中\\'})"));
}
