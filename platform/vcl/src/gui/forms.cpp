// Scroll boxes, forms, the application, the screen and message boxes.
#include "vcl/forms.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "widgets.h"

// Builds scrolling controls, forms, the application, the screen and message boxes on Qt widgets. A
// scrolling control keeps its position in posX_ and posY_; UpdateBars() fits viewport and bars to
// it, and the user's bar actions return through OnBarValue() and Scrolled(). FormWidget hands
// window events to its TForm, where placing_ marks geometry changes the form makes itself. Forms
// enter a shared list that the screen reads. Both globals here stay null until EnsureGlobals()
// runs with a Qt application in existence, so code that may run earlier tests them.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// Made at its first use, so it does not depend on the order in which static objects are built.
// Forms stand in it in order of creation.
std::vector<TForm*>& formList()
{
    static std::vector<TForm*> forms;
    return forms;
}

// 0 means that no value was set; PixelsPerInch() then looks elsewhere.
int gDpi = 0;

}  // namespace

// ------------------------------------------------------------ scroll bars

TControlScrollBar::TControlScrollBar(TScrollingWinControl* box, TScrollBarKind kind) : box_(box), kind_(kind) {}

// The position lives in the box, and the Qt bar only mirrors it.
int TControlScrollBar::GetPosition() const { return kind_ == sbHorizontal ? box_->posX_ : box_->posY_; }

// The range less the visible part: a range of 500 in a client area 185 wide can scroll to 315.
// Content that fits gives 0.
int TControlScrollBar::MaxPosition() const
{
    int extent = kind_ == sbHorizontal ? box_->GetClientWidth() : box_->GetClientHeight();
    return std::max(0, range_ - extent);
}

// Clamps first, so callers may pass any value, such as the current position less a page.
// ScrollBy() moves the children, and UpdateBars() then brings the Qt bar to the new position.
void TControlScrollBar::SetPosition(int v)
{
    v = std::clamp(v, 0, MaxPosition());
    int cur = GetPosition();
    if (v == cur) return;
    if (kind_ == sbHorizontal) box_->ScrollBy(v - cur, 0);
    else box_->ScrollBy(0, v - cur);
    box_->UpdateBars();
}

void TControlScrollBar::SetRange(int v)
{
    // With autoScroll_ on, UpdateBars() replaces this by the extent of the children, so a range
    // set here lasts only with it off.
    range_ = std::max(0, v);
    box_->UpdateBars();
}

void TControlScrollBar::SetVisible(bool v)
{
    visible_ = v;
    box_->UpdateBars();
}

namespace {

// Reports the end of a scroll bar action (the release of its mouse button).
class BarReleaseFilter : public QObject {
public:
    BarReleaseFilter(QObject* parent, std::function<void()> onRelease)
        : QObject(parent), onRelease_(std::move(onRelease)) {}

protected:
    // Puts the report off to the next turn of the event loop, so that the bar handles the release
    // first and the end of the scroll is told after it. Returning false lets the event go on to
    // the bar. The callback is copied for the delayed call, which is dropped if this filter is
    // destroyed before then.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease) {
            auto f = onRelease_;
            QTimer::singleShot(0, this, [f] { f(); });
        }
        return false;
    }

private:
    std::function<void()> onRelease_;
};

}  // namespace

// ------------------------------------------------------------ scrolling controls

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner, QWidget* frame)
    : TWinControl(AOwner, frame)
{
    // The children's area is a widget of its own, so that the bars and a form's menu bar can lie
    // beside it without covering children.
    viewport_ = new QWidget(frame);
    viewport_->setObjectName("vclClient");
    viewport_->show();
    horz_ = new TControlScrollBar(this, sbHorizontal);
    vert_ = new TControlScrollBar(this, sbVertical);
    for (TControlScrollBar* b : {horz_, vert_}) {
        auto* bar = new QScrollBar(b->kind_ == sbHorizontal ? Qt::Horizontal : Qt::Vertical, frame);
        bar->hide();
        b->bar_ = bar;
        TScrollBarKind kind = b->kind_;
        // The action a bar reported, told once: with the value it moved to,
        // or on its own when the value did not change.
        auto pending = std::make_shared<int>(-1);
        // The code is exchanged for -1 before Scrolled() runs, so whichever of the two callers
        // comes second finds nothing left to tell.
        auto tellPending = [this, kind, pending] {
            if (*pending >= 0) Scrolled(kind, std::exchange(*pending, -1));
        };
        // The children are moved before the action is told, so Scrolled() already sees the new
        // position.
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, kind, tellPending](int v) {
            vcl::Safely(this, [&] {
                OnBarValue(kind, v);
                tellPending();
            });
        });
        // Qt sends actionTriggered before the value changes, so the code is only noted here and
        // valueChanged tells it. At the end of the range the value stays as it is and no
        // valueChanged comes; the zero timer then tells the action alone.
        QObject::connect(bar, &QScrollBar::actionTriggered, bar, [this, pending, bar, tellPending](int action) {
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: break;
            }
            if (code < 0) return;
            *pending = code;
            QTimer::singleShot(0, bar, [this, tellPending] { vcl::Safely(this, tellPending); });
        });
        QObject::connect(bar, &QScrollBar::sliderReleased, bar, [this, kind] {
            vcl::Safely(this, [&] { Scrolled(kind, SB_THUMBPOSITION); });
        });
        // The filter is a child of the bar and goes with it.
        bar->installEventFilter(new BarReleaseFilter(bar, [this, kind] { vcl::Safely(this, [&] { Scrolled(kind, SB_ENDSCROLL); }); }));
    }
}

TScrollingWinControl::~TScrollingWinControl()
{
    delete horz_;
    delete vert_;
    // UpdateBars() tests these pointers before it uses them.
    horz_ = vert_ = nullptr;
}

QWidget* TScrollingWinControl::ClientWidget() const { return viewport_; }

// Before the viewport is made, the control's full size stands in for the client size.
int TScrollingWinControl::GetClientWidth() const { return viewport_ ? viewport_->width() : width_; }
int TScrollingWinControl::GetClientHeight() const { return viewport_ ? viewport_->height() : height_; }

void TScrollingWinControl::SetAutoScroll(bool v)
{
    autoScroll_ = v;
    UpdateBars();
}

// A positive dx scrolls forward, so the children move the other way: with dx 20, a child at left
// 50 goes to 30. A child's left_ plus posX_ therefore stays the same, and UpdateBars() relies on
// that when it measures the content. left_ and top_ are set directly, since this is no move made
// by the program.
void TScrollingWinControl::ScrollBy(int dx, int dy)
{
    if (dx == 0 && dy == 0) return;
    posX_ += dx;
    posY_ += dy;
    for (TControl* c : Children()) {
        c->left_ -= dx;
        c->top_ -= dy;
        c->BoundsChanged();
    }
    if (viewport_) viewport_->update();
}

// Scrolls just far enough to show a direct child. A child's place is relative to the visible area,
// so the position is added to get its place in the content. With position 0 and a client width of
// 185, a child at 200 that is 30 wide gives 200 + 30 - 185 = 45.
void TScrollingWinControl::ScrollInView(TControl* c)
{
    if (!c || c->GetParent() != this) return;
    if (c->GetLeft() < 0) horz_->SetPosition(posX_ + c->GetLeft());
    else if (c->GetLeft() + c->GetWidth() > GetClientWidth())
        horz_->SetPosition(posX_ + c->GetLeft() + c->GetWidth() - GetClientWidth());
    if (c->GetTop() < 0) vert_->SetPosition(posY_ + c->GetTop());
    else if (c->GetTop() + c->GetHeight() > GetClientHeight())
        vert_->SetPosition(posY_ + c->GetTop() + c->GetHeight() - GetClientHeight());
}

void TScrollingWinControl::Scrolled(TScrollBarKind, int) {}

// Serves scroll messages sent by the program in the same way as the bars' own actions.
// SetPosition() clamps the results, so no case checks for the ends.
void TScrollingWinControl::DefaultHandler(TMessage& m)
{
    if (m.Msg != WM_HSCROLL && m.Msg != WM_VSCROLL) {
        TWinControl::DefaultHandler(m);
        return;
    }
    TScrollBarKind kind = m.Msg == WM_HSCROLL ? sbHorizontal : sbVertical;
    TControlScrollBar* bar = kind == sbHorizontal ? horz_ : vert_;
    // The position is the signed high word: 0xFFFF reads as -1, which SetPosition() turns into 0.
    int code = LOWORD(m.WParam), pos = short(HIWORD(m.WParam));
    int page = kind == sbHorizontal ? GetClientWidth() : GetClientHeight();
    int cur = bar->GetPosition();
    switch (code) {
    case SB_LINEUP: bar->SetPosition(cur - bar->Increment); break;
    case SB_LINEDOWN: bar->SetPosition(cur + bar->Increment); break;
    case SB_PAGEUP: bar->SetPosition(cur - page); break;
    case SB_PAGEDOWN: bar->SetPosition(cur + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: bar->SetPosition(pos); break;
    case SB_TOP: bar->SetPosition(0); break;
    case SB_BOTTOM: bar->SetPosition(bar->MaxPosition()); break;
    default: break;
    }
    // Told after the move, and also when the position did not change.
    Scrolled(kind, code);
    m.Result = 0;
}

void TScrollingWinControl::BoundsChanged()
{
    TControl::BoundsChanged();
    UpdateBars();
    Realign();
    if (overlay_) overlay_->setGeometry(viewport_->rect());
}

void TScrollingWinControl::ChildrenChanged()
{
    // Without automatic scrolling the range is the program's own, and children do not affect it.
    if (autoScroll_) UpdateBars();
}

// Works out in order the room for a menu bar, the extent of the content, which bars are needed,
// the viewport and the bars' ranges, and last a position that is now too large. It may be called
// at any time; calls made from within its own geometry and range changes return at once.
void TScrollingWinControl::UpdateBars()
{
    if (updatingBars_ || !viewport_ || !horz_ || !vert_) return;
    updatingBars_ = true;
    int top = 0;
    if (dynamic_cast<TForm*>(this)) {
        // isVisibleTo() tells whether the menu bar would show with the form, so its height counts
        // before the form itself is visible.
        QWidget* mb = widget_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (mb && mb->isVisibleTo(widget_)) top = mb->sizeHint().height();
    }
    if (autoScroll_) {
        int rx = 0, ry = 0;
        for (TControl* c : Children()) {
            // An aligned control takes its size from the client area, so counting it would make
            // the range depend on itself. Hidden controls take no room.
            if (!c->GetVisible() || c->GetAlign() != alNone) continue;
            rx = std::max(rx, c->GetLeft() + c->GetWidth() + posX_);
            ry = std::max(ry, c->GetTop() + c->GetHeight() + posY_);
        }
        horz_->range_ = rx;
        vert_->range_ = ry;
    }
    int ext = widget_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int w = width_, h = height_ - top;
    bool hv = false, vv = false;
    // A bar takes room from the other direction, so the second pass looks again. Say the control
    // is 185 by 100, the content 180 by 120 and a bar 16 thick: the first pass finds only the
    // vertical bar, the second sees 180 against 169 and adds the horizontal one.
    for (int pass = 0; pass < 2; ++pass) {
        int cw = w - (vv ? ext : 0), ch = h - (hv ? ext : 0);
        hv = horz_->visible_ && horz_->range_ > cw;
        vv = vert_->visible_ && vert_->range_ > ch;
    }
    int cw = std::max(0, w - (vv ? ext : 0)), ch = std::max(0, h - (hv ? ext : 0));
    viewport_->setGeometry(0, top, cw, ch);
    QScrollBar* hb = horz_->bar_;
    QScrollBar* vb = vert_->bar_;
    hb->setGeometry(0, top + ch, cw, ext);
    vb->setGeometry(cw, top, ext, ch);
    hb->setVisible(hv);
    vb->setVisible(vv);
    hb->setTracking(true);
    vb->setTracking(true);
    hb->setPageStep(std::max(1, cw));
    vb->setPageStep(std::max(1, ch));
    hb->setSingleStep(horz_->Increment);
    vb->setSingleStep(vert_->Increment);
    // Narrowing the range can change a bar's value and send a signal. updatingBars_ is still set
    // here, so OnBarValue() ignores it.
    hb->setRange(0, std::max(0, horz_->range_ - cw));
    vb->setRange(0, std::max(0, vert_->range_ - ch));
    updatingBars_ = false;
    // The range may have cut the position.
    int mx = std::max(0, horz_->range_ - cw), my = std::max(0, vert_->range_ - ch);
    // Scrolls back by the excess: at position 60 with a new maximum of 45, ScrollBy() gets -15 and
    // the children move right. A direction within its range gets 0.
    if (posX_ > mx || posY_ > my) ScrollBy(std::min(0, mx - posX_), std::min(0, my - posY_));
    // Setting the values must not look like a move by the user, so signals are blocked until the
    // end of the function.
    QSignalBlocker bh(hb), bv(vb);
    hb->setValue(posX_);
    vb->setValue(posY_);
    if (overlay_) overlay_->setGeometry(viewport_->rect());
}

// The bar already stands at the value, so only the children are moved; UpdateBars() is not needed.
void TScrollingWinControl::OnBarValue(TScrollBarKind kind, int value)
{
    if (updatingBars_) return;
    int cur = kind == sbHorizontal ? posX_ : posY_;
    if (value == cur) return;
    if (kind == sbHorizontal) ScrollBy(value - cur, 0);
    else ScrollBy(0, value - cur);
}

TScrollBox::TScrollBox(TComponent* AOwner)
    : TScrollingWinControl(AOwner, new vcl::Bridged<QWidget>(this))
{
    widget_->setAutoFillBackground(true);
    width_ = 185;
    height_ = 41;
    BoundsChanged();
    ColorChanged();
}

// ------------------------------------------------------------ forms

namespace {

// Turns Qt's window events into calls of the form's Handle methods, which decide what they mean.
// The base class sees most events first.
class FormWidget : public vcl::Bridged<QWidget> {
public:
    explicit FormWidget(TForm* f) : Bridged<QWidget>(f), form_(f) { native = false; }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // HandleClose() returns false, so Qt does not close the window itself; the form hides or
        // ends on its own terms.
        if (form_->HandleClose()) e->accept();
        else e->ignore();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        Bridged<QWidget>::resizeEvent(e);
        form_->HandleWindowResize(width(), height());
    }
    void moveEvent(QMoveEvent* e) override
    {
        Bridged<QWidget>::moveEvent(e);
        // The client area's place, as the form's Left/Top give it (x() and
        // y() of a window are its frame's).
        form_->HandleWindowMove(geometry().x(), geometry().y());
    }
    void paintEvent(QPaintEvent*) override { vcl::Safely(form_, [&] { form_->HandlePaint(); }); }
    void changeEvent(QEvent* e) override
    {
        Bridged<QWidget>::changeEvent(e);
        if (e->type() == QEvent::ActivationChange) form_->HandleActivate(isActiveWindow());
        if (e->type() == QEvent::WindowStateChange) form_->HandleWindowState();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // A key handler may destroy the form and this widget with it, so the pointer is tested
        // before anything else is touched.
        QPointer<QWidget> self(this);
        Bridged<QWidget>::keyPressEvent(e);
        // Neither a control nor the form's own key handler took it.
        if (self && !e->isAccepted() && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            e->accept();
            vcl::Safely(form_, [&] { form_->HandleEscape(); });
        }
    }

private:
    TForm* form_;
};

}  // namespace

TForm::TForm(TComponent* AOwner)
    : TScrollingWinControl(AOwner, new FormWidget(this))
{
    formList().push_back(this);
    canvas_ = new TCanvas;
    // A form starts hidden and, unlike other scrolling controls, without automatic scrolling. Both
    // are set before BoundsChanged() first runs.
    visible_ = false;
    autoScroll_ = false;
    widget_->setAttribute(Qt::WA_DeleteOnClose, false);
    widget_->setAutoFillBackground(true);
    placing_ = true;
    width_ = 400;
    height_ = 300;
    BoundsChanged();
    placing_ = false;
    ColorChanged();
}

TForm::~TForm()
{
    auto& l = formList();
    // Taken off the list first, so that the screen no longer gives out a form that is being
    // destroyed.
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    if (modalLoop_) modalLoop_->quit();
    // Code that looks up the main form tests for null, so the pointer must not outlast the form.
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
    delete canvas_;
}

void TForm::HandlePaint()
{
    if (!OnPaint || !widget_) return;
    QPainter p(widget_);
    // Puts OnPaint's origin at the corner of the client area, below a menu bar.
    p.translate(viewport_->pos());
    vcl::PaintThroughCanvas(canvas_, font_, p, [this] { OnPaint(this); });
}

// Adds what lies outside the client area now: with a width of 400 and a client width of 384,
// asking for 500 sets the width to 516.
void TForm::SetClientWidth(int v) { SetWidth(v + (width_ - GetClientWidth())); }
void TForm::SetClientHeight(int v) { SetHeight(v + (height_ - GetClientHeight())); }

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Records that the program chose a place, which PlaceWindow() respects for a form without a
    // position setting. A change of size alone does not count.
    if (ALeft != left_ || ATop != top_) placed_ = true;
    TScrollingWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TForm::SetParent(TWinControl* p)
{
    // Only null is accepted, and it changes nothing, since a form is a top-level window.
    if (p) throw EInvalidOperation("A form cannot be placed on another control here");
}

void TForm::BoundsChanged()
{
    if (widget_) {
        // The events this sends come back through HandleWindowResize() and HandleWindowMove().
        // With placing_ set they are not taken for the user's, so left_ and top_ stay and Resize()
        // is not called.
        placing_ = true;
        // A fixed border keeps the size the program gives, not the user's.
        if (FixedSize()) widget_->setFixedSize(width_, height_);
        widget_->setGeometry(left_, top_, width_, height_);
        placing_ = false;
    }
    UpdateBars();
    Realign();
}

void TForm::TextChanged()
{
    if (widget_) widget_->setWindowTitle(text_.qt());
}

// A form without a border counts as fixed too.
bool TForm::FixedSize() const { return BorderStyle != fbsSizeable && BorderStyle != fbsSizeToolWin; }

// Turns the border properties into window flags and size limits. SetVisible() calls it before
// showing the window, so properties set while the form was hidden take effect then.
void TForm::ApplyWindowStyle()
{
    if (!widget_) return;
    // A window with an owner is a dialog to the window manager: only then
    // does it learn the owner (a plain window's owner is dropped).
    const bool owned = Application && Application->MainForm() && Application->MainForm() != this;
    Qt::WindowFlags flags = BorderStyle == fbsToolWindow || BorderStyle == fbsSizeToolWin ? Qt::Tool
                            : BorderStyle == fbsDialog || owned                            ? Qt::Dialog
                                                                                           : Qt::Window;
    if (BorderStyle == fbsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // With the customize hint Qt adds no title bar buttons of its own, so only those named
        // below appear.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (BorderIcons.Contains(biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // A dialog border has no minimise or maximise button; a fixed one cannot be maximised.
        bool tool = BorderStyle == fbsToolWindow || BorderStyle == fbsSizeToolWin;
        if (BorderStyle != fbsDialog && !tool && BorderIcons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
        if (!FixedSize() && !tool && BorderIcons.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
        if (BorderIcons.Contains(biHelp)) flags |= Qt::WindowContextHelpButtonHint;
    }
    if (FormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    // Setting the flags makes a new native window: only when they change.
    if (widget_->windowFlags() != flags) widget_->setWindowFlags(flags);
    placing_ = true;
    if (FixedSize()) {
        widget_->setFixedSize(width_, height_);
    } else {
        // Undoes an earlier setFixedSize(), which holds the minimum and the maximum at one size.
        widget_->setMinimumSize(0, 0);
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    widget_->setGeometry(left_, top_, width_, height_);
    placing_ = false;
}

TWindowState TForm::GetWindowState() const { return windowState_; }

void TForm::SetWindowState(TWindowState s)
{
    windowState_ = s;
    // While the form is hidden the state is only remembered; SetVisible() uses it when it shows
    // the window.
    if (!widget_ || !widget_->isVisible()) return;
    switch (s) {
    case wsMaximized: widget_->showMaximized(); break;
    case wsMinimized: widget_->showMinimized(); break;
    default: widget_->showNormal(); break;
    }
}

void TForm::HandleWindowState()
{
    Qt::WindowStates st = widget_->windowState();
    // A window can be minimised and maximised at once, and minimised wins. The field is set
    // directly because SetWindowState() would show the window again.
    windowState_ = st & Qt::WindowMinimized ? wsMinimized : st & Qt::WindowMaximized ? wsMaximized : wsNormal;
}

void TForm::HandleEscape()
{
    if (!modal_) return;
    // The platform presses the Cancel button; a form without one closes.
    std::function<TButton*(TWinControl*)> cancelOf = [&](TWinControl* w) -> TButton* {
        // Searches depth first in the order of the controls. A hidden or disabled container is
        // skipped with all it holds, so a Cancel button on it is not pressed.
        for (int i = 0; i < w->ControlCount(); ++i) {
            TControl* c = w->GetControl(i);
            if (!c->GetVisible() || !c->GetEnabled()) continue;
            if (auto* b = dynamic_cast<TButton*>(c); b && b->Cancel) return b;
            if (c->IsWindowed())
                if (TButton* b = cancelOf(static_cast<TWinControl*>(c))) return b;
        }
        return nullptr;
    };
    if (TButton* b = cancelOf(this)) b->Click();
    else Close();
}

void TForm::HandleWindowResize(int w, int h)
{
    // For the form's own changes, or a size it already has, only the bars and viewport are brought
    // up to date. Children are realigned and Resize() called just for a new size from outside.
    if (placing_ || (w == width_ && h == height_)) {
        UpdateBars();
        return;
    }
    width_ = w;
    height_ = h;
    UpdateBars();
    Realign();
    Resize();
}

void TForm::HandleWindowMove(int x, int y)
{
    if (placing_) return;
    left_ = x;
    top_ = y;
}

void TForm::HandleActivate(bool active)
{
    if (active && OnActivate) OnActivate(this);
    if (!active && OnDeactivate) OnDeactivate(this);
}

void TForm::SetVisible(bool v)
{
    // The widget is asked as well, since the window's real state can differ from visible_.
    if (v == visible_ && widget_ && widget_->isVisible() == v) return;
    visible_ = v;
    if (!widget_) return;
    if (v) {
        // The order matters: new flags can replace the native window, so they come before the
        // owner is named, and the place is set before the window is shown, so that it does not
        // appear elsewhere first.
        ApplyWindowStyle();
        QWidget* owner = OwnerWindow();
        PlaceWindow(owner);
        if (owner) {
            // Both native windows exist before the owner can be named.
            owner->winId();
            widget_->winId();
            if (QWindow* w = widget_->windowHandle()) w->setTransientParent(owner->windowHandle());
        }
        switch (windowState_) {
        case wsMaximized: widget_->showMaximized(); break;
        case wsMinimized: widget_->showMinimized(); break;
        default: widget_->show(); break;
        }
        if (OnShow) OnShow(this);
    } else {
        widget_->hide();
        if (OnHide) OnHide(this);
    }
}

// The main form has no owner. A modal form prefers the active window, as long as that is a visible
// top-level window other than itself and neither a popup nor a tool tip. Other forms belong to the
// main form while it is visible.
QWidget* TForm::OwnerWindow() const
{
    TForm* mf = Application ? Application->MainForm() : nullptr;
    if (!mf || mf == this || !mf->Widget()) return nullptr;
    if (modal_) {
        // The window it was opened from: a modal form above another stays above that one.
        QWidget* active = QApplication::activeModalWidget();
        if (!active) active = QApplication::activeWindow();
        if (active && active != widget_ && active->isWindow() && active->isVisible() &&
            active->windowType() != Qt::Popup && active->windowType() != Qt::ToolTip)
            return active;
    }
    // A hidden main form owns nothing: the window manager would hide its dialogs with it.
    return mf->Widget()->isVisible() ? mf->Widget() : nullptr;
}

void TForm::PlaceWindow(QWidget* owner)
{
    // A maximised or minimised window gets its place from the window manager.
    if (windowState_ != wsNormal) return;
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    TForm* mf = Application ? Application->MainForm() : nullptr;
    const bool isMain = mf == this;
    QWidget* main = mf && !isMain && mf->Widget() && mf->Widget()->isVisible() ? mf->Widget() : nullptr;
    QRect over;
    switch (Position) {
    case poScreenCenter:
    case poDesktopCenter: over = area; break;
    case poMainFormCenter:
    case poOwnerFormCenter: over = main ? main->geometry() : area; break;
    default:
        // Nothing places it: centred as the dialogs that ask for it are.
        if (!placed_ && !isMain) over = main ? main->geometry() : area;
        break;
    }
    // Centres the form over the chosen rectangle: 400 by 300 in an area of 1920 by 1040 at the
    // origin goes to 760, 370. An empty rectangle means that the form keeps its place.
    if (!over.isEmpty()) {
        left_ = over.x() + (over.width() - width_) / 2;
        top_ = over.y() + (over.height() - height_) / 2;
    }
    if (!isMain) {
        // The whole frame on the screen, its title bar first: the client area
        // lies inside the frame, whose size the window manager tells once the
        // window was shown (the owner's frame until then).
        QMargins frame;
        if (QWindow* w = widget_->windowHandle()) frame = w->frameMargins();
        if (frame.isNull() && owner && owner->windowHandle() && BorderStyle != fbsNone)
            frame = owner->windowHandle()->frameMargins();
        // The outer max() decides when the form does not fit, keeping the left and top edges
        // visible. With an area 1000 wide, a frame of 4 on each side and a form 1200 wide, min()
        // gives at most -204 and max() brings it to 4.
        left_ = std::max(std::min(left_, area.x() + area.width() - frame.right() - width_), area.x() + frame.left());
        top_ = std::max(std::min(top_, area.y() + area.height() - frame.bottom() - height_), area.y() + frame.top());
    }
    // From now on a form without a position setting reopens where it was, including where the user
    // moved it.
    placed_ = true;
    BoundsChanged();
}

void TForm::Show()
{
    SetVisible(true);
    // The offscreen platform has no window stacking (and says so).
    if (widget_ && QGuiApplication::platformName() != "offscreen") {
        widget_->raise();
        widget_->activateWindow();
    }
}

bool TForm::HandleClose()
{
    Close();
    return false;   // the form hides itself; the window object stays
}

// Asks OnCloseQuery first, then lets OnClose change the action: by default the main form ends the
// program and other forms hide. caNone stops everything after that. inClose_ makes a Close() from
// inside either handler do nothing.
void TForm::Close()
{
    if (inClose_) return;
    inClose_ = true;
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) {
        inClose_ = false;
        return;
    }
    bool isMain = Application && Application->MainForm() == this;
    TCloseAction action = isMain ? caFree : caHide;
    if (OnClose) OnClose(this, action);
    inClose_ = false;
    if (action == caNone) return;
    // A modal form is not hidden here: setting the result ends the loop in ShowModal(), which
    // hides it. A result chosen earlier is kept instead of mrCancel.
    if (modal_) {
        if (modalResult_ == mrNone) SetModalResult(mrCancel);
        return;
    }
    // Any action but caNone ends the program when the main form closes.
    if (isMain) {
        SetVisible(false);
        Application->Terminate();
        return;
    }
    if (action == caMinimize) {
        if (widget_) widget_->showMinimized();
        return;
    }
    SetVisible(false);
    // Deleted from the event loop, because Close() may have been called by one of the form's own
    // handlers, which still has to return. The guarded widget pointer tells whether the form was
    // destroyed in the meantime.
    if (action == caFree) QTimer::singleShot(0, [self = QPointer<QWidget>(widget_), this] {
        if (self) delete this;
    });
}

// Shows the form and runs its own event loop until a result other than mrNone is set. The form is
// hidden afterwards and not destroyed, so the caller can still read its controls.
int TForm::ShowModal()
{
    if (modal_) throw EInvalidOperation("Cannot make a visible window modal");
    modalResult_ = mrNone;
    modal_ = true;
    // As on the platform, a modal window ends any mouse capture first.
    if (TControl* c = GetCaptureControl()) c->Perform(WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    if (widget_) widget_->setWindowModality(Qt::ApplicationModal);
    Show();
    // OnShow may already have set a result. No loop existed then for SetModalResult() to end, so
    // none is started.
    if (modalResult_ == mrNone) {
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        modalLoop_ = nullptr;
    }
    SetVisible(false);
    if (widget_) widget_->setWindowModality(Qt::NonModal);
    modal_ = false;
    return modalResult_;
}

void TForm::SetModalResult(TModalResult r)
{
    modalResult_ = r;
    if (modal_ && r != mrNone && modalLoop_) modalLoop_->quit();
}

TWinControl* TForm::GetActiveControl() const
{
    if (!widget_) return nullptr;
    // Qt remembers a window's focus widget while another window is active, so this also answers
    // for a form in the background. Without a usable one, the control last set by
    // SetActiveControl() is given.
    QWidget* fw = widget_->focusWidget();
    if (!fw) return activeControl_;
    TControl* c = TControl::FromWidget(fw);
    if (c && c != this && c->IsWindowed()) return static_cast<TWinControl*>(c);
    return activeControl_;
}

void TForm::SetActiveControl(TWinControl* c)
{
    activeControl_ = c;
    if (c && c->Widget()) c->Widget()->setFocus(Qt::OtherFocusReason);
}

// A form has at most one menu bar, which is reused for a new menu and hidden for null. The bar
// shows the menu's own top-level actions rather than copies. UpdateBars() afterwards moves the
// viewport below the bar, or back up once it is hidden.
void TForm::SetMenu(TMainMenu* m)
{
    menu_ = m;
    QMenuBar* bar = widget_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!m) {
        if (bar) bar->hide();
    } else {
        if (!bar) bar = new QMenuBar(widget_);
        bar->clear();
        for (QAction* a : m->Items()->SubMenu()->actions()) bar->addAction(a);
        bar->setGeometry(0, 0, width_, bar->sizeHint().height());
        bar->show();
    }
    UpdateBars();
    Realign();
}

bool TForm::IsShortCut(TShortCut sc)
{
    return menu_ && menu_->IsShortCut(sc);
}

void TForm::Dispatch(TMessage& m)
{
    // A handler in MessageMap takes the message completely, so it can also replace the closing
    // that WM_CLOSE does by default.
    auto it = MessageMap.find(m.Msg);
    if (it != MessageMap.end() && it->second) {
        it->second(m);
        return;
    }
    if (m.Msg == WM_CLOSE) {
        Close();
        return;
    }
    TScrollingWinControl::Dispatch(m);
}

// Climbs to the topmost parent. The result is null for a null control and for one whose topmost
// parent is no form.
TForm* GetParentForm(TControl* c)
{
    while (c && c->GetParent()) c = c->GetParent();
    return dynamic_cast<TForm*>(c);
}

// ------------------------------------------------------------ message boxes

namespace {
vcl::MessageBoxHook gMessageBoxHook;
}

namespace vcl {

// Looks in turn at the active modal window, the active window and the main form. A popup or tool
// tip will not do, as it may vanish while the dialog is open. Null means a dialog without an
// owner.
QWidget* DialogOwner()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    if (w && (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || !w->isVisible())) w = nullptr;
    if (!w) {
        TForm* mf = Application ? Application->MainForm() : nullptr;
        if (mf && mf->Widget() && mf->Widget()->isVisible()) w = mf->Widget();
    }
    return w ? w->window() : nullptr;
}

void SetMessageBoxHook(MessageBoxHook hook) { gMessageBoxHook = std::move(hook); }

int ShowMessageBox(const String& text, const String& caption, int flags)
{
    // A hook answers in place of the box, and no widget is made.
    if (gMessageBoxHook) return gMessageBoxHook(text, caption, flags);
    // Owned by a window that may go while the box is open: the box goes with it.
    QPointer<QMessageBox> owned = new QMessageBox(DialogOwner());
    auto drop = qScopeGuard([&] { delete owned.data(); });
    QMessageBox& box = *owned;
    box.setWindowTitle(caption.qt());
    box.setText(text.qt());
    // One flags value holds several choices, each cut out by its own mask: MB_YESNO |
    // MB_ICONQUESTION gives the question icon here and the Yes and No buttons below.
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B {
        QMessageBox::StandardButton b;
        int id;
    };
    std::vector<B> buttons;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : buttons) all |= b.b;
    box.setStandardButtons(all);
    // Counts in the platform's order, as in the list above, and not in the order Qt lays the
    // buttons out. With MB_YESNOCANCEL the second button is No.
    if ((flags & MB_DEFBUTTON2) && buttons.size() > 1) box.setDefaultButton(buttons[1].b);
    if (flags & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    int r = box.exec();
    // The box was destroyed with its owner and must not be touched. The answer is that of a box
    // closed without a choice: OK if that was the only button, otherwise Cancel.
    if (!owned) return buttons.size() == 1 ? IDOK : IDCANCEL;
    for (const B& b : buttons)
        if (b.b == r) return b.id;
    return buttons.size() == 1 ? IDOK : IDCANCEL;
}

}  // namespace vcl

// ------------------------------------------------------------ application

namespace {

// Form menu shortcuts before the focused control, and the input state for
// GetAsyncKeyState.
class ApplicationFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application object, so it sees events before the widgets do. Mouse and key
    // events are only noted and passed on; just a key press that a menu takes as its shortcut is
    // swallowed by returning true.
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            vcl::NoteInput(m->modifiers(), m->buttons());
            break;
        }
        case QEvent::KeyRelease:
            vcl::NoteInput(static_cast<QKeyEvent*>(e)->modifiers(), QGuiApplication::mouseButtons());
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            vcl::NoteInput(k->modifiers(), QGuiApplication::mouseButtons());
            // Qt delivers a key to the window object as well as to the widget. Only the widget can
            // be traced to a control, and the cast below needs one.
            if (!obj->isWidgetType()) break;
            WORD vk = vcl::VirtualKeyOf(k);
            // A modifier pressed alone is no shortcut.
            if (!vk || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) break;
            TControl* c = TControl::FromWidget(static_cast<QWidget*>(obj));
            if (!c) break;
            TShortCut sc = ShortCut(vk, vcl::ShiftOf(k->modifiers(), Qt::NoButton));
            // The nearest menu wins: first the popup menu of the control with the key, then those
            // of its parents, and last the form's main menu.
            for (TControl* p = c; p; p = p->GetParent()) {
                TPopupMenu* pm = p->GetPopupMenu();
                if (pm && pm->IsShortCut(sc)) return true;
            }
            TForm* f = GetParentForm(c);
            if (f && f->IsShortCut(sc)) return true;
            break;
        }
        default: break;
        }
        return false;
    }
};

}  // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    Title = QCoreApplication::applicationName();
}

TApplication::~TApplication() = default;

void TApplication::Run()
{
    if (mainForm_ && ShowMainForm) mainForm_->Show();
    // Showing the main form runs its OnShow, which may already have called Terminate(). No loop
    // was running to end then, so none is started now.
    if (terminated_) return;
    running_ = true;
    QApplication::exec();
    running_ = false;
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Only the loop ends: quit() would first close every window through its
    // close handlers, and a main form's handler asks its own questions.
    // Without a running loop there is nothing to end (and exit() would end
    // every modal loop started later at once).
    if (running_) QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int TApplication::MessageBox(const String& text, const String& caption, int flags)
{
    return vcl::ShowMessageBox(text, caption, flags);
}

void TApplication::ShowException(const Exception& e)
{
    String msg = e.Message;
    // Ends the message with a full stop if it has none: "File not found" is shown as "File not
    // found.".
    if (!msg.IsEmpty() && !msg.qt().endsWith('.')) msg += ".";
    MessageBox(msg, Title, MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(TObject* sender)
{
    try {
        // Throws the exception being handled once more to sort it by type, so this must be called
        // from inside a catch block. Types not caught below leave this function.
        throw;
    } catch (Exception& e) {
        // OnException gets every Exception, EAbort included. Without that handler an EAbort ends
        // silently, and others are shown in a message box.
        if (OnException) OnException(sender, e);
        else if (!dynamic_cast<EAbort*>(&e)) ShowException(e);
    } catch (std::exception& e) {
        Exception ex(String(e.what()));
        if (OnException) OnException(sender, ex);
        else ShowException(ex);
    }
}

String TApplication::ExeName() const { return QCoreApplication::applicationFilePath(); }

// ------------------------------------------------------------ screen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() { delete fonts_; }

void TScreen::SetCursor(TCursor c)
{
    if (c == cursor_) return;
    // Qt stacks override cursors. Taking the previous one off before setting the next keeps at
    // most one from here on the stack, so a return to crDefault needs a single restore.
    if (cursor_ != crDefault) QGuiApplication::restoreOverrideCursor();
    cursor_ = c;
    if (c != crDefault) QGuiApplication::setOverrideCursor(QCursor(vcl::QtCursorShape(c)));
}

int TScreen::Width() const
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

int TScreen::Height() const
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

// A value set by SetScreenPixelsPerInch() comes first, then the environment variable if it holds a
// number above 0, then 96.
int TScreen::PixelsPerInch() const
{
    if (gDpi > 0) return gDpi;
    bool ok = false;
    int v = qEnvironmentVariableIntValue("TAVIK_SCREEN_DPI", &ok);
    return ok && v > 0 ? v : 96;
}

int TScreen::FormCount() const { return int(formList().size()); }

TForm* TScreen::GetForm(int i) const
{
    vcl::CheckListIndex(i, FormCount());
    return formList()[size_t(i)];
}

// Null when the active window is no form, for example while a message box is in front.
TForm* TScreen::ActiveForm() const
{
    QWidget* a = QApplication::activeWindow();
    for (TForm* f : formList())
        if (f->Widget() == a) return f;
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const
{
    TForm* f = ActiveForm();
    return f ? f->GetActiveControl() : nullptr;
}

// The list is filled at the first call and then kept, so fonts installed later are not added. The
// screen owns it.
TStrings* TScreen::Fonts()
{
    if (!fonts_) {
        fonts_ = new TStringList;
        QStringList fams = QFontDatabase::families();
        fams.sort(Qt::CaseInsensitive);
        for (const QString& f : fams) fonts_->Add(f);
    }
    return fonts_;
}

namespace vcl {

void SetScreenPixelsPerInch(int dpi) { gDpi = dpi; }

void ReportException(TObject* sender)
{
    try {
        // Called while an exception is being handled, as HandleException() throws it again.
        // Without an application object it is dropped.
        if (Application) Application->HandleException(sender);
    } catch (...) {
        // An error while showing an error is dropped rather than thrown into Qt.
    }
}

// Returns a copy, so forms created or destroyed while the caller goes through it do not change the
// sequence.
std::vector<TForm*> AllForms() { return formList(); }

// The run-time's memory policy for a program that holds many records. glibc
// raises its threshold for mapping large blocks to the size of each mapped
// block freed (up to 32 MB: a resized picture, a grown list), after which
// blocks below it come from the heap and their pages stay resident once
// freed. A fixed threshold (glibc's own initial one) gives every block of
// 128 KB or more back when it is freed.
static void SetMemoryPolicy()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// May be called again and again: it does nothing before Qt's application object exists or once the
// globals are made. The event filter is a child of the application object and goes with it.
void EnsureGlobals()
{
    if (Application || !QCoreApplication::instance()) return;
    SetMemoryPolicy();
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
    QCoreApplication::instance()->installEventFilter(new ApplicationFilter(QCoreApplication::instance()));
}

}  // namespace vcl
