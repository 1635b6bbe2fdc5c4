// The credentials file: values kept and read back, written atomically with
// mode 0600, and refused when others may read it or when it is no plain file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <sys/stat.h>
#include <sys/types.h>

#include "app/credentials.h"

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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"credentials.ini"});  // no temporary left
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
