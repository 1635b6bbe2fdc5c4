// The view commands from real input: the wheel filter, scrolling, zoom about
// the pointer, real size, page stepping, the sheet's repaint, and the mirror
// and ruler-guide switches.
#include <gtest/gtest.h>

#include <string>

#include "designer/tests/canvas_window.h"
#include "vcl/menus.h"

namespace {

// Drives the designer form through real wheel events, menu clicks and handler calls, then reads
// back the zoom factor bl, the scroll positions, the active page, captions and pixels. Each test
// first puts the form in a known state with zoom() and scroll(), because bl and the scroll bars
// decide where a page point lands on screen. pagex() and pagey() turn a client point back into
// page millimetres, so a point can be compared before and after a zoom.
class View : public canvastest::CanvasWindow {
protected:
    // Setting ItemIndex is followed by a direct call of the change handler, which applies the
    // choice. A higher index is a smaller zoom: 3 gives bl 1 and 4 gives 0.75.
    void zoom(int index)
    {
        form->ComboBox3->ItemIndex = index;
        form->ComboBox3Change(form->ComboBox3);
    }
    void scroll(int h, int v)
    {
        form->Scroll0->HorzScrollBar()->Position = h;
        form->Scroll0->VertScrollBar()->Position = v;
        // Reads the positions back, so a target outside the bar's range stops here instead of
        // upsetting later sums.
        ASSERT_EQ(H(), h);
        ASSERT_EQ(V(), v);
        // The rulers follow a scroll of the user's.
        form->ScrollBox1->HorzScrollBar()->Position = h;
        form->ScrollBox2->VertScrollBar()->Position = v;
    }
    int H() const { return form->Scroll0->HorzScrollBar()->Position; }
    int V() const { return form->Scroll0->VertScrollBar()->Position; }
    // The page millimetres (from the origin, zoom 1) under a client point.
    double pagex(int px) const { return form->screentomm(px + H(), true) / bl - form->OriginX; }
    // Undoes mmtoscreen((OriginY + mm) * bl) - V(): the scroll is added first, then the zoom
    // divided out, then the origin taken off.
    double pagey(int py) const { return form->screentomm(py + V(), false) / bl - form->OriginY; }
};

TEST_F(View, TheWheelFilterAndScrolling)
{
    struct Row {
        const char* what;
        Qt::KeyboardModifiers mods;
        int delta;
        bool zoomfinish;
        double zoom;  // bl afterwards
        // Checked only where zoom is 1; the -1 in the two zooming rows is a filler.
        int dh, dv;   // scroll change
    };
    const Row rows[] = {
        {"alt half notch", Qt::AltModifier, -60, true, 1, 0, 0},
        {"alt while zooming", Qt::AltModifier, -120, false, 1, 0, 0},
        {"shift", Qt::ShiftModifier, -120, true, 1, 0, 0},
        {"shift up", Qt::ShiftModifier, 120, true, 1, 0, 0},
        {"alt shift", Qt::AltModifier | Qt::ShiftModifier, -120, true, 1, 0, 0},
        {"plain down", Qt::NoModifier, -120, true, 1, 0, 10},
        {"plain up", Qt::NoModifier, 120, true, 1, 0, -10},
        {"ctrl down", Qt::ControlModifier, -120, true, 1, 10, 0},
        {"ctrl up", Qt::ControlModifier, 120, true, 1, -10, 0},
        {"alt down: one step smaller", Qt::AltModifier, -120, true, 0.75, -1, -1},
        {"alt up: one step larger", Qt::AltModifier, 120, true, 1.5, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Every row starts again from 100 % and (100, 80), since a zooming row leaves bl changed.
        // The start also leaves room for the steps of -10.
        zoom(3);
        scroll(100, 80);
        // Set after the helpers, so the wheel event meets the row's own value. With false, a full
        // Alt notch must leave bl at 1.
        form->zoomfinish = r.zoomfinish;
        guitest::wheel(form->Scroll0, 300, 200, r.delta, r.mods);
        EXPECT_DOUBLE_EQ(bl, r.zoom);
        if (r.zoom == 1) {
            EXPECT_EQ(H(), 100 + r.dh);
            EXPECT_EQ(V(), 80 + r.dv);
        }
        // The rulers follow the page.
        EXPECT_EQ(form->ScrollBox1->HorzScrollBar()->Position, H());
        EXPECT_EQ(form->ScrollBox2->VertScrollBar()->Position, V());
    }
}

TEST_F(View, ZoomingAtOrBelowRealSizeKeepsThePagePointUnderThePointer)
{
    // (At 25 % the whole sheet fits the view, which does not scroll.)
    for (int start : {3, 4}) {  // 100 %, 75 %
        SCOPED_TRACE(start);
        zoom(start);
        // The pointer near the view's corner over the page point (100, 150) mm.
        const int px = 20, py = 30;
        // Scrolling to the point's screen position less the pointer offset puts page point (100,
        // 150) under client point (20, 30).
        scroll(form->mmtoscreen((form->OriginX + 100) * bl, true) - px,
               form->mmtoscreen((form->OriginY + 150) * bl, false) - py);
        // Measured rather than taken as 100 and 150, because scroll positions are whole pixels.
        const double x = pagex(px), y = pagey(py);
        form->zoomfinish = true;
        guitest::wheel(form->Scroll0, px, py, -120, Qt::AltModifier);
        ASSERT_EQ(form->ComboBox3->ItemIndex, start + 1);
        // One screen pixel in page millimetres at the new zoom, so it must be worked out after the
        // wheel event. At bl 0.75 a pixel spans a third more millimetres than at 1.
        const double pixel = form->screentomm(1, true) / bl + 0.0001;
        EXPECT_NEAR(pagex(px), x, pixel);
        EXPECT_NEAR(pagey(py), y, pixel);
    }
}

TEST_F(View, TheViewNeverStartsBeforeTheMarginCorner)
{
    form->LMargin = 10;
    form->TMargin = 20;
    zoom(3);
    scroll(0, 0);
    // The pointer over the grey area left of and above the page.
    form->zoomfinish = true;
    guitest::wheel(form->Scroll0, 5, 5, -120, Qt::AltModifier);
    ASSERT_DOUBLE_EQ(bl, 0.75);
    const int cornerx = form->mmtoscreen((form->OriginX + 10) * bl, true);
    const int cornery = form->mmtoscreen((form->OriginY + 20) * bl, false);
    // The margin corner ends up under the pointer at (5, 5), so the view starts 5 pixels before
    // the corner.
    EXPECT_EQ(H(), cornerx - 5);
    EXPECT_EQ(V(), cornery - 5);
    // Past real size the view goes to the corner itself.
    zoom(3);
    // This scroll and the pointer at (400, 300) are far from the corner, so the expected position
    // cannot come from either.
    scroll(123, 77);
    form->zoomfinish = true;
    guitest::wheel(form->Scroll0, 400, 300, 120, Qt::AltModifier);
    ASSERT_DOUBLE_EQ(bl, 1.5);
    EXPECT_EQ(H(), form->mmtoscreen((form->OriginX + 10) * bl, true));
    EXPECT_EQ(V(), form->mmtoscreen((form->OriginY + 20) * bl, false));
}

TEST_F(View, RealSizeAndPageStepping)
{
    // Starts away from index 3, so the click has a zoom to change.
    zoom(1);
    form->Nrealsize->Click();
    EXPECT_EQ(form->ComboBox3->ItemIndex, 3);
    EXPECT_DOUBLE_EQ(bl, 1);

    form->Ninputp->Click();
    form->Ninputp->Click();
    ASSERT_EQ(form->PageControl1->PageCount(), 3);
    struct Row {
        int from;
        bool next;
        int to;
    };
    // Stepping wraps at both ends: with three pages, next from 2 gives 0 and prior from 0 gives 2.
    const Row rows[] = {{2, true, 0}, {0, false, 2}, {0, true, 1}, {1, false, 0}};
    for (const Row& r : rows) {
        form->PageControl1->ActivePageIndex = r.from;
        (r.next ? form->Nnextpage : form->Npriorpage)->Click();
        EXPECT_EQ(form->PageControl1->ActivePageIndex, r.to) << r.from << (r.next ? " next" : " prior");
    }
}

TEST_F(View, TheSheetIsDrawnAgainWhenThePageBoxRepaints)
{
    zoom(3);
    scroll(0, 0);
    TPaintBox* sheet = form->Image1;
    const int x = form->mmtoscreen((form->OriginX + 20) * bl, true), y = form->mmtoscreen((form->OriginY + 20) * bl, false);
    sheet->Canvas()->Brush->Color = clBlack;
    sheet->Canvas()->FillRect(Rect(0, 0, sheet->Width, sheet->Height));
    // Proves the black fill reached the image, so white afterwards can only come from a redraw.
    // The mask drops the alpha byte.
    ASSERT_EQ(sheet->BackingImage().pixel(x, y) & 0xFFFFFF, 0u);
    sheet->Invalidate();
    sheet->Repaint();
    QApplication::processEvents();
    EXPECT_EQ(sheet->BackingImage().pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(paintflag, 0);
    // A release over the first page draws the sheet again too.
    sheet->Canvas()->Brush->Color = clBlack;
    sheet->Canvas()->FillRect(Rect(0, 0, sheet->Width, sheet->Height));
    ASSERT_EQ(sheet->BackingImage().pixel(x, y) & 0xFFFFFF, 0u);
    ASSERT_TRUE(form->Scroll0->OnMouseUp);
    // Called directly with no event processing after it, so the sheet must be drawn by the time
    // the handler returns.
    form->Scroll0->OnMouseUp(form->Scroll0, mbLeft, TShiftState(), x, y);
    EXPECT_EQ(sheet->BackingImage().pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(View, TheSwitchesShowTheirStateInTheCaption)
{
    struct Row {
        TMenuItem* item;
        int* state;
        const char* key;
    };
    // Each row points at the form's own switch variable, so one loop can both set it and see what
    // the click did.
    const Row rows[] = {{form->NMirror, &form->mirror, "242"}, {form->NAign, &form->align, "39"}};
    for (const Row& r : rows) {
        for (int start : {0, 1}) {
            SCOPED_TRACE(std::string(r.key) + " from " + std::to_string(start));
            *r.state = start;
            r.item->Click();
            EXPECT_EQ(*r.state, 1 - start);
            // The tick follows the new state: from 0 the click gives 1 and the caption gains it,
            // from 1 the caption is the bare text.
            EXPECT_EQ(r.item->Caption().toStdString(), (geti18(r.key) + (start == 0 ? "  √" : "")).toStdString());
            // Applies to the guide switch alone, and holds after switching on as well as off.
            if (r.state == &form->align) {
                EXPECT_EQ(curPoint.x, -6000);
            }
            r.item->Click();
            EXPECT_EQ(*r.state, start);
        }
    }
    // Starting from 1, the click switches the guides off, which must also put the pen back from
    // pmNotXor to pmCopy.
    form->align = 1;
    form->Image2->Canvas()->Pen->Mode = pmNotXor;
    form->NAign->Click();
    EXPECT_EQ(TPenMode(form->Image2->Canvas()->Pen->Mode), pmCopy);
    EXPECT_EQ(TPenMode(form->Image3->Canvas()->Pen->Mode), pmCopy);
}

}  // namespace
