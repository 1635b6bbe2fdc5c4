// The selection handle: a see-through windowed control laid over the selected
// element controls of a design page. It moves and resizes them with the mouse
// (a rubber band follows the pointer; the release applies it) and with
// Ctrl/Shift+arrow keys, then raises the ordinary events so the main window
// can turn the new pixel geometry into element geometry.
//
// While controls are attached, the handle shares their parent and its bounds
// are the union of their rectangles grown by 2 pixels on the left and top and
// by 3 on the right and bottom.
#pragma once

#include <vector>

#include "vcl/controls.h"

VCL_EXCEPTION(EBadChild, Exception)

enum TDragStyle : unsigned char {
    dsMove = 0,
    dsSizeTopLeft = 1,
    dsSizeTopRight = 2,
    dsSizeBottomLeft = 3,
    dsSizeBottomRight = 4,
    dsSizeTop = 5,
    dsSizeLeft = 6,
    dsSizeBottom = 7,
    dsSizeRight = 8
};
enum TForwardMessage : unsigned char { fmMouseDown = 0, fmMouseUp = 1 };
typedef signed char GridValues;

int MinInt(int a, int b);
int MaxInt(int a, int b);

class TStretchHandle : public TCustomControl {
public:
    explicit TStretchHandle(TComponent* AOwner);
    ~TStretchHandle() override;
    String ClassName() const override { return "TStretchHandle"; }

    // Adds a control to the selection. A control with another parent than the
    // selection's starts a new selection. A form raises EBadChild.
    void Attach(TControl* AChild);
    void Detach();
    void ReleaseChild(TControl* AChild);
    // Takes AChild out of every handle's selection: element controls call it
    // when they are freed, since a handle keeps plain pointers.
    static void ReleaseFromAll(TControl* AChild);
    // Frames the attached controls where they now are (after one of them was
    // placed without the handle), without moving any of them.
    void FitFrame();
    // Takes over a left press that began on an attached control, given in
    // the handle's coordinates: a drag that follows moves the selection from
    // that point, as a press on the handle itself would.
    void ContinuePress(int X, int Y);
    int IndexOf(TControl* AChild) const;
    int GetChildCount() const { return int(FChildList.size()); }
    // nullptr for an empty list or a negative index; past the end raises EListError.
    TControl* GetChildControl(int i) const;
    bool IsAttached() const { return !FChildList.empty(); }

    // Restack the attached controls; the handle stays in front.
    void BringToFront();
    void SendToBack();

    void SetPrimaryColor(TColor c);
    void SetSecondaryColor(TColor c);
    void SetColors(TColor primary, TColor secondary);
    TColor GetColor() const { return FPrimaryColor; }
    TColor GetSecondaryColor() const { return FSecondaryColor; }
    void SetGridState(bool on);
    bool GetGridState() const { return GridX > 1 || GridY > 1; }
    // Truncates toward zero; a step below 1 counts as 1.
    int XGridAdjust(int v) const { int g = GridX < 1 ? 1 : GridX; return (v / g) * g; }
    int YGridAdjust(int v) const { int g = GridY < 1 ? 1 : GridY; return (v / g) * g; }
    // p in parent coordinates.
    bool PointOverChild(const TPoint& p) const;
    // The proposed bounds (Left, Top, Right = width, Bottom = height) for a
    // pointer at (X, Y) in client coordinates.
    TRect GetModifiedRect(int X, int Y) const;
    void Rubberband(int X, int Y, bool show);
    void ForwardMessage(TForwardMessage kind, TMouseButton button, TShiftState shift, int X, int Y);
    // The parent shows through the handle by itself here; this repaints it.
    void DrawParentBackground();
    void paint_control(TControl* c);

    // Moves and sizes every attached control by the change of the handle's bounds.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void WndProc(TMessage& m) override;

    VCL_RPROP(bool, Attached, IsAttached);
    VCL_RPROP(int, ChildCount, GetChildCount);
    VCL_IRPROP(TControl*, int, Children, GetChildControl);
    Property<TColor> Color{[this] { return FPrimaryColor; }, [this](const TColor& c) { SetPrimaryColor(c); }};
    VCL_PROP(TColor, SecondaryColor, GetSecondaryColor, SetSecondaryColor);
    bool Locked = false;
    GridValues GridX = 1;
    GridValues GridY = 1;
    VCL_PROP(bool, SnapToGrid, GetGridState, SetGridState);
    TDragStyle DragStyle() const { return FDragStyle; }
    bool IsDragging() const { return FDragging; }
    // The band now drawn (left, top, width, height), all zero when none.
    TRect DragRect() const { return FDragRect; }

private:
    void BaseSetBounds(int l, int t, int w, int h) { TCustomControl::SetBounds(l, t, w, h); }
    void ClampToParent(int& X, int& Y) const;
    void TakeFocus();

    TPoint FDragOffset;
    TDragStyle FDragStyle = dsMove;
    bool FDragging = false;
    TRect FDragRect;
    TColor FPrimaryColor = clGreen;
    TColor FSecondaryColor = clGray;
    std::vector<TControl*> FChildList;
    int FOldx = 0, FOldy = 0;
};
