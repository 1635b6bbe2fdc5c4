// The program's log beside it.
#include <gtest/gtest.h>

#include <thread>

#include <QFile>
#include <QRegularExpression>

#include "app/log.h"
#include "testsupport/program_folder.h"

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
