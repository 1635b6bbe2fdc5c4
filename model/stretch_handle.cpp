// The selection handle.
#include "model/stretch_handle.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/element_kinds.h"
#include "vcl/forms.h"

int MinInt(int a, int b) { return a < b ? a : b; }
int MaxInt(int a, int b) { return a > b ? a : b; }

namespace {

// The integer nearest to v, halves to the even one.
int rnd(double v) { return int(std::nearbyint(v)); }

}  // namespace

// Every live handle, so that a control being freed can leave each selection
// that still points at it.
static std::vector<TStretchHandle*>& liveHandles()
{
    static std::vector<TStretchHandle*> handles;
    return handles;
}

// Compares and erases the pointer without following it, so AChild may already be in its
// destructor. A handle that loses a control this way refits its frame to the rest, or hides when
// none is left.
void TStretchHandle::ReleaseFromAll(TControl* AChild)
{
    for (TStretchHandle* h : liveHandles())
        if (h->IndexOf(AChild) >= 0) h->ReleaseChild(AChild);
}

TStretchHandle::TStretchHandle(TComponent* AOwner) : TCustomControl(AOwner)
{
    liveHandles().push_back(this);
    BaseSetBounds(0, 0, 24, 24);
    enabled_ = false;
    EnabledChanged();
    visible_ = false;
    ApplyVisibility();
    // See-through: the parent paints underneath, the handle draws only its grips.
    ControlStyle >> csOpaque;
    widget_->setAttribute(Qt::WA_NoSystemBackground);
    widget_->setAutoFillBackground(false);
    canvas_->Brush->Style = bsClear;
    canvas_->Brush->Color = clWhite;
}

TStretchHandle::~TStretchHandle()
{
    auto& all = liveHandles();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// The form check comes before the list or the bounds change, so a refused form leaves the
// selection as it was. Null or a control already attached adds nothing, yet the window is still
// recreated and the remembered pointer position cleared.
void TStretchHandle::Attach(TControl* AChild)
{
    canvas_->Brush->Color = clWhite;
    canvas_->Brush->Style = bsClear;
    if (dynamic_cast<TForm*>(AChild)) throw EBadChild("Handles can not be attached to a Form!");
    if (AChild && IndexOf(AChild) < 0) {
        // The handle lives in the coordinates of one shared parent. Detach empties the list, so
        // the next test takes the branch that adopts the new control's parent.
        if (!FChildList.empty() && AChild->GetParent() != GetParent()) Detach();
        if (!FChildList.empty()) {
            // Grows the frame to the union. With a frame at (8, 8) of 45 by 45 and a new control
            // at (100, 20) of 30 by 10, left and top stay 8, the width becomes max(50, 130) - 8 +
            // 3 = 125 and the height max(50, 30) - 8 + 3 = 45.
            int newLeft = MinInt(left_, AChild->GetLeft() - 2);
            int newTop = MinInt(top_, AChild->GetTop() - 2);
            int newWidth = MaxInt(left_ + width_ - 3, AChild->GetLeft() + AChild->GetWidth()) - newLeft + 3;
            int newHeight = MaxInt(top_ + height_ - 3, AChild->GetTop() + AChild->GetHeight()) - newTop + 3;
            // The overriding SetBounds would pass this growth on to the controls already attached
            // and move or stretch them.
            BaseSetBounds(newLeft, newTop, newWidth, newHeight);
        } else {
            SetParent(AChild->GetParent());
            FDragRect = TRect();
            SetEnabled(true);
            SetVisible(true);
            BaseSetBounds(AChild->GetLeft() - 2, AChild->GetTop() - 2, AChild->GetWidth() + 5, AChild->GetHeight() + 5);
        }
        FChildList.push_back(AChild);
        FDragStyle = dsMove;
        if (!ComponentState.Contains(csDesigning)) {
            TControl::BringToFront();
            // A press that attaches goes on as a drag of the handle; an attach
            // by a command (undo, redo, a new element) takes no capture, or
            // the next click anywhere in the window would go to the handle.
            if (GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0)
                SetCaptureControl(this);
            TakeFocus();
        }
    }
    canvas_->Brush->Color = clWhite;
    canvas_->Brush->Style = bsClear;
    RecreateWnd();
    // Zero in both means that no pointer position is known yet; MouseMove then takes the first one
    // it gets as its reference.
    FOldx = FOldy = 0;
}

// Shrinks through BaseSetBounds, so the controls stay where they are. The handle keeps its parent,
// unlike ReleaseChild, which drops it with the last control.
void TStretchHandle::Detach()
{
    FChildList.clear();
    Locked = false;
    BaseSetBounds(left_, top_, 24, 24);
    SetEnabled(false);
    SetVisible(false);
    FDragRect = TRect();
    if (GetCaptureControl() == this) ReleaseCapture();
}

void TStretchHandle::ReleaseChild(TControl* AChild)
{
    auto it = std::find(FChildList.begin(), FChildList.end(), AChild);
    if (it != FChildList.end()) FChildList.erase(it);
    if (!FChildList.empty()) {
        FitFrame();
    } else {
        Locked = false;
        SetEnabled(false);
        SetVisible(false);
        SetParent(nullptr);
        FDragRect = TRect();
    }
}

void TStretchHandle::FitFrame()
{
    if (FChildList.empty()) return;
    TControl* c = FChildList.front();
    int l = c->GetLeft() - 2, t = c->GetTop() - 2;
    int r = c->GetLeft() + c->GetWidth() + 3, b = c->GetTop() + c->GetHeight() + 3;
    for (TControl* o : FChildList) {
        l = MinInt(l, o->GetLeft() - 2);
        t = MinInt(t, o->GetTop() - 2);
        r = MaxInt(r, o->GetLeft() + o->GetWidth() + 3);
        b = MaxInt(b, o->GetTop() + o->GetHeight() + 3);
    }
    BaseSetBounds(l, t, r - l, b - t);
}

void TStretchHandle::ContinuePress(int X, int Y)
{
    FOldx = X;
    FOldy = Y;
    // The handle works in its own coordinates and the controls in the parent's, so the handle's
    // origin is added before the test. Over a gap, or while Locked, no drag begins.
    if (!Locked && PointOverChild(TPoint(X + left_, Y + top_))) {
        FDragOffset = TPoint(X, Y);
        FDragging = true;
    }
}

int TStretchHandle::IndexOf(TControl* AChild) const
{
    auto it = std::find(FChildList.begin(), FChildList.end(), AChild);
    return it == FChildList.end() ? -1 : int(it - FChildList.begin());
}

TControl* TStretchHandle::GetChildControl(int i) const
{
    if (FChildList.empty() || i < 0) return nullptr;
    if (i >= int(FChildList.size())) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
    return FChildList[size_t(i)];
}

void TStretchHandle::BringToFront()
{
    if (FChildList.empty() || Locked) return;
    for (TControl* c : FChildList) c->BringToFront();
    TControl::BringToFront();
    TakeFocus();
}

void TStretchHandle::SendToBack()
{
    if (FChildList.empty() || Locked) return;
    // Sent back in list order, so the control attached last ends lowest. The handle is raised
    // afterwards, or its grips could lie behind other controls of the parent.
    for (TControl* c : FChildList) c->SendToBack();
    TControl::BringToFront();
    TakeFocus();
}

void TStretchHandle::TakeFocus()
{
    if (visible_ && enabled_ && CanFocus()) SetFocus();
}

void TStretchHandle::SetPrimaryColor(TColor c)
{
    FPrimaryColor = c;
    Invalidate();
}

void TStretchHandle::SetSecondaryColor(TColor c)
{
    FSecondaryColor = c;
    Invalidate();
}

void TStretchHandle::SetColors(TColor primary, TColor secondary)
{
    FPrimaryColor = primary;
    FSecondaryColor = secondary;
    Invalidate();
}

void TStretchHandle::SetGridState(bool on)
{
    GridX = GridY = on ? 8 : 1;
}

// Tests each control with its 2 pixels of frame, not the handle's whole area: between two controls
// selected far apart the answer is false, and MouseDown passes the press on.
bool TStretchHandle::PointOverChild(const TPoint& p) const
{
    for (TControl* c : FChildList) {
        TRect r(c->GetLeft() - 2, c->GetTop() - 2, c->GetLeft() + c->GetWidth() + 2, c->GetTop() + c->GetHeight() + 2);
        if (r.Contains(p)) return true;
    }
    return false;
}

// The selection follows the pointer exactly, and the grid snaps the attached
// controls' edges (the handle's own edges lie 2 and 3 pixels outside them):
// left and top edges as positions, widths and heights as sizes.
TRect TStretchHandle::GetModifiedRect(int X, int Y) const
{
    const int L = left_, T = top_, W = width_, H = height_;
    const int dx = X - FDragOffset.x, dy = Y - FDragOffset.y;
    // The 2 pixels of frame come off before snapping and go back on after. With L = 8, a grid of 8
    // and dx = 5, 15 snaps to 8, so the frame starts at 6 and the control at 8.
    auto left = [&] { return XGridAdjust(L + 2 + dx) - 2; };
    auto top = [&] { return YGridAdjust(T + 2 + dy) - 2; };
    auto width = [&] { return XGridAdjust(W - 5 + dx) + 5; };
    auto height = [&] { return YGridAdjust(H - 5 + dy) + 5; };
    int l = L, t = T, w = W, h = H;
    switch (FDragStyle) {
    case dsSizeTopLeft:
        l = left();
        t = top();
        // Takes the width from the snapped left edge so that the right edge stays put: L = 8, W =
        // 45 and l = 6 give 47, and both frames end at 53.
        w = W + L - l;
        h = H + T - t;
        break;
    case dsSizeTopRight:
        t = top();
        w = width();
        h = H + T - t;
        break;
    case dsSizeBottomLeft:
        l = left();
        w = W + L - l;
        h = height();
        break;
    case dsSizeBottomRight:
        w = width();
        h = height();
        break;
    case dsSizeTop:
        t = top();
        h = H + T - t;
        break;
    case dsSizeLeft:
        l = left();
        w = W + L - l;
        break;
    case dsSizeBottom: h = height(); break;
    case dsSizeRight: w = width(); break;
    default:
        l = left();
        t = top();
        break;
    }
    if (w < 5) w = 5;
    if (h < 5) h = 5;
    return TRect(l, t, w, h);
}

void TStretchHandle::Rubberband(int X, int Y, bool show)
{
    canvas_->Brush->Color = FPrimaryColor;
    canvas_->Brush->Style = bsClear;
    TWinControl* p = GetParent();
    auto band = [](const TRect& r) {
        // Turns left, top, width and height into edges without the frame: (8, 8, 45, 45) becomes
        // (10, 10, 50, 50), the outline of the control itself.
        return TRect(r.Left + 2, r.Top + 2, r.Left + r.Right - 3, r.Top + r.Bottom - 3);
    };
    // DrawFocusRect inverts, so drawing the last band a second time takes it away. This has to
    // come before FDragRect gets the new one; an all-zero FDragRect means there is no band.
    if (FDragRect != TRect()) {
        if (p) p->DrawFocusRect(band(FDragRect));
        FDragRect = TRect();
    }
    if (show) {
        TRect r = GetModifiedRect(X, Y);
        if (p) p->DrawFocusRect(band(r));
        FDragRect = r;
    } else {
        if (p) p->Repaint();
        Repaint();
        canvas_->Brush->Color = FPrimaryColor;
        canvas_->Brush->Style = bsSolid;
    }
}

// X and Y are in the parent's coordinates. The first windowed control under the point gets the
// message, with its own origin subtracted: a point (130, 60) over a control at (100, 50) arrives
// as (30, 10). Over a control without a window, or over none, the parent gets it unchanged.
void TStretchHandle::ForwardMessage(TForwardMessage kind, TMouseButton button, TShiftState, int X, int Y)
{
    UINT msg;
    if (kind == fmMouseDown) msg = button == mbRight ? WM_RBUTTONDOWN : button == mbMiddle ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    else msg = button == mbRight ? WM_RBUTTONUP : button == mbMiddle ? WM_MBUTTONUP : WM_LBUTTONUP;
    TWinControl* p = GetParent();
    if (!p) return;
    TWinControl* target = p;
    int x = X, y = Y;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->GetControl(i);
        // Handles are passed over, as a press sent back to this one would be forwarded again
        // without end.
        if (!c->IsWindowed() || dynamic_cast<TStretchHandle*>(c)) continue;
        if (Rect(c->GetLeft(), c->GetTop(), c->GetLeft() + c->GetWidth(), c->GetTop() + c->GetHeight()).Contains(TPoint(X, Y))) {
            target = static_cast<TWinControl*>(c);
            x = X - c->GetLeft();
            y = Y - c->GetTop();
            break;
        }
    }
    SendMessage(target->Handle(), msg, 0, MAKELPARAM(x, y));
}

void TStretchHandle::DrawParentBackground()
{
    if (TWinControl* p = GetParent()) p->Invalidate();
}

void TStretchHandle::paint_control(TControl* c)
{
    if (!c) return;
    if (iskind(c, ElementKind::shape)) c->Invalidate();
    else if (iskind(c, ElementKind::richtext)) c->Repaint();
}

void TStretchHandle::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    bool wasVisible = visible_;
    if (ComponentState.Contains(csDesigning)) {
        SetVisible(false);
        BaseSetBounds(ALeft, ATop, 24, 24);
    } else if (!Locked) {
        // Hands each control the difference from the old bounds, so the handle's own must change
        // after this loop. Going from (8, 8, 45, 45) to (16, 8, 50, 45) takes a control at left 10
        // and width 40 to left 18 and width 45. Several controls grow by the same pixels, not in
        // proportion.
        for (TControl* c : FChildList)
            c->SetBounds(c->GetLeft() + ALeft - left_, c->GetTop() + ATop - top_, c->GetWidth() + AWidth - width_,
                         c->GetHeight() + AHeight - height_);
        BaseSetBounds(ALeft, ATop, AWidth, AHeight);
    }
    if (!visible_ && wasVisible) SetVisible(true);
}

void TStretchHandle::Paint()
{
    auto square = [&](int l, int t) { canvas_->FillRect(Rect(l, t, l + 5, t + 5)); };
    canvas_->Brush->Style = bsSolid;
    if (ComponentState.Contains(csDesigning)) {
        canvas_->Brush->Color = FPrimaryColor;
        square(0, 0);
        square(19, 0);
        square(19, 19);
        square(0, 19);
        return;
    }
    // One control gets eight grips in the primary colour; several get four corner squares each in
    // the secondary one, since MouseMove offers resizing for a single control alone.
    canvas_->Brush->Color = FChildList.size() == 1 ? FPrimaryColor : FSecondaryColor;
    for (TControl* c : FChildList) {
        TRect R(c->GetLeft() - left_ - 2, c->GetTop() - top_ - 2, c->GetLeft() - left_ + c->GetWidth() + 2,
                c->GetTop() - top_ + c->GetHeight() + 2);
        square(R.Left, R.Top);
        square(R.Right - 5, R.Top);
        square(R.Right - 5, R.Bottom - 5);
        square(R.Left, R.Bottom - 5);
        if (FChildList.size() == 1) {
            int mx = R.Left + (R.Right - R.Left) / 2, my = R.Top + (R.Bottom - R.Top) / 2;
            canvas_->FillRect(Rect(mx - 2, R.Top, mx + 3, R.Top + 5));
            canvas_->FillRect(Rect(mx - 2, R.Bottom - 5, mx + 3, R.Bottom));
            canvas_->FillRect(Rect(R.Left, my - 2, R.Left + 5, my + 3));
            canvas_->FillRect(Rect(R.Right - 5, my - 2, R.Right, my + 3));
        }
    }
}

void TStretchHandle::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FOldx = X;
    FOldy = Y;
    if (PointOverChild(TPoint(X + left_, Y + top_))) {
        if (Button == mbLeft && !Locked) {
            FDragOffset = TPoint(X, Y);
            FDragging = true;
        }
        TCustomControl::MouseDown(Button, Shift, X, Y);
    } else {
        SetCursor(crDefault);
        if (Screen) Screen->Cursor = crDefault;
        ForwardMessage(fmMouseDown, Button, Shift, X + left_, Y + top_);
    }
}

// Limits the pointer, not the frame: with the handle at left 100 in a parent 500 wide, X stays
// between -100 and 400, so part of the frame can still pass the edge.
void TStretchHandle::ClampToParent(int& X, int& Y) const
{
    TWinControl* p = GetParent();
    if (!p) return;
    if (left_ + X < 0) X = -left_;
    if (top_ + Y < 0) Y = -top_;
    if (left_ + X > p->GetWidth()) X = p->GetWidth() - left_;
    if (top_ + Y > p->GetHeight()) Y = p->GetHeight() - top_;
}

void TStretchHandle::MouseMove(TShiftState Shift, int X, int Y)
{
    if (FOldx == 0 && FOldy == 0) {
        FOldx = X;
        FOldy = Y;
    }
    // FOldx and FOldy stay at the press, so a shaky click draws no band until the pointer is 3
    // pixels away on either axis.
    if (std::abs(FOldx - X) < 3 && std::abs(FOldy - Y) < 3) return;
    // The button is down but no drag has begun here, as when the press that attached the control
    // went to that control. The drag starts at this point, and the band follows from a later move.
    if (Shift.Contains(ssLeft) && !FDragging && !Locked) {
        FDragOffset = TPoint(X, Y);
        FDragging = true;
        return;
    }
    if (!Shift.Contains(ssLeft) && GetCaptureControl() == this) ReleaseCapture();
    TDragStyle s = dsMove;
    TCursor cur = crDefault;
    if (FChildList.size() == 1) {
        const double W = width_, H = height_;
        // Later matches replace earlier ones, so on a very small frame a middle grip wins over a
        // corner. With a width of 45 the middle zone is X from 20 to 25 and the right zone 41 to
        // 49.
        if (std::abs(X) < 5 && std::abs(Y) < 5) s = dsSizeTopLeft, cur = crSizeNWSE;
        if (std::abs(X - W) < 5 && std::abs(Y - H) < 5) s = dsSizeBottomRight, cur = crSizeNWSE;
        if (std::abs(X - W) < 5 && std::abs(Y) < 5) s = dsSizeTopRight, cur = crSizeNESW;
        if (std::abs(X) < 5 && std::abs(Y - H) < 5) s = dsSizeBottomLeft, cur = crSizeNESW;
        if (std::abs(X - W / 2) < 3 && std::abs(Y) < 5) s = dsSizeTop, cur = crSizeNS;
        if (std::abs(X - W / 2) < 3 && std::abs(Y - H) < 5) s = dsSizeBottom, cur = crSizeNS;
        if (std::abs(Y - H / 2) < 3 && std::abs(X) < 5) s = dsSizeLeft, cur = crSizeWE;
        if (std::abs(Y - H / 2) < 3 && std::abs(X - W) < 5) s = dsSizeRight, cur = crSizeWE;
    }
    if (Locked) cur = crNoDrop;
    SetCursor(cur);
    if (FDragging) {
        ClampToParent(X, Y);
        if (Shift.Contains(ssShift) && width_ > 0 && height_ > 0) {
            const double W = width_, H = height_;
            // The axis that moved further for its size leads and the other follows. With a frame
            // of 200 by 100 and a move of (10, 20), rx is 0.05 and ry 0.2, so away from the two
            // mirrored corners X becomes the start plus 40.
            double rx = std::abs(X - FDragOffset.x) / W, ry = std::abs(Y - FDragOffset.y) / H;
            if (ry > rx) {
                if (s == dsSizeBottomLeft || s == dsSizeTopRight) X = FDragOffset.x - rnd((Y - FDragOffset.y) * W / H);
                else X = rnd((Y - FDragOffset.y) * W / H) + FDragOffset.x;
            } else {
                Y = rnd((X - FDragOffset.x) * H / W) + FDragOffset.y;
            }
            if (s == dsSizeTopRight) Y = FDragOffset.y - rnd((X - FDragOffset.x) * H / W);
        }
        if (FDragStyle == dsMove) SetCursor(DragCursor);
        Rubberband(X, Y, true);
    } else {
        // Changes while no drag runs, so the grip under the pointer before the press decides the
        // style for the whole drag.
        FDragStyle = s;
    }
}

void TStretchHandle::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A release less than 4 pixels from the press on both axes is a click: the bounds stay and the
    // inherited MouseUp isn't called.
    if (std::abs(FOldx - X) < 4 && std::abs(FOldy - Y) < 4) {
        FDragging = false;
        // A band drawn while the pointer strayed must not stay behind.
        if (FDragRect != TRect()) Rubberband(0, 0, false);
        return;
    }
    if (FDragging && Button == mbLeft) {
        ClampToParent(X, Y);
        if (Shift.Contains(ssShift) && width_ > 0 && height_ > 0) {
            const double W = width_, H = height_;
            double rx = std::abs(X - FDragOffset.x) / W, ry = std::abs(Y - FDragOffset.y) / H;
            if (ry > rx) X = rnd((Y - FDragOffset.y) * W / H) + FDragOffset.x;
            else Y = rnd((X - FDragOffset.x) * H / W) + FDragOffset.y;
        }
        if (X != FDragOffset.x || Y != FDragOffset.y) {
            Invalidate();
            // Worked out before SetBounds changes the bounds it reads; Right and Bottom carry the
            // width and height.
            TRect R = GetModifiedRect(X, Y);
            SetBounds(R.Left, R.Top, R.Right, R.Bottom);
        }
        Rubberband(0, 0, false);
        TakeFocus();
        FDragging = false;
        SetCursor(crDefault);
        if (GetCaptureControl() == this) ReleaseCapture();
    } else {
        ForwardMessage(fmMouseUp, Button, Shift, X + left_, Y + top_);
    }
    FDragStyle = dsMove;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TStretchHandle::KeyDown(WORD& Key, TShiftState Shift)
{
    const TShiftState ctrl{ssCtrl}, shift{ssShift};
    // Compares the whole set, so Ctrl and Shift together, or either with another key or button,
    // change nothing here. Ctrl moves by one pixel and Shift resizes by one, without the grid.
    if (Shift == ctrl || Shift == shift) {
        int l = left_, t = top_, w = width_, h = height_;
        bool arrow = true;
        if (Shift == ctrl) {
            switch (Key) {
            case VK_LEFT: --l; break;
            case VK_UP: --t; break;
            case VK_RIGHT: ++l; break;
            case VK_DOWN: ++t; break;
            default: arrow = false;
            }
        } else {
            switch (Key) {
            case VK_LEFT: --w; break;
            case VK_UP: --h; break;
            case VK_RIGHT: ++w; break;
            case VK_DOWN: ++h; break;
            default: arrow = false;
            }
        }
        if (arrow) {
            Invalidate();
            SetBounds(l, t, w, h);
        }
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TStretchHandle::WndProc(TMessage& m)
{
    if (m.Msg == WM_GETDLGCODE) {
        // Without this answer Windows dialog handling would take the arrow keys to move the focus,
        // and KeyDown wouldn't see them.
        m.Result = DLGC_WANTARROWS;
        return;
    }
    if (m.Msg == WM_ERASEBKGND) {
        // A result of 1 reports the background as done, so nothing is filled over the parent's
        // picture.
        m.Result = 1;
        DrawParentBackground();
        return;
    }
    TCustomControl::WndProc(m);
}
