// Showing the code property dialog for the selected element: each code kind
// opens with its own pages, groups and values, and the colour grids hold the
// element's colours, bounded to their 256 cells.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include "designer/tests/canvas_window.h"
#include "dialogs/bardatabind.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/qrcode.h"

namespace {

// Each test places an element on the canvas, sets its fields directly, selects it and runs the
// dialog's FormShow handler, then compares the dialog's controls and colour arrays with those
// fields. Nothing is confirmed here, so only the direction from element to dialog is exercised.
// The dialog is reached through the global BardataBind and keeps its contents between two shows,
// which is why some tests write values into its boxes first and check whether FormShow replaces or
// keeps them. Selection has to come before FormShow, because the handler gets no element passed to
// it.
class CodeLoad : public canvastest::CanvasWindow {
protected:
    // The count check makes sure that the click selected this element and nothing else. A failing
    // ASSERT leaves only this helper, before FormShow runs; the calling test carries on, so its
    // later failures may just be a consequence of this one.
    void show(TControl* element)
    {
        pick(element);
        ASSERT_EQ(form->StretchHandle1->GetChildCount(), 1);
        BardataBind->FormShow(BardataBind);
    }
    TBardataBind* d() { return BardataBind; }
};

TEST_F(CodeLoad, OneDimensionalCodeFillsTheBarcodePage)
{
    auto* c = place<TMyCode>(100, 100, 200, 80);
    c->FBarcodeType = 8;
    c->FFont->Name = "DejaVu Sans";
    c->fontsize = 10.5;
    c->ForeColor = 0x0000FF;
    // The numeric colour and its text form are separate fields, and the test expects both to reach
    // the dialog.
    c->forecolor = "0_100_100_0";
    c->hasText = false;
    c->upcscale = true;
    c->thin = 0.4;
    // With autothin at 0 the narrow-bar box shows the stored 0.4 and can be edited. AutoCheck is
    // still expected to be ticked, so it does not mirror autothin.
    c->autothin = 0;
    c->autoerr = true;
    c->BarcodeAlign = 2;
    c->offsetx1 = 1.25;
    c->horizscaling = 90;
    c->offseth = 0.5;
    c->cols = 3;
    c->rows = 2;
    // Six distinct values, 0x10 to 0x60, fill the 3 by 2 grid set above, so a swapped or skipped
    // cell shows up in the comparison.
    for (int i = 0; i < 6; ++i) c->codecolorarr[i] = TColor(0x10 * (i + 1));
    c->codecolor = "0_0_0_100:1_0_0_0:2_0_0_0:3_0_0_0:4_0_0_0:5_0_0_0";
    show(c);
    EXPECT_EQ(d()->BarType->ItemIndex, 8);
    EXPECT_TRUE(d()->BarType->Enabled);
    EXPECT_TRUE(d()->TabSheet1->TabVisible);
    EXPECT_FALSE(d()->TabSheet2->TabVisible);
    EXPECT_EQ(d()->BarFont->Text, String("DejaVu Sans"));
    EXPECT_EQ(d()->BarfontSize->Text, String("10.5"));
    EXPECT_EQ(d()->BarColor, TColor(0x0000FF));
    EXPECT_EQ(d()->barcolor, String("0_100_100_0"));
    EXPECT_FALSE(d()->BarShowfont->Checked);
    EXPECT_TRUE(d()->BarUpcScale->Checked);
    EXPECT_EQ(d()->NarrowValue->Text, String("0.4"));
    EXPECT_TRUE(d()->NarrowValue->Enabled);
    EXPECT_TRUE(d()->AutoCheck->Checked);
    EXPECT_EQ(d()->AlignBox->ItemIndex, 2);
    EXPECT_EQ(d()->offsetx1->Text, String("1.25"));
    EXPECT_EQ(d()->Horizscaling->Text, String("90"));
    EXPECT_EQ(d()->offseth->Text, String("0.5"));
    EXPECT_EQ(d()->CodeColNum->Text, String("3"));
    EXPECT_EQ(d()->CodeRowNum->Text, String("2"));
    EXPECT_EQ(d()->CodeColorGrid->ColCount, 3);
    EXPECT_EQ(d()->CodeColorGrid->RowCount, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d()->codecolorarr[i], TColor(0x10 * (i + 1)));
    EXPECT_EQ(d()->codecolor, c->codecolor);
    // These three are the reverse of what a PDF417 element gets: GroupBox1 is open, while
    // GroupBox3 and the rows box are closed.
    EXPECT_TRUE(d()->GroupBox1->Enabled);
    EXPECT_FALSE(d()->GroupBox3->Enabled);
    EXPECT_FALSE(d()->rows->Enabled);
}

TEST_F(CodeLoad, PdfCodeLocksTheTypeAndKeepsBoxesForZeroCounts)
{
    auto* c = place<TMyCode>(100, 100, 200, 80);
    c->FBarcodeType = kPdf417Type;
    c->rows = 0, c->cols = 0, c->PDF417ECLevel = 0;
    // Marker values, written before the dialog is shown: a zero count in the element must leave
    // 11, 12 and 3 standing rather than overwrite them with 0.
    d()->rows->Text = "11", d()->cols->Text = "12", d()->MaskLevel->Text = "3";
    show(c);
    EXPECT_FALSE(d()->BarType->Enabled);
    EXPECT_FALSE(d()->GroupBox1->Enabled);
    EXPECT_TRUE(d()->GroupBox2->Enabled);
    EXPECT_TRUE(d()->NarrowValue->Enabled);
    EXPECT_TRUE(d()->GroupBox3->Enabled);
    EXPECT_TRUE(d()->rows->Enabled);
    EXPECT_EQ(d()->rows->Text, String("11"));
    EXPECT_EQ(d()->cols->Text, String("12"));
    EXPECT_EQ(d()->MaskLevel->Text, String("3"));
    // The same element with nonzero counts now replaces the markers, which shows that the boxes
    // were kept because of the zeros and not because they are never filled.
    c->rows = 6, c->cols = 4, c->PDF417ECLevel = 2;
    show(c);
    EXPECT_EQ(d()->rows->Text, String("6"));
    EXPECT_EQ(d()->cols->Text, String("4"));
    EXPECT_EQ(d()->MaskLevel->Text, String("2"));
}

TEST_F(CodeLoad, DrugCodeShowsItsTypeLockedWithTheTextOn)
{
    auto* m = place<TMonCode>(100, 100, 200, 80);
    m->fontname = "DejaVu Sans Mono";
    m->fontsize = "7";
    m->thin = 0.3;
    // Automatic width wins over the stored 0.3: the box is expected to read 0.2 and to be locked.
    m->autothin = 1;
    // Cleared beforehand so that the tick found afterwards must come from FormShow and not from an
    // earlier state.
    d()->BarShowfont->Checked = false;
    show(m);
    EXPECT_EQ(d()->BarType->ItemIndex, 12);
    EXPECT_FALSE(d()->BarType->Enabled);
    EXPECT_TRUE(d()->BarType->Visible);
    EXPECT_EQ(d()->BarFont->Text, String("DejaVu Sans Mono"));
    EXPECT_EQ(d()->BarfontSize->Text, String("7"));
    EXPECT_TRUE(d()->BarShowfont->Checked);
    EXPECT_FALSE(d()->BarShowfont->Enabled);
    // Automatic narrow bars.
    EXPECT_EQ(d()->NarrowValue->Text, String("0.2"));
    EXPECT_FALSE(d()->NarrowValue->Enabled);
}

TEST_F(CodeLoad, QrCodeBringsItsColoursAndEffect)
{
    auto* q = place<TQrCode>(100, 100, 120, 120);
    q->randomnum = 5;
    for (int i = 0; i < 5; ++i) q->randomcolorarr[i] = TColor(0x100 * (i + 1));
    q->randomcolor = "1_0_0:2_0_0:3_0_0:4_0_0:5_0_0";
    q->cols = 4, q->rows = 4;
    for (int i = 0; i < 16; ++i) q->crosscolorarr[i] = TColor(i + 1);
    // Deliberately not a list of colours: the text has to arrive unchanged, while the sixteen
    // cells are filled from crosscolorarr.
    q->crosscolor = "cross";
    q->GradientColor = 0x00FF00, q->gradientcolor = "0_255_0", q->GradientDirect = 1;
    q->BackColor = 0xEEEEEE, q->backcolor = "238_238_238";
    // The number holds red in its lowest byte, the text lists red first: 0x33, 0x22, 0x11 are 51,
    // 34, 17.
    q->ForeColor = 0x112233, q->forecolor = "51_34_17";
    q->SquareColor = 0x445566, q->squarecolor = "102_85_68";
    q->color_colname = "colour";
    q->shapetype = 3;
    q->Level = 2;
    q->qrtype = qrrandom;
    q->gs1 = 1;
    show(q);
    EXPECT_TRUE(d()->TabSheet2->TabVisible);
    EXPECT_FALSE(d()->TabSheet1->TabVisible);
    EXPECT_FALSE(d()->BarType->Visible);
    EXPECT_TRUE(d()->GroupBox6->Enabled);
    EXPECT_EQ(d()->ColorGrid->ColCount, 5);
    EXPECT_EQ(d()->ColorNum->Text, String("5"));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d()->colorarr[i], TColor(0x100 * (i + 1)));
    EXPECT_EQ(d()->CrossColorGrid->ColCount, 4);
    EXPECT_EQ(d()->CrossColorGrid->RowCount, 4);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d()->crosscolorarr[i], TColor(i + 1)) << i;
    EXPECT_EQ(d()->randomcolor, q->randomcolor);
    EXPECT_EQ(d()->crosscolor, String("cross"));
    EXPECT_EQ(d()->gradientcolor, String("0_255_0"));
    EXPECT_EQ(d()->GradientBox->ItemIndex, 1);
    EXPECT_EQ(d()->backcolor, String("238_238_238"));
    EXPECT_EQ(d()->ForeColor, TColor(0x112233));
    EXPECT_EQ(d()->forecolor, String("51_34_17"));
    EXPECT_EQ(d()->squarecolor, String("102_85_68"));
    EXPECT_EQ(d()->ColBox->Text, String("colour"));
    EXPECT_TRUE(d()->RadioShape3->Checked);
    EXPECT_EQ(d()->LevelBox->ItemIndex, 2);
    EXPECT_TRUE(d()->RandomRadio->Checked);
    EXPECT_TRUE(d()->QrcodeCheck->Checked);
    // Stays available for this kind, whereas a TRandQr element disables it.
    EXPECT_TRUE(d()->NormalRadio->Enabled);
    EXPECT_FALSE(d()->GroupBox3->Enabled);
    EXPECT_FALSE(d()->PageControl2->Enabled);
}

TEST_F(CodeLoad, RandomQrOpensInRandomOrCrossModeOnly)
{
    // Only qrrandom selects the random effect; the other three types, normal and gradient
    // included, are expected to open as cross.
    const std::pair<int, bool> cases[] = {{qrrandom, true}, {qrnormal, false}, {qrgradient, false}, {qrcross, false}};
    for (const auto& [type, random] : cases) {
        auto* r = place<TRandQr>(100, 100, 120, 120);
        r->qrtype = type;
        r->randomnum = 3;
        // The last cell in use is checked in both arrays: index 2 of 3 random colours, and index 5
        // of the 2 by 3 cross grid.
        r->ramdomcolorarr[2] = 0xABCDEF;
        r->cols = 2, r->rows = 3;
        r->crosscolorarr[5] = 0x123456;
        r->Level = 3;
        show(r);
        EXPECT_EQ(d()->RandomRadio->Checked, random) << type;
        EXPECT_EQ(d()->CrossRadio->Checked, !random) << type;
        // The chosen effect's handler enables its own group again.
        EXPECT_EQ(d()->GroupBox6->Enabled, random) << type;
        EXPECT_EQ(d()->GroupBox9->Enabled, !random) << type;
        EXPECT_FALSE(d()->NormalRadio->Enabled);
        EXPECT_FALSE(d()->QrcodeCheck->Enabled);
        EXPECT_EQ(d()->colorarr[2], TColor(0xABCDEF));
        EXPECT_EQ(d()->crosscolorarr[5], TColor(0x123456));
        EXPECT_EQ(d()->LevelBox->ItemIndex, 3);
    }
}

TEST_F(CodeLoad, DataMatrixShowsItsOwnPage)
{
    auto* m = place<TMatrxCode>(100, 100, 120, 120);
    m->forecolor = "0_0_0_100";
    m->ForeColor = 0x202020;
    m->ver = 27;
    // A text field here, unlike the numeric gs1 of TQrCode; "1" selects MatrixRadio2 and "0"
    // MatrixRadio1.
    m->gs1 = "1";
    show(m);
    EXPECT_TRUE(d()->Datamatrix->TabVisible);
    EXPECT_FALSE(d()->TabSheet1->TabVisible);
    EXPECT_FALSE(d()->TabSheet2->TabVisible);
    EXPECT_EQ(d()->VersionCombo->ItemIndex, 27);
    EXPECT_TRUE(d()->MatrixRadio2->Checked);
    EXPECT_EQ(d()->forecolor, String("0_0_0_100"));
    m->gs1 = "0";
    show(m);
    EXPECT_TRUE(d()->MatrixRadio1->Checked);
}

// Counts a template may carry: no grid outgrows the 256 colours it has.
TEST_F(CodeLoad, GridsFromTheElementStayWithinTheirCells)
{
    struct Case {
        int cols, rows, wantCols, wantRows;
    };
    // The expected sizes follow from limiting the columns to 1 to 256 first and then the rows to
    // 256 divided by the columns, rounded down. 16 x 26 would be 416 cells, so the rows drop to
    // 16; 300 columns become 256 and leave one row; 3 columns allow 85 rows, or 255 cells; zero
    // counts give a single cell.
    const Case cases[] = {{16, 26, 16, 16}, {16, 16, 16, 16}, {300, 2, 256, 1}, {3, 200, 3, 85}, {0, 0, 1, 1}};
    for (const Case& k : cases) {
        auto* c = place<TMyCode>(100, 100, 200, 80);
        c->FBarcodeType = 8;
        c->cols = k.cols, c->rows = k.rows;
        show(c);
        EXPECT_EQ(d()->CodeColorGrid->ColCount, k.wantCols) << k.cols << "x" << k.rows;
        EXPECT_EQ(d()->CodeColorGrid->RowCount, k.wantRows) << k.cols << "x" << k.rows;
        auto* q = place<TQrCode>(100, 100, 120, 120);
        // The column count doubles as the number of random colours, so the one-row grid also meets
        // 300 and 0.
        q->cols = k.cols, q->rows = k.rows, q->randomnum = k.cols;
        show(q);
        // For the QR grids just the upper bound is checked, not the exact shape.
        EXPECT_LE(d()->CrossColorGrid->ColCount * d()->CrossColorGrid->RowCount, 256);
        EXPECT_LE(d()->ColorGrid->ColCount, 256);
    }
}

TEST_F(CodeLoad, NothingChangesWithoutExactlyOneSelectedElement)
{
    auto* a = place<TMyCode>(100, 100, 200, 80);
    auto* b = place<TMyCode>(400, 100, 200, 80);
    a->FBarcodeType = 3;
    b->FBarcodeType = 4;
    // Markers that match neither element (types 3 and 4), so loading either one would be noticed.
    d()->BarType->ItemIndex = 9;
    d()->NarrowValue->Text = "0.77";
    pick(a);
    // Shift adds the second element to the selection instead of replacing the first.
    pick(b, Qt::ShiftModifier);
    ASSERT_EQ(form->StretchHandle1->GetChildCount(), 2);
    // Called directly, since show would select a single element and insist on a count of one.
    d()->FormShow(d());
    EXPECT_EQ(d()->BarType->ItemIndex, 9);
    EXPECT_EQ(d()->NarrowValue->Text, String("0.77"));
}

}  // namespace
