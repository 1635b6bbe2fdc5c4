// Processes started by the program, and only those ended by name.
#include "win/processes.h"

#include <csignal>
#include <filesystem>
#include <mutex>
#include <vector>

#include <QFileInfo>
#include <QProcess>

namespace win {
namespace {
struct Started {
    qint64 pid;
    QString exe;   // file name of the program, as started
};
std::mutex startedMutex;
std::vector<Started> started;

// A started process that still runs is our child or was reparented; its
// /proc entry tells whether it is still the program we started.
bool stillOurs(const Started& s) {
    QFileInfo exe(QString("/proc/%1/exe").arg(s.pid));
    if (!exe.exists()) return false;
    return QFileInfo(exe.symLinkTarget()).fileName().compare(s.exe, Qt::CaseInsensitive) == 0;
}
}  // namespace

bool StartProcess(const String& program, const TStrings* arguments, String& error) {
    QStringList args;
    if (arguments)
        for (int i = 0; i < arguments->Count(); ++i) args << arguments->Get(i).qt();
    qint64 pid = 0;
    if (!QProcess::startDetached(program.qt(), args, QString(), &pid)) {
        error = "The program \"" + program + "\" could not be started";
        return false;
    }
    std::lock_guard<std::mutex> l(startedMutex);
    started.push_back({pid, QFileInfo(program.qt()).fileName()});
    return true;
}

int KillStarted(const String& exeName) {
    std::lock_guard<std::mutex> l(startedMutex);
    QString want = QFileInfo(exeName.qt()).fileName();
    int n = 0;
    for (auto it = started.begin(); it != started.end();) {
        bool alive = stillOurs(*it);
        if (alive && it->exe.compare(want, Qt::CaseInsensitive) == 0) {
            ::kill(pid_t(it->pid), SIGTERM);
            ++n;
            alive = false;
        }
        it = alive ? it + 1 : started.erase(it);
    }
    return n;
}

bool RemoveFolder(const String& path) {
    std::error_code ec;
    std::filesystem::path p(path.toStdString());
    std::filesystem::remove_all(p, ec);
    return !std::filesystem::exists(p, ec);
}

}  // namespace win
