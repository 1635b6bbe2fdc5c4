// The lock file that two instances on one program folder meet at.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "win/filelock.h"

namespace {

TEST(FileLock, OneHolderAtATimeAndTheLockEndsWithItsHolder) {
    QTemporaryDir dir;
    String path(dir.filePath("tavik.lock"));
    {
        win::FileLock first(path);
        ASSERT_TRUE(first.Held()) << first.Error().toStdString();
        win::FileLock second(path);
        EXPECT_FALSE(second.Held());
        EXPECT_EQ(second.Error(), "held by another process");
    }
    // The lock file stays behind and does not block the next start.
    EXPECT_TRUE(QFileInfo::exists(path.qt()));
    EXPECT_TRUE(win::FileLock(path).Held());
    // A folder that does not exist: no lock, and the reason.
    win::FileLock nowhere(String(dir.filePath("missing/tavik.lock")));
    EXPECT_FALSE(nowhere.Held());
    EXPECT_FALSE(nowhere.Error().IsEmpty());
}

}  // namespace
