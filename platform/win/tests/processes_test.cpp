// Processes the program starts and ends, and only those.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <QDir>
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
