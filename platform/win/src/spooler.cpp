// Print jobs through CUPS' lp.
#include "win/spooler.h"

#include <mutex>

#include <QProcess>

namespace win {
namespace {
std::mutex commandMutex;
String command;
}  // namespace

void SetSpoolerCommand(const String& program) {
    std::lock_guard<std::mutex> l(commandMutex);
    command = program;
}

String SpoolerCommand() {
    std::lock_guard<std::mutex> l(commandMutex);
    return command.IsEmpty() ? String("lp") : command;
}

bool SpoolFile(const String& file, const String& printer, String& error, int timeoutMs) {
    QStringList args;
    if (!printer.IsEmpty()) args << "-d" << printer.qt();
    args << "--" << file.qt();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(SpoolerCommand().qt(), args);
    if (!p.waitForStarted(timeoutMs)) {
        error = "The print spooler \"" + SpoolerCommand() + "\" could not be started: " + String(p.errorString());
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        error = "The print spooler did not answer within " + IntToStr(timeoutMs / 1000) + " s";
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = "The print spooler refused the job: " + String(QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

}  // namespace win
