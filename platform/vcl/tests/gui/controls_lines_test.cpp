// Lines of a memo and of a rich edit over the control's text: an empty last
// line is not counted, so every line added ends with a break and a blank first
// line is kept. The rich edit's paragraphs keep their formatting through edits.
#include <QTextBlock>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/gui_test_app.h"
#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace {

using Lines = std::vector<std::string>;

// Reads through Count and Get, so a comparison with its result checks both, including that Get
// works for each counted index.
Lines linesOf(TStrings* l)
{
    Lines r;
    for (int i = 0; i < l->Count(); ++i) r.push_back(l->Get(i).toStdString());
    return r;
}

// The same cases run on both controls.
struct MemoFixture {
    // Must stay ahead of memo, whose initialiser passes the form's address as owner.
    TForm form{nullptr};
    TCustomMemo* memo;
    // The cast gives both branches of the conditional a common pointer type; true makes a rich
    // edit, false a plain memo.
    explicit MemoFixture(bool rich)
        : memo(rich ? static_cast<TCustomMemo*>(new TRichEdit(&form)) : new TMemo(&form))
    {
        memo->Parent = &form;
    }
    TStrings* lines() const { return memo->Lines(); }
};

class MemoLines : public testing::TestWithParam<bool> {
protected:
    // GetParam can be used here because the test framework sets the parameter before it constructs
    // the fixture. Each test gets a new form and control.
    MemoFixture f{GetParam()};
};

TEST_P(MemoLines, TheCountLeavesOutAnEmptyLastLine)
{
    // A break ends a line, and what follows the last break counts if it isn't empty. "a\r\n\r\n"
    // is "a", a blank line and an empty rest, so two lines; "\r\n" is one blank line, while "" has
    // none.
    struct Case {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"\r\n", {""}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\r\nb", {"a", "b"}},
        {"\r\n\r\nb\r\n", {"", "", "b"}},
    };
    for (const Case& c : cases) {
        // Prints the text with its breaks escaped, so a failure shows which case it was.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        f.memo->Text = c.text;
        EXPECT_EQ(f.lines()->Count(), int(c.lines.size()));
        EXPECT_EQ(linesOf(f.lines()), c.lines);
        // The index equal to the count is refused, so the uncounted empty last line can't be read
        // either.
        EXPECT_THROW(f.lines()->Get(int(c.lines.size())), EStringListError);
    }
}

TEST_P(MemoLines, EditsKeepEveryLineAndEndAddedLinesWithABreak)
{
    // The text is checked besides the lines because "a\r\nb" and "a\r\nb\r\n" have the same lines.
    // Adding "b" to "a" gives "a\r\nb", with no final break, while adding it to "a\r\n" gives
    // "a\r\nb\r\n". Deleting the last line of "a\r\nb" leaves the break after "a".
    struct Case {
        const char* name;
        const char* before;
        std::function<void(TStrings*)> edit;
        Lines lines;
        const char* after;   // the memo's Text
    } cases[] = {
        {"blank line added to an empty memo", "", [](TStrings* l) { l->Add(""); }, {""}, "\r\n"},
        {"then a line after it", "", [](TStrings* l) { l->Add(""); l->Add("x"); }, {"", "x"}, "\r\nx\r\n"},
        {"add after a line without a break", "a", [](TStrings* l) { l->Add("b"); }, {"a", "b"}, "a\r\nb"},
        {"add after a line with a break", "a\r\n", [](TStrings* l) { l->Add("b"); }, {"a", "b"}, "a\r\nb\r\n"},
        {"add a blank line", "a\r\n", [](TStrings* l) { l->Add(""); }, {"a", ""}, "a\r\n\r\n"},
        {"insert at the top", "a\r\nb", [](TStrings* l) { l->Insert(0, "z"); }, {"z", "a", "b"}, "z\r\na\r\nb"},
        {"insert in the middle", "a\r\nb\r\n", [](TStrings* l) { l->Insert(1, ""); }, {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"insert at the count", "a\r\nb\r\n", [](TStrings* l) { l->Insert(2, "c"); }, {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
        {"delete a line and its break", "a\r\nb\r\nc", [](TStrings* l) { l->Delete(1); }, {"a", "c"}, "a\r\nc"},
        {"delete the last line", "a\r\nb", [](TStrings* l) { l->Delete(1); }, {"a"}, "a\r\n"},
        {"delete the only blank line", "\r\n", [](TStrings* l) { l->Delete(0); }, {}, ""},
        {"delete a blank line among others", "\r\n\r\nb", [](TStrings* l) { l->Delete(0); }, {"", "b"}, "\r\nb"},
        {"put into a blank line", "a\r\n\r\n", [](TStrings* l) { l->Put(1, "x"); }, {"a", "x"}, "a\r\nx\r\n"},
        {"put into the last line", "a\r\nb", [](TStrings* l) { l->Put(1, "x"); }, {"a", "x"}, "a\r\nx"},
        {"put a line break", "a\r\nb", [](TStrings* l) { l->Put(0, "p\r\nq"); }, {"p", "q", "b"}, "p\r\nq\r\nb"},
        {"assign keeps blank lines at both ends", "old",
         [](TStrings* l) {
             // This list is gone before the memo is compared, so the memo has to hold the lines
             // itself. The blank lines at both ends show up as the first and the last break of the
             // expected text.
             TStringList s;
             s.Add("");
             s.Add("x");
             s.Add("");
             l->Assign(&s);
         },
         {"", "x", ""}, "\r\nx\r\n\r\n"},
        {"clear", "a\r\nb", [](TStrings* l) { l->Clear(); }, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the control for each row, so the rows don't depend on one another.
        f.memo->Text = c.before;
        c.edit(f.lines());
        EXPECT_EQ(linesOf(f.lines()), c.lines);
        EXPECT_EQ(f.memo->Text().toStdString(), c.after);
    }
}

TEST_P(MemoLines, IndicesOutsideTheLinesAreRefused)
{
    f.memo->Text = "a\r\n";   // one line
    EXPECT_THROW(f.lines()->Get(1), EStringListError);
    EXPECT_THROW(f.lines()->Put(1, "x"), EStringListError);
    EXPECT_THROW(f.lines()->Delete(1), EStringListError);
    // Insert takes an index equal to the count, which appends, so 1 would be accepted here and 2
    // is the first index too high. Get, Put and Delete need an existing line and already refuse 1.
    EXPECT_THROW(f.lines()->Insert(2, "x"), EStringListError);
    EXPECT_THROW(f.lines()->Insert(-1, "x"), EStringListError);
    // A refused call must throw before it changes anything.
    EXPECT_EQ(f.memo->Text(), "a\r\n");
}

// Lines->Text ends every line with a break; written back it gives the same
// lines, a blank last line included.
TEST_P(MemoLines, LinesTextRoundTrips)
{
    // Reading adds the missing last break, so "a" comes back as "a\r\n". A lone \n or \r also
    // separates lines on writing and is read back as \r\n.
    struct Case {
        const char* text;
        Lines lines;
        const char* readBack;
    } cases[] = {
        {"", {}, ""},
        {"a", {"a"}, "a\r\n"},
        {"a\r\n", {"a"}, "a\r\n"},
        {"\r\n", {""}, "\r\n"},
        {"a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
        {"a\nb\rc", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        f.lines()->Text = c.text;
        EXPECT_EQ(linesOf(f.lines()), c.lines);
        EXPECT_EQ(f.lines()->Text().toStdString(), c.readBack);
        // Writing back the text just read must not add a line, even where reading added a break.
        f.lines()->Text = f.lines()->Text();
        EXPECT_EQ(linesOf(f.lines()), c.lines);
    }
}

// The generated names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Controls, MemoLines, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "RichEdit" : "Memo"; });

// A paragraph's alignment stays with its text when lines are added, inserted
// and deleted around it.
TEST(RichEditLines, ParagraphFormattingStaysWithItsParagraph)
{
    MemoFixture f(true);
    // Valid because the fixture was built with true and so holds a rich edit.
    auto* edit = static_cast<TRichEdit*>(f.memo);
    edit->Text = "a\r\nb\r\nc";
    QTextDocument* doc = edit->Document();
    // Sets the alignment on the document itself, not through the lines. Merging changes the
    // alignment and leaves the rest of the paragraph's format alone.
    auto align = [&](int block, Qt::Alignment a) {
        QTextCursor c(doc->findBlockByNumber(block));
        QTextBlockFormat bf;
        bf.setAlignment(a);
        c.mergeBlockFormat(bf);
    };
    // Gathers the text of each centred paragraph in the document, so it catches both a lost
    // alignment and one that spread to a neighbour, such as the "m" inserted right after "b".
    auto centred = [&] {
        std::vector<std::string> r;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (b.blockFormat().alignment() & Qt::AlignHCenter) r.push_back(b.text().toStdString());
        return r;
    };
    // "b" is centred and "c" right-aligned while "a" keeps the default, so a format that moves to
    // another paragraph can be told apart.
    align(1, Qt::AlignHCenter);
    align(2, Qt::AlignRight);
    using V = std::vector<std::string>;
    // The steps build on each other and must run in this order: each one edits the lines the
    // previous step left.
    struct Step {
        const char* name;
        std::function<void(TStrings*)> edit;
        Lines lines;
    } steps[] = {
        {"insert before", [](TStrings* l) { l->Insert(0, "z"); }, {"z", "a", "b", "c"}},
        {"delete before", [](TStrings* l) { l->Delete(0); }, {"a", "b", "c"}},
        {"delete the line above", [](TStrings* l) { l->Delete(0); }, {"b", "c"}},
        {"insert between", [](TStrings* l) { l->Insert(1, "m"); }, {"b", "m", "c"}},
        {"delete the one after", [](TStrings* l) { l->Delete(1); }, {"b", "c"}},
        {"add", [](TStrings* l) { l->Add("d"); }, {"b", "c", "d"}},
        {"delete the last", [](TStrings* l) { l->Delete(2); }, {"b", "c"}},
        {"put", [](TStrings* l) { l->Put(0, "B"); }, {"B", "c"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.edit(f.lines());
        EXPECT_EQ(linesOf(f.lines()), s.lines);
        // "b" stays the one centred paragraph until the last step puts "B" in its place; the new
        // text must then keep the centring of the line it replaced.
        V want{s.lines[0] == "B" ? "B" : "b"};
        EXPECT_EQ(centred(), want);
        // Looks for "c" by its text because its block number changes with the edits: it starts as
        // 2, is 3 after "z" goes in, and 1 once "z" and "a" are deleted.
        QTextBlock c = doc->begin();
        while (c.isValid() && c.text() != "c") c = c.next();
        // Stops the test if "c" is gone, as there would be no paragraph whose format could be
        // checked.
        ASSERT_TRUE(c.isValid());
        EXPECT_TRUE(c.blockFormat().alignment() & Qt::AlignRight);
    }
}

}  // namespace
