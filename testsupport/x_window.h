// Windows as the X server holds them, for the tests that run under Xvfb
// (QT_QPA_PLATFORM=xcb): their properties read back with xprop.
#pragma once

#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>

#include "testsupport/tool_run.h"

namespace testsupport {

inline bool onXServer() { return QGuiApplication::platformName() == "xcb"; }

// Runs events until the window's property holds `part` (the server gets a
// window's properties asynchronously) or three seconds have passed; answers
// the property as xprop printed it last.
inline std::string waitForXProperty(const QWidget* w, const std::string& property, const std::string& part)
{
    std::string v;
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents();
        v = xWindowProperty(w->winId(), property);
        if (v.find(part) != std::string::npos) break;
    } while (t.elapsed() < 3000);
    return v;
}

}  // namespace testsupport
