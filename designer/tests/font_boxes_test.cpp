// The font size box: the unit added to a typed size, sizes applied to the
// texts being edited (twips for fractions) and to selected text pictures and
// curve texts, their character formatting and stored rich text kept, the
// pictures growing but never shrinking; typed text that is no number refused.
#include "designer/property_commands.h"
#include "designer/tests/canvas_window.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "vcl/messages.h"
#include "model/mytrans.h"

namespace {

using canvastest::CanvasWindow;

const char* const face = "DejaVu Sans";

class FontBoxes : public CanvasWindow {
protected:
    // The face box as the user sets it after selecting (a press on a text
    // shows the text's own face there).
    void chooseface() { form->ComboBox1->Text = face; }
    void press(WideChar key) { form->ComboBox2->OnKeyPress(form->ComboBox2, key); }
    void typesize(const String& text)
    {
        form->ComboBox2->Text = text;
        press(13);
    }
    // A text whose first two characters are bold and red.
    TRichImage* richtext(int x, int y, const String& text)
    {
        TRichImage* p = placetext(x, y);
        TMyTrans* e = p->myedit;
        e->Text = text;
        e->SelStart = 0;
        e->SelLength = 2;
        e->SelAttributes()->Style = TFontStyles{fsBold};
        e->SelAttributes()->Color = clRed;
        e->SelLength = 0;
        e->rtf = AnsiString::FromBytes(e->Rtf()).toUnicode();
        return p;
    }
    static void expectrun(TCustomRichEdit* re, int points, const char* what)
    {
        SCOPED_TRACE(what);
        re->SelStart = 0;
        re->SelLength = 1;
        EXPECT_TRUE(re->SelAttributes()->Style().Contains(fsBold));
        EXPECT_EQ(re->SelAttributes()->Color(), clRed);
        EXPECT_EQ(re->SelAttributes()->Name(), face);
        EXPECT_EQ(GetRichEditSelFontHeight(re), points * 20);
        re->SelStart = 4;
        re->SelLength = 1;
        EXPECT_FALSE(re->SelAttributes()->Style().Contains(fsBold));
        EXPECT_EQ(re->SelAttributes()->Name(), face);
        EXPECT_EQ(GetRichEditSelFontHeight(re), points * 20);
    }
};

TEST_F(FontBoxes, ASizeReachesTheSelectedTextsWithTheirFormattingKept)
{
    TRichImage* a = richtext(100, 100, "Bold text");
    TRichImage* b = richtext(300, 100, "Re plain");
    auto* curve = place<TCurveImage>(100, 300);
    auto* code = place<TMyCode>(300, 300);
    const int codewidth = code->Width;
    // The change handler stays quiet while the size is applied, and stays.
    int changes = 0;
    a->myedit->OnChange = [&changes](TObject*) { ++changes; };
    pick(a);
    pick(b, Qt::ShiftModifier);
    pick(curve, Qt::ShiftModifier);
    pick(code, Qt::ShiftModifier);
    chooseface();
    form->ComboBox2->Text = "10 pt";
    form->ComboBox2Select(form->ComboBox2);
    for (TRichImage* p : {a, b}) {
        TMyTrans* e = p->myedit;
        EXPECT_EQ(e->fontsize, "10");
        expectrun(e, 10, "editor");
        TRichEdit stored(nullptr);
        stored.SetRtf(AnsiString(e->rtf).bytes());
        expectrun(&stored, 10, "stored rich text");
    }
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(a->myedit->OnChange);
    EXPECT_DOUBLE_EQ(curve->fontsize, 10);
    EXPECT_EQ(code->Width, codewidth);
    EXPECT_EQ(form->wordflag, 0);
}

TEST_F(FontBoxes, WithTheRecordShownTheTemplatesTextTakesTheSizeApart)
{
    TRichImage* p = richtext(100, 100, "Template");
    TMyTrans* e = p->myedit;
    e->Text = "Record value";   // what the preview shows
    form->OpenPreview->Enabled = false;
    pick(p);
    chooseface();
    form->ComboBox2->Text = "12 pt";
    form->ComboBox2Select(form->ComboBox2);
    EXPECT_EQ(String(e->Text), "Record value");
    EXPECT_EQ(GetRichEditSelFontHeight(e), 240);
    TRichEdit stored(nullptr);
    stored.SetRtf(AnsiString(e->rtf).bytes());
    EXPECT_EQ(String(stored.Text), "Template");
    expectrun(&stored, 12, "template");
}

TEST_F(FontBoxes, TypedSizesGetTheirUnitAndFractionsGoInTwips)
{
    TRichImage* p = placetext(100, 100);
    TMyTrans* e = p->myedit;
    // Editing in place: no selection, the editor visible on the page.
    e->Visible = true;
    form->StretchHandle1->Detach();
    for (int textmode : {0, 1}) {
        SCOPED_TRACE(textmode);
        form->textmode = textmode;
        e->fontsize = "9";
        e->SelectAll();
        typesize("10.5");
        EXPECT_EQ(String(form->ComboBox2->Text), "10.5 pt");
        EXPECT_EQ(e->fontsize, textmode == 0 ? "10.5" : "9");
        e->SelectAll();
        EXPECT_EQ(GetRichEditSelFontHeight(e), 210);
        EXPECT_EQ(form->transource, e);
        EXPECT_EQ(form->fontflag, 0);
    }
    form->textmode = 0;
    typesize("12");
    EXPECT_EQ(String(form->ComboBox2->Text), "12 pt");
    EXPECT_EQ(e->fontsize, "12");
}

TEST_F(FontBoxes, TextThatIsNoSizeIsRefused)
{
    TRichImage* p = placetext(100, 100);
    pick(p);
    p->myedit->fontsize = "9";
    typesize("1.2.3");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], geti18("301").toStdString());
    EXPECT_EQ(p->myedit->fontsize, "9");
    // Keys other than digits, the point, backspace and Enter are dropped.
    boxes.clear();
    for (WideChar k : {WideChar('a'), WideChar('-'), WideChar(' ')}) {
        WideChar key = k;
        form->ComboBox2->OnKeyPress(form->ComboBox2, key);
        EXPECT_EQ(key, 0);
    }
    EXPECT_EQ(boxes.size(), 3u);
    boxes.clear();
    for (WideChar k : {WideChar('7'), WideChar('.'), WideChar(8)}) {
        WideChar key = k;
        form->ComboBox2->OnKeyPress(form->ComboBox2, key);
        EXPECT_EQ(key, k);
    }
    EXPECT_TRUE(boxes.empty());
    // A call while one runs does nothing and ends the run's mark.
    form->wordflag = 11;
    form->ComboBox2->Text = "20 pt";
    form->ComboBox2Select(form->ComboBox2);
    EXPECT_EQ(form->wordflag, 0);
    EXPECT_EQ(p->myedit->fontsize, "9");
}

TEST_F(FontBoxes, PicturesGrowForLargerSizesAndNeverShrink)
{
    TRichImage* flat = placetext(100, 100);
    TRichImage* upright = placetext(400, 100);
    upright->myedit->degree = 90;
    upright->SetBounds(400, 100, 30, 120);
    pick(flat);
    pick(upright, Qt::ShiftModifier);
    form->ComboBox2->Text = "2 pt";
    form->ComboBox2Select(form->ComboBox2);
    EXPECT_EQ(flat->GetHeight(), 30);
    EXPECT_EQ(upright->GetWidth(), 30);
    form->ComboBox2->Text = "72 pt";
    form->ComboBox2Select(form->ComboBox2);
    EXPECT_GT(flat->GetHeight(), 90);
    EXPECT_EQ(flat->GetWidth(), 120);
    EXPECT_GT(upright->GetWidth(), 90);
    EXPECT_EQ(upright->GetHeight(), 120);
    EXPECT_NEAR(flat->h, form->screentomm(int(flat->GetHeight() / 1.2), false), 0.3);
}

TEST_F(FontBoxes, AFaceReachesTheSelectedTextsAndTheirStoredText)
{
    TRichImage* p = richtext(100, 100, "Bold text");
    auto* curve = place<TCurveImage>(100, 300);
    pick(p);
    pick(curve, Qt::ShiftModifier);
    form->ComboBox2->Text = "10";
    chooseface();
    form->ActiveControl = form->ComboBox1;
    WideChar enter = 13;
    form->ComboBox1->OnKeyPress(form->ComboBox1, enter);
    EXPECT_EQ(String(form->ComboBox2->Text), "10 pt");
    EXPECT_EQ(p->myedit->fontname, face);
    EXPECT_EQ(curve->fontname, face);
    expectrun(p->myedit, 10, "editor");
    TRichEdit stored(nullptr);
    stored.SetRtf(AnsiString(p->myedit->rtf).bytes());
    expectrun(&stored, 10, "stored rich text");
    EXPECT_EQ(form->fontflag, 0);
}

TEST_F(FontBoxes, TheLineWidthBoxSetsAShapesPenOrATextsOutline)
{
    auto* s = place<TMyShape>(100, 100, 80, 40);
    s->SetShape(lsRect);
    TRichImage* p = placetext(300, 100);
    pick(s);
    form->ComboBoxEx1->ItemIndex = 4;
    form->LineStyle->Text = "2";
    WideChar enter = 13;
    form->LineStyle->OnKeyPress(form->LineStyle, enter);
    EXPECT_EQ(String(form->LineStyle->Text), "2 pt");
    EXPECT_DOUBLE_EQ(s->pen_width, 2);
    EXPECT_EQ(s->FPen->Width, form->mmtoscreen(2 * float(2 * 25.4 / 72), true));
    EXPECT_EQ(s->FPen->Style, psDash);
    // "No line" clears the pen; on a text it removes the outline.
    form->LineStyle->Text = geti18("331");
    form->LineStyleSelect(form->LineStyle);
    EXPECT_EQ(s->FPen->Style, psClear);
    pick(p);
    p->pathwidth = 3;
    form->LineStyleSelect(form->LineStyle);
    EXPECT_DOUBLE_EQ(p->pathwidth, 0);
    form->LineStyle->Text = "0.5 pt";
    form->LineStyleSelect(form->LineStyle);
    EXPECT_DOUBLE_EQ(p->pathwidth, 0.5);
    // A typed width that is no number is refused; two elements are left alone.
    form->LineStyle->Text = "x2";
    form->LineStyle->OnKeyPress(form->LineStyle, enter);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], geti18("301").toStdString());
    EXPECT_DOUBLE_EQ(p->pathwidth, 0.5);
    pick(s);
    pick(p, Qt::ShiftModifier);
    form->LineStyle->Text = "1 pt";
    form->LineStyleSelect(form->LineStyle);
    EXPECT_DOUBLE_EQ(s->pen_width, 2);
    EXPECT_DOUBLE_EQ(p->pathwidth, 0.5);
}

TEST_F(FontBoxes, FontNamesFromTheFileBesideTheProgram)
{
    // As a Windows editor saves it: in the system code page.
    folder.write("fontnames.ini",
                 "simsun^宋体\r\nno caret\r\na^b^c\r\nx^" + QString(face) + "\r\nkai^楷体\r\ndup^宋体\r\n", true);
    TStrings* items = form->ComboBox1->Items();
    auto count = [items](const String& name) {
        int n = 0;
        for (int i = 0; i < items->Count(); ++i) n += items->Get(i) == name;
        return n;
    };
    const int before = items->Count(), hadface = count(face);
    form->TimerFont->Enabled = true;
    form->TimerFontTimer(form->TimerFont);
    EXPECT_FALSE(form->TimerFont->Enabled);
    // Lines of exactly two parts add their second part once; others nothing.
    EXPECT_EQ(count("宋体"), 1);
    EXPECT_EQ(count("楷体"), 1);
    EXPECT_EQ(count(face), 1);
    EXPECT_EQ(count("b"), 0);
    EXPECT_EQ(items->Count(), before + 2 + (hadface ? 0 : 1));
}

TEST_F(FontBoxes, ASelectionsHeightSetsTheExactSpacingOfItsLine)
{
    TRichImage* p = placetext(100, 100);
    TMyTrans* e = p->myedit;
    e->Text = "abc\r\nde";
    form->transource = e;
    // The largest character of the first line is the one set to 20 points
    // (the line spacing adds the face's 10 % of design.ini); the second
    // line is left alone.
    e->SelStart = 1;
    e->SelLength = 1;
    SetRichEditSelFontHeight(e, 400);
    EXPECT_EQ(e->SelStart, 1);
    EXPECT_EQ(e->SelLength, 1);
    EXPECT_EQ(GetRichEditSelFontHeight(e), 400);
    PARAFORMAT2 pf;
    e->Perform(EM_GETPARAFORMAT, 0, LPARAM(&pf));
    EXPECT_EQ(pf.bLineSpacingRule, 4);
    EXPECT_EQ(pf.dyLineSpacing, 400 + 400 * getspace(e->SelAttributes()->Name(), form.get()) / 100);
    e->SelStart = 5;
    e->SelLength = 1;
    EXPECT_NE(GetRichEditSelFontHeight(e), 400);
}

TEST_F(FontBoxes, TypingAFaceHoldsTheSelectionEventOffForAWhile)
{
    ASSERT_TRUE(form->ComboBox1->OnSelect);
    WORD key = 'A';
    form->ComboBox1->OnKeyDown(form->ComboBox1, key, TShiftState());
    EXPECT_FALSE(form->ComboBox1->OnSelect);
    EXPECT_TRUE(form->Timer23->Enabled);
    EXPECT_EQ(form->Timer23->Interval, 2000u);
    form->Timer23->OnTimer()(form->Timer23);
    EXPECT_TRUE(form->ComboBox1->OnSelect);
    EXPECT_FALSE(form->Timer23->Enabled);
}

}  // namespace
