// The selection handle driven by simulated mouse and keys.
#include "model/stretch_handle.h"

#include "testsupport/gui_test_app.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"

namespace {

using guitest::drag;
using guitest::press;
using guitest::release;

// A design page: a scroll box with two images; a press on an image attaches
// it to the handle, as the main window's image handler does.
struct Page {
    TForm form{nullptr};
    TScrollBox* box = new TScrollBox(&form);
    TStretchHandle* handle = new TStretchHandle(&form);
    TImage* a = new TImage(&form);
    TImage* b = new TImage(&form);
    int handleUps = 0, handleClicks = 0;

    Page()
    {
        form.SetBounds(0, 0, 700, 500);
        box->Parent = &form;
        box->AutoScroll = false;
        box->SetBounds(0, 0, 600, 400);
        for (TImage* i : {a, b}) {
            i->Parent = box;
            i->OnMouseDown = [this](TObject* s, TMouseButton, TShiftState, int, int) {
                handle->Attach(static_cast<TControl*>(s));
            };
        }
        a->SetBounds(100, 100, 50, 40);
        b->SetBounds(200, 150, 30, 30);
        handle->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++handleUps; };
        handle->OnClick = [this](TObject*) { ++handleClicks; };
        form.Show();
    }
    ~Page() { form.Hide(); }
    // Presses on the handle at a client point and moves by (dx, dy) with the
    // button held, then releases there.
    void dragHandle(int x, int y, int dx, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(handle, x, y, mods);
        drag(handle, x + dx / 2, y + dy / 2, mods);
        drag(handle, x + dx, y + dy, mods);
        release(handle, x + dx, y + dy, mods);
    }
};

TEST(StretchHandle, APressOnAControlHandsTheDragToTheHandleWhichMovesItByThePointersDelta)
{
    Page p;
    press(p.a, 10, 10);
    ASSERT_EQ(p.handle->GetChildCount(), 1);
    EXPECT_EQ(p.handle->BoundsRect(), Bounds(98, 98, 55, 45));
    EXPECT_EQ(GetCaptureControl(), p.handle);
    drag(p.a, 11, 11);   // the first move is where the dead zone is measured from
    drag(p.a, 20, 20);   // beyond it: the drag starts here
    drag(p.a, 40, 50);
    // The band shows the controls' new place, inside the handle's margins.
    EXPECT_EQ(p.box->FocusRects(), std::vector<TRect>{Rect(120, 130, 170, 170)});
    release(p.a, 40, 50);
    EXPECT_EQ(p.a->BoundsRect(), Bounds(120, 130, 50, 40));
    EXPECT_EQ(p.handle->BoundsRect(), Bounds(118, 128, 55, 45));
    EXPECT_TRUE(p.box->FocusRects().empty());
    EXPECT_EQ(p.handleUps, 1);
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST(StretchHandle, GripsResizeByThePointersDelta)
{
    Page p;
    p.handle->Attach(p.a);
    const struct {
        int x, y;   // a point on the grip, handle client coordinates
        int dx, dy;
        TRect expected;
    } rows[] = {
        {53, 43, 10, 20, Bounds(100, 100, 60, 60)},    // bottom-right
        {2, 2, -10, -5, Bounds(90, 95, 70, 65)},       // top-left
        {37, 68, 33, 7, Bounds(90, 95, 70, 72)},       // bottom: the width stays
        {73, 38, -20, 0, Bounds(90, 95, 50, 72)},      // right
    };
    for (const auto& r : rows) {
        // Hovering picks the grip (the first move after a press only sets the dead zone).
        drag(p.handle, 30, 30, Qt::NoModifier, Qt::NoButton);
        drag(p.handle, r.x, r.y, Qt::NoModifier, Qt::NoButton);
        p.dragHandle(r.x, r.y, r.dx, r.dy);
        EXPECT_EQ(p.a->BoundsRect(), r.expected) << r.x << "," << r.y;
        EXPECT_EQ(p.handle->BoundsRect(), Bounds(r.expected.Left - 2, r.expected.Top - 2, r.expected.Width() + 5,
                                                 r.expected.Height() + 5));
    }
}

TEST(StretchHandle, GridSnapsTheControlsEdges)
{
    Page p;
    p.handle->Attach(p.a);
    p.handle->SnapToGrid = true;
    EXPECT_EQ(p.handle->GridX, 8);
    const struct {
        int childLeft, dx;
        int expectedLeft;
    } rows[] = {{100, 36, 136}, {100, -63, 32}, {100, -2, 96}, {5, -8, 0}, {100, 0, 96}};
    for (const auto& r : rows) {
        p.a->Left = r.childLeft;
        p.handle->Detach();
        p.handle->Attach(p.a);
        p.handle->MouseDown(mbLeft, TShiftState{ssLeft}, 20, 20);
        TRect m = p.handle->GetModifiedRect(20 + r.dx, 20);
        EXPECT_EQ(m.Left + 2, r.expectedLeft) << r.childLeft << " " << r.dx;
        EXPECT_EQ(m.Top + 2, 96);
        p.handle->MouseUp(mbLeft, TShiftState(), 20, 20);
    }
    // Sizes snap as sizes; nothing gets smaller than the 5-pixel box.
    p.a->SetBounds(100, 100, 50, 40);
    p.handle->Detach();
    p.handle->Attach(p.a);
    drag(p.handle, 30, 30, Qt::NoModifier, Qt::NoButton);
    drag(p.handle, 53, 43, Qt::NoModifier, Qt::NoButton);
    p.handle->MouseDown(mbLeft, TShiftState{ssLeft}, 53, 43);
    TRect m = p.handle->GetModifiedRect(53 + 13, 43 - 100);
    EXPECT_EQ(m.Right - 5, 56);   // 50 + 13 snapped
    EXPECT_EQ(m.Bottom, 5);
}

TEST(StretchHandle, ShiftKeepsTheBoxProportions)
{
    Page p;
    p.handle->Attach(p.a);   // handle 55 x 45
    p.dragHandle(20, 20, 20, 5, Qt::ShiftModifier);
    // The larger relative motion wins: dy = rnd(20 * 45 / 55) = 16.
    EXPECT_EQ(p.a->BoundsRect(), Bounds(120, 116, 50, 40));
}

TEST(StretchHandle, ThePressPointsDeadZone)
{
    Page p;
    p.handle->Attach(p.a);
    p.dragHandle(20, 20, 3, 2);   // released within 4 pixels
    EXPECT_EQ(p.a->BoundsRect(), Bounds(100, 100, 50, 40));
    EXPECT_EQ(p.handleUps, 0);
    EXPECT_EQ(p.handleClicks, 1);
    // A band drawn on the way does not stay behind.
    EXPECT_TRUE(p.box->FocusRects().empty());
    p.dragHandle(20, 20, 4, 0);
    EXPECT_EQ(p.a->BoundsRect(), Bounds(104, 100, 50, 40));
    EXPECT_EQ(p.handleUps, 1);
}

TEST(StretchHandle, DraggingPastTheParentsEdgeStopsThere)
{
    Page p;
    p.handle->Attach(p.b);   // handle at (198, 148)
    p.dragHandle(10, 10, 1000, 1000);
    // The pointer stops at the box's edge (600, 400): the offset is (592 - 208, 392 - 158).
    EXPECT_EQ(p.b->Left(), 200 + (600 - 198 - 10));
    EXPECT_EQ(p.b->Top(), 150 + (400 - 148 - 10));
}

TEST(StretchHandle, ArrowKeysWithExactlyCtrlMoveAndWithExactlyShiftResize)
{
    Page p;
    QApplication::setActiveWindow(p.form.Widget());
    // A click on an element selects it and gives the handle the focus, so the
    // keys typed next reach it.
    press(p.a, 5, 5);
    release(p.a, 5, 5);
    ASSERT_EQ(p.handle->GetChildCount(), 1);
    EXPECT_TRUE(p.handle->Focused());
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        TRect expected;
    } rows[] = {
        {Qt::Key_Right, Qt::ControlModifier, Bounds(101, 100, 50, 40)},
        {Qt::Key_Up, Qt::ControlModifier, Bounds(101, 99, 50, 40)},
        {Qt::Key_Down, Qt::ShiftModifier, Bounds(101, 99, 50, 41)},
        {Qt::Key_Left, Qt::ShiftModifier, Bounds(101, 99, 49, 41)},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, Bounds(101, 99, 49, 41)},
        {Qt::Key_Right, Qt::NoModifier, Bounds(101, 99, 49, 41)},
    };
    for (const auto& r : rows) {
        guitest::key(p.handle, r.key, r.mods);
        EXPECT_EQ(p.a->BoundsRect(), r.expected) << r.key << " " << int(r.mods);
    }
    EXPECT_EQ(p.handle->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST(StretchHandle, SeveralControlsMoveTogetherAndAClickInTheGapReachesTheControlUnderIt)
{
    Page p;
    auto* under = new TPanel(&p.form);
    under->Parent = p.box;
    under->SetBounds(160, 105, 20, 20);
    TPoint got(-1, -1);
    under->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { got = TPoint(x, y); };
    p.handle->Attach(p.a);
    p.handle->Attach(p.b);
    EXPECT_EQ(p.handle->BoundsRect(), Rect(98, 98, 233, 183));
    // A press in the gap between the two goes to the panel, in its coordinates.
    press(p.handle, 165 - 98, 110 - 98);
    release(p.handle, 165 - 98, 110 - 98);
    EXPECT_EQ(got, TPoint(5, 5));
    p.dragHandle(10, 10, 7, 9);
    EXPECT_EQ(p.a->BoundsRect(), Bounds(107, 109, 50, 40));
    EXPECT_EQ(p.b->BoundsRect(), Bounds(207, 159, 30, 30));

    // A control on another parent starts a new selection.
    auto* other = new TImage(&p.form);
    other->Parent = &p.form;
    other->SetBounds(620, 10, 20, 20);
    p.handle->Attach(other);
    EXPECT_EQ(p.handle->GetChildCount(), 1);
    EXPECT_EQ(p.handle->Parent(), &p.form);
}

TEST(StretchHandle, AttachRulesAndTheChildList)
{
    Page p;
    TForm f(nullptr);
    EXPECT_THROW(p.handle->Attach(&f), EBadChild);
    EXPECT_EQ(p.handle->GetChildControl(-1), nullptr);
    EXPECT_EQ(p.handle->GetChildControl(0), nullptr);
    p.handle->Attach(p.a);
    p.handle->Attach(p.a);   // twice counts once
    EXPECT_EQ(p.handle->GetChildCount(), 1);
    EXPECT_THROW(p.handle->GetChildControl(1), EListError);
    EXPECT_TRUE(p.handle->Visible());
    EXPECT_TRUE(p.handle->Enabled());
    // The handle stays in front of the controls it restacks.
    p.handle->Attach(p.b);
    p.handle->SendToBack();
    int n = p.box->ControlCount();
    EXPECT_EQ(p.box->Controls[n - 1], p.handle);
    EXPECT_EQ(p.box->Controls[0], p.b);   // each went to the back in list order
    EXPECT_EQ(p.box->Controls[1], p.a);
    p.handle->ReleaseChild(p.a);
    EXPECT_EQ(p.handle->BoundsRect(), Bounds(198, 148, 35, 35));
    p.handle->ReleaseChild(p.b);
    EXPECT_FALSE(p.handle->Visible());
    EXPECT_EQ(p.handle->Parent(), nullptr);
    p.handle->Attach(p.a);
    p.handle->Detach();
    EXPECT_EQ(p.handle->GetChildCount(), 0);
    EXPECT_EQ(p.handle->Width(), 24);
    EXPECT_FALSE(p.handle->Enabled());
}

}  // namespace
