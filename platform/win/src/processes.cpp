// Processes started by the program, and only those ended by name.
#include "win/processes.h"

#include <csignal>
#include <filesystem>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace win {
namespace {
struct Started {
    qint64 pid;
    QString exe;              // file name of the program, as started
    QByteArray startTime;     // when that process began (from /proc), "" when unknown
};
std::mutex startedMutex;
std::vector<Started> started;

// The start time of a running process (field 22 of /proc/<pid>/stat, clock
// ticks since boot); "" when the process is gone or a zombie. A pid that was
// reused by another process has another start time.
QByteArray startTimeOf(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    QByteArray s = stat.readAll();
    int close = s.lastIndexOf(')');   // the command name may hold blanks
    if (close < 0) return {};
    QList<QByteArray> f = s.mid(close + 2).split(' ');
    // f[0] is field 3 (the state), so field 22 is f[19].
    if (f.size() < 20 || f[0] == "Z" || f[0] == "X") return {};
    return f[19];
}

// A started process that still runs, whatever image it runs now (a script's
// interpreter, or a program it replaced itself with).
bool stillOurs(const Started& s) {
    return !s.startTime.isEmpty() && startTimeOf(s.pid) == s.startTime;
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
    started.push_back({pid, QFileInfo(program.qt()).fileName(), startTimeOf(pid)});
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

int FindTask(const String& name) {
    const QString wanted = name.qt().toUpper();
    if (wanted.isEmpty()) return 0;
    const qint64 self = QCoreApplication::applicationPid();
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string id = it->path().filename().string();
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        if (std::stoll(id) == self) continue;
        // The executable; a process of another user hides it, and then its
        // first argument stands for it.
        QString exe = QFile::symLinkTarget(QString("/proc/%1/exe").arg(QString::fromStdString(id)));
        if (exe.isEmpty()) {
            QFile cmdline(QString("/proc/%1/cmdline").arg(QString::fromStdString(id)));
            if (cmdline.open(QIODevice::ReadOnly)) exe = QFile::decodeName(cmdline.read(4096).split('\0').value(0));
        }
        if (exe.isEmpty()) continue;
        const QString entry = exe.toUpper();
        if (QFileInfo(exe).fileName().toUpper() == wanted || entry == wanted) return 1;
    }
    return 0;
}
