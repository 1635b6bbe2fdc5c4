// Real input for the tests that run on an X server (Xvfb): the XTest
// pointer and keyboard driven by xdotool, so that clicks, focus changes and
// keys reach the window through the server as a user's do. Every wait is
// bounded.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <functional>

#include "vcl/forms.h"

namespace screeninput {

// Runs the window's events until done() or `ms` milliseconds have passed.
inline bool pumpuntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

inline void pump(int ms)
{
    pumpuntil([] { return false; }, ms);
}

// Runs xdotool to its end (at most five seconds) while the window's events
// go on; true when it ran and succeeded.
inline bool xdo(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    if (!p.waitForStarted(3000)) return false;
    const bool ended = pumpuntil([&] { return p.state() == QProcess::NotRunning; }, 5000);
    if (!ended) {
        p.kill();
        p.waitForFinished(1000);
    }
    return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The screen point of a control's client point.
inline QPoint global(TControl* c, int x, int y)
{
    QWidget* w = c->GetParent() ? c->GetParent()->ClientWidget() : c->Widget();
    return w->mapToGlobal(QPoint(c->Left + x, c->Top + y));
}

inline QPoint centre(TControl* c) { return global(c, c->Width / 2, c->Height / 2); }

// A click of `button` (1 left, 3 right) at a screen point; the events are
// run for a while afterwards so that the window has handled it.
inline bool click(QPoint at, int button = 1)
{
    const bool ok = xdo({"mousemove", QString::number(at.x()), QString::number(at.y())}) &&
                    xdo({"click", QString::number(button)});
    pump(150);
    return ok;
}

// Keys as xdotool names them ("Return", "ctrl+z"), typed into the window
// that holds the X focus.
inline bool key(const QString& keys)
{
    const bool ok = xdo({"key", keys});
    pump(150);
    return ok;
}

inline bool type(const QString& text)
{
    const bool ok = xdo({"type", "--delay", "20", text});
    pump(150);
    return ok;
}

// The window shown, exposed and holding the X focus.
inline bool shownandactive(TForm* f)
{
    f->Show();
    QWidget* w = f->Widget();
    w->raise();
    w->activateWindow();
    return pumpuntil([&] { return w->windowHandle() && w->windowHandle()->isExposed() && w->isActiveWindow(); },
                     5000);
}

}  // namespace screeninput
