// The designer in a benchmark's child process: a copy of the shipped program
// folder, and the Qt application offscreen with message boxes counted (and
// printed) rather than shown.
#pragma once

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "vcl/vcl_gui.h"

namespace bench {

// Every file below `from` copied below `to`, folders made as needed.
inline void copytree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(f);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(f, target);
    }
}

// The application of one child; `boxes` counts the messages shown.
class OffscreenApp {
public:
    OffscreenApp() : app_(offscreen(), argv_)
    {
        vcl::EnsureGlobals();
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            std::fprintf(stderr, "message: %s\n", text.toStdString().c_str());
            ++boxes;
            return IDOK;
        });
    }
    int boxes = 0;

private:
    // The platform is chosen before the application is made.
    static int& offscreen()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc_;
    }
    static inline int argc_ = 1;
    static inline char name_[] = "bench";
    static inline char* argv_[] = {name_, nullptr};
    QApplication app_;
};

}  // namespace bench
