// Processes the program starts and ends, and only those.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "win/processes.h"

namespace {

TEST(Processes, KillEndsOnlyWhatWeStarted) {
    // Another program with the same name, not started through StartProcess.
    QProcess other;
    other.start("sleep", {"30"});
    ASSERT_TRUE(other.waitForStarted());
    TStringList args;
    args.Add("30");
    String error;
    ASSERT_TRUE(win::StartProcess("sleep", &args, error)) << error.toStdString();
    EXPECT_EQ(win::KillStarted("SLEEP"), 1);
    EXPECT_EQ(win::KillStarted("sleep"), 0);   // already gone
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
    EXPECT_FALSE(win::StartProcess("/nonexistent/program", nullptr, error));
    EXPECT_FALSE(error.IsEmpty());
}

// The program's own processes end by the name they were started under, also
// when the running image has another name: a script (its interpreter runs)
// or a program that replaced itself with another one.
TEST(Processes, KillEndsOwnScriptsByTheirName) {
    struct Row {
        const char* name;
        const char* body;
    } rows[] = {
        {"holder.sh", "while :; do sleep 0.1; done"},
        {"replaced.sh", "exec sleep 30"},
    };
    QTemporaryDir dir;
    for (const Row& r : rows) {
        QString script = dir.filePath(r.name), pidFile = dir.filePath(QString(r.name) + ".pid");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\necho $$ > '%1'\n%2\n").arg(pidFile, r.body).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        String error;
        ASSERT_TRUE(win::StartProcess(String(script), nullptr, error)) << error.toStdString();
        QByteArray pid;
        for (int i = 0; i < 400 && pid.isEmpty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            QFile p(pidFile);
            if (p.open(QIODevice::ReadOnly)) pid = p.readAll().trimmed();
        }
        ASSERT_FALSE(pid.isEmpty()) << r.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));   // let exec happen
        EXPECT_EQ(win::KillStarted(r.name), 1) << r.name;
        // Gone, or a zombie that nobody has reaped yet.
        auto running = [&] {
            QFile stat("/proc/" + QString::fromLatin1(pid) + "/stat");
            if (!stat.open(QIODevice::ReadOnly)) return false;
            QByteArray s = stat.readAll();
            int close = s.lastIndexOf(')');
            return close > 0 && s.mid(close + 2, 1) != "Z";
        };
        for (int i = 0; i < 200 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(running()) << r.name;
        if (running()) ::kill(pid.toInt(), SIGKILL);
    }
}

TEST(Processes, RemoveFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("temp/a/b"));
    QFile f(dir.filePath("temp/a/b/x.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(win::RemoveFolder(String(dir.filePath("temp"))));
    EXPECT_FALSE(QDir(dir.filePath("temp")).exists());
    EXPECT_TRUE(win::RemoveFolder(String(dir.filePath("missing"))));
}

}  // namespace

// FindTask sees another program by its file name or its whole path, letter
// case ignored, and never this program itself.
TEST(Processes, FindTaskSeesOtherProgramsNotItself) {
    QTemporaryDir dir;
    const QString name = QString("TavikProbe%1").arg(QCoreApplication::applicationPid());
    const QString probe = dir.filePath(name);
    ASSERT_TRUE(QFile::copy("/bin/sleep", probe));
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(FindTask(String(name)), 0);
    QProcess other;
    other.start(probe, {"30"});
    ASSERT_TRUE(other.waitForStarted());
    EXPECT_EQ(FindTask(String(name.toLower())), 1);
    EXPECT_EQ(FindTask(String(QFileInfo(probe).canonicalFilePath().toUpper())), 1);
    EXPECT_EQ(FindTask(String(dir.path())), 0);  // a folder of the path is not its name
    other.kill();
    other.waitForFinished();
    EXPECT_EQ(FindTask(String(name)), 0);
    EXPECT_EQ(FindTask(String(QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName())), 0);
    EXPECT_EQ(FindTask(""), 0);
}
