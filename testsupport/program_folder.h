// A program folder of its own for a test: a temporary folder that ProgramDir()
// names while the test runs, with copies of the shipped resources unless the
// test wants it empty.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "vcl/vcl.h"

namespace testsupport {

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
        writeBytes(rel, gbk ? QByteArray(vcl::toAnsi(text)) : text.toUtf8());
    }
    // Writes bytes as they are; false when the file could not be written.
    bool writeBytes(const QString& rel, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path(rel)).path());
        QFile f(path(rel));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    void remove(const QString& rel) const { QFile::remove(path(rel)); }

    QTemporaryDir dir;
};

// The program folder's design.ini with the web-service code's symbol
// settings ([WECODE]), which that code takes from there; false when the file
// cannot be read or written.
inline bool addwecodesettings() {
    QFile ini((ProgramDir() + "design.ini").qt());
    if (!ini.open(QIODevice::ReadOnly)) return false;
    const bool has = ini.readAll().contains("[WECODE]");
    ini.close();
    return has || (ini.open(QIODevice::Append) && ini.write("\r\n[WECODE]\r\nd=4\r\nc=30\r\n") > 0);
}

}  // namespace testsupport
