// The page paint box's mouse: shapes drawn with the four tools, the rubber
// band that selects, and the cursor marks on the rulers, all through mouse
// events on the page as a user gives them.
#include <cmath>

#include "base/i18.h"
#include "designer/tests/shape_window.h"
#include "model/draw_tools.h"
#include "model/myimage.h"
#include "model/mycode.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "vcl/valedit.h"

namespace {

using shapetest::ShapeWindow;

QImage pixels(TPaintBox* box) { return box->BackingImage().convertToFormat(QImage::Format_RGB32); }

TEST_F(ShapeWindow, ToolButtonsAndMenuItemsChooseTheToolForTheNextDrag)
{
    struct Row {
        TSpeedButton* button;
        TMenuItem* item;
        int shape;
    };
    const Row rows[] = {{form->LineButton, form->Nline, 1},
                        {form->RectButton, form->Nrect, 2},
                        {form->EllipseButton, form->Ncircle, 3},
                        {form->CRectButton, form->Nrectround, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shape);
        form->shape = -1;
        Screen->Cursor = crDefault;
        r.button->Click();
        EXPECT_EQ(form->shape, r.shape);
        EXPECT_EQ(Screen->Cursor(), crCross);
        form->shape = -1;
        r.item->Click();
        EXPECT_EQ(form->shape, r.shape);
    }
    // The select tool button abandons a shape drag under way.
    form->RectButton->Click();
    guitest::press(form->Image1, 100, 100);
    ASSERT_EQ(form->m_bDraw, 1);
    form->SButtonselect->Click();
    EXPECT_EQ(form->m_bDraw, 0);
    EXPECT_EQ(form->shape, -1);
    EXPECT_EQ(form->line, nullptr);
    EXPECT_TRUE(form->SButtonselect->Down);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    guitest::release(form->Image1, 100, 100);
}

// One drag with a tool: press, the moves, the release, each with or without
// Shift. The element's box and kind follow from the drag alone.
struct DragRow {
    const char* what;
    TSpeedButton* TSmartForm::*tool;
    TPoint from, to;
    bool shiftMoving, shiftReleasing;
    TRect box;  // left, top, width, height (as Right, Bottom)
    TLineShape kind;
};

const DragRow dragRows[] = {
    {"a click with the line tool", &TSmartForm::LineButton, {100, 100}, {100, 100}, false, false, {96, 96, 8, 8}, lsHorLine},
    {"a click with Shift", &TSmartForm::LineButton, {100, 100}, {100, 100}, true, true, {96, 96, 8, 8}, lsHorLine},
    {"a click with the rectangle tool", &TSmartForm::RectButton, {100, 100}, {100, 100}, false, false, {96, 96, 8, 8}, lsRect},
    {"a horizontal line", &TSmartForm::LineButton, {100, 100}, {200, 100}, false, false, {100, 96, 100, 8}, lsHorLine},
    {"a vertical line", &TSmartForm::LineButton, {100, 100}, {100, 160}, false, false, {96, 100, 8, 60}, lsVertLine},
    {"bottom-right to top-left", &TSmartForm::LineButton, {200, 200}, {100, 150}, false, false, {100, 150, 100, 50}, lsLeftDiagonal},
    {"bottom-left to top-right", &TSmartForm::LineButton, {100, 200}, {200, 150}, false, false, {100, 150, 100, 50}, lsRightDiagonal},
    {"a line with Shift goes horizontal", &TSmartForm::LineButton, {100, 100}, {180, 130}, true, true, {100, 96, 80, 8}, lsHorLine},
    {"equal legs with Shift go vertical", &TSmartForm::LineButton, {100, 100}, {140, 140}, true, true, {96, 100, 8, 40}, lsVertLine},
    {"a square", &TSmartForm::RectButton, {100, 100}, {200, 140}, true, true, {100, 100, 40, 40}, lsSquare},
    {"Shift let go before the button", &TSmartForm::RectButton, {100, 100}, {200, 140}, true, false, {100, 100, 40, 40}, lsRect},
    {"a square dragged up and left", &TSmartForm::RectButton, {200, 200}, {100, 160}, true, true, {160, 160, 40, 40}, lsSquare},
    {"a tall square", &TSmartForm::RectButton, {100, 100}, {130, 200}, true, true, {100, 100, 30, 30}, lsSquare},
    {"an ellipse", &TSmartForm::EllipseButton, {100, 100}, {220, 160}, false, false, {100, 100, 120, 60}, lsEllipse},
    {"a circle", &TSmartForm::EllipseButton, {100, 100}, {220, 160}, true, true, {100, 100, 60, 60}, lsCircle},
    {"a rounded rectangle", &TSmartForm::CRectButton, {100, 100}, {220, 160}, false, false, {100, 100, 120, 60}, lsRoundRect},
    {"a rounded square", &TSmartForm::CRectButton, {100, 100}, {220, 160}, true, true, {100, 100, 60, 60}, lsRoundSquare},
};

TEST_F(ShapeWindow, ADragMakesTheShapeOfItsToolKindAndBox)
{
    bl = 1;
    int n = 0;
    TMyShape* square = nullptr;
    for (const DragRow& r : dragRows) {
        SCOPED_TRACE(r.what);
        (form.get()->*r.tool)->Click();
        const Qt::KeyboardModifiers moving = r.shiftMoving ? Qt::ShiftModifier : Qt::NoModifier;
        pressat(r.from.x, r.from.y, moving);
        // Half way, then the end: the band follows each move.
        if (r.to.x != r.from.x || r.to.y != r.from.y) {
            guitest::drag(form->Image1, (r.from.x + r.to.x) / 2, (r.from.y + r.to.y) / 2, moving);
            guitest::drag(form->Image1, r.to.x, r.to.y, moving);
        }
        guitest::release(form->Image1, r.to.x, r.to.y, r.shiftReleasing ? Qt::ShiftModifier : Qt::NoModifier);

        auto* s = dynamic_cast<TMyShape*>(form->FindComponent("shape" + IntToStr(n++)));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Parent, page);
        EXPECT_EQ(s->Left(), r.box.Left);
        EXPECT_EQ(s->Top(), r.box.Top);
        EXPECT_EQ(s->Width(), r.box.Right);
        EXPECT_EQ(s->Height(), r.box.Bottom);
        EXPECT_EQ(s->FShape, r.kind);
        EXPECT_TRUE(s->FTransparent);
        // A straight line is painted through the middle of its box: on the
        // pressed row (or column), also for a click.
        if (r.kind == lsHorLine || r.kind == lsVertLine) {
            const QImage shot = s->Widget()->grab().toImage();
            const QPoint on = r.kind == lsHorLine ? QPoint(s->Width() / 2, r.from.y - s->Top())
                                                  : QPoint(r.from.x - s->Left(), s->Height() / 2);
            EXPECT_EQ(QColorToTColor(shot.pixelColor(on)), clBlack);
        }
        const bool rounded = r.kind == lsRoundRect || r.kind == lsRoundSquare;
        EXPECT_EQ(s->Fx3, rounded ? 8 : 0);
        EXPECT_EQ(form->ValueListEditor1->RowHeights[5], rounded ? 18 : 0);
        // Selected alone, with its events, and the select tool back.
        EXPECT_EQ(selection(), std::vector<TControl*>{s});
        EXPECT_TRUE(bool(s->OnMouseDown));
        EXPECT_TRUE(bool(s->OnResize));
        EXPECT_EQ(form->shape, -1);
        EXPECT_EQ(form->m_bDraw, 0);
        EXPECT_EQ(form->line, nullptr);
        EXPECT_TRUE(form->SButtonselect->Down);
        EXPECT_TRUE(form->selarrow);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        // Each row draws on an empty page.
        if (r.kind == lsSquare && !square) square = s;
        else delete s;
    }
    // A box kind is measured in millimetres from where it was drawn, and
    // making it is no undo step.
    ASSERT_NE(square, nullptr);
    EXPECT_NEAR(square->x, form->screentomm(100, true) - form->OriginX, 0.0005);
    EXPECT_NEAR(square->w, form->screentomm(40, true), 0.0005);
    EXPECT_TRUE(undolist->IsUndoEmpty());
}

TEST_F(ShapeWindow, ANewShapeTakesTheNextFreeNameAndIsNotSelectedWithTheSelectToolUp)
{
    element<TMyShape>("shape0", 10, 10, 20, 20);
    element<TMyShape>("shape1", 10, 40, 20, 20);
    form->selarrow = false;
    form->LineButton->Click();
    pressat(300, 300);
    guitest::drag(form->Image1, 400, 300);
    guitest::release(form->Image1, 400, 300);
    auto* s = dynamic_cast<TMyShape*>(form->FindComponent("shape2"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(form->picid, 1);
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(form->selarrow);
    // A release with no drag under way only gives the select tool back.
    const int before = page->ControlCount();
    form->EllipseButton->Click();
    form->Image1MouseUp(form->Image1, mbLeft, TShiftState(), 50, 50);
    EXPECT_EQ(page->ControlCount(), before);
    EXPECT_EQ(form->shape, -1);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// A page painted as the program paints it: silver ground, a white sheet.
class PaintedPage : public ShapeWindow {
protected:
    void SetUp() override
    {
        ShapeWindow::SetUp();
        form->Image1->OnPaint = [this](TObject*) {
            ++paints;
            TCanvas* c = form->Image1->Canvas();
            c->Brush->Style = bsSolid;
            c->Brush->Color = clSilver;
            c->FillRect(Rect(0, 0, form->Image1->Width(), form->Image1->Height()));
            c->Brush->Color = clWhite;
            c->FillRect(Rect(60, 20, 700, 900));
        };
        form->Image1->Invalidate();
        QApplication::processEvents();
        paints = 0;
        before = pixels(form->Image1);
    }
    int paints = 0;
    QImage before;
};

TEST_F(PaintedPage, BandsAreDrawnOnThePageWithoutRepaintsAndLeaveItAsItWas)
{
    auto* top = new TImage(form.get());
    top->Parent = form->ScrollBox1;
    top->SetBounds(0, 0, 800, 30);
    top->Canvas()->Brush->Color = TColor(0xEEEEEE);
    top->Canvas()->FillRect(Rect(0, 0, 800, 30));
    form->Image2 = top;
    const QImage ruler = top->Picture()->Bitmap()->image().copy();
    for (TSpeedButton* tool : {form->SButtonselect, form->RectButton, form->LineButton, form->EllipseButton,
                               form->CRectButton}) {
        SCOPED_TRACE(tool->Name().toStdString());
        if (tool != form->SButtonselect) tool->Click();
        pressat(40, 10);   // from the ground onto the sheet
        guitest::drag(form->Image1, 150, 120);
        QApplication::processEvents();
        const QImage during = pixels(form->Image1);
        EXPECT_NE(during, before);  // the band shows at once
        guitest::drag(form->Image1, 300, 260, Qt::ShiftModifier);
        guitest::drag(form->Image1, 250, 200);
        QApplication::processEvents();
        guitest::release(form->Image1, 250, 200);
        QApplication::processEvents();
        EXPECT_EQ(pixels(form->Image1), before);
        EXPECT_EQ(paints, 0);
    }
    // A click with the select tool draws nothing either.
    pressat(80, 80);
    guitest::release(form->Image1, 80, 80);
    EXPECT_EQ(pixels(form->Image1), before);
    EXPECT_EQ(top->Picture()->Bitmap()->image(), ruler);
    EXPECT_EQ(form->Image1->Canvas()->Pen->Style, psSolid);
    EXPECT_EQ(form->Image1->Canvas()->Pen->Mode, pmCopy);
    EXPECT_EQ(form->Image1->Canvas()->Brush->Style, bsSolid);
}

TEST_F(ShapeWindow, TheBandSelectsTheElementsWhollyInsideIt)
{
    // Selected first, so the handle stands before the elements made later.
    auto* outside = element<TMyImage>("SIMAGE1", 500, 500, 40, 40);
    form->StretchHandle1->Attach(outside);
    auto* touching = element<TMyImage>("SIMAGE2", 100, 100, 50, 50);  // on the left and top edges
    auto* cornered = element<TQrCode>("QRCODE1", 250, 150, 50, 50);   // on the right and bottom edges
    auto* over = element<TMyCode>("BARCODE1", 160, 100, 50, 101);     // one pixel below the band
    auto* text = element<TRichImage>("seditimage1", 140, 120, 30, 20);
    auto* editor = element<TMyTrans>("sedit1", 140, 120, 30, 20);
    auto* curve = element<TCurveImage>("curve1", 120, 160, 20, 20);
    auto* dots = element<TWeCode>("wecode1", 200, 120, 20, 20);
    auto* line = element<TMyShape>("shape1", 180, 110, 10, 10);
    (void)over, (void)editor, (void)curve, (void)dots;
    ASSERT_EQ(selection().size(), 1u);

    // Dragged either way, the band is the same box.
    for (TPoint from : {TPoint(100, 100), TPoint(300, 200)}) {
        const TPoint to = from.x == 100 ? TPoint(300, 200) : TPoint(100, 100);
        pressat(from.x, from.y);
        guitest::drag(form->Image1, to.x, to.y);
        guitest::release(form->Image1, to.x, to.y);
        EXPECT_EQ(selection(), (std::vector<TControl*>{touching, cornered, text, line}));
        EXPECT_EQ(form->StretchHandle1->Parent, page);
        EXPECT_TRUE(form->StretchHandle1->Visible);
    }
    // An empty band still drops the selection.
    pressat(600, 20);
    guitest::drag(form->Image1, 650, 60);
    guitest::release(form->Image1, 650, 60);
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(form->StretchHandle1->Visible);
}

TEST_F(ShapeWindow, TheBandPassesTheLeftAndTopEdgesButStopsAtTheRightAndBottom)
{
    auto* corner = element<TMyImage>("SIMAGE1", 0, 0, 30, 30);
    const int W = form->Image1->Width(), H = form->Image1->Height();
    pressat(40, 40);
    guitest::drag(form->Image1, -40, -30);
    ASSERT_NE(form->line, nullptr);
    EXPECT_EQ(form->line->m_ptMove.x, -40);
    EXPECT_EQ(form->line->m_ptMove.y, -30);
    guitest::drag(form->Image1, W + 50, H + 60);
    EXPECT_EQ(form->line->m_ptMove.x, W);
    EXPECT_EQ(form->line->m_ptMove.y, H);
    guitest::drag(form->Image1, -5, -5);
    guitest::release(form->Image1, -5, -5);
    EXPECT_EQ(selection(), std::vector<TControl*>{corner});
}

TEST_F(ShapeWindow, ATextBeingEditedShowsItsPictureBeforeTheBandAndABorderedEditorIsLeftAlone)
{
    auto* picture = element<TRichImage>("seditimage1", 300, 300, 80, 30);
    auto* edit = element<TMyTrans>("sedit1", 300, 300, 80, 30);
    edit->Image = picture;
    picture->myedit = edit;
    edit->Text = "abc";
    auto* bordered = element<TMyTrans>("richedit1", 20, 400, 80, 30);
    ASSERT_TRUE(picture->rendered().isNull());
    for (TMyTrans* active : {edit, bordered}) {
        SCOPED_TRACE(active->Name().toStdString());
        form->ActiveControl = active;
        ASSERT_EQ(form->ActiveControl(), active);
        pressat(10, 10);
        guitest::drag(form->Image1, 60, 60);
        guitest::release(form->Image1, 60, 60);
        EXPECT_EQ(form->m_bDraw, 0);
    }
    EXPECT_FALSE(picture->rendered().isNull());
}

TEST_F(ShapeWindow, WithAlignmentLinesOnTheRulersMarkThePointer)
{
    auto ruler = [&](TWinControl* box, int w, int h) {
        auto* r = new TImage(form.get());
        r->Parent = box;
        r->SetBounds(0, 0, w, h);
        r->Canvas()->Brush->Color = TColor(0xEEEEEE);
        r->Canvas()->FillRect(Rect(0, 0, w, h));
        return r;
    };
    form->Image2 = ruler(form->ScrollBox1, 1200, 30);
    form->Image3 = ruler(form->ScrollBox2, 25, 2200);
    const TColor ground = TColor(0xEEEEEE);
    auto top = [&](int x, int y) { return TColor(form->Image2->Canvas()->Pixels[x][y]); };
    auto side = [&](int x, int y) { return TColor(form->Image3->Canvas()->Pixels[x][y]); };

    form->align = 0;
    guitest::drag(form->Image1, 50, 60, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(top(50, 5), ground);

    form->align = 1;
    curPoint = TPoint(-6000, -6000);  // no mark drawn yet
    guitest::drag(form->Image1, 50, 60, Qt::NoModifier, Qt::NoButton);
    EXPECT_NE(top(50, 5), ground);
    EXPECT_EQ(top(50, 18), ground);  // 16 pixels long
    EXPECT_NE(side(5, 60), ground);
    // The next move takes the old marks off.
    guitest::drag(form->Image1, 80, 90, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(top(50, 5), ground);
    EXPECT_EQ(side(5, 60), ground);
    EXPECT_NE(top(80, 5), ground);
    EXPECT_NE(side(5, 90), ground);
    // On a scrolled page the mark stands where the ruler shows the pointer.
    page->VertScrollBar()->Position = 40;
    const int scrolled = page->VertScrollBar()->Position;
    ASSERT_GT(scrolled, 0);
    // The paint box stays at the box's client origin (the page lookup puts it there).
    form->Image1->SetBounds(0, 0, form->Image1->Width(), form->Image1->Height());
    guitest::drag(form->Image1, 80, 100, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(side(5, 90), ground);
    EXPECT_NE(side(5, 100 + scrolled), ground);
    EXPECT_EQ(side(5, 100), ground);
    // A move with the button held draws no marks.
    pressat(80, 100);
    guitest::drag(form->Image1, 120, 100);
    EXPECT_EQ(top(120, 5), ground);
    guitest::release(form->Image1, 120, 100);
    EXPECT_EQ(form->Image2->Canvas()->Pen->Mode, pmCopy);
}

}  // namespace
