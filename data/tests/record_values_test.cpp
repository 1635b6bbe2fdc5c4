// Record values in expressions go in as data: whatever a record holds, the
// evaluated expression shows exactly that text.
#include <gtest/gtest.h>

#include "data/record_values.h"
#include "win/script.h"

namespace {

String evaluate(const String& expression, const NamedValues& fields, const NamedValues& variables = {})
{
    win::ScriptEngine engine;
    engine.SetLanguage("JavaScript");
    engine.TimeoutMs = 1000;
    return engine.Eval(prepareexpression(expression, variables, fields));
}

TEST(RecordValues, HostileValuesShowAsTheirOwnText)
{
    const char* values[] = {
        "6\" ruler", "a'b", "(1)", "$1 $& $`", "C:\\dir\\x.png", "line\nbreak", "cr\r\nlf",
        "\";while(1){}//", "';while(1){}//", "`${1+1}`", "\\", "\u2028", "产品\"A\"", "12abc",
    };
    for (const char* v : values) {
        // Outside quotes, inside double quotes, inside single quotes, inside a template literal.
        EXPECT_EQ(evaluate("[a]+\"\"", {{"a", v}}), String(v)) << v;
        EXPECT_EQ(evaluate("\"<[a]>\"", {{"a", v}}), "<" + String(v) + ">") << v;
        EXPECT_EQ(evaluate("'<[a]>'", {{"a", v}}), "<" + String(v) + ">") << v;
        EXPECT_EQ(evaluate("`<[a]>`", {{"a", v}}), "<" + String(v) + ">") << v;
    }
}

TEST(RecordValues, NumbersComputeAndTextsConcatenate)
{
    EXPECT_EQ(prepareexpression("[a]+[b];", {}, {{"a", "1"}, {"b", "2"}}), String("1+2;"));
    EXPECT_EQ(evaluate("[a]+[b];", {{"a", "1"}, {"b", "2"}}), String("3"));
    EXPECT_EQ(evaluate("\"[a]\"+\"x\"", {{"a", "1"}}), String("1x"));
    EXPECT_EQ(evaluate("(【价格】+1)", {{"价格", "2.5"}}), String("3.5"));
    // A value that only looks like a number stays text.
    EXPECT_EQ(evaluate("[a]+1", {{"a", "1e3"}}), String("1e31"));
    EXPECT_EQ(evaluate("[a]+1", {{"a", "-1"}}), String("-11"));
}

TEST(RecordValues, PlaceholdersFollowThePreparationRules)
{
    // Only the first occurrence of a field's placeholder takes the value.
    EXPECT_EQ(prepareexpression("[a]+[a]", {}, {{"a", "5"}}), String("5+[a]"));
    // Global variables fill every occurrence of both bracket forms, before the fields.
    EXPECT_EQ(prepareexpression("[v]*【v】+[v]", {{"v", "7"}}, {{"v", "1"}}), String("7*7+7"));
    // Unknown names and other letter cases stay; CR LF becomes one blank.
    EXPECT_EQ(prepareexpression("[A]+[x]\r\n", {}, {{"a", "1"}}), String("[A]+[x] "));
    // Two fields of one name: the first takes the first placeholder, the second the next.
    EXPECT_EQ(prepareexpression("[a]-[a]", {}, {{"a", "1"}, {"a", "2"}}), String("1-2"));
}

TEST(RecordValues, RandomQrTextIsCutIntoTheGridsGroups)
{
    struct Case {
        const char* code;
        int rows, cols;
        const char* expected;
    } cases[] = {
        {"1234567890", 2, 2, "12 34 56 7890"},
        {"A=12345678", 2, 2, "12 34 56 78"},
        {"123", 2, 2, "   123"},             // groups of 0 characters, the rest in the last
        {"1234567890", 0, 5, "1234567890"},  // no cell: unsplit
        {"1234567890", 17, 16, "1234567890"},
        {"a=b=xyz", 1, 1, "xyz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(randqrdisplay(c.code, c.rows, c.cols), String(c.expected)) << c.code << " " << c.rows << "x" << c.cols;
}

}  // namespace
