// A QApplication for the control tests (offscreen, 96 dpi), and input helpers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "vcl/controls.h"
#include "testsupport/qt_app.h"

namespace guitest {

struct AppEnvironment : ::testing::Environment {
    void SetUp() override
    {
        testsupport::ensureQtApplication("tavik_gui_tests");
    }
};
inline ::testing::Environment* const appEnv = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// The widget point of a control's client point.
inline QPoint at(TControl* c, int x, int y)
{
    QWidget* w = c->IsWindowed() ? static_cast<TWinControl*>(c)->ClientWidget() : c->Widget();
    return w->mapTo(c->Widget(), QPoint(x, y));
}

// Mouse input as a user gives it: to the widget under the pointer, with the
// buttons held so far.
// The widget that took the last press keeps the pointer until the release,
// as Qt's implicit grab does; otherwise the deepest widget under the point
// (a scroll area's viewport, for instance) receives it.
inline QPointer<QWidget>& grabbed()
{
    static QPointer<QWidget> w;
    return w;
}

inline void mouse(QEvent::Type t, TControl* c, int x, int y, Qt::MouseButton b, Qt::MouseButtons held,
                  Qt::KeyboardModifiers mods)
{
    QWidget* top = c->Widget();
    QPoint p = at(c, x, y);
    QWidget* w = grabbed();
    if (!w) {
        QWidget* child = top->childAt(p);
        w = child ? child : top;
    }
    QPoint local = w->mapFrom(top->window(), top->mapTo(top->window(), p));
    if (w == top) local = p;
    QMouseEvent e(t, QPointF(local), QPointF(top->mapToGlobal(p)), b, held, mods);
    if (t == QEvent::MouseButtonPress) grabbed() = w;
    if (t == QEvent::MouseButtonRelease && held == Qt::NoButton) grabbed() = nullptr;
    QApplication::sendEvent(w, &e);
}
inline void press(TControl* c, int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  Qt::MouseButton b = Qt::LeftButton)
{
    mouse(QEvent::MouseButtonPress, c, x, y, b, b, mods);
}
inline void release(TControl* c, int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    Qt::MouseButton b = Qt::LeftButton)
{
    mouse(QEvent::MouseButtonRelease, c, x, y, b, Qt::NoButton, mods);
}
// A move with the left button held, delivered to c's widget (the pressed one).
inline void drag(TControl* c, int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier,
                 Qt::MouseButtons buttons = Qt::LeftButton)
{
    mouse(QEvent::MouseMove, c, x, y, Qt::NoButton, buttons, mods);
}

// The widget that takes c's window's keys: its focused widget, or c's.
inline QWidget* keytarget(TControl* c)
{
    QWidget* w = c->Widget()->window()->focusWidget();
    return w ? w : c->Widget();
}
// A key press alone (an auto-repeat when `repeat`), or a release alone, as
// a held key gives them.
inline void keydown(TControl* c, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false)
{
    QKeyEvent down(QEvent::KeyPress, qtKey, mods, QString(), repeat);
    QApplication::sendEvent(keytarget(c), &down);
}
inline void keyup(TControl* c, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent up(QEvent::KeyRelease, qtKey, mods);
    QApplication::sendEvent(keytarget(c), &up);
}
// A key press and release sent to the focused widget of c's window (or c).
inline void key(TControl* c, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QWidget* w = keytarget(c);
    QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(w, &up);
}

// The context-menu request a right click gives, at the widget point `at`.
inline void contextmenu(QWidget* w, QPoint at)
{
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
}

// A wheel turn over the client point (x, y) of c: delta in eighths of a
// degree as Qt counts them (120 a notch, negative towards the user).
inline void wheel(TControl* c, int x, int y, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* top = c->Widget();
    QPoint p = at(c, x, y);
    QWidget* child = top->childAt(p);
    QWidget* w = child ? child : top;
    QPoint local = w == top ? p : w->mapFrom(top, p);
    QWheelEvent e(QPointF(local), QPointF(top->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

}  // namespace guitest
