// The program-wide log.
#include "app/log.h"

#include <mutex>

#include <QDir>
#include <QFile>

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
