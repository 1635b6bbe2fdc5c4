// The program-wide log.
#include "app/log.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "win/filelock.h"
#include "win/processes.h"

String logpath() { return ProgramDir() + "log/tavik.log"; }

void WriteLog(const String& message) {
    // Lines from different threads are written one after another. The file is opened for each
    // message and closed on return; if it cannot be opened the message is dropped, so logging does
    // not fail its caller.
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
    // A lock already held for this folder counts as success. A failure is not remembered, so the
    // next call tries again.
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

namespace {

// A private working folder goes with the program that made it.
struct PrivateWorkFolder {
    std::string path;
    // Runs at program end, as the only instance is static. The error_code form keeps remove_all
    // from reporting failure by an exception here.
    ~PrivateWorkFolder()
    {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

namespace {

// The working folder chosen for the program folder `privatefor` names; a
// fresh start (`restart`) chooses again.
String workfolderchoice(bool restart) {
    static std::mutex m;
    static String chosenfor, chosen;
    static PrivateWorkFolder made;
    std::lock_guard<std::mutex> l(m);
    // The choice sticks until a restart, so working copies stay in one folder even if the other
    // program ends meanwhile.
    if (!restart && !chosenfor.IsEmpty() && chosenfor == ProgramDir()) return chosen;
    chosenfor = ProgramDir();
    if (holdprogramfolder()) {
        chosen = "templ";
        return chosen;
    }
    chosen = "templ-" + IntToStr(int(QCoreApplication::applicationPid()));
    const String path = ProgramDir() + chosen;
    // A folder left by an earlier process with the same number is emptied first; process 4711 uses
    // "templ-4711".
    if (DirectoryExists(path)) DeleteFolder(AnsiString(path));
    CreateDir(path);
    made.path = QFile::encodeName(path.qt()).toStdString();
    WriteLog("Data working copies of this designer go to " + path);
    return chosen;
}

}  // namespace

String templname() { return workfolderchoice(false); }

void prepareworkfolders() {
    bool alone = holdprogramfolder();
    // The choice is made before the loop starts. Without the lock, existing folders are kept,
    // since another designer may be using temp.
    for (const String& d : {String("temp"), workfolderchoice(true)}) {
        String path = ProgramDir() + d;
        if (alone && DirectoryExists(path)) DeleteFolder(AnsiString(path));
        if (!DirectoryExists(path)) CreateDir(path);
    }
}
