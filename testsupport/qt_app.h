// The one QApplication of a test binary that draws, paints or opens windows
// (on Qt's offscreen platform under ctest).
#pragma once

#include <QApplication>

#include <string>

namespace testsupport {

// Makes the application the first time it is called; later calls do nothing.
inline void ensureQtApplication(const char* name)
{
    if (QCoreApplication::instance()) return;
    static std::string program = name;
    static int argc = 1;
    static char* argv[] = {program.data(), nullptr};
    new QApplication(argc, argv);
}

}  // namespace testsupport
