// Run values: placeholders, counters, expressions and data that must not
// become script.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/job_globals.h"
#include "model/rtf_parser.h"
#include "pdf/job_values.h"
#include "text_fixture.h"

using namespace texttests;

namespace {

struct ValueCase {
    const char* name;
    const char* run;      // the run's own text
    const char* text;     // the element's Text
    const char* expstr;
    const char* type;
    int recno;
    const char* expected;
};

// Columns: 名称, Name, Price, Quote; one record.
const ValueCase kValues[] = {
    {"chinese column", "【名称】", "", "", "1", 1, "A1"},
    {"latin column", "[Name]", "", "", "1", 1, "Widget (big) $5"},
    {"page number", "No. [pageno]", "", "", "1", 1, "No. 7"},
    {"page number kept beside a column", "[Name] [pageno]", "", "", "1", 1, "Widget (big) $5 [pageno]"},
    {"missing column stays", "[Missing]", "", "", "1", 1, "[Missing]"},
    {"no record leaves placeholders", "[Name]", "", "", "1", 0, "[Name]"},
    {"split bracket takes Text", "[", "[Name]", "", "1", 1, "Widget (big) $5"},
    {"plain word is no script", "x", "", "abc", "1", 1, "abc"},
    {"quoted sum with a blank", "x", "", "'No.'+ RECNO", "1", 12, "No.12"},
    {"no blank: quoted, not evaluated", "x", "", "'No.'+RECNO", "1", 12, "'No.'+12"},
    {"number data computes", "x", "", "(【Price】*2)", "1", 1, "25"},
    {"number data adds", "x", "", "(【Price】+1)", "1", 1, "13.5"},
    {"parenthesis and dollar in data", "x", "", "【Name】", "1", 1, "Widget (big) $5"},
    {"quote in data", "x", "", "[Quote]", "1", 1, "say \"hi\""},
    {"data joined by script", "x", "", "\"Item: \"+[Name]", "1", 1, "Item: Widget (big) $5"},
    {"own dollar is a line break", "x", "", "\"A$B\"", "1", 1, "A\nB"},
    {"chinese data in script", "x", "", "(【名称】+\"号\")", "1", 1, "A1号"},
    {"quotes go when not evaluated", "x", "", "【名称】+\"号\"", "1", 1, "A1+号"},
    {"counter in an expression", "x", "", "COUNT(1,9,1,4)", "1", 1, "0005"},
};

class Values : public ::testing::TestWithParam<ValueCase> {};

String runvalue(Job& j, htext& t, const char* run, RunValues& v, bool& endafter)
{
    rtf_lable l;
    l.m_text = run;
    beginvalues(t, v);
    v.textcopy = t.Text;
    String text;
    runtext(j.job, t, l, 0, 0, v, text, endafter);
    return text;
}


}  // namespace

TEST_P(Values, GiveTheExpectedText)
{
    const ValueCase& c = GetParam();
    Job j({"名称", "Name", "Price", "Quote"}, {{"A1", "Widget (big) $5", "12.5", "say \"hi\""}});
    j.job.recno = c.recno;
    j.job.pageno = 7;
    PAGENO = 5;
    // Records past the first reuse the first one's values.
    for (int r = 2; r <= c.recno; ++r)
        for (const char* v : {"A1", "Widget (big) $5", "12.5", "say \"hi\""}) j.pages.page[0]->m_pDataTable->Add(v);
    htext t;
    t.Text = c.text;
    t.expstr = c.expstr;
    t.type = c.type;
    RunValues v;
    bool endafter = false;
    EXPECT_EQ(runvalue(j, t, c.run, v, endafter), String(c.expected));
    EXPECT_TRUE(j.job.errors.empty()) << j.job.errors.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, Values, ::testing::ValuesIn(kValues),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(Counters, ExpandAsThePageCounterSays)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"COUNT()", "5"},
        {"COUNT(100)", "104"},
        {"COUNT(1,3)", "2"},
        {"COUNT(1,3,2)", "3"},
        {"COUNT(1,9,1,4)", "0005"},
        {"COUNT( 1 , 9 )", "5"},
        {"a COUNT(1,2 b", "a COUNT(1,2 b"},                              // no ")"
        {"COUNT(1,2,3,4,5) COUNT()", "COUNT(1,2,3,4,5) 5"},             // too many, scan goes on
        {"COUNT(1,9,1,0)-COUNT(7)", "COUNT(1,9,1,0)-11"},               // no digits
    };
    for (const auto& c : cases) EXPECT_EQ(expandcount(c.in, 5), String(c.out)) << c.in;
    EXPECT_THROW(expandcount("COUNT(a)", 5), EConvertError);
    EXPECT_THROW(expandcount("COUNT(5,3)", 5), EConvertError);  // empty range, no division
}

TEST(Literals, KeepDataOutOfScript)
{
    EXPECT_EQ(scriptliteral("12"), "12");
    EXPECT_EQ(scriptliteral("-0.5"), "-0.5");
    EXPECT_EQ(scriptliteral("007"), "\"007\"");
    EXPECT_EQ(scriptliteral("a\"b\\c\nd"), "\"a\\\"b\\\\c\\nd\"");
    EXPECT_EQ(scriptliteral("1e3"), "\"1e3\"");
    // Which values go in as numbers: exactly those of the plain-decimal
    // pattern, checked against a regular expression of it.
    const QRegularExpression plain("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,15})?$");
    const char* const values[] = {"0",   "-0",   "7",    "-12.50", "0.5",  "123456789012345", "1234567890123456",
                                  "00",  "01",   "-",    "",       ".5",   "5.",              "1.2.3",
                                  "+1",  " 1",   "1 ",   "0x10",   "1e3",  "Infinity",        "NaN",
                                  "1,5", "--1",  "-.5",  "0.123456789012345", "0.1234567890123456",
                                  "\u0661", "１２",   "12a"};
    for (const char* raw : values) {
        const String v(raw);
        const bool number = plain.match(v.qt()).hasMatch();
        EXPECT_EQ(scriptliteral(v) == v, number) << raw;
    }
}

TEST(Expressions, ShiftEmphasisAndErrors)
{
    Job j;
    htext t;
    t.type = "1";
    RunValues v;
    bool endafter = false;

    t.expstr = "\"1.5#-2#text\"+\"hwoffset\".substring(0,0)";
    EXPECT_EQ(runvalue(j, t, "x", v, endafter), "text");
    EXPECT_FLOAT_EQ(v.dx, 1.5f);
    EXPECT_FLOAT_EQ(v.dy, -2.0f);
    EXPECT_TRUE(endafter);

    t.expstr = "\"3_20_ABCDE\"+\"FONTSIZE\".substring(0,0)";
    EXPECT_EQ(runvalue(j, t, "x", v, endafter), "ABCDE");
    EXPECT_EQ(v.emphpos, 3);
    EXPECT_EQ(v.emphsize, "20");

    // A script error is the job's, and the text shows as written.
    t.expstr = "nosuchfunction(1)";
    EXPECT_EQ(runvalue(j, t, "x", v, endafter), "nosuchfunction(1)");
    ASSERT_EQ(j.job.errors.size(), 1u);
    EXPECT_GT(j.job.errors[0].Pos("nosuchfunction"), 0);

    t.expstr = "\"12\"+\"FONTSIZE\".substring(0,0)";  // fewer than three items
    EXPECT_THROW(runvalue(j, t, "x", v, endafter), EConvertError);
}

TEST(Alignment, WordsAndMarks)
{
    htext t;
    RunValues v;
    t.alignment = 1;
    t.rtf = "{\\rtf1\\qc qrtext\\par}";
    beginvalues(t, v);
    EXPECT_EQ(v.alignword, "center");
    EXPECT_EQ(v.m_align, "center top");
    EXPECT_EQ(t.vposition, "top");
    EXPECT_TRUE(v.qrtext);
}

// One element after another on one thread, each text seen again after the
// others: every answer is its own text's.
TEST(Alignment, EachTextItsOwnMarks)
{
    struct Row {
        const char* rtf;
        const char* vposition;
        const char* m_align;
        bool qrtext;
    };
    const Row rows[] = {
        {"{\\rtf1\\qr 右\\par}", "", "right top", false},
        {"{\\rtf1\\qc qrtext\\par}", "bottom", "center bottom", true},
        {"{\\rtf1\\ql left\\par}", "center", "left center", false},
        {"{\\rtf1 plain\\par}", "", "left top", false},
        {"{\\rtf1\\qr 右\\par}", "bottom", "right bottom", false},
        {"{\\rtf1\\qc qrtext\\par}", "", "center top", true},
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const Row& r : rows) {
            htext t;
            RunValues v;
            t.rtf = r.rtf;
            t.vposition = r.vposition;
            beginvalues(t, v);
            EXPECT_EQ(v.m_align, r.m_align) << r.rtf;
            EXPECT_EQ(v.qrtext, r.qrtext) << r.rtf;
        }
}

// The code elements fill one expression for every record: its columns are
// worked out once, and the values are the same as a full scan gives, also
// where a value or a global variable brings a placeholder of its own, and
// after the column list changed between two fills.
TEST(Expressions, FillKeepsTheFullScansAnswers)
{
    Job j({"A", "B", "C"}, {{"a1", "b1", "c1"}, {"[C]", "b2", "c2"}, {"x", "【B", "c3"}});
    struct Row {
        const char* expstr;
        int recno;
        const char* global;   // value of the global variable G, or none
        const char* view;
    };
    const Row rows[] = {
        {"[A]-[B]", 1, nullptr, "a1-b1"},
        {"[A]-[B]", 1, nullptr, "a1-b1"},   // the second fill of one text
        {"[A]+[B]", 2, nullptr, "c2+b2"},   // a value that names a later column
        {"[A]+[B]", 3, nullptr, "x+【B"},
        {"[A]】", 3, nullptr, "x】"},
        {"【[A]B】", 3, nullptr, "【xB】"},
        {"[[A]]", 1, nullptr, "[a1]"},
        {"[G]/[C]", 1, "[B]", "b1/c1"},     // a global variable that names a column
        {"[G]/[C]", 1, nullptr, "[G]/c1"},
        {"C", 1, nullptr, "C"},
        {"[D]", 1, nullptr, "[D]"},
    };
    for (const Row& r : rows) {
        j.job.recno = r.recno;
        j.job.vargrid.clear();
        if (r.global) j.job.vargrid.push_back({"G", r.global});
        JobExpression e(r.expstr);
        e.fill(j.job);
        EXPECT_EQ(e.view(), String(r.view)) << r.expstr << " record " << r.recno;
    }
    // The same text after the columns changed: D is a column now, A is gone.
    j.pages.page[0]->colnamelist->Put(0, "D");
    j.job.recno = 1;
    j.job.vargrid.clear();
    for (const char* ex : {"[D]", "[A]-[B]"}) {
        JobExpression e(ex);
        e.fill(j.job);
        EXPECT_EQ(e.view(), String(std::string(ex) == "[D]" ? "a1" : "[A]-b1")) << ex;
    }
}

// A record whose value makes its expression too long for the engine is
// refused by itself, naming the expression and the bound; the next record's
// value comes as ever.
TEST(Expressions, ARecordTooLongForTheEngineIsRefusedByItself)
{
    const String huge(QString(100000, 'a'));
    Job j({"Name"}, {{huge}, {"ok"}});
    htext t;
    t.type = "1";
    t.expstr = "([Name]+1)";
    RunValues v;
    bool endafter = false;
    j.job.recno = 1;
    runvalue(j, t, "x", v, endafter);
    ASSERT_EQ(j.job.errors.size(), 1u);
    EXPECT_EQ(j.job.errors[0], String("表达式错误：([Name]+1)：The expression is longer than 32768 characters"));
    j.job.recno = 2;
    EXPECT_EQ(runvalue(j, t, "x", v, endafter), String("ok1"));
    EXPECT_EQ(j.job.errors.size(), 1u) << j.job.errors.back();
}
