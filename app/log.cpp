// The program-wide log.
#include "app/log.h"

#include <memory>
#include <mutex>

#include <QDir>
#include <QFile>

#include "win/filelock.h"
#include "win/processes.h"

String logpath() { return ProgramDir() + "log/tavik.log"; }

void WriteLog(const String& message) {
    static std::mutex m;
    std::lock_guard<std::mutex> l(m);
    String path = logpath();
    QDir().mkpath(ExtractFilePath(path).qt());
    QFile f(path.qt());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    String line = FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()) + " " + message + "\n";
    f.write(line.toStdString().c_str());
}

void DeleteFolder(const AnsiString& path, void*) {
    String p(path);
    if (p.IsEmpty()) return;
    if (!win::RemoveFolder(p)) WriteLog("The folder " + p + " could not be deleted");
}

bool holdprogramfolder() {
    static std::mutex m;
    static std::unique_ptr<win::FileLock> held;
    std::lock_guard<std::mutex> l(m);
    String path = ProgramDir() + "tavik.lock";
    if (held && held->Path() == path) return true;
    auto lock = std::make_unique<win::FileLock>(path);
    if (!lock->Held()) {
        WriteLog("Another Tavik runs on " + ProgramDir() + " (" + path + ": " + lock->Error() +
                 "): temp and templ are left as they are");
        return false;
    }
    held = std::move(lock);
    return true;
}

void prepareworkfolders() {
    bool alone = holdprogramfolder();
    for (const char* d : {"temp", "templ"}) {
        String path = ProgramDir() + d;
        if (alone && DirectoryExists(path)) DeleteFolder(AnsiString(path));
        if (!DirectoryExists(path)) CreateDir(path);
    }
}
