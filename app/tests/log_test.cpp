// The program's log beside it.
#include <gtest/gtest.h>

#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "base/log.h"
#include "testsupport/program_folder.h"
#include "win/filelock.h"

namespace {

TEST(Log, TimeStampedLinesFromAnyThread) {
    testsupport::ProgramFolder folder(false);
    WriteLog("first 中文");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) WriteLog("thread " + IntToStr(t));
        });
    for (auto& t : threads) t.join();
    QFile f(folder.path("log/tavik.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 201);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d first 中文$").match(lines[0]).hasMatch())
        << lines[0].toStdString();
    for (const QString& l : lines.mid(1)) EXPECT_TRUE(l.contains(QRegularExpression(" thread \\d$"))) << l.toStdString();
}

TEST(Log, DeleteFolder) {
    testsupport::ProgramFolder folder(false);
    folder.write("temp/a/b.txt", "x");
    DeleteFolder(AnsiString(String(folder.path("temp"))));
    EXPECT_FALSE(QFileInfo::exists(folder.path("temp")));
}

}  // namespace

namespace {

// A process id that no process has any more.
long deadpid()
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return long(child);
}

bool isdir(const QString& path) { return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink(); }

}  // namespace

// A second designer on a program folder works in job and data folders of
// its own and leaves the first one's alone; either one's start removes the
// private folders of designers that no longer run, with what their killed
// jobs left beside their outputs, and nothing else.
TEST(WorkFolders, EachDesignerHasItsOwnAndTheDeadOnesGo) {
    testsupport::ProgramFolder folder(false);
    QTemporaryDir outside;
    const QString dead = QString::number(deadpid()), gone = QString::number(deadpid());
    const QString alive = QString::number(long(getppid()));
    // What a designer that was killed left: its folders, the notes of its
    // job's parts there, and the parts beside its output.
    folder.write("temp-" + dead + "/print1_0.pdf", "x");
    folder.write("templ-" + dead + "/da.csv", "x");
    const QString part = outside.filePath("out3.pdf.part");
    QFile(part).open(QIODevice::WriteOnly);
    folder.write("temp-" + dead + "/parts-" + dead + "-0.txt", part + "\n");
    // What stays: a running designer's folders, other names, a link.
    const QStringList stay = {"temp-" + alive, "templ-" + alive, "temp-12ab", "temp-", "temps-" + dead,
                              "temp-" + dead + "x"};
    for (const QString& d : stay) QDir().mkpath(folder.path(d));
    QDir().mkpath(outside.filePath("linked"));
    folder.write("temp/print0.pdf", "the first designer's job");
    QFile::link(outside.filePath("linked"), folder.path("temp-" + gone));

    {
        win::FileLock first(String(folder.path("tavik.lock")));  // the first designer, in another process
        ASSERT_TRUE(first.Held());
        prepareworkfolders();
        const QString own = QString::number(long(getpid()));
        EXPECT_EQ(jobfoldername(), String("temp-" + own));
        EXPECT_EQ(templname(), String("templ-" + own));
        EXPECT_EQ(jobfolder(), ProgramDir() + String("temp-" + own + "/"));
        EXPECT_TRUE(isdir(folder.path("temp-" + own)) && QDir(folder.path("temp-" + own)).isEmpty());
        EXPECT_TRUE(isdir(folder.path("templ-" + own)));
        EXPECT_TRUE(QFileInfo::exists(folder.path("temp/print0.pdf")));
        EXPECT_FALSE(QFileInfo::exists(folder.path("temp-" + dead)));
        EXPECT_FALSE(QFileInfo::exists(folder.path("templ-" + dead)));
        EXPECT_FALSE(QFileInfo::exists(part));
        for (const QString& d : stay) EXPECT_TRUE(isdir(folder.path(d))) << d.toStdString();
        EXPECT_TRUE(QFileInfo(folder.path("temp-" + gone)).isSymLink());
        EXPECT_TRUE(isdir(outside.filePath("linked")));

        // A job that was killed in this designer's folder: its next start
        // empties the folder and removes the parts its notes name.
        QFile(part).open(QIODevice::WriteOnly);
        folder.write("temp-" + own + "/parts-" + own + "-3.txt", part + "\n");
        emptyjobfolder(jobfolder());
        EXPECT_FALSE(QFileInfo::exists(part));
        EXPECT_TRUE(isdir(folder.path("temp-" + own)) && QDir(folder.path("temp-" + own)).isEmpty());
    }
    // Once the first has ended, the next start holds the folder: temp and
    // templ are this designer's, emptied with the parts a killed job there
    // left, and the private folders of before are gone.
    const QString own = QString::number(long(getpid()));
    QFile(part).open(QIODevice::WriteOnly);
    folder.write("temp/parts-" + dead + "-0.txt", part + "\n");
    prepareworkfolders();
    EXPECT_EQ(jobfoldername(), String("temp"));
    EXPECT_EQ(templname(), String("templ"));
    EXPECT_TRUE(QDir(folder.path("temp")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_FALSE(QFileInfo::exists(folder.path("temp-" + own)));
    EXPECT_FALSE(QFileInfo::exists(folder.path("templ-" + own)));
}
