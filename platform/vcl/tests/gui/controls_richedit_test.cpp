// The rich edit control: selection, attributes, Lines as RTF, the EM_
// messages, display lines, searching, transparency.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "testsupport/gui_test_app.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"

namespace {

// Drives a TRichEdit through its properties, its Perform messages and its Lines streams, then
// checks the outcome on the control or on the QTextDocument behind it. Many tests start from a
// Fixture, whose form owns the edit; select() sets the range that SelText, SelAttributes and the
// EM_ messages then act on, so it has to come before them. saved() and load() carry Lines through
// a memory stream, which lets one edit read what another wrote. The last two tests build hidden
// edits instead and check that work done before an editor widget exists is neither different nor
// lost afterwards.
struct Fixture {
    TForm form{nullptr};
    TRichEdit* edit = new TRichEdit(&form);
    Fixture()
    {
        edit->Parent = &form;
        edit->SetBounds(0, 0, 300, 120);
    }
    void select(int start, int len)
    {
        // The length counts from the start, so the start is set first.
        edit->SelStart = start;
        edit->SelLength = len;
    }
};

// Lines streams as RTF here, not as plain text: callers look for control words such as \qr in the
// returned bytes.
QByteArray saved(TRichEdit* e)
{
    TMemoryStream s;
    e->Lines()->SaveToStream(&s);
    return s.Bytes();
}

// The bytes need not be RTF, whatever the parameter is called: one test sends plain text through
// here. A load replaces the earlier content.
void load(TRichEdit* e, const QByteArray& rtf)
{
    TMemoryStream s;
    s.WriteBuffer(rtf.constData(), int(rtf.size()));
    // Writing leaves the position behind the last byte, so a load that starts at the current
    // position would find nothing without this.
    s.Position = 0;
    e->Lines()->LoadFromStream(&s);
}

TEST(RichEdit, TextJoinsParagraphsWithCrLfWhilePositionsCountOnePerBreak)
{
    Fixture f;
    f.edit->Text = "first\r\nsecond";
    EXPECT_EQ(f.edit->Lines()->Count(), 2);
    EXPECT_EQ(f.edit->Lines()->Get(1), "second");
    EXPECT_EQ(f.edit->Text(), "first\r\nsecond");
    // "first" takes positions 0 to 4 and the break only 5, so "second" starts at 6, although it
    // starts at 7 in the string Text() returns.
    f.select(6, 3);
    EXPECT_EQ(f.edit->SelText(), "sec");
    f.edit->SelText = "SEC";
    EXPECT_EQ(f.edit->Text(), "first\r\nSECond");
    // The replacement leaves the caret behind the new text, 6 + 3 = 9, with nothing selected.
    EXPECT_EQ(f.edit->SelStart(), 9);
    EXPECT_EQ(f.edit->SelLength(), 0);
}

TEST(RichEdit, SelectionAttributesSurviveSavingAndLoadingAsRtf)
{
    Fixture f;
    // Positions used below: the two Chinese characters are 0 and 1, "bold" is 3 to 6 and "red" is
    // 8 to 10.
    f.edit->Text = "宋体 bold red";
    f.select(0, 2);
    f.edit->SelAttributes()->Name = "宋体";
    f.edit->SelAttributes()->Size = 18;
    f.select(3, 4);
    f.edit->SelAttributes()->Style = TFontStyles{fsBold};
    f.select(8, 3);
    f.edit->SelAttributes()->Color = clRed;
    QByteArray rtf = saved(f.edit);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\fcharset134"));

    // A second edit does the reading, so whatever it shows can only have come from the RTF.
    Fixture g;
    load(g.edit, rtf);
    EXPECT_EQ(g.edit->Text(), "宋体 bold red");
    g.select(0, 2);
    EXPECT_EQ(g.edit->SelAttributes()->Name(), "宋体");
    EXPECT_EQ(g.edit->SelAttributes()->Size(), 18);
    g.select(3, 4);
    EXPECT_TRUE(g.edit->SelAttributes()->Style().Contains(fsBold));
    // Each attribute must end with its own run: the bold word is not red, and further down the red
    // word is not bold.
    EXPECT_NE(g.edit->SelAttributes()->Color(), clRed);
    g.select(8, 3);
    EXPECT_EQ(g.edit->SelAttributes()->Color(), clRed);
    EXPECT_FALSE(g.edit->SelAttributes()->Style().Contains(fsBold));
}

TEST(RichEdit, LoadsRtfWrittenByAnotherProgramAndPlainText)
{
    Fixture f;
    QFile file(QString(TAVIK_TEST_DIR) + "/gui/fixtures/libreoffice_sample.rtf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    load(f.edit, file.readAll());
    EXPECT_GT(f.edit->Lines()->Count(), 1);
    EXPECT_FALSE(f.edit->Text().IsEmpty());
    EXPECT_FALSE(f.edit->Text().qt().contains("\\"));   // no control words leak into the text

    // Bytes that are not RTF are text in the system code page.
    load(f.edit, QByteArray("\xcb\xce\xcc\xe5 plain"));
    // Two bytes make one Chinese character here, so the result depends on a system code page that
    // reads these four bytes as 宋体.
    EXPECT_EQ(f.edit->Text(), "宋体 plain");
}

TEST(RichEdit, CharFormatMessagesUseTwips)
{
    Fixture f;
    f.edit->Text = "abcdef";
    f.select(2, 2);
    CHARFORMATW cf;
    // The mask names the fields that count. With CFM_BOLD in it, a clear CFE_BOLD bit would switch
    // bold off rather than leave it alone.
    cf.dwMask = CFM_SIZE | CFM_BOLD | CFM_COLOR;
    cf.yHeight = 300;   // 15 pt
    cf.dwEffects = CFE_BOLD;
    cf.crTextColor = unsigned(clBlue);
    EXPECT_EQ(f.edit->Perform(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf)), 1);
    EXPECT_EQ(f.edit->SelAttributes()->Size(), 15);
    // Height is in pixels: 300 twips / 20 = 15 pt, and 15 * 96 / 72 = 20 at 96 dpi.
    EXPECT_EQ(f.edit->SelAttributes()->Height(), 20);
    EXPECT_EQ(f.edit->SelAttributes()->Color(), clBlue);

    CHARFORMATW got;
    f.edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&got));
    EXPECT_EQ(got.yHeight, 300);
    EXPECT_TRUE(got.dwEffects & CFE_BOLD);
    EXPECT_EQ(TColor(got.crTextColor), clBlue);
    // Outside the selection nothing changed.
    f.select(0, 1);
    EXPECT_FALSE(f.edit->SelAttributes()->Style().Contains(fsBold));
}

TEST(RichEdit, ParagraphFormatSetsAlignmentAndLineSpacing)
{
    Fixture f;
    f.edit->Text = "one\r\ntwo";
    // "two" covers positions 4 to 6, so 5 is inside the second paragraph. An empty selection is
    // enough, because the format applies to the whole paragraph.
    f.select(5, 0);
    PARAFORMAT2 pf;
    pf.dwMask = PFM_LINESPACING | PFM_ALIGNMENT;
    // This rule takes dyLineSpacing as an exact height, hence FixedHeight below; at 96 dpi a pixel
    // is 15 twips, so 450 / 15 = 30.
    pf.bLineSpacingRule = 4;
    pf.dyLineSpacing = 450;   // twips: 30 px
    pf.wAlignment = PFA_CENTER;
    f.edit->Perform(EM_SETPARAFORMAT, 0, LPARAM(&pf));
    EXPECT_EQ(f.edit->Paragraph()->Alignment(), taCenter);
    QTextBlockFormat b = f.edit->Document()->findBlockByNumber(1).blockFormat();
    EXPECT_EQ(b.lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_DOUBLE_EQ(b.lineHeight(), 30.0);
    // The first paragraph must have kept its own alignment before it gets a different one, so that
    // the saved RTF has to hold both.
    f.select(0, 0);
    EXPECT_EQ(f.edit->Paragraph()->Alignment(), taLeftJustify);
    f.edit->Paragraph()->Alignment = taRightJustify;
    QByteArray rtf = saved(f.edit);
    EXPECT_TRUE(rtf.contains("\\qr"));
    EXPECT_TRUE(rtf.contains("\\qc"));
}

TEST(RichEdit, DisplayLinesFollowTheFormattingRectangle)
{
    Fixture f;
    f.edit->Text = "alpha beta gamma delta epsilon zeta eta theta iota kappa\r\nshort";
    // Wide enough that nothing wraps, so the count is that of the paragraphs.
    RECT wide{0, 0, 2000, 100};
    f.edit->Perform(EM_SETRECT, 0, LPARAM(&wide));
    EXPECT_EQ(f.edit->Perform(EM_GETLINECOUNT, 0, 0), 2);
    RECT narrow{0, 0, 60, 100};
    f.edit->Perform(EM_SETRECT, 0, LPARAM(&narrow));
    int lines = int(f.edit->Perform(EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 4);
    // The line starts cut the text into the wrapped lines, in order.
    QString text = f.edit->Document()->toPlainText();
    QString joined;
    for (int i = 0; i < lines; ++i) {
        int s = int(f.edit->Perform(EM_LINEINDEX, WPARAM(i), 0));
        // The last line has no following start, so it ends with the text. A break belongs to the
        // line it ends, which is why the pieces join without adding anything.
        int e = i + 1 < lines ? int(f.edit->Perform(EM_LINEINDEX, WPARAM(i + 1), 0)) : int(text.size());
        ASSERT_GE(e, s);
        EXPECT_EQ(f.edit->Perform(EM_EXLINEFROMCHAR, 0, s), i);
        joined += text.mid(s, e - s);
    }
    EXPECT_EQ(joined, text);
    // Valid indexes run from 0 to lines - 1; one past them gives -1.
    EXPECT_EQ(f.edit->Perform(EM_LINEINDEX, WPARAM(lines), 0), -1);
}

TEST(RichEdit, FindTextHonoursCaseWholeWordsAndTheRange)
{
    Fixture f;
    // "Abc" starts at 0, "abcd" at 4 and the last "abc" at 9.
    f.edit->Text = "Abc abcd abc";
    // A length of -1 searches to the end. Otherwise the whole match must lie in the range: start 1
    // with length 6 covers 1 to 6 and just holds the match at 4 to 6, while start 5 covers 5 to 10
    // and cuts off the one at 9 to 11. Whole words pass over "abcd", which leaves 9.
    const struct {
        const char* what;
        int start, len;
        TSearchTypes opts;
        int expected;
    } rows[] = {
        {"abc", 0, -1, {}, 0},
        {"abc", 0, -1, {stMatchCase}, 4},
        {"abc", 0, -1, {stMatchCase, stWholeWord}, 9},
        {"abc", 1, 6, {}, 4},
        {"abc", 5, 6, {}, -1},
        {"xyz", 0, -1, {}, -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(f.edit->FindText(r.what, r.start, r.len, r.opts), r.expected) << r.what << " " << r.start;
}

TEST(RichEdit, OtherMessagesAreKept)
{
    Fixture f;
    // A limit of 0 turns undo off in the document and comes back as the result; a later limit
    // above 0 turns it on again.
    EXPECT_EQ(f.edit->Perform(EM_SETUNDOLIMIT, 0, 0), 0);
    EXPECT_FALSE(f.edit->Document()->isUndoRedoEnabled());
    f.edit->Perform(EM_SETUNDOLIMIT, 10, 0);
    EXPECT_TRUE(f.edit->Document()->isUndoRedoEnabled());
    f.edit->Text = "zoomed";
    f.edit->SelectAll();
    f.edit->SelAttributes()->Size = 12;
    // Measured before zooming, as the base for both comparisons below.
    double plain = f.edit->Document()->documentLayout()->documentSize().height();
    EXPECT_EQ(f.edit->Perform(EM_SETZOOM, 200, 100), 1);
    EXPECT_DOUBLE_EQ(f.edit->Zoom(), 2.0);
    double zoomed = f.edit->Document()->documentLayout()->documentSize().height();
    // Font metrics do not grow in exact proportion to the size, so the ratio gets some room.
    EXPECT_NEAR(zoomed / plain, 2.0, 0.25);
    EXPECT_EQ(f.edit->Perform(EM_SETZOOM, 1, 100), 0);   // outside the accepted ratios
    // Zero for both numbers ends the zoom, and the layout returns to its first height.
    f.edit->Perform(EM_SETZOOM, 0, 0);
    EXPECT_NEAR(f.edit->Document()->documentLayout()->documentSize().height(), plain, 0.5);
    // Starts at -1 so that a message that writes nothing cannot pass for a scroll position of 0.
    POINT p{-1, -1};
    f.edit->Perform(EM_GETSCROLLPOS, 0, LPARAM(&p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST(RichEdit, ATransparentEditShowsItsParentUnderneath)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* under = new TPanel(&form);
    under->Parent = &form;
    under->SetBounds(0, 0, 200, 200);
    under->Color = clRed;
    auto* edit = new TRichEdit(&form);
    edit->Parent = under;
    edit->SetBounds(20, 20, 100, 60);
    edit->BorderStyle = bsNone;
    edit->SetBorderStyle(bsNone);
    form.Show();
    // The edit covers x 20 to 119 and y 20 to 79 of the form, so this point is inside it. Grabbing
    // the form's widget, not the edit's, brings in what the parent paints beneath.
    auto pixel = [&] { return form.Widget()->grab().toImage().pixelColor(100, 70); };
    edit->Transparent = false;
    EXPECT_EQ(pixel(), QColor(Qt::white));
    edit->Transparent = true;
    EXPECT_EQ(pixel(), QColor(Qt::red));
    form.Hide();
}

// What a page does with the text elements it only draws: load, format,
// select, lay out and save, the edit hidden. The edit is not made for that,
// and every result is the one an edit that exists gives.
TEST(RichEdit, AHiddenEditWorksOnItsDocumentAloneWithTheSameResults)
{
    TForm form{nullptr};
    auto run = [&](bool withEditor) {
        auto* e = new TRichEdit(&form);
        // Hidden before it gets a parent, since becoming visible on a form makes the editor, and
        // the run without one would then prove nothing.
        e->Visible = false;
        e->Parent = &form;
        e->SetBounds(0, 0, 120, 60);
        if (withEditor) {
            // Asking for the editor is what makes it; this is the one step in which the two runs
            // differ.
            EXPECT_NE(e->Editor(), nullptr);
        }
        load(e, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 first line that wraps somewhere averyveryverylongwordthatcannotfitinthewidth\\par second}");
        e->SelectAll();
        e->SelAttributes()->Color = clRed;
        e->SelStart = 6;
        // Positions 6 to 9 are the word "line"; the size set next is 360 twips, or 18 pt.
        e->SelLength = 4;
        e->SelAttributes()->Style = TFontStyles{fsBold};
        CHARFORMATW cf{};
        cf.dwMask = CFM_SIZE;
        cf.yHeight = 360;
        e->Perform(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
        PARAFORMAT2 pf{};
        pf.dwMask = PFM_ALIGNMENT;
        pf.wAlignment = PFA_CENTER;
        e->Perform(EM_SETPARAFORMAT, 0, LPARAM(&pf));
        RECT r{0, 0, 100, 60};
        e->Perform(EM_SETRECT, 0, LPARAM(&r));
        e->Lines()->Add("third");
        e->SelStart = 2;
        e->SelText = "XY";
        DWORD s = 0, en = 0;
        e->Perform(EM_GETSEL, WPARAM(&s), LPARAM(&en));
        // All results become strings in one list, so a single comparison covers the RTF, the
        // selection, the wrapping and the caret.
        QStringList got{QString::fromLatin1(saved(e)), e->Text().qt(), e->SelAttributes()->Name().qt(),
                        QString::number(e->SelAttributes()->Size()), QString::number(e->SelStart()),
                        QString::number(e->SelLength()), QString::number(s) + "-" + QString::number(en),
                        QString::number(e->DisplayLineCount()), QString::number(e->DisplayLineStart(1)),
                        QString::number(int(e->Paragraph()->Alignment())), QString::number(e->CaretPos().x)};
        // Checked after the last call, so an editor made along the way by any edit or query above
        // fails the run without one.
        EXPECT_EQ(e->HasEditor(), withEditor);
        delete e;
        return got;
    };
    const QStringList lazy = run(false), made = run(true);
    EXPECT_EQ(lazy, made);
}

// The edit is made when the control is shown or its edit is asked for, and
// takes over the document, the caret and the undo steps.
TEST(RichEdit, TheEditMadeOnShowTakesOverTextCaretAndUndo)
{
    TForm form{nullptr};
    auto* e = new TRichEdit(&form);
    e->Visible = false;
    e->Parent = &form;
    e->SetBounds(0, 0, 200, 80);
    int changes = 0, selections = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    e->OnSelectionChange = [&](TObject*) { ++selections; };
    e->Text = "hello world";
    EXPECT_GT(changes, 0);
    e->SelStart = 6;
    e->SelLength = 5;
    EXPECT_GT(selections, 0);
    // Replaces "world", which leaves the caret at 6 + 5 = 11, the value expected once the editor
    // exists.
    e->SelText = "there";
    ASSERT_FALSE(e->HasEditor());

    e->Visible = true;
    ASSERT_TRUE(e->HasEditor());
    // The editor must use this very document and not a copy, because a QTextDocument holds the
    // undo steps itself.
    EXPECT_EQ(e->Editor()->document(), e->Document());
    EXPECT_TRUE(e->Editor()->isVisibleTo(form.ClientWidget()));  // the form itself is not shown
    EXPECT_EQ(e->SelStart(), 11);
    // The caret belongs to the widget's cursor and not to the document, so sharing the document
    // alone would leave it at 0.
    EXPECT_EQ(e->Editor()->textCursor().position(), 11);
    e->Undo();
    // Takes back the replacement made before there was an editor.
    EXPECT_EQ(e->Text(), "hello world");

    // Asked for by its widget: the same.
    auto* g = new TRichEdit(&form);
    g->Visible = false;
    g->Parent = &form;
    g->Text = "abc";
    g->SelStart = 2;
    ASSERT_NE(g->Widget(), nullptr);
    EXPECT_EQ(static_cast<QTextEdit*>(g->Widget())->textCursor().position(), 2);
    EXPECT_EQ(g->Widget()->parentWidget(), form.ClientWidget());
}

}  // namespace
