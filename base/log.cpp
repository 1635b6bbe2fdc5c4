// The program-wide log.
#include "base/log.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "pdf/job_merge.h"
#include "win/filelock.h"
#include "win/processes.h"

// Writes the program's log and decides which working folders this process may use. At start
// prepareworkfolders tries for the lock on the program folder, removes folders left by ended
// processes, then makes the choice that jobfolder and templname later read. The lock's holder gets
// "temp" and "templ"; a process without it gets folders with its process id in the name, which are
// removed when it exits. Each step has its own static mutex, taken in the order choice, lock, log,
// so the later ones must not call back into the choice.
String logpath() { return ProgramDir() + "log/tavik.log"; }

void WriteLog(const String& message) {
    static std::mutex m;
    std::lock_guard<std::mutex> l(m);
    String path = logpath();
    QDir().mkpath(ExtractFilePath(path).qt());
    QFile f(path.qt());
    // A log that cannot be opened drops the message silently, so callers go on without it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    // In this format "nn" stands for minutes, as "mm" is the month.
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
    // The lock belongs to one path. If the program folder changes, a new lock is tried, and the
    // old one is released only once the new one is held.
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

// The private working folders go with the program that made them.
struct PrivateWorkFolders {
    std::vector<std::string> paths;
    ~PrivateWorkFolders() { clear(); }
    void clear()
    {
        std::error_code ec;
        // Runs from a destructor at exit, so failures go into `ec` instead of being thrown.
        for (const std::string& p : paths) std::filesystem::remove_all(p, ec);
        paths.clear();
    }
};

struct WorkFolderChoice {
    String job, data;
};

// True while a process `pid` may still run (one that cannot be asked about
// counts as running).
bool running(long pid)
{
    // Signal 0 sends nothing and only tests that the process exists. The test for a positive pid
    // comes first because 0 and negative values address process groups.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

// A folder `path` goes; the working names of its jobs first.
void dropworkfolder(const String& path)
{
    removeleftparts(QFile::encodeName(path.qt()).toStdString());
    DeleteFolder(AnsiString(path));
}

// The private folders "temp-<pid>" and "templ-<pid>" of designers that no
// longer run, directly under the program folder; links and anything of
// another name stay.
void removestaleworkfolders()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program(QFile::encodeName(ProgramDir().qt()).toStdString());
    const long self = long(::getpid());
    for (fs::directory_iterator it(program, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t dash = name.find('-');
        if (dash == std::string::npos) continue;
        const std::string head = name.substr(0, dash), digits = name.substr(dash + 1);
        // "temp-1234" passes, "temp-12-3" does not, as the split is at the first dash. Nine digits
        // at most keep the number within the range of stol and of a process id.
        if ((head != "temp" && head != "templ") || digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code se;
        // symlink_status looks at the link itself, so a link to a folder is not taken for a
        // folder.
        if (!fs::is_directory(it->symlink_status(se))) continue;
        const long pid = std::stol(digits);
        if (pid == self || running(pid)) continue;
        WriteLog("The working folder " + String(QFile::decodeName(it->path().c_str())) +
                 " of a designer that no longer runs is removed");
        dropworkfolder(String(QFile::decodeName(it->path().c_str())));
    }
}

// The working folders chosen for the program folder; a fresh start
// (`restart`) chooses again.
WorkFolderChoice workfolderchoice(bool restart) {
    static std::mutex m;
    static String chosenfor;
    static WorkFolderChoice chosen;
    static PrivateWorkFolders made;
    std::lock_guard<std::mutex> l(m);
    // The choice is kept only for the program folder it was made for; without a prior call of
    // prepareworkfolders the first question makes it.
    if (!restart && !chosenfor.IsEmpty() && chosenfor == ProgramDir()) return chosen;
    chosenfor = ProgramDir();
    // Private folders of the former choice go before a new one is made.
    made.clear();
    if (holdprogramfolder()) {
        chosen = {"temp", "templ"};
        return chosen;
    }
    const String pid = IntToStr(int(QCoreApplication::applicationPid()));
    chosen = {"temp-" + pid, "templ-" + pid};
    for (const String& d : {chosen.job, chosen.data}) {
        const String path = ProgramDir() + d;
        // This process owns the id now, so a folder already bearing it is left from an ended one.
        if (DirectoryExists(path)) dropworkfolder(path);
        CreateDir(path);
        made.paths.push_back(QFile::encodeName(path.qt()).toStdString());
    }
    WriteLog("Jobs and data working copies of this designer go to " + ProgramDir() + chosen.job + " and " +
             ProgramDir() + chosen.data);
    return chosen;
}

}  // namespace

String templname() { return workfolderchoice(false).data; }

String jobfoldername() { return workfolderchoice(false).job; }

String jobfolder() { return ProgramDir() + jobfoldername() + "/"; }

void emptyjobfolder(const String& path)
{
    if (DirectoryExists(path)) dropworkfolder(path);
    std::error_code ec;
    // Creates missing parents as well; a failure is not reported to the caller.
    std::filesystem::create_directories(QFile::encodeName(path.qt()).toStdString(), ec);
}

void prepareworkfolders() {
    // Asked before anything is removed: the shared "temp" and "templ" may be emptied below only by
    // the process that holds the lock.
    bool alone = holdprogramfolder();
    removestaleworkfolders();
    // Passes true so that a choice made earlier in this process is not reused.
    const WorkFolderChoice own = workfolderchoice(true);
    for (const String& d : {own.job, own.data}) {
        String path = ProgramDir() + d;
        if (alone && DirectoryExists(path)) dropworkfolder(path);
        if (!DirectoryExists(path)) CreateDir(path);
    }
}
