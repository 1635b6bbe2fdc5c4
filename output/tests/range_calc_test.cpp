// The record-range text and the arithmetic evaluator of the output dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "output/range_calc.h"

namespace {

// The value is compared even where ok is false, because the two are separate results: "1+" gives
// 10000 with false, while "a+1" gives -10000 with true.
struct CalcCase {
    const char* text;
    float value;
    bool ok;
};

TEST(ExpCalc, ValuesAndErrorResults)
{
    static const CalcCase cases[] = {
        {"1+2*3", 7, true},      {"(1+2)*3", 9, true},     {"-2*-3", 6, true},       {"10/4", 2.5f, true},
        {"1.5.5", 0.5f, true},   {"(2)3", 3, true},        {"2*(3+4)-5", 9, true},   {"+4-1", 3, true},
        {"8/2/2", 2, true},      {"2-3-4", -5, true},      {"0.1", 0.1f, true},      {"7", 7, true},
        {"1+", 10000, false},    {"*2", 10000, false},     {"1+a", -10000, false},   {"a+1", -10000, true},
        {"(1", -10000, true},    {"1)", -10000, true},     {"  ", -10000, true},     {"", -10000, false},
        {"()", -10000, false},   {"1#+2", 10000, false},
    };
    for (const CalcCase& c : cases) {
        // The flag starts as the opposite of what is expected, so a call that leaves it untouched
        // fails the check.
        bool ok = !c.ok;
        float v = ExpCalc(AnsiString(c.text), ok);
        EXPECT_FLOAT_EQ(v, c.value) << "'" << c.text << "'";
        EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
    }
}

TEST(ExpCalc, SinglePrecisionAndDivisionByZero)
{
    bool ok = false;
    // 16777217 is 2^24 + 1, one more than a 24-bit significand can hold. It lies halfway between
    // two floats and rounds to the even one, 16777216.
    EXPECT_EQ(ExpCalc("16777217", ok), 16777216.0f);  // rounded to single precision
    float inf = ExpCalc("1/0", ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::isinf(inf));
}

TEST(ExpCalc, TokenReadersAtTheirBoundaries)
{
    // Positions count from 1, and next is the first character not consumed. In "-12.5x" the number
    // fills 1 to 5, so next is 6. The text read so far is handed back on failure too: "-" yields
    // "-" with found false.
    struct NumberCase {
        const char* text;
        int start;
        bool found;
        const char* number;
        int next;
    };
    static const NumberCase numbers[] = {
        {"-12.5x", 1, true, "-12.5", 6}, {"1-2", 1, true, "1", 2},  {"1.2.3", 1, true, "1.2", 4},
        {"-", 1, false, "-", 2},         {"-.", 1, false, "-.", 3}, {"-.5", 1, true, "-.5", 4},
        {"+-1", 1, false, "+", 2},       {"x", 1, false, "", 1},    {"12", 3, false, "", 3},
    };
    for (const NumberCase& c : numbers) {
        AnsiString n;
        int pos = 0;
        EXPECT_EQ(findnumber(c.text, c.start, n, pos), c.found) << c.text;
        EXPECT_EQ(n, AnsiString(c.number)) << c.text;
        EXPECT_EQ(pos, c.next) << c.text;
    }
    // The last argument carries the context: 0 when an operand is expected, 1 after one. The
    // return value is the kind of token: 0 a number, 1 an operator, 2 neither.
    AnsiString token;
    int pos = 0;
    bool ok = false;
    // Where an operand is expected a sign joins the number; after one it is an operator.
    EXPECT_EQ(Readsubstr("-3", 1, token, pos, ok, 0), 0);
    EXPECT_EQ(token, AnsiString("-3"));
    EXPECT_EQ(Readsubstr("-3", 1, token, pos, ok, 1), 1);
    EXPECT_EQ(token, AnsiString("-"));
    EXPECT_EQ(Readsubstr("a", 1, token, pos, ok, 0), 2);
    EXPECT_FALSE(ok);
    // The position moves past the unreadable character as well.
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(precede("(", "#"), -1);
    EXPECT_EQ(precede("#", "#"), 1);
    // An operator that is not known gives the same -1 as "(" before "#".
    EXPECT_EQ(precede("x", "+"), -1);
}

// The marked set is what has been reported by the time the call returns, so a failing text can
// still have rows in it.
struct RangeCase {
    const char* text;
    const char* step;
    RangeResult result;
    std::set<int> marked;
};

TEST(RecordRange, MarksTheNamedRecords)
{
    // A browser of 10 records (rows 1 .. 10, row count 11).
    static const RangeCase cases[] = {
        {"1...", "1", RangeResult::ok, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"1...", "3", RangeResult::ok, {1, 4, 7, 10}},
        {"4...", "", RangeResult::ok, {4, 5, 6, 7, 8, 9, 10}},      // empty step counts 1
        {"8...", "0", RangeResult::ok, {8, 9, 10}},                  // step 0 counts 1
        {"8...", "-2", RangeResult::ok, {8, 9, 10}},
        {"2-5,8", "1", RangeResult::ok, {2, 3, 4, 5, 8}},
        {"5-2", "1", RangeResult::ok, {}},
        {"1 5", "1", RangeResult::ok, {1, 5}},
        {"1,5", "1", RangeResult::ok, {1, 5}},
        {"\"3\",\"6-7\"", "1", RangeResult::ok, {3, 6, 7}},          // quoted parts are taken whole
        {"  2 ,\t9  ", "1", RangeResult::ok, {2, 9}},                // blanks and tabs around parts
        {"9-99999999999999", "1", RangeResult::ok, {9, 10}},         // stays inside the browser
        {"12", "1", RangeResult::ok, {}},
        {"0", "1", RangeResult::ok, {}},
        {"", "1", RangeResult::ok, {}},
        {"1-2-3", "1", RangeResult::badcount, {}},
        {"1,,2", "1", RangeResult::badcount, {1}},                   // earlier parts stay marked
        {"1,", "1", RangeResult::badcount, {1}},                     // a trailing comma is an empty part
        {"a", "1", RangeResult::badsegment, {}},
        {"1-", "1", RangeResult::badsegment, {}},
        {"-5", "1", RangeResult::badsegment, {}},
        {"1 - 5", "1", RangeResult::badsegment, {1}},
        {"1,5...", "1", RangeResult::badsegment, {1}},                 // the start is read from the whole field
        {"3...-5", "1", RangeResult::badsegment, {}},
    };
    for (const RangeCase& c : cases) {
        std::set<int> marked;
        // The step goes in as a callable, not as text. 11 is the row count, one past the last
        // record: "1..." with step 3 marks 1, 4, 7 and 10 and stops at 13.
        RangeResult r = markranges(c.text, [&] { return String(c.step); }, 11, [&](int row) { marked.insert(row); });
        EXPECT_EQ(r, c.result) << "'" << c.text << "'";
        EXPECT_EQ(marked, c.marked) << "'" << c.text << "'";
    }
}

TEST(RecordRange, StepIsReadBeforeEveryAdvance)
{
    std::set<int> marked;
    int reads = 0;
    // The first read gives 2 and later ones 5, so the rows run 1, 3, 8, 13, 18, and 23 lies beyond
    // the count of 20. A step read once would give 1, 3, 5 and so on.
    markranges("1...", [&] { return String(++reads == 1 ? "2" : "5"); }, 20, [&](int r) { marked.insert(r); });
    EXPECT_EQ(marked, (std::set<int>{1, 3, 8, 13, 18}));
}

}  // namespace
