// Components and controls: TComponent, TControl, TWinControl, TGraphicControl,
// TCustomControl, mouse capture, key state, the in-process drag and drop.
//
// Every control owns one Qt widget (Widget()), created by its constructor and
// deleted with it; nothing else deletes it. Freeing a TWinControl frees the
// controls it parents, and freeing a TComponent frees the components it owns.
//
// Child order: a TWinControl keeps its graphic (non-windowed) children and its
// windowed children in two lists, each in stacking order (index 0 at the
// bottom). Controls[i] lists the graphic ones first, then the windowed ones,
// and windowed children always paint above graphic ones. A new child goes on
// top of its kind; BringToFront/SendToBack move it within its kind.
//
// Geometry is in the parent's client coordinates and is the layer's own state
// (not read back from Qt). A scroll box moves its children when it scrolls,
// so their Left/Top change, as on the platform. Each SetBounds that changes
// the size fires OnResize once, after the new bounds are in place.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "vcl/vcl.h"
#include "vcl/graphics.h"
#include "vcl/messages.h"

class QWidget;
class QEvent;
class QMouseEvent;
class QKeyEvent;
class QWheelEvent;
class QPaintEvent;

// Property members bound to the class's Get/Set functions (see vcl/vcl.h).
#define VCL_PROP(T, Name, Get, Set) \
    Property<T> Name { [this] { return Get(); }, [this](const auto& v_) { Set(v_); } }
#define VCL_RPROP(T, Name, Get) \
    Property<T> Name { [this] { return Get(); } }
#define VCL_IPROP(T, K, Name, Get, Set) \
    IndexedProperty<T, K> Name { [this](const auto& i_) { return Get(i_); }, [this](const auto& i_, const auto& v_) { Set(i_, v_); } }
#define VCL_IRPROP(T, K, Name, Get) \
    IndexedProperty<T, K> Name { [this](const auto& i_) { return Get(i_); } }

// ------------------------------------------------------------ events

// A std::function that can also say which object's method it calls, so
// handlers can be compared: c->OnDragOver == MethodEvent(form, &TForm1::Over).
// A Closure built from a plain lambda has no identity and compares unequal to
// every other Closure.
template <class Sig>
class Closure;

template <class R, class... A>
class Closure<R(A...)> : public std::function<R(A...)> {
public:
    using Base = std::function<R(A...)>;
    Closure() = default;
    Closure(std::nullptr_t) {}
    template <class F>
        requires(std::is_invocable_r_v<R, F, A...> && !std::is_same_v<std::decay_t<F>, Closure>)
    Closure(F f) : Base(std::move(f)) {}

    template <class C, class M>
    static Closure Method(C* obj, M method) {
        Closure c([obj, method](A... a) -> R { return (obj->*method)(std::forward<A>(a)...); });
        c.obj_ = obj;
        static_assert(sizeof(M) <= sizeof(c.method_));
        std::memcpy(c.method_.data(), &method, sizeof(M));
        c.hasIdentity_ = true;
        return c;
    }
    const void* Object() const { return obj_; }
    friend bool operator==(const Closure& a, const Closure& b) {
        if (!a.hasIdentity_ || !b.hasIdentity_) return false;
        return a.obj_ == b.obj_ && a.method_ == b.method_;
    }
    friend bool operator==(const Closure& a, std::nullptr_t) { return !static_cast<bool>(a); }

private:
    const void* obj_ = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method_{};
    bool hasIdentity_ = false;
};

// MethodEvent(this, &TForm1::Handler) gives an event with an identity. The
// target event type is chosen by the assignment: c->OnDragOver = MethodEvent(...)
template <class C, class R, class... A>
Closure<R(A...)> MethodEvent(C* obj, R (C::*method)(A...)) {
    return Closure<R(A...)>::Method(obj, method);
}

class TObject;
class TComponent;
class TControl;
class TWinControl;
class TPopupMenu;
class TCanvas;

enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TDragMode { dmManual, dmAutomatic };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TOperation { opInsert, opRemove };
enum TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning };
typedef SetOf<TComponentStateItem> TComponentState;
enum TControlStyleItem { csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents,
                         csFramed, csSetCaption, csOpaque, csDoubleClicks, csFixedWidth,
                         csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
                         csDisplayDragImage, csReflector, csActionClient, csMenuEvents };
typedef SetOf<TControlStyleItem> TControlStyle;
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
typedef SetOf<TAnchorKind> TAnchors;

typedef int TModalResult;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                       mrIgnore = 5, mrYes = 6, mrNo = 7, mrClose = 8, mrAll = 12,
                       mrNoToAll = 13, mrYesToAll = 14;

typedef short TCursor;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSize = -22, crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9,
                  crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
                  crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17,
                  crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22;

typedef Closure<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> TMouseEvent;
typedef Closure<void(TObject* Sender, TShiftState Shift, int X, int Y)> TMouseMoveEvent;
typedef Closure<void(TObject* Sender, WORD& Key, TShiftState Shift)> TKeyEvent;
typedef Closure<void(TObject* Sender, WideChar& Key)> TKeyPressEvent;
typedef Closure<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)> TDragOverEvent;
typedef Closure<void(TObject* Sender, TObject* Source, int X, int Y)> TDragDropEvent;
typedef Closure<void(TObject* Sender, TObject* Target, int X, int Y)> TEndDragEvent;
typedef Closure<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)> TMouseWheelEvent;
typedef Closure<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)> TMouseWheelUpDownEvent;
typedef Closure<void(TObject* Sender, TPoint MousePos, bool& Handled)> TContextPopupEvent;

// ------------------------------------------------------------ key codes

constexpr WORD VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
               VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
               VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
               VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
               VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
               VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70,
               VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_NUMPAD0 = 0x60;

// Shortcut codes: virtual key | scShift | scCtrl | scAlt (Ctrl+C is 16451).
typedef unsigned short TShortCut;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(WORD key, TShiftState shift);
// "Ctrl+C", "Del", "Shift+Ins", ... and back; an unknown text gives 0.
String ShortCutToText(TShortCut sc);
TShortCut TextToShortCut(const String& text);

// The platform's key state: the high bit (0x8000) is set while the key or
// mouse button is down. VK_SHIFT, VK_CONTROL, VK_MENU and the mouse buttons
// are answered from the last input the application saw.
short GetAsyncKeyState(int vkey);
short GetKeyState(int vkey);
// The keyboard modifiers and mouse buttons held now.
TShiftState KeyboardStateToShiftState();
TShiftState KeysToShiftState(unsigned modifiersAndButtons);

// ------------------------------------------------------------ TComponent

// Names are unique among the components of one owner, compared without case;
// setting a name that another component of the owner has raises
// EComponentError "A component named <name> already exists".
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    String ClassName() const override { return "TComponent"; }

    TComponent* Owner() const { return owner_; }
    String GetName() const { return name_; }
    virtual void SetName(const String& name);
    VCL_PROP(String, Name, GetName, SetName);
    int Tag = 0;
    TComponentState ComponentState;

    int ComponentCount() const { return int(components_.size()); }
    TComponent* GetComponent(int i) const;
    VCL_IRPROP(TComponent*, int, Components, GetComponent);
    int ComponentIndex() const;
    // The owned component with that name (case-insensitive), or nullptr.
    TComponent* FindComponent(const String& name) const;
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);
    // Tells this component when c goes away, even if c is not owned by it.
    void FreeNotification(TComponent* c);
    void RemoveFreeNotification(TComponent* c);

protected:
    virtual void Notification(TComponent* c, TOperation op);

private:
    TComponent* owner_ = nullptr;
    String name_;
    std::vector<TComponent*> components_;
    // The named ones of components_ by their upper-case name: a window of
    // thousands of elements finds each by name without a walk.
    std::unordered_map<QString, TComponent*> byName_;
    std::vector<TComponent*> freeNotifies_;
};

// ------------------------------------------------------------ TControl

class TControl : public TComponent {
public:
    ~TControl() override;
    String ClassName() const override { return "TControl"; }

    // The Qt widget this control owns; a control that makes its widget only
    // when something needs it (a rich edit) makes it here.
    QWidget* Widget() const
    {
        if (!widget_) const_cast<TControl*>(this)->WidgetNeeded();
        return widget_;
    }
    // The control that owns a widget (or the nearest ancestor widget in its
    // window that has one).
    static TControl* FromWidget(QWidget* w);
    // Windowed controls can have children and take the focus.
    virtual bool IsWindowed() const { return false; }

    // Geometry, parent's client coordinates.
    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    VCL_PROP(int, Left, GetLeft, SetLeft);
    VCL_PROP(int, Top, GetTop, SetTop);
    VCL_PROP(int, Width, GetWidth, SetWidth);
    VCL_PROP(int, Height, GetHeight, SetHeight);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual int GetClientWidth() const { return width_; }
    virtual int GetClientHeight() const { return height_; }
    virtual void SetClientWidth(int v) { SetWidth(v); }
    virtual void SetClientHeight(int v) { SetHeight(v); }
    VCL_PROP(int, ClientWidth, GetClientWidth, SetClientWidth);
    VCL_PROP(int, ClientHeight, GetClientHeight, SetClientHeight);
    TRect ClientRect() const { return Rect(0, 0, GetClientWidth(), GetClientHeight()); }
    TPoint ClientToScreen(const TPoint& p) const;
    TPoint ScreenToClient(const TPoint& p) const;
    // From this control's client coordinates to its parent's.
    TPoint ClientToParent(const TPoint& p, TWinControl* parent = nullptr) const;

    TWinControl* GetParent() const { return parent_; }
    virtual void SetParent(TWinControl* p);
    VCL_PROP(TWinControl*, Parent, GetParent, SetParent);

    bool GetVisible() const { return visible_; }
    virtual void SetVisible(bool v);
    VCL_PROP(bool, Visible, GetVisible, SetVisible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to a form is visible.
    bool Showing() const;
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    VCL_PROP(bool, Enabled, GetEnabled, SetEnabled);

    virtual String GetText() const { return text_; }
    virtual void SetText(const String& s);
    VCL_PROP(String, Caption, GetText, SetText);
    VCL_PROP(String, Text, GetText, SetText);
    String GetHint() const { return hint_; }
    void SetHint(const String& s);
    VCL_PROP(String, Hint, GetHint, SetHint);
    bool ShowHint = false;
    bool ParentShowHint = true;
    TColor GetColor() const { return color_; }
    virtual void SetColor(TColor c);
    VCL_PROP(TColor, Color, GetColor, SetColor);
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor c);
    VCL_PROP(TCursor, Cursor, GetCursor, SetCursor);
    TCursor DragCursor = crDrag;
    TDragMode DragMode = dmManual;
    TFont* Font() const { return font_; }
    void SetFont(TFont* f) { font_->Assign(f); }
    bool ParentFont = true;
    bool ParentColor = false;
    bool DoubleBuffered = false;
    TAlign GetAlign() const { return align_; }
    void SetAlign(TAlign a);
    VCL_PROP(TAlign, Align, GetAlign, SetAlign);
    TAnchors Anchors{akLeft, akTop};
    TControlStyle ControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    TPopupMenu* GetPopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* m);
    VCL_PROP(TPopupMenu*, PopupMenu, GetPopupMenu, SetPopupMenu);

    void BringToFront() { MoveInZOrder(true); }
    void SendToBack() { MoveInZOrder(false); }
    virtual void Invalidate();
    virtual void Repaint();   // paints now
    virtual void Refresh() { Repaint(); }
    virtual void Update();

    // Drag and drop inside the program (no platform drag): BeginDrag with
    // immediate true starts at once, else after the pointer moves threshold
    // pixels (-1: 5). Until the button goes up the control under the pointer
    // is asked through OnDragOver; a drop on an accepting target calls its
    // OnDragDrop with this control as Source; OnEndDrag ends it.
    void BeginDrag(bool immediate, int threshold = -1);
    void EndDrag(bool drop);
    bool Dragging() const;
    // The messages of this control (see messages.h).
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void WndProc(TMessage& m);
    virtual void Dispatch(TMessage& m);
    virtual void DefaultHandler(TMessage& m);

    // The VCL's overridable input methods; the defaults fire the events.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();
    virtual void Resize();
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DragDrop(TObject* Source, int X, int Y);
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    // False for controls whose Qt widget reports its own clicks (buttons).
    virtual bool ClicksFromMouse() const { return true; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TNotifyEvent OnStartDrag;
    TContextPopupEvent OnContextPopup;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // The layer's entry points from Qt (called by the widget; tests may call
    // them to simulate input in widget coordinates).
    void HandleMouse(QMouseEvent* e);
    void HandleWheel(QWheelEvent* e);
    bool HandleContextMenu(const TPoint& pos);

protected:
    TControl(TComponent* AOwner, QWidget* widget);
    // Makes the widget of a control that has none yet (see AdoptWidget); the
    // default makes none.
    virtual void WidgetNeeded() {}
    // Takes w as the widget of a control made without one, and gives it the
    // control's parent, bounds, stacking, visibility, enabled state, hint and
    // cursor (the control gives it the rest of its own state).
    void AdoptWidget(QWidget* w);
    // To the top or the bottom of its kind (windowed or graphic) among the
    // parent's children.
    void MoveInZOrder(bool toFront);
    // Called after the bounds changed (before OnResize); the default places the widget.
    virtual void BoundsChanged();
    virtual void TextChanged() {}
    virtual void ColorChanged();
    virtual void FontChanged();
    virtual void EnabledChanged();
    void ApplyVisibility();
    void Notification(TComponent* c, TOperation op) override;
    friend class TWinControl;
    friend class TScrollingWinControl;

    QPointer<QWidget> widget_;
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    String text_;
    String hint_;
    TColor color_ = clBtnFace;
    TCursor cursor_ = crDefault;
    TFont* font_ = nullptr;
    TAlign align_ = alNone;
    TPopupMenu* popupMenu_ = nullptr;
    bool pressed_ = false;   // a left press that may become a click
};

// ------------------------------------------------------------ TWinControl

class TWinControl : public TControl {
public:
    ~TWinControl() override;
    String ClassName() const override { return "TWinControl"; }
    bool IsWindowed() const override { return true; }

    int ControlCount() const { return int(graphic_.size() + windowed_.size()); }
    TControl* GetControl(int i) const;
    VCL_IRPROP(TControl*, int, Controls, GetControl);
    bool ContainsControl(const TControl* c) const;
    // The child control at p (client coordinates), topmost first; nullptr when none.
    TControl* ControlAtPos(const TPoint& p, bool allowDisabled = false, bool allowWinControls = true) const;

    HWND Handle() { return this; }
    bool HandleAllocated() const { return true; }
    void RecreateWnd();
    bool Focused() const;
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool TabStop = true;
    int TabOrder = 0;
    TBorderStyle BorderStyle = bsNone;
    bool Ctl3D = true;
    // Realigns the children that have an Align other than alNone.
    void Realign();
    void DisableAlign() { ++alignLock_; }
    void EnableAlign() { if (--alignLock_ == 0) Realign(); }
    // The Qt widget the children live in (the client area).
    virtual QWidget* ClientWidget() const;

    // Shows or removes the rectangle r (client coordinates) of the platform's
    // focus-rectangle drawing over this control and its children. Drawing the
    // same rectangle twice removes it, as the XOR drawing does.
    void DrawFocusRect(const TRect& r);
    // The focus rectangles now shown.
    std::vector<TRect> FocusRects() const { return focusRects_; }

    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    virtual void KeyPress(WideChar& Key);
    virtual void DoEnter();
    virtual void DoExit();

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Key events from Qt; true when the event was consumed.
    bool HandleKey(QKeyEvent* e, bool press);
    void DefaultHandler(TMessage& m) override;

protected:
    TWinControl(TComponent* AOwner, QWidget* widget);
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    // Puts every child's widget in the order of the lists (graphic ones under
    // windowed ones, the focus overlay on top).
    void Restack();
    // Puts c's widget alone where the lists place it, under the widget that
    // stacks next: adding or showing one of thousands of children costs one
    // move, not a restack of all of them.
    void PlaceInStack(TControl* c);
    // Every child, the graphic ones first (the order of Controls[i]); a copy,
    // so the caller may move children while it walks them.
    std::vector<TControl*> Children() const;
    void BoundsChanged() override;
    // Where a child's Left/Top are measured from, in ClientWidget() pixels.
    virtual TPoint ChildOrigin() const { return TPoint(0, 0); }
    // Called when a child was added or removed or moved (scroll boxes grow their range).
    virtual void ChildrenChanged() {}
    friend class TControl;

    std::vector<TControl*> graphic_;
    std::vector<TControl*> windowed_;
    std::vector<TRect> focusRects_;
    QPointer<QWidget> overlay_;
    int alignLock_ = 0;
};

// A control drawn by its Paint on its Canvas.
class TGraphicControl : public TControl {
public:
    ~TGraphicControl() override;
    String ClassName() const override { return "TGraphicControl"; }
    TCanvas* Canvas() const { return canvas_; }
    virtual void Paint();
    // The widget's paint event (a canvas over the widget, then Paint).
    virtual void PaintWidget(QPaintEvent* e);

protected:
    TGraphicControl(TComponent* AOwner, QWidget* widget = nullptr);
    TCanvas* canvas_ = nullptr;
};

// A windowed control drawn by its Paint on its Canvas.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    String ClassName() const override { return "TCustomControl"; }
    TCanvas* Canvas() const { return canvas_; }
    virtual void Paint();
    virtual void PaintWidget(QPaintEvent* e);
    TNotifyEvent OnPaint;

protected:
    TCustomControl(TComponent* AOwner, QWidget* widget);
    TCanvas* canvas_ = nullptr;
};

// ------------------------------------------------------------ capture

// The control that receives every mouse event until released (or nullptr).
// Setting it in the middle of a press on another control hands the rest of
// that press (moves and the release) to it, in its own coordinates.
void SetCaptureControl(TControl* c);
TControl* GetCaptureControl();
void ReleaseCapture();
// The pointer in screen coordinates.
TPoint Mouse_CursorPos();
bool GetCursorPos(TPoint& p);

// A component made the way a form's streamed definition makes it: owned by
// `owner`, named, and (for a control) placed on `parent` at the given bounds.
template <class C>
C* MakeControl(TComponent* owner, TWinControl* parent, const String& name)
{
    C* c = new C(owner);
    c->Name = name;
    if (parent) c->Parent = parent;
    return c;
}
template <class C>
C* MakeControl(TComponent* owner, TWinControl* parent, const String& name, int left, int top, int width,
               int height)
{
    C* c = MakeControl<C>(owner, parent, name);
    c->SetBounds(left, top, width, height);
    return c;
}

namespace vcl {
// Shows the exception now being handled as the application shows uncaught
// errors (Application->HandleException); call it inside a catch block.
void ReportException(TObject* sender);
// Runs f; an exception it lets escape is reported, never passed to Qt's event
// loop (which cannot carry exceptions).
template <class F>
void Safely(TObject* sender, F&& f)
{
    try {
        f();
    } catch (...) {
        ReportException(sender);
    }
}

// The control a drag started from, while a drag runs.
TControl* DragSource();
// Delivers the end of a press to the control under the pointer of a running
// drag; used by the widgets.
void DragMove(TControl* from, const TPoint& screenPos);
void DragFinish(TControl* from, const TPoint& screenPos);
}  // namespace vcl
