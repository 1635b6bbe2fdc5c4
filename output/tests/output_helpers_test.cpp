// The installed fonts and the Ghostscript program, found on this system.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/fontstudio.h"
#include "output/output_helpers.h"

TEST(OutputHelpers, FontsAndGhostscriptAreFoundWhereTheSystemKeepsThem)
{
    EXPECT_EQ(fontfile(), "");
    EXPECT_FALSE(fontstudio.getdir("DejaVu Sans").IsEmpty()) << "fonts-dejavu-core is installed";

    // The folder of the settings first, then the search path; a folder
    // without the program does not count.
    QTemporaryDir dir;
    const String onpath = ghostfile("");
    EXPECT_TRUE(onpath.qt().endsWith("/gs")) << onpath.toStdString();
    EXPECT_EQ(ghostfile(String(dir.path())), onpath);
    QFile gs(dir.filePath("gs"));
    ASSERT_TRUE(gs.open(QIODevice::WriteOnly));
    gs.write("#!/bin/sh\n");
    gs.close();
    EXPECT_EQ(ghostfile(String(dir.path())), onpath) << "not executable";
    gs.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ghostfile(String(dir.path())), String(dir.filePath("gs")));
}
