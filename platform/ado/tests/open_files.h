#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Files this process holds open under `folder`: the sorter's and the join's
// unnamed spill files show here while a query is open.
inline int filesOpenIn(const QString& folder)
{
    int n = 0;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        n += QFile::symLinkTarget(fd.filePath()).startsWith(folder + "/");
    return n;
}
