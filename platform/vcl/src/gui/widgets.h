// The Qt widgets behind the controls: each forwards its input to its control.
#pragma once

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <utility>

#include "vcl/controls.h"

class QPainter;

namespace vcl {

// Input bookkeeping for GetAsyncKeyState.
void NoteInput(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
WORD VirtualKeyOf(const QKeyEvent* e);
Qt::CursorShape QtCursorShape(TCursor c);
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);

// The window that owns a dialog opening now (a message box, a file dialog):
// the active modal window, else the active window, else the main form while
// it shows; nullptr when there is none. The dialog opens centred over it and
// the window manager keeps it above.
QWidget* DialogOwner();

// How a disabled button shows its picture: the image in light greys, its
// transparent pixels kept (ARGB32 in, ARGB32 out).
QImage DisabledImage(const QImage& image);

// Raises EListError "List index out of bounds (<index>)" unless 0 <= index < count.
inline void CheckListIndex(int index, int count)
{
    if (index < 0 || index >= count) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

// Runs paint with the canvas drawing through p in the control's font; the
// paint ends also when paint throws.
template <class F>
void PaintThroughCanvas(TCanvas* canvas, TFont* font, QPainter& p, F&& paint)
{
    canvas->BeginPaint(&p);
    canvas->Font->Assign(font);
    try {
        paint();
    } catch (...) {
        canvas->EndPaint();
        throw;
    }
    canvas->EndPaint();
}

// The items of a control kept in its Qt widget (a combo box's, a memo's
// lines): the list's index check and the place of a sorted insert.
class ControlStrings : public TStrings {
protected:
    // EStringListError unless index is an item (or, with insert, the end).
    void check(int index, bool insert) const
    {
        if (index < 0 || index > GetCount() - (insert ? 0 : 1)) Error("List index out of bounds (%d)", index);
    }
    // Where s goes in a list kept sorted without case: after its equals.
    int SortedIndex(const String& s) const
    {
        int i = 0;
        while (i < GetCount() && QString::compare(Get(i).qt(), s.qt(), Qt::CaseInsensitive) <= 0) ++i;
        return i;
    }
};

// W with its mouse, wheel, key, focus and context-menu events going to the
// control first. With native on, W's own handling runs afterwards (edits,
// buttons); the event never travels on to the parent widget.
template <class W>
class Bridged : public W {
public:
    template <class... A>
    explicit Bridged(TControl* c, A&&... a) : W(std::forward<A>(a)...), ctl_(c) {}
    bool native = true;
    TControl* control() const { return ctl_; }

protected:
    void mousePressEvent(QMouseEvent* e) override { mouse(e); }
    void mouseMoveEvent(QMouseEvent* e) override { mouse(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(e); }
    // Every handler runs under Safely: an exception from the program's event
    // code is reported, as the platform's message loop does, not thrown into Qt.
    void wheelEvent(QWheelEvent* e) override
    {
        vcl::Safely(ctl_, [&] {
            e->ignore();
            ctl_->HandleWheel(e);
            if (!e->isAccepted()) {
                e->accept();
                W::wheelEvent(e);
            }
        });
    }
    void keyPressEvent(QKeyEvent* e) override { key(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { key(e, false); }
    void focusInEvent(QFocusEvent* e) override
    {
        W::focusInEvent(e);
        if (ctl_->IsWindowed()) vcl::Safely(ctl_, [&] { static_cast<TWinControl*>(ctl_)->DoEnter(); });
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        W::focusOutEvent(e);
        if (ctl_->IsWindowed()) vcl::Safely(ctl_, [&] { static_cast<TWinControl*>(ctl_)->DoExit(); });
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        vcl::Safely(ctl_, [&] {
            if (ctl_->HandleContextMenu(TPoint(e->globalPos().x(), e->globalPos().y()))) e->accept();
            else if (native) W::contextMenuEvent(e);
        });
    }
    void enterEvent(QEnterEvent* e) override
    {
        W::enterEvent(e);
        if (ctl_->OnMouseEnter) vcl::Safely(ctl_, [&] { ctl_->OnMouseEnter(ctl_); });
    }
    void leaveEvent(QEvent* e) override
    {
        W::leaveEvent(e);
        if (ctl_->OnMouseLeave) vcl::Safely(ctl_, [&] { ctl_->OnMouseLeave(ctl_); });
    }

    TControl* ctl_;

private:
    void key(QKeyEvent* e, bool press)
    {
        QPointer<QWidget> self(this);
        bool consumed = false;
        vcl::Safely(ctl_, [&] {
            consumed = ctl_->IsWindowed() && static_cast<TWinControl*>(ctl_)->HandleKey(e, press);
        });
        if (consumed || !self) {
            e->accept();
            return;
        }
        vcl::Safely(ctl_, [&] {
            if (press) W::keyPressEvent(e);
            else W::keyReleaseEvent(e);
        });
    }
    void mouse(QMouseEvent* e)
    {
        QPointer<QWidget> self(this);
        vcl::Safely(ctl_, [&] { ctl_->HandleMouse(e); });
        if (self && native) vcl::Safely(ctl_, [&] {
            switch (e->type()) {
            case QEvent::MouseButtonPress: W::mousePressEvent(e); break;
            case QEvent::MouseMove: W::mouseMoveEvent(e); break;
            case QEvent::MouseButtonRelease: W::mouseReleaseEvent(e); break;
            case QEvent::MouseButtonDblClick: W::mouseDoubleClickEvent(e); break;
            default: break;
            }
        });
        e->accept();
    }
};

// A widget painted by its control's Paint.
template <class W>
class PaintWidget : public Bridged<W> {
public:
    explicit PaintWidget(TControl* c) : Bridged<W>(c) { this->native = false; }

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace vcl

template <class W>
void vcl::PaintWidget<W>::paintEvent(QPaintEvent* e)
{
    TControl* c = this->ctl_;
    vcl::Safely(c, [&] {
        if (auto* g = dynamic_cast<TGraphicControl*>(c)) g->PaintWidget(e);
        else if (auto* cc = dynamic_cast<TCustomControl*>(c)) cc->PaintWidget(e);
    });
}
