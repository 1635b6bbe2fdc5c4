// The credentials file: values kept and read back, written atomically with
// mode 0600, and refused when others may read it or when it is no plain file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/credentials.h"

namespace {

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(Credentials, WritesOnlyForTheUserAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("credentials.ini");
    ::umask(0);  // even a umask that lets everyone read leaves the file 0600
    {
        TCredentials c(path);
        EXPECT_EQ(c.ReadString("WECODE", "app_key", "none"), String("none"));  // no file: empty
        c.WriteString("WECODE", "app_key", "k=ey with = signs");
        c.WriteString("DB", "password", "p@ss");
        c.UpdateFile();
    }
    ::umask(022);
    EXPECT_EQ(modeOf(path), 0600);
    // No temporary left; the lock file of the writers holds nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"credentials.ini", "credentials.ini.lock"}));
    EXPECT_EQ(QFileInfo(dir.filePath("credentials.ini.lock")).size(), 0);
    TCredentials again(path);
    EXPECT_EQ(again.ReadString("wecode", "APP_KEY"), String("k=ey with = signs"));
    EXPECT_EQ(again.ReadString("DB", "password"), String("p@ss"));
    again.DeleteKey("DB", "password");
    again.UpdateFile();
    EXPECT_EQ(TCredentials(path).ReadString("DB", "password", "gone"), String("gone"));
    // Names and values that would change the file's lines are refused.
    EXPECT_THROW(again.WriteString("A]", "k", "v"), ECredentialsError);
    EXPECT_THROW(again.WriteString("A", "k=1", "v"), ECredentialsError);
    EXPECT_THROW(again.WriteString("A", "k", "v\n[B]\nx=y"), ECredentialsError);
}

TEST(Credentials, RefusesFilesOthersCanReachOrThatAreNoPlainFile)
{
    QTemporaryDir dir;
    const QString secret = "never-in-a-message-4711";
    struct Row {
        const char* name;
        int mode;  // -1: a FIFO, -2: a folder, -3: too large
    } rows[] = {{"group may read", 0640}, {"everyone may read", 0644}, {"group may write", 0620},
                {"a FIFO", -1},           {"a folder", -2},            {"too large", -3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = dir.filePath(QString("c%1.ini").arg(r.mode + 10));
        if (r.mode == -1) {
            ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        } else if (r.mode == -2) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(("[WECODE]\napp_key=" + secret + "\n").toUtf8());
            if (r.mode == -3) f.write(QByteArray(2 << 20, ';'));
            f.close();
            ::chmod(path.toLocal8Bit().constData(), r.mode > 0 ? mode_t(r.mode) : 0600);
        }
        const auto start = std::chrono::steady_clock::now();
        try {
            TCredentials c{String(path)};
            FAIL() << "read";
        } catch (const ECredentialsError& e) {
            EXPECT_GT(e.Message.Pos(String(path)), 0);
            EXPECT_EQ(e.Message.Pos(String(secret)), 0);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));  // a FIFO does not block
    }
}

}  // namespace

namespace {

// Designers that save their own credentials at the same time, each from the
// file as it read it: every one's values are in the file afterwards, and a
// value one deleted stays deleted.
TEST(Credentials, SavesAtOnceKeepEveryonesChanges)
{
    QTemporaryDir dir;
    const String path(dir.filePath("credentials.ini"));
    {
        TCredentials c(path);
        c.WriteString("OLD", "gone", "x");
        c.UpdateFile();
    }
    constexpr int kDesigners = 8, kSaves = 12;
    std::vector<std::thread> designers;
    for (int d = 0; d < kDesigners; ++d)
        designers.emplace_back([&, d] {
            for (int i = 0; i < kSaves; ++i) {
                TCredentials c(path);
                c.WriteString("D" + IntToStr(d), "k" + IntToStr(i), "v" + IntToStr(d * 100 + i));
                if (d == 0 && i == 0) c.DeleteKey("OLD", "gone");
                c.UpdateFile();
            }
        });
    for (auto& t : designers) t.join();
    TCredentials after(path);
    for (int d = 0; d < kDesigners; ++d)
        for (int i = 0; i < kSaves; ++i)
            EXPECT_EQ(after.ReadString("D" + IntToStr(d), "k" + IntToStr(i)), "v" + IntToStr(d * 100 + i))
                << d << " " << i;
    EXPECT_EQ(after.ReadString("OLD", "gone", "deleted"), String("deleted"));
    EXPECT_EQ(modeOf(dir.filePath("credentials.ini")), 0600);
    EXPECT_EQ(modeOf(dir.filePath("credentials.ini.lock")), 0600);
}

// A write that was killed left its temporary beside the file, secrets and
// all: the next save removes it, and nothing else of a similar name.
TEST(Credentials, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("credentials.ini");
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const QString left = path + ".tmp" + QString::number(dead);
    {
        QFile f(left);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[WECODE]\napp_key=secret-of-a-killed-save\n");
    }
    const QStringList stay = {path + ".tmpx", path + ".tmp12.bak", dir.filePath("other.ini.tmp12")};
    for (const QString& f : stay) QFile(f).open(QIODevice::WriteOnly);
    const QString target = dir.filePath("elsewhere");
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, path + ".tmp77"));
    TCredentials c{String(path)};
    c.WriteString("A", "k", "v");
    c.UpdateFile();
    EXPECT_FALSE(QFileInfo::exists(left));
    for (const QString& f : stay) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFileInfo(path + ".tmp77").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(TCredentials(String(path)).ReadString("A", "k"), String("v"));
}

}  // namespace
