// TComponent, TControl, TWinControl, TGraphicControl, TCustomControl; mouse
// capture and the in-process drag.
#include "vcl/controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "vcl/forms.h"
#include "vcl/menus.h"
#include "widgets.h"

// ------------------------------------------------------------ TComponent

TComponent::TComponent(TComponent* AOwner)
{
    // A parentless call leaves the component without an owner, and whoever created it must then
    // delete it. With an owner, it is freed in the owner's destructor unless it is deleted or
    // moved first.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // The flag goes up before anything is freed, so that RemoveComponent, if a dying child deletes
    // one of its siblings, no longer sends Notification to this half-destroyed object.
    ComponentState << csDestroying;
    // The loop runs over a copy because RemoveFreeNotification works on both sides: c drops this
    // component and then calls back to erase itself from freeNotifies_, which would invalidate an
    // iterator on the live list.
    for (TComponent* c : std::vector<TComponent*>(freeNotifies_)) {
        c->RemoveFreeNotification(this);
        // By now the derived parts of this object are gone, so a receiver may compare the pointer
        // and clear its own copy, but must not use the object as its former type.
        c->Notification(this, opRemove);
    }
    freeNotifies_.clear();
    // Owned components go last-created first, as the platform frees them.
    byName_.clear();
    // Each child is taken off the list and loses its owner_ before the delete, so its destructor
    // does not call back into RemoveComponent. The list is read afresh on each round because a
    // child's destructor may delete siblings and shorten it.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        c->owner_ = nullptr;
        delete c;
    }
    if (owner_) owner_->RemoveComponent(this);
}

namespace {
// Names are indexed in upper case, which makes lookup and the duplicate check ignore case:
// "Button1" and "BUTTON1" share one key. Every access to byName_ by name has to go through here.
QString namekey(const String& name) { return name.UpperCase().qt(); }
}  // namespace

// The duplicate check runs before anything changes, so a throw leaves both the old name and the
// owner's index intact. Finding this component itself is no clash, which lets a change of letter
// case through. An empty name is allowed and is simply not indexed.
void TComponent::SetName(const String& name)
{
    if (name == name_) return;
    if (owner_ && !name.IsEmpty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw EComponentError("A component named " + name + " already exists");
    }
    if (owner_) {
        // The old key is erased before the new one is stored. If the two names differ only in case
        // they share a key, and the reverse order would delete the fresh entry.
        if (!name_.IsEmpty()) owner_->byName_.erase(namekey(name_));
        if (!name.IsEmpty()) owner_->byName_[namekey(name)] = this;
    }
    name_ = name;
}

TComponent* TComponent::GetComponent(int i) const
{
    vcl::CheckListIndex(i, ComponentCount());
    return components_[size_t(i)];
}

// Found by a linear search of the owner's list, so the index shifts when an earlier sibling is
// removed. The result is -1 without an owner.
int TComponent::ComponentIndex() const
{
    if (!owner_) return -1;
    auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
    return it == owner_->components_.end() ? -1 : int(it - owner_->components_.begin());
}

// Searches only the components owned directly by this one, not those owned further down. An empty
// name matches nothing, although several unnamed components may exist.
TComponent* TComponent::FindComponent(const String& name) const
{
    if (name.IsEmpty()) return nullptr;
    auto it = byName_.find(namekey(name));
    return it == byName_.end() ? nullptr : it->second;
}

// Takes ownership of c. The name check comes before c leaves its old owner, so a throw leaves c
// where it was; inserting null or a component already owned here does nothing.
void TComponent::InsertComponent(TComponent* c)
{
    if (!c || c->owner_ == this) return;
    if (!c->name_.IsEmpty() && FindComponent(c->name_))
        throw EComponentError("A component named " + c->name_ + " already exists");
    if (c->owner_) c->owner_->RemoveComponent(c);
    components_.push_back(c);
    if (!c->name_.IsEmpty()) byName_[namekey(c->name_)] = c;
    c->owner_ = this;
}

// Ends ownership without deleting c, and ignores a component that is not owned here. The name is
// still set at this point, since it is needed to find the index entry.
void TComponent::RemoveComponent(TComponent* c)
{
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) {
        components_.erase(it);
        if (!c->name_.IsEmpty()) byName_.erase(namekey(c->name_));
        c->owner_ = nullptr;
        if (!ComponentState.Contains(csDestroying)) Notification(c, opRemove);
    }
}

// The link is mutual, so whichever side dies first tells the other. The recursion ends by itself:
// a adds b, b adds a, and the third call finds b already listed and stops. The same check keeps
// out duplicates.
void TComponent::FreeNotification(TComponent* c)
{
    if (!c || c == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), c) == freeNotifies_.end()) {
        freeNotifies_.push_back(c);
        c->FreeNotification(this);
    }
}

// Undoes the link on both sides. Erasing before the call to c is what ends the recursion, because
// the call that comes back no longer finds the entry.
void TComponent::RemoveFreeNotification(TComponent* c)
{
    auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), c);
    if (it != freeNotifies_.end()) {
        freeNotifies_.erase(it);
        c->RemoveFreeNotification(this);
    }
}

void TComponent::Notification(TComponent*, TOperation) {}

// ------------------------------------------------------------ capture and drag state

namespace {

// The control that receives mouse events wherever the pointer is, or null. It is a plain pointer
// that owns nothing, so the TControl destructor has to clear it.
TControl* gCapture = nullptr;

// The one drag the process can have at a time. A null source means no drag; a source with active
// false means the drag is armed and waits for the pointer to travel threshold pixels; accepted
// holds the target's latest answer to DragOver.
struct DragState {
    TControl* source = nullptr;
    bool active = false;
    QPoint start;
    int threshold = 5;
    TControl* target = nullptr;
    bool accepted = false;
} gDrag;

}  // namespace

void SetCaptureControl(TControl* c) { gCapture = c; }
TControl* GetCaptureControl() { return gCapture; }
void ReleaseCapture() { gCapture = nullptr; }

TPoint Mouse_CursorPos()
{
    QPoint p = QCursor::pos();
    return TPoint(p.x(), p.y());
}

bool GetCursorPos(TPoint& p)
{
    p = Mouse_CursorPos();
    return true;
}

// ------------------------------------------------------------ TControl

namespace {

// A control's widget names its control and starts hidden; the platform's
// controls see every pointer move, not only while pressed.
void bindWidget(QWidget* w, TControl* c)
{
    // This back pointer is what FromWidget reads to get from a Qt widget to its control. It does
    // not own the control, and the TControl destructor resets it before deleting the widget.
    w->setProperty("vclControl", QVariant::fromValue(static_cast<void*>(c)));
    w->setMouseTracking(true);
    w->hide();
}

}  // namespace

TControl::TControl(TComponent* AOwner, QWidget* widget)
    : TComponent(AOwner), widget_(widget)
{
    vcl::EnsureGlobals();
    font_ = new TFont;
    // The font reports its own changes, so setting a property on it reaches the widget without a
    // call on the control. The handler captures this, which holds because the font is deleted in
    // the control's destructor.
    font_->OnChange = [this](TObject*) { FontChanged(); };
    if (widget_) bindWidget(widget_, this);
}

// Gives the control a widget after construction and replays the state gathered so far. The parent
// is set before bounds and visibility, because Qt hides a widget when its parent changes and its
// geometry is relative to that parent.
void TControl::AdoptWidget(QWidget* w)
{
    widget_ = w;
    bindWidget(w, this);
    if (IsWindowed()) w->setFocusPolicy(Qt::StrongFocus);
    if (parent_) w->setParent(parent_->ClientWidget());
    w->setEnabled(enabled_);
    if (!hint_.IsEmpty()) w->setToolTip(hint_.qt());
    SetCursor(cursor_);
    BoundsChanged();
    ApplyVisibility();
}

TControl::~TControl()
{
    // The capture and drag globals hold plain pointers, so a dying control has to leave them. A
    // dying source cancels the whole drag, while a dying target only empties the target slot and
    // the drag goes on.
    if (gCapture == this) gCapture = nullptr;
    if (gDrag.source == this) gDrag = DragState();
    if (gDrag.target == this) gDrag.target = nullptr;
    // Leaving the parent's list here is also what lets the loops in the TWinControl destructor
    // end, since they delete the last child until the list is empty.
    if (parent_) parent_->RemoveControl(this);
    parent_ = nullptr;
    if (widget_) {
        widget_->setProperty("vclControl", QVariant());
        delete widget_.data();
    }
    delete font_;
}

// Climbs from w to the nearest widget that names a control, so an inner part of a composite widget
// resolves to the control around it. Returns null if the climb reaches a separate window or the
// root without finding one.
TControl* TControl::FromWidget(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property("vclControl");
        if (v.isValid() && v.value<void*>()) return static_cast<TControl*>(v.value<void*>());
        // A window of its own (a message box or file dialog a form owns) is
        // none of the form's controls; a drop-down list belongs to its box.
        if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) break;
    }
    return nullptr;
}

// Negative sizes become 0, so a width of -5 is stored as 0. Unchanged bounds return early and
// raise no events. Resize comes last, after the widget and any aligned siblings have their new
// places, and only when width or height changed, not on a mere move.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
    bool resized = AWidth != width_ || AHeight != height_;
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    BoundsChanged();
    if (parent_) {
        // An aligned control does not keep bounds that conflict with its alignment, as the parent
        // lays it out again at once. When the parent is itself the caller, its alignLock_ turns
        // this into a no-op.
        if (align_ != alNone) parent_->Realign();
        parent_->ChildrenChanged();
    }
    if (resized) Resize();
}

// left_ and top_ count from the parent's client area, while Qt counts from the parent widget, so
// the parent's ChildOrigin is added. With left_ 8 and an origin of 2, the widget sits at x = 10.
void TControl::BoundsChanged()
{
    if (!widget_) return;
    TPoint o = parent_ ? parent_->ChildOrigin() : TPoint(0, 0);
    widget_->setGeometry(left_ + o.x, top_ + o.y, width_, height_);
}

// A windowed control measures from its ClientWidget, which a subclass may place inside the outer
// widget; a graphic control measures from the widget itself. Without a widget the point comes back
// unchanged, and ScreenToClient follows the same rules.
TPoint TControl::ClientToScreen(const TPoint& p) const
{
    QWidget* w = IsWindowed() ? static_cast<const TWinControl*>(this)->ClientWidget() : widget_.data();
    if (!w) return p;
    QPoint g = w->mapToGlobal(QPoint(p.x, p.y));
    return TPoint(g.x(), g.y());
}

TPoint TControl::ScreenToClient(const TPoint& p) const
{
    QWidget* w = IsWindowed() ? static_cast<const TWinControl*>(this)->ClientWidget() : widget_.data();
    if (!w) return p;
    QPoint l = w->mapFromGlobal(QPoint(p.x, p.y));
    return TPoint(l.x(), l.y());
}

// Adds up the offsets of this control and of each ancestor below the given parent; null means the
// direct parent. For a control at (10, 5) in a panel at (20, 30) on a form, the point (1, 1)
// becomes (31, 36) on the form. If parent is not an ancestor, the sum runs to the root.
TPoint TControl::ClientToParent(const TPoint& p, TWinControl* parent) const
{
    TPoint r = p;
    const TControl* c = this;
    if (!parent) parent = parent_;
    while (c && c != parent) {
        r.x += c->left_;
        r.y += c->top_;
        c = c->parent_;
    }
    return r;
}

// The order matters. The old parent lets go first, then the widget moves, and only then does
// InsertControl stack it, because PlaceInStack can order only widgets with the same Qt parent.
// Visibility is applied afterwards since Qt hides a widget on setParent.
void TControl::SetParent(TWinControl* p)
{
    if (p == parent_) return;
    if (p == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    parent_ = p;
    if (widget_) {
        widget_->setParent(p ? p->ClientWidget() : nullptr);
        if (!p) widget_->hide();
    }
    if (p) p->InsertControl(this);
    BoundsChanged();
    ApplyVisibility();
    if (p) {
        if (align_ != alNone) p->Realign();
        p->ChildrenChanged();
    }
}

void TControl::SetVisible(bool v)
{
    if (v == visible_) return;
    visible_ = v;
    ApplyVisibility();
    if (parent_) {
        // Realign skips invisible children, so hiding an aligned control gives its space to the
        // others and showing it takes the space back.
        if (align_ != alNone) parent_->Realign();
        parent_->ChildrenChanged();
    }
}

// With a parent the widget follows visible_, and is restacked when shown. Without one, a widget
// that is not a window is hidden; a visible control that is a window is left as it is, so showing
// it has to happen elsewhere.
void TControl::ApplyVisibility()
{
    if (!widget_) return;
    if (parent_) {
        widget_->setVisible(visible_);
        if (visible_) parent_->PlaceInStack(this);
    } else if (!widget_->isWindow() || !visible_) {
        widget_->hide();
    }
}

// True only if this control and its ancestors are all visible and the widget at the root is really
// on screen. visible_ alone says nothing about a hidden parent.
bool TControl::Showing() const
{
    if (!visible_) return false;
    if (!parent_) return widget_ && widget_->isVisible();
    return parent_->Showing();
}

void TControl::SetEnabled(bool v)
{
    if (v == enabled_) return;
    enabled_ = v;
    EnabledChanged();
}

void TControl::EnabledChanged()
{
    if (widget_) widget_->setEnabled(enabled_);
}

void TControl::SetText(const String& s)
{
    if (s == text_) return;
    text_ = s;
    TextChanged();
}

void TControl::SetHint(const String& s)
{
    hint_ = s;
    if (widget_) widget_->setToolTip(s.qt());
}

void TControl::SetColor(TColor c)
{
    if (c == color_) return;
    color_ = c;
    ColorChanged();
}

// Starts from the widget's current palette and replaces one role, so the text colours set by
// FontChanged survive. FontChanged works the same way and keeps the background.
void TControl::ColorChanged()
{
    if (!widget_) return;
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Window, TColorToQColor(color_));
    widget_->setPalette(pal);
    widget_->update();
}

void TControl::FontChanged()
{
    if (!widget_) return;
    widget_->setFont(font_->qfont());
    QPalette pal = widget_->palette();
    QColor fc = TColorToQColor(font_->Color);
    // Qt widgets take their text colour from different roles depending on their kind, so labels,
    // edits and buttons need all three set.
    pal.setColor(QPalette::WindowText, fc);
    pal.setColor(QPalette::Text, fc);
    pal.setColor(QPalette::ButtonText, fc);
    widget_->setPalette(pal);
}

Qt::CursorShape vcl::QtCursorShape(TCursor c)
{
    switch (c) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crDrag: case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crNone: return Qt::BlankCursor;
    // Covers crDefault and any value not listed. SetCursor handles crDefault before it gets here,
    // but a DragCursor of crDefault does arrive and shows the arrow.
    default: return Qt::ArrowCursor;
    }
}

void TControl::SetCursor(TCursor c)
{
    cursor_ = c;
    if (widget_) {
        // Unsetting the cursor, rather than setting an arrow, lets the widget show the cursor of
        // its parent.
        if (c == crDefault) widget_->unsetCursor();
        else widget_->setCursor(vcl::QtCursorShape(c));
    }
}

void TControl::SetAlign(TAlign a)
{
    if (a == align_) return;
    align_ = a;
    if (parent_) parent_->Realign();
}

void TControl::SetPopupMenu(TPopupMenu* m)
{
    // The old menu is unlinked before the new one is linked. The link makes a destroyed menu call
    // Notification, which clears popupMenu_ and so avoids a dangling pointer.
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = m;
    if (m) m->FreeNotification(this);
}

void TControl::Notification(TComponent* c, TOperation op)
{
    TComponent::Notification(c, op);
    if (op == opRemove && c == popupMenu_) popupMenu_ = nullptr;
}

// The parent's lists run from bottom to top, so the front is the end of the list. A control moves
// only among its own kind: a graphic control brought to the front still lies below every windowed
// sibling.
void TControl::MoveInZOrder(bool toFront)
{
    if (!parent_) {
        if (widget_) toFront ? widget_->raise() : widget_->lower();
        return;
    }
    auto& list = IsWindowed() ? parent_->windowed_ : parent_->graphic_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) {
        list.erase(it);
        list.insert(toFront ? list.end() : list.begin(), this);
    }
    parent_->PlaceInStack(this);
}

// Only schedules a paint, and Qt merges several requests into one. Repaint and Update paint before
// they return.
void TControl::Invalidate()
{
    if (widget_) widget_->update();
}

void TControl::Repaint()
{
    if (widget_) widget_->repaint();
}

void TControl::Update()
{
    if (widget_) widget_->repaint();
}

// Handles the message at once, without a queue: WndProc passes it to Dispatch and that to
// DefaultHandler, and the answer is whatever they leave in Result. Overriding WndProc therefore
// sees each message first.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& m) { Dispatch(m); }
void TControl::Dispatch(TMessage& m) { DefaultHandler(m); }

void TControl::DefaultHandler(TMessage& m)
{
    auto mouse = [&](TMouseButton b, bool down) {
        // The low word of LParam is x and the high word is y, so 0x00140005 means (5, 20). The
        // cast to short keeps the sign, since positions left of or above the control are negative:
        // 0xFFFE becomes -2.
        int x = short(LOWORD(WPARAM(m.LParam))), y = short(HIWORD(WPARAM(m.LParam)));
        TShiftState s = KeysToShiftState(unsigned(m.WParam));
        if (down) MouseDown(b, s, x, y);
        else MouseUp(b, s, x, y);
    };
    switch (m.Msg) {
    case WM_LBUTTONDOWN: mouse(mbLeft, true); break;
    case WM_RBUTTONDOWN: mouse(mbRight, true); break;
    case WM_MBUTTONDOWN: mouse(mbMiddle, true); break;
    case WM_LBUTTONUP: mouse(mbLeft, false); break;
    case WM_RBUTTONUP: mouse(mbRight, false); break;
    case WM_MBUTTONUP: mouse(mbMiddle, false); break;
    case WM_MOUSEMOVE:
        MouseMove(KeysToShiftState(unsigned(m.WParam)), short(LOWORD(WPARAM(m.LParam))),
                  short(HIWORD(WPARAM(m.LParam))));
        break;
    case WM_SETTEXT:
        // LParam must point to a String, not to a character buffer as in the Windows message of
        // that name. Null leaves the text as it is.
        if (m.LParam) SetText(*reinterpret_cast<const String*>(m.LParam));
        m.Result = 1;
        break;
    case WM_CANCELMODE:
        if (gCapture == this) gCapture = nullptr;
        break;
    default: break;
    }
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click()
{
    if (OnClick) OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

void TControl::Resize()
{
    if (OnResize) OnResize(this);
}

// Without a handler the drop is refused. With one, Accept starts as true, so a handler that does
// not touch it accepts.
void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    Accept = static_cast<bool>(OnDragOver);
    if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y)
{
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

// The general handler goes first, and the up or down handler runs only if it left the event
// unhandled. The result tells HandleWheel whether to stop there.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (!handled) {
        if (WheelDelta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
        else if (WheelDelta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
    }
    return handled;
}

// The drag: BeginDrag arms it; the widgets' mouse events feed it.
void TControl::BeginDrag(bool immediate, int threshold)
{
    gDrag = DragState();
    gDrag.source = this;
    gDrag.active = immediate;
    gDrag.start = QCursor::pos();
    gDrag.threshold = threshold < 0 ? 5 : threshold;
    gCapture = this;
    if (immediate && OnStartDrag) OnStartDrag(this);
}

bool TControl::Dragging() const { return gDrag.source == this && gDrag.active; }

void TControl::EndDrag(bool drop)
{
    if (gDrag.source != this) return;
    // A cancelled drag ends through the same path as a drop, at a point so far outside any screen
    // that no control is found there. The current target thus still gets its dsDragLeave, and
    // OnEndDrag receives a null target.
    vcl::DragFinish(this, drop ? Mouse_CursorPos() : TPoint(-100000, -100000));
}

namespace {

// The control under a screen point: the topmost visible form that holds it,
// then the deepest child.
TControl* controlAt(const QPoint& global)
{
    std::vector<TForm*> forms = vcl::AllForms();
    QWidget* active = QApplication::activeWindow();
    // The active window sorts first, because forms can overlap and the first one that contains the
    // point wins. The stable sort keeps the order of AllForms for the rest.
    std::stable_sort(forms.begin(), forms.end(), [active](TForm* a, TForm* b) {
        return (a->Widget() == active) > (b->Widget() == active);
    });
    for (TForm* f : forms) {
        QWidget* w = f->Widget();
        if (!w || !w->isVisible()) continue;
        QPoint local = w->mapFromGlobal(global);
        if (!w->rect().contains(local)) continue;
        QWidget* child = w->childAt(local);
        // childAt returns null over a bare part of the form, so the form's own widget is used
        // instead.
        TControl* c = TControl::FromWidget(child ? child : w);
        return c ? c : f;
    }
    return nullptr;
}

TPoint clientPoint(TControl* c, const QPoint& global)
{
    return c->ScreenToClient(TPoint(global.x(), global.y()));
}

}  // namespace

namespace vcl {

TControl* DragSource() { return gDrag.active ? gDrag.source : nullptr; }

// Does nothing unless from is the source of the current drag. A change of target sends dsDragLeave
// to the old one and dsDragEnter to the new one; staying on the same target sends dsDragMove.
void DragMove(TControl* from, const TPoint& screenPos)
{
    if (!gDrag.source || gDrag.source != from) return;
    QPoint g(screenPos.x, screenPos.y);
    if (!gDrag.active) {
        // The distance is the sum of both axes. With a threshold of 5, a move of 3 across and 1
        // down stays armed, while 3 across and 2 down starts the drag.
        if ((g - gDrag.start).manhattanLength() < gDrag.threshold) return;
        gDrag.active = true;
        if (from->OnStartDrag) from->OnStartDrag(from);
    }
    TControl* t = controlAt(g);
    if (t != gDrag.target) {
        if (gDrag.target) {
            bool a = false;
            TPoint p = clientPoint(gDrag.target, g);
            gDrag.target->DragOver(from, p.x, p.y, dsDragLeave, a);
        }
        gDrag.target = t;
        gDrag.accepted = false;
        if (t) {
            TPoint p = clientPoint(t, g);
            bool a = false;
            t->DragOver(from, p.x, p.y, dsDragEnter, a);
            gDrag.accepted = a;
        }
    } else if (t) {
        TPoint p = clientPoint(t, g);
        bool a = false;
        t->DragOver(from, p.x, p.y, dsDragMove, a);
        gDrag.accepted = a;
    }
    if (from->Widget())
        from->Widget()->setCursor(vcl::QtCursorShape(gDrag.accepted ? from->DragCursor : crNoDrop));
}

// A final DragMove brings target and accepted up to date for the release point. A drag that was
// armed but never became active ends quietly, without DragDrop or OnEndDrag.
void DragFinish(TControl* from, const TPoint& screenPos)
{
    if (!gDrag.source || gDrag.source != from) return;
    QPoint g(screenPos.x, screenPos.y);
    bool wasActive = gDrag.active;
    if (wasActive) DragMove(from, screenPos);
    TControl* target = gDrag.active && gDrag.accepted ? gDrag.target : nullptr;
    // The target is copied out and the state reset before any handler runs, so DragDrop and
    // OnEndDrag see no drag in progress and may begin a new one.
    gDrag = DragState();
    if (gCapture == from) gCapture = nullptr;
    // DragMove changed the cursor on the widget only, so cursor_ still holds the control's own
    // choice and can be put back from there.
    if (from->Widget()) from->SetCursor(from->GetCursor());
    if (!wasActive) return;
    TPoint p = target ? clientPoint(target, g) : TPoint();
    if (target) target->DragDrop(from, p.x, p.y);
    if (from->OnEndDrag) from->OnEndDrag(from, target, p.x, p.y);
}

}  // namespace vcl

static TMouseButton buttonOf(Qt::MouseButton b)
{
    if (b == Qt::RightButton) return mbRight;
    if (b == Qt::MiddleButton) return mbMiddle;
    return mbLeft;
}

TShiftState vcl::ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (mods & Qt::ShiftModifier) s << ssShift;
    if (mods & Qt::ControlModifier) s << ssCtrl;
    if (mods & Qt::AltModifier) s << ssAlt;
    if (buttons & Qt::LeftButton) s << ssLeft;
    if (buttons & Qt::RightButton) s << ssRight;
    if (buttons & Qt::MiddleButton) s << ssMiddle;
    return s;
}

// Runs on the control whose widget got the Qt event, but may act on another. A drag takes moves
// and releases first, then the capture picks the target, and last the event is turned into the
// target's own calls.
void TControl::HandleMouse(QMouseEvent* e)
{
    QPoint global = e->globalPosition().toPoint();
    TShiftState shift = vcl::ShiftOf(e->modifiers(), e->buttons());
    vcl::NoteInput(e->modifiers(), e->buttons());

    // A drag in progress takes the pointer.
    if (gDrag.source && (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease)) {
        TControl* src = gDrag.source;
        if (e->type() == QEvent::MouseMove) vcl::DragMove(src, TPoint(global.x(), global.y()));
        else vcl::DragFinish(src, TPoint(global.x(), global.y()));
        // Cleared so that the press that led to the drag cannot count as the first half of a click
        // later.
        src->pressed_ = false;
        return;
    }

    // The capture holds within its own window; a press in another window (a
    // dialog shown meanwhile, say) ends it.
    if (gCapture && gCapture != this && gCapture->widget_ && widget_ &&
        gCapture->widget_->window() != widget_->window()) {
        // Moves and releases over another window are dropped as long as the capturing window is
        // visible. If that window has been hidden, the capture ends and this control handles the
        // event itself.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) gCapture = nullptr;
        else if (gCapture->widget_->window()->isVisible()) return;
        else gCapture = nullptr;
    }
    TControl* target = (gCapture && gCapture != this) ? gCapture : this;
    // Coordinates are relative to the target, not to the widget under the pointer. Under capture
    // they can be negative or lie beyond the target's size.
    TPoint p = clientPoint(target, global);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        // Capture and pressed_ are set before MouseDown is called, so a handler can still change
        // the outcome, for example by calling ReleaseCapture or BeginDrag.
        if (target->ControlStyle.Contains(csCaptureMouse)) gCapture = target;
        if (e->button() == Qt::LeftButton) target->pressed_ = target->ControlStyle.Contains(csClickEvents);
        if (gCapture == target && target != this) pressed_ = false;
        target->MouseDown(buttonOf(e->button()), shift, p.x, p.y);
        break;
    }
    case QEvent::MouseButtonDblClick: {
        if (target->ControlStyle.Contains(csCaptureMouse)) gCapture = target;
        // A double click arrives as press, release, double click, release. pressed_ is not set
        // here, so the second release raises no further Click. DblClick runs before MouseDown,
        // which also carries ssDouble.
        if (target->ControlStyle.Contains(csDoubleClicks) && e->button() == Qt::LeftButton) target->DblClick();
        target->MouseDown(buttonOf(e->button()), shift << ssDouble, p.x, p.y);
        break;
    }
    case QEvent::MouseMove:
        target->MouseMove(shift, p.x, p.y);
        break;
    case QEvent::MouseButtonRelease: {
        // The flag is read and then cleared before any handler runs, so a handler that opens a
        // dialog does not leave a stale press behind.
        bool click = e->button() == Qt::LeftButton && target->pressed_;
        if (e->button() == Qt::LeftButton) target->pressed_ = false;
        // Capture ends only when the last button is up, so releasing one of two held buttons keeps
        // it. A capture set through SetCaptureControl on a control without csCaptureMouse stays
        // until it is released explicitly.
        if (e->buttons() == Qt::NoButton && gCapture == target && target->ControlStyle.Contains(csCaptureMouse))
            gCapture = nullptr;
        // A press that slides off the control and is released outside makes no click. Click comes
        // before MouseUp.
        if (click && target->ClientRect().Contains(p) && target->ClicksFromMouse()) target->Click();
        target->MouseUp(buttonOf(e->button()), shift, p.x, p.y);
        break;
    }
    default: break;
    }
}

void TControl::HandleWheel(QWheelEvent* e)
{
    vcl::NoteInput(e->modifiers(), e->buttons());
    int delta = e->angleDelta().y();
    // A purely horizontal scroll has no y part, so its x part is passed on as the wheel movement.
    if (delta == 0) delta = e->angleDelta().x();
    QPoint g = e->globalPosition().toPoint();
    TShiftState shift = vcl::ShiftOf(e->modifiers(), e->buttons());
    // As on the platform, the wheel goes to the focused control's form first.
    TForm* form = GetParentForm(this);
    if (form && form != this && form->DoMouseWheel(shift, delta, TPoint(g.x(), g.y()))) {
        e->accept();
        return;
    }
    // Ignoring the event lets Qt offer it to the parent widget, and so to the control around this
    // one.
    if (DoMouseWheel(shift, delta, TPoint(g.x(), g.y()))) e->accept();
    else e->ignore();
}

// pos is in screen coordinates, and only the handler gets it in client coordinates. If the handler
// does not take the event, the nearest control up the parent chain with an AutoPopup menu shows
// it, and PopupComponent is that control, not the one clicked.
bool TControl::HandleContextMenu(const TPoint& pos)
{
    bool handled = false;
    TPoint local = ScreenToClient(pos);
    if (OnContextPopup) OnContextPopup(this, local, handled);
    if (handled) return true;
    for (TControl* c = this; c; c = c->parent_) {
        if (c->popupMenu_ && c->popupMenu_->AutoPopup) {
            c->popupMenu_->PopupComponent = c;
            c->popupMenu_->Popup(pos.x, pos.y);
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------ TWinControl

namespace vcl {
void RegisterWindow(TWinControl* w);
void UnregisterWindow(TWinControl* w);
}

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget)
    : TControl(AOwner, widget)
{
    vcl::RegisterWindow(this);
    if (widget_) widget_->setFocusPolicy(Qt::StrongFocus);
}

// Children are deleted whoever owns them. Each one's destructor calls RemoveControl, which
// shortens the list until the loop ends, and also leaves its owner, so the owner does not delete
// it a second time.
TWinControl::~TWinControl()
{
    vcl::UnregisterWindow(this);
    // Children go first, topmost first.
    while (!windowed_.empty()) delete windowed_.back();
    while (!graphic_.empty()) delete graphic_.back();
    if (overlay_) delete overlay_.data();
}

// Graphic controls are numbered before windowed ones. With 2 graphic and 3 windowed children,
// index 1 is the upper graphic one and index 4 is windowed_[2], the topmost of all.
TControl* TWinControl::GetControl(int i) const
{
    vcl::CheckListIndex(i, ControlCount());
    size_t g = graphic_.size();
    return size_t(i) < g ? graphic_[size_t(i)] : windowed_[size_t(i) - g];
}

// Returns a copy, so Realign can go through it while handlers add children or change their order.
std::vector<TControl*> TWinControl::Children() const
{
    std::vector<TControl*> all(graphic_);
    all.insert(all.end(), windowed_.begin(), windowed_.end());
    return all;
}

bool TWinControl::ContainsControl(const TControl* c) const
{
    for (; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

// Searches from the top down, windowed controls before graphic ones, as they are stacked. It looks
// at direct children only, and p is in client coordinates.
TControl* TWinControl::ControlAtPos(const TPoint& p, bool allowDisabled, bool allowWinControls) const
{
    auto test = [&](const std::vector<TControl*>& list) -> TControl* {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            TControl* c = *it;
            if (c->visible_ && (allowDisabled || c->enabled_) && c->BoundsRect().Contains(p)) return c;
        }
        return nullptr;
    };
    if (allowWinControls)
        if (TControl* c = test(windowed_)) return c;
    return test(graphic_);
}

void TWinControl::InsertControl(TControl* c)
{
    auto& list = c->IsWindowed() ? windowed_ : graphic_;
    list.push_back(c);
    PlaceInStack(c);
}

// Only takes c out of the lists; the callers, SetParent and the TControl destructor, reset its
// parent_ themselves.
void TWinControl::RemoveControl(TControl* c)
{
    for (auto* list : {&graphic_, &windowed_}) {
        auto it = std::find(list->begin(), list->end(), c);
        if (it != list->end()) list->erase(it);
    }
    if (!ComponentState.Contains(csDestroying)) ChildrenChanged();
}

// Moves one widget instead of restacking all. With graphic children A, B and a windowed W, A goes
// under B, B goes under W, and W goes under the overlay, or to the top if there is none.
void TWinControl::PlaceInStack(TControl* c)
{
    if (!c->widget_) return;
    const bool windowed = c->IsWindowed();
    const auto& list = windowed ? windowed_ : graphic_;
    auto it = std::find(list.begin(), list.end(), c);
    if (it == list.end()) return Restack();
    // The widget that stacks right above c: the next of its own list, then
    // the first windowed control over the graphic ones, then the overlay.
    QWidget* above = nullptr;
    for (++it; it != list.end() && !above; ++it) above = (*it)->widget_;
    if (!windowed)
        for (auto w = windowed_.begin(); w != windowed_.end() && !above; ++w) above = (*w)->widget_;
    if (!above) above = overlay_;
    if (!above) {
        c->widget_->raise();
    } else if (above->parentWidget() == c->widget_->parentWidget()) {
        // Qt can stack a widget only under a sibling, hence the parent check. Otherwise everything
        // is raised in order.
        c->widget_->stackUnder(above);
    } else {
        Restack();
    }
}

// Raising each widget from the bottom to the top leaves the last one raised on top, so the final
// order matches the lists, with the overlay above them.
void TWinControl::Restack()
{
    for (TControl* c : graphic_)
        if (c->widget_) c->widget_->raise();
    for (TControl* c : windowed_)
        if (c->widget_) c->widget_->raise();
    if (overlay_) overlay_->raise();
}

QWidget* TWinControl::ClientWidget() const { return widget_; }

void TWinControl::RecreateWnd()
{
    Invalidate();
}

bool TWinControl::Focused() const
{
    QWidget* f = QApplication::focusWidget();
    // Going through FromWidget counts focus on an inner widget, such as the editor inside a
    // composite control, as focus on this control.
    return f && TControl::FromWidget(f) == this;
}

bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c; c = c->GetParent())
        if (!c->GetVisible() || !c->GetEnabled()) return false;
    return true;
}

// Throws if this control or any ancestor is hidden or disabled. Inside a form the request goes
// through SetActiveControl, so that the form knows its active control; only a control without a
// form focuses its widget directly.
void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    if (TForm* f = GetParentForm(this)) f->SetActiveControl(this);
    else if (QWidget* w = Widget()) w->setFocus(Qt::OtherFocusReason);
}

void TWinControl::BoundsChanged()
{
    // The widget gets its new geometry first, because Realign and the overlay both work from the
    // resulting client area.
    TControl::BoundsChanged();
    Realign();
    if (overlay_) overlay_->setGeometry(ClientWidget()->rect());
}

// Each aligned child cuts its strip from what is left of the client area. In 200 by 100, a 20 high
// alTop child and a 50 wide alLeft child leave (50, 20) with size 150 by 80 for alClient. The lock
// stops the recursion, as SetBounds calls Realign on the parent.
void TWinControl::Realign()
{
    if (alignLock_) return;
    ++alignLock_;
    TRect r = ClientRect();
    auto place = [&](TAlign a) {
        for (TControl* c : Children()) {
            if (c->align_ != a || !c->visible_) continue;
            switch (a) {
            // height_ is read again after SetBounds, so the strip taken off matches the height the
            // child really ended up with.
            case alTop: c->SetBounds(r.Left, r.Top, r.Width(), c->height_); r.Top += c->height_; break;
            case alBottom: c->SetBounds(r.Left, r.Bottom - c->height_, r.Width(), c->height_); r.Bottom -= c->height_; break;
            case alLeft: c->SetBounds(r.Left, r.Top, c->width_, r.Height()); r.Left += c->width_; break;
            case alRight: c->SetBounds(r.Right - c->width_, r.Top, c->width_, r.Height()); r.Right -= c->width_; break;
            // The rectangle is not reduced here, so several alClient children all get the same
            // area and lie over each other.
            case alClient: c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); break;
            default: break;
            }
        }
    };
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
    --alignLock_;
}

namespace {

// Shows the focus rectangles of a windowed control above its children.
class FocusOverlay : public QWidget {
public:
    FocusOverlay(QWidget* parent, TWinControl* owner) : QWidget(parent), owner_(owner)
    {
        // The overlay covers the whole client area, so it must let mouse events through to the
        // controls below and must not paint a background over them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPen pen(Qt::black, 1, Qt::DotLine);
        p.setPen(pen);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // With a pen one pixel wide, drawRect covers one pixel more than the size given.
        // Subtracting 1 keeps a 10 pixel wide rectangle within its 10 pixels.
        for (const TRect& r : owner_->FocusRects())
            p.drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
    }

private:
    TWinControl* owner_;
};

}  // namespace

// Works as a toggle: drawing the same rectangle a second time removes it, so calls have to come in
// pairs with equal coordinates. The overlay is created on first use and hidden once no rectangle
// is left.
void TWinControl::DrawFocusRect(const TRect& r)
{
    auto it = std::find(focusRects_.begin(), focusRects_.end(), r);
    if (it != focusRects_.end()) focusRects_.erase(it);
    else focusRects_.push_back(r);
    QWidget* cw = ClientWidget();
    if (!cw) return;
    if (!overlay_) overlay_ = new FocusOverlay(cw, this);
    overlay_->setGeometry(cw->rect());
    overlay_->setVisible(!focusRects_.empty());
    overlay_->raise();
    overlay_->update();
}

// Key is passed by reference, and a handler that sets it to 0 marks the key as used. HandleKey and
// DefaultHandler check for this afterwards.
void TWinControl::KeyDown(WORD& Key, TShiftState Shift)
{
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift)
{
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(WideChar& Key)
{
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter()
{
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit) OnExit(this);
}

void TWinControl::DefaultHandler(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE: m.Result = 0; break;
    case WM_KEYDOWN: case WM_KEYUP: {
        WORD k = WORD(m.WParam);
        TShiftState s = KeyboardStateToShiftState();
        if (m.Msg == WM_KEYDOWN) KeyDown(k, s);
        else KeyUp(k, s);
        // The result is 1 if a handler set the key to 0, and 0 otherwise.
        m.Result = k == 0;
        break;
    }
    case WM_CHAR: {
        WideChar c = WideChar(m.WParam);
        KeyPress(c);
        break;
    }
    default: TControl::DefaultHandler(m);
    }
}

// Returns true if a handler used up the key. With KeyPreview the form sees it first, and a key the
// form sets to 0 never reaches this control. A key used up in KeyDown produces no KeyPress.
bool TWinControl::HandleKey(QKeyEvent* e, bool press)
{
    vcl::NoteInput(e->modifiers(), QGuiApplication::mouseButtons());
    WORD key = vcl::VirtualKeyOf(e);
    TShiftState shift = vcl::ShiftOf(e->modifiers(), QGuiApplication::mouseButtons());
    TForm* form = GetParentForm(this);
    bool preview = form && form != this && form->KeyPreview;
    if (press) {
        if (key) {
            if (preview) form->KeyDown(key, shift);
            if (key) KeyDown(key, shift);
            if (key == 0) return true;
        }
        QString t = e->text();
        // KeyPress gets single UTF-16 units only: printable ones plus Enter, Backspace, Escape and
        // Tab. Other control characters, such as U+0003, and characters that need a surrogate pair
        // are left out.
        if (t.size() == 1 && (t[0].unicode() >= 0x20 || t[0] == u'\r' || t[0] == u'\b' || t[0] == u'\x1b' || t[0] == u'\t')) {
            WideChar c = t[0].unicode();
            if (preview) form->KeyPress(c);
            if (c) KeyPress(c);
            if (c == 0) return true;
        }
        return false;
    }
    if (key) {
        if (preview) form->KeyUp(key, shift);
        if (key) KeyUp(key, shift);
        return key == 0;
    }
    return false;
}

// ------------------------------------------------------------ graphic and custom controls

TGraphicControl::TGraphicControl(TComponent* AOwner, QWidget* widget)
    : TControl(AOwner, widget ? widget : new vcl::PaintWidget<QWidget>(this))
{
    canvas_ = new TCanvas;
    // A graphic control is not opaque by default, and its PaintWidget fills no background, so what
    // lies beneath shows wherever Paint draws nothing.
    ControlStyle >> csOpaque;
    widget_->setFocusPolicy(Qt::NoFocus);
}

TGraphicControl::~TGraphicControl() { delete canvas_; }

void TGraphicControl::Paint() {}

void TGraphicControl::PaintWidget(QPaintEvent*)
{
    QPainter p(widget_);
    vcl::PaintThroughCanvas(canvas_, font_, p, [this] { Paint(); });
}

TCustomControl::TCustomControl(TComponent* AOwner)
    : TCustomControl(AOwner, new vcl::PaintWidget<QWidget>(this)) {}

TCustomControl::TCustomControl(TComponent* AOwner, QWidget* widget)
    : TWinControl(AOwner, widget)
{
    canvas_ = new TCanvas;
}

TCustomControl::~TCustomControl() { delete canvas_; }

void TCustomControl::Paint()
{
    if (OnPaint) OnPaint(this);
}

void TCustomControl::PaintWidget(QPaintEvent*)
{
    QPainter p(widget_);
    // The background is filled before Paint runs, so Paint always draws on top of it. Without
    // csOpaque there is no fill, and Paint has to cover whatever area it needs.
    if (ControlStyle.Contains(csOpaque)) p.fillRect(widget_->rect(), TColorToQColor(color_));
    vcl::PaintThroughCanvas(canvas_, font_, p, [this] { Paint(); });
}
