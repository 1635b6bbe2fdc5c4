// Outline and fill colours from the colour window, transparent fill and the
// line-style box, for the one selected element of the kinds each acts on.
#include "designer/tests/canvas_window.h"
#include "dialogs/dialog_forms.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/qrcode.h"

namespace {

using canvastest::CanvasWindow;

// The colour window answering at once with what the test chose.
class AnsweringColorForm : public TColorForm {
public:
    using TColorForm::TColorForm;
    // Answers without a modal loop, so a click on a colour button runs to its end inside the test.
    // The count lets a test prove that the window was not opened at all.
    int ShowModal() override
    {
        ++shown;
        return answer;
    }
    int answer = mrOk;
    int shown = 0;
};

class ColourBoxes : public CanvasWindow {
protected:
    void SetUp() override
    {
        CanvasWindow::SetUp();
        saved = ColorForm;
        savedcustom = CustomizedColor;
        colours = std::make_unique<AnsweringColorForm>(nullptr);
        custom = std::make_unique<TCustomizedColor>(nullptr);
        ColorForm = colours.get();
        CustomizedColor = custom.get();
    }
    // The globals go back before the base class tears down, so nothing there reaches the test's
    // forms. The forms themselves live on until the fixture is destroyed.
    void TearDown() override
    {
        ColorForm = saved;
        CustomizedColor = savedcustom;
        CanvasWindow::TearDown();
    }
    void choosergb(TColor c)
    {
        colours->colortype = 1;
        colours->color = c;
    }
    // The screen colour is given apart from the four percentages, so a test can tell which of the
    // two a property was filled from.
    void choosecmyk(int c, int m, int y, int k, TColor screen)
    {
        colours->colortype = 2;
        colours->val1 = c, colours->val2 = m, colours->val3 = y, colours->val4 = k;
        colours->color = screen;
    }
    TColorForm* saved = nullptr;
    TCustomizedColor* savedcustom = nullptr;
    std::unique_ptr<AnsweringColorForm> colours;
    std::unique_ptr<TCustomizedColor> custom;
};

TEST_F(ColourBoxes, OutlineColourStringsTakeTheColoursBytesInOrder)
{
    auto* s = place<TMyShape>(100, 100, 80, 40);
    s->SetShape(lsRect);
    TRichImage* p = placetext(300, 100);
    custom->SpotEdt->Text = "PANTONE 185 C";
    struct Case {
        int type;
        // A TColor holds blue, green and red from the high byte to the low one: 0x00332211 is red
        // 0x11 = 17, green 0x22 = 34 and blue 0x33 = 51, hence "17_34_51".
        TColor color;
        const char* text;
        // Stands for two results at once: the element's colour type becomes 2 instead of 1, and
        // the spot name is stored instead of an empty string.
        bool spot;
    } cases[] = {
        {1, TColor(0x00332211), "17_34_51", false},   // red is the lowest byte
        {0, TColor(0x000000FF), "255_0_0", false},    // nothing chosen yet: RGB
        {3, TColor(0x00FF0000), "0_0_255", false},    // a pattern: RGB of its colour
        {2, TColor(0x00FFFFFF), "10_20_30_40", true}, // CMYK: the percentages and the spot name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        colours->colortype = c.type;
        colours->color = c.color;
        // The percentages are set for every case, so the three cases that are not CMYK also show
        // that they are ignored there.
        colours->val1 = 10, colours->val2 = 20, colours->val3 = 30, colours->val4 = 40;
        pick(s);
        form->SpeedButton2->Click();
        EXPECT_EQ(s->FColor, c.text);
        EXPECT_EQ(s->FColorType, c.spot ? 2 : 1);
        // The pen takes the window's screen colour in every case. In the CMYK case it is white,
        // although the text says "10_20_30_40".
        EXPECT_EQ(s->FPen->Color, c.color);
        EXPECT_EQ(s->fspotcolor, c.spot ? "PANTONE 185 C" : "");
        pick(p);
        form->SpeedButton2->Click();
        EXPECT_EQ(p->Lcolor, c.text);
        EXPECT_EQ(p->LColorType, c.spot ? 2 : 1);
        EXPECT_EQ(p->linecolor, c.color);
        EXPECT_EQ(p->lspotcolor, c.spot ? "PANTONE 185 C" : "");
    }
}

TEST_F(ColourBoxes, OnAQrCodeOutlineColoursTheFindersAndFillTheModules)
{
    auto* q = place<TQrCode>(200, 150, 80, 80);
    q->caption = "colours";
    // Kept from before the first click, to show that the outline button leaves the colour of the
    // modules alone.
    const String fore = q->forecolor;
    pick(q);
    choosergb(TColor(0x000000FF));
    form->SpeedButton2->Click();
    EXPECT_EQ(q->squarecolor, "255_0_0");
    EXPECT_EQ(q->SquareColor, TColor(0x000000FF));
    EXPECT_EQ(q->forecolor, fore);
    choosecmyk(100, 0, 0, 0, TColor(0x00FFFF00));
    form->BackButton->Click();
    EXPECT_EQ(q->forecolor, "100_0_0_0");
    EXPECT_EQ(q->ForeColor, TColor(0x00FFFF00));
    EXPECT_EQ(q->BackColor, clWhite);
    EXPECT_EQ(q->squarecolor, "255_0_0");
}

TEST_F(ColourBoxes, APatternKeepsTheFillAndASolidColourClearsIt)
{
    auto* s = place<TMyShape>(100, 100, 80, 40);
    s->SetShape(lsRect);
    // A known fill and transparency set beforehand: both have to survive the choice of a pattern.
    s->setbrgb(1, 2, 3);
    s->SetTransparent(true);
    pick(s);
    colours->colortype = 3;
    colours->pattern = "p.bmp";
    colours->xlines = 4, colours->ylines = 5;
    form->BackButton->Click();
    EXPECT_EQ(s->pattern, "p.bmp");
    EXPECT_EQ(s->xlines, 4);
    EXPECT_EQ(s->ylines, 5);
    EXPECT_TRUE(s->FTransparent);
    EXPECT_EQ(s->BColor, "1_2_3");
    // The window opens on the shape's pattern; a cancel changes nothing.
    colours->pattern = "";
    colours->answer = mrCancel;
    choosergb(TColor(0x00102030));
    form->BackButton->Click();
    // The pattern was emptied just before the click, so "p.bmp" can only have been loaded from the
    // shape, and that happens even when the window is then cancelled.
    EXPECT_EQ(colours->pattern, "p.bmp");
    EXPECT_EQ(s->BColor, "1_2_3");
    colours->answer = mrOk;
    // The colour chosen for the cancelled click is still set and now goes through: 0x00102030 is
    // red 0x30 = 48, green 0x20 = 32, blue 0x10 = 16.
    form->BackButton->Click();
    EXPECT_EQ(s->pattern, "");
    EXPECT_FALSE(s->FTransparent);
    EXPECT_EQ(s->BColor, "48_32_16");
    EXPECT_EQ(s->FBrush->Color, TColor(0x00102030));
    EXPECT_EQ(s->bspotcolor, "");
    // Nothing chosen in the window: the custom editor's red, green and blue.
    colours->colortype = 0;
    custom->Redt->Text = "255";
    custom->Gedt->Text = "128";
    custom->Bedt->Text = "1";
    form->BackButton->Click();
    EXPECT_EQ(s->BColor, "255_128_1");
    // The editor's numbers are packed with red lowest: 255 is 0xFF, 128 is 0x80 and 1 is 0x01,
    // which gives 0x000180FF. The window's own colour is updated too, not just the shape's.
    EXPECT_EQ(colours->color, TColor(0x000180FF));
    EXPECT_EQ(form->StretchHandle1->GetChildControl(0), s);
}

TEST_F(ColourBoxes, TwoTransparentClicksRestoreTheStart)
{
    auto* s = place<TMyShape>(100, 100, 80, 40);
    s->SetShape(lsRect);
    TRichImage* p = placetext(300, 100);
    pick(s);
    form->TransButton1->Click();
    EXPECT_TRUE(s->FTransparent);
    form->TransButton1->Click();
    EXPECT_FALSE(s->FTransparent);
    pick(p);
    form->TransButton1->Click();
    EXPECT_TRUE(p->hollow);
    form->TransButton1->Click();
    EXPECT_FALSE(p->hollow);
}

TEST_F(ColourBoxes, TheLineStyleBoxHasOneItemPerPenStyle)
{
    ASSERT_EQ(form->ComboBoxEx1->ItemsEx()->Count(), 5);
    EXPECT_EQ(form->ComboBoxEx1->ItemIndex, 0);
    auto* s = place<TMyShape>(100, 100, 80, 40);
    s->SetShape(lsRect);
    pick(s);
    // Indexed by the position in the box, so item 2 is psDashDotDot and item 4 is psDash.
    // Reordering the box's items means reordering this list.
    const TPenStyle styles[] = {psSolid, psDot, psDashDotDot, psDashDot, psDash};
    // In this order each choice differs from the style before it, so a handler that did nothing
    // would fail at once. It ends on item 0, which leaves the pen solid for the check below.
    for (int item : {4, 2, 1, 3, 0}) {
        form->ComboBoxEx1->ItemIndex = item;
        form->ComboBoxEx1Change(form->ComboBoxEx1);
        EXPECT_EQ(s->FPen->Style, styles[item]) << item;
    }
    // With no item chosen there is no style to look up, and the pen has to be solid afterwards.
    form->ComboBoxEx1->ItemIndex = -1;
    form->ComboBoxEx1Change(form->ComboBoxEx1);
    EXPECT_EQ(s->FPen->Style, psSolid);
}

TEST_F(ColourBoxes, CommandsActOnlyOnOneElementOfTheirKinds)
{
    auto* a = place<TMyShape>(100, 100, 80, 40);
    TRichImage* b = placetext(300, 100);
    auto* i = place<TMyImage>(100, 300, 80, 40);
    choosergb(TColor(0x000000FF));
    const String before = a->FColor;
    pick(a);
    pick(b, Qt::ShiftModifier);
    ASSERT_EQ(form->StretchHandle1->GetChildCount(), 2);
    // With two elements selected none of the three buttons may act, although each element alone
    // would accept them.
    for (TSpeedButton* button : {form->SpeedButton2, form->BackButton, form->TransButton1}) button->Click();
    EXPECT_EQ(a->FColor, before);
    EXPECT_FALSE(a->FTransparent);
    EXPECT_FALSE(b->hollow);
    pick(i);
    for (TSpeedButton* button : {form->SpeedButton2, form->BackButton, form->TransButton1}) button->Click();
    EXPECT_EQ(form->control, i);
    // Covers both rounds of clicks: the selection is checked before the window opens, so the user
    // is not asked for a colour that would go nowhere.
    EXPECT_EQ(colours->shown, 0);
}

}  // namespace
