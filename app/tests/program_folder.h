// A program folder of its own for a test: the shipped resources copied into
// a temporary folder that ProgramDir() names while the test runs.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "vcl/vcl.h"

class ProgramFolder {
public:
    explicit ProgramFolder(bool withResources = true) {
        if (withResources) {
            QString src = QString(TAVIK_SOURCE_DIR) + "/resources";
            QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QString f = it.next();
                QString rel = QDir(src).relativeFilePath(f);
                QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
                QFile::copy(f, dir.filePath(rel));
            }
        }
        SetProgramDir(String(dir.path() + "/"));
    }
    ~ProgramFolder() { SetProgramDir(""); }
    QString path(const QString& rel) const { return dir.filePath(rel); }
    // Writes a file of the folder (text as UTF-8, or as GBK when asked).
    void write(const QString& rel, const QString& text, bool gbk = false) const {
        QDir().mkpath(QFileInfo(path(rel)).path());
        QFile f(path(rel));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(gbk ? QByteArray(vcl::toAnsi(text)) : text.toUtf8());
    }
    void remove(const QString& rel) const { QFile::remove(path(rel)); }

    QTemporaryDir dir;
};
