// Print jobs through CUPS' lp.
#include "win/spooler.h"

#include <mutex>

#include <QProcess>

namespace win {
namespace {
std::mutex commandMutex;
String command;
String queryFolder;

// Runs a spooler query program with its arguments (no shell) for at most
// five seconds; false when it did not run or failed.
bool query(const char* program, const QStringList& args, QString& out)
{
    QString folder;
    {
        std::lock_guard<std::mutex> l(commandMutex);
        folder = queryFolder.qt();
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // The answers are parsed: they must not come translated.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    p.setProcessEnvironment(env);
    p.start(folder.isEmpty() ? QString(program) : folder + "/" + program, args);
    if (!p.waitForStarted(5000)) return false;
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // A spooler answer is a few lines per queue; more is not an answer.
    out = QString::fromLocal8Bit(p.readAllStandardOutput().left(1 << 20));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out = QString::fromLocal8Bit(p.readAllStandardError().left(4096)).trimmed();
        return false;
    }
    return true;
}
}  // namespace

void SetSpoolerQueryFolder(const String& folder) {
    std::lock_guard<std::mutex> l(commandMutex);
    queryFolder = folder;
}

std::vector<String> PrinterNames() {
    std::vector<String> names;
    QString out;
    if (!query("lpstat", {"-e"}, out)) return names;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty()) names.push_back(String(line.trimmed()));
    return names;
}

String DefaultPrinter() {
    QString out;
    if (!query("lpstat", {"-d"}, out)) return String();
    // "system default destination: name"; "no system default destination".
    int colon = out.indexOf(':');
    if (!out.startsWith("system default destination") || colon < 0) return String();
    return String(out.mid(colon + 1).trimmed());
}

bool PrinterOptions(const String& printer, TStrings* lines, String& error) {
    QString out;
    if (!query("lpoptions", {"-p", printer.qt(), "-l"}, out)) {
        error = "The spooler does not know the printer \"" + printer + "\"" + (out.isEmpty() ? String() : ": " + String(out));
        return false;
    }
    lines->Clear();
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) lines->Add(String(line));
    return true;
}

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
