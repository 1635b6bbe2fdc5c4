// Files, folders, paths and the program's folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "vcl/filemode.h"
#include "vcl/sysutils.h"

namespace {

// Turns path text, file operations and folder searches into Qt and POSIX calls, and works out
// where the program lives. The path and file functions first pass their names through unix, so
// either delimiter is accepted and results come back with forward slashes. FindFirst queues the
// matching names in the search record, and FindNext takes them off one by one, looking up each
// entry's details only then. The program's folder comes from an override, else the environment,
// else the running executable. The override and the command line share one mutex.
QString unix(const String& s) {
    QString r = s.qt();
    r.replace(u'\\', u'/');
    return r;
}

// Gives -1 when there is no delimiter, so adding 1 makes the folder part empty and the name part
// the whole text.
qsizetype lastDelim(const QString& s) { return s.lastIndexOf(u'/'); }

// The modification time of a file; 0 when it is missing.
TDateTime modified(const QFileInfo& fi) { return fi.exists() ? vcl::toDateTime(fi.lastModified()) : TDateTime(0); }

}  // namespace

String UnixPath(const String& fileName) { return String(unix(fileName)); }

String ExtractFilePath(const String& fileName) {
    QString s = unix(fileName);
    return String(s.left(lastDelim(s) + 1));
}

String ExtractFileDir(const String& fileName) {
    QString s = unix(fileName);
    qsizetype i = lastDelim(s);
    if (i == 0) return "/";   // the root keeps its delimiter
    return String(s.left(i < 0 ? 0 : i));
}

String ExtractFileName(const String& fileName) {
    QString s = unix(fileName);
    return String(s.mid(lastDelim(s) + 1));
}

// The result includes the dot. A dot before the last delimiter belongs to a folder: "a.b/c" has
// its dot at 1 and its slash at 3, so it has no extension.
String ExtractFileExt(const String& fileName) {
    QString s = unix(fileName);
    qsizetype d = s.lastIndexOf(u'.');
    if (d < 0 || d < lastDelim(s)) return String();
    return String(s.mid(d));
}

// The extension is appended as given and must bring its own dot; an empty one strips the old.
// "a.b/c" with ".txt" gives "a.b/c.txt".
String ChangeFileExt(const String& fileName, const String& ext) {
    QString s = unix(fileName);
    qsizetype d = s.lastIndexOf(u'.');
    if (d < 0 || d < lastDelim(s)) d = s.size();
    return String(s.left(d) + ext.qt());
}

String ExtractFileDrive(const String&) { return String(); }

// An empty path becomes "/", the root, so callers for whom empty means "not set" must test for
// that first, as SetProgramDir and ProgramDir do.
String IncludeTrailingPathDelimiter(const String& s) {
    QString r = unix(s);
    if (!r.endsWith(u'/')) r += u'/';
    return String(r);
}
String IncludeTrailingBackslash(const String& s) { return IncludeTrailingPathDelimiter(s); }

String ExcludeTrailingPathDelimiter(const String& s) {
    QString r = unix(s);
    // The size test keeps the root "/" whole. One delimiter at most is removed: "a//" becomes
    // "a/".
    if (r.size() > 1 && r.endsWith(u'/')) r.chop(1);
    return String(r);
}
String ExcludeTrailingBackslash(const String& s) { return ExcludeTrailingPathDelimiter(s); }

String ExpandFileName(const String& fileName) {
    QString s = unix(fileName);
    if (s.isEmpty()) return String();
    QString abs = QDir::isAbsolutePath(s) ? s : QDir::currentPath() + "/" + s;
    QString clean = QDir::cleanPath(abs);
    // cleanPath drops a trailing delimiter, which is put back so that a folder still reads as one:
    // "/a/b/../c/" is cleaned to "/a/c" and returned as "/a/c/".
    if (s.endsWith(u'/') && !clean.endsWith(u'/')) clean += u'/';
    return String(clean);
}

// Only the folder part of baseName counts, so a base that is itself a folder must end in a
// delimiter. From "/a/b/x.prj" to "/a/c/d.txt" one part is shared, "b" is left with "../" and "c/"
// is entered, giving "../c/d.txt".
String ExtractRelativePath(const String& baseName, const String& destName) {
    QString base = ExtractFilePath(baseName).qt();
    QString dest = unix(destName);
    // A relative and an absolute path share no root: the destination as it is.
    if (QDir::isAbsolutePath(base) != QDir::isAbsolutePath(dest)) return String(dest);
    QStringList b = base.split(u'/', Qt::SkipEmptyParts);
    QString destDir = dest.left(dest.lastIndexOf(u'/') + 1);
    QString destFile = dest.mid(dest.lastIndexOf(u'/') + 1);
    QStringList d = destDir.split(u'/', Qt::SkipEmptyParts);
    qsizetype i = 0;
    while (i < b.size() && i < d.size() && b[i].compare(d[i], Qt::CaseInsensitive) == 0) ++i;
    QString r;
    for (qsizetype k = i; k < b.size(); ++k) r += "../";
    for (qsizetype k = i; k < d.size(); ++k) r += d[k] + "/";
    return String(r + destFile);
}

bool FileExists(const String& fileName) {
    QFileInfo fi(unix(fileName));
    return fi.exists() && !fi.isDir();
}

bool DirectoryExists(const String& dir) {
    QString d = unix(dir);
    if (d.isEmpty()) return false;
    return QFileInfo(d).isDir();
}

// Makes a single level, so the parent must exist. Unlike ForceDirectories, it fails when the
// folder is already there.
bool CreateDir(const String& dir) {
    QString d = unix(dir);
    if (d.isEmpty() || QFileInfo::exists(d)) return false;
    return QDir().mkdir(d);
}

bool ForceDirectories(const String& dir) {
    QString d = unix(dir);
    if (d.isEmpty()) return false;
    if (QFileInfo(d).isDir()) return true;
    return QDir().mkpath(d);
}

bool RemoveDir(const String& dir) { return QDir().rmdir(unix(dir)); }

bool DeleteFile(const String& fileName) {
    QString f = unix(fileName);
    QFileInfo fi(f);
    // exists() follows links and is false for one whose target is gone; the second test lets such
    // a link be deleted too.
    if (!fi.exists() && !fi.isSymLink()) return false;
    if (fi.isDir()) return false;
    return QFile::remove(f);
}

bool RenameFile(const String& oldName, const String& newName) {
    QString from = unix(oldName), to = unix(newName);
    // rename replaces an existing target without asking, so both names are checked before it is
    // called.
    if (!QFileInfo::exists(from)) return false;
    // Only a change of letter case may name the same file.
    if (QFileInfo::exists(to) && QFileInfo(from).canonicalFilePath() != QFileInfo(to).canonicalFilePath())
        return false;
    return std::rename(from.toLocal8Bit().constData(), to.toLocal8Bit().constData()) == 0;
}

bool CopyFile(const String& source, const String& dest, bool failIfExists) {
    QString from = unix(source), to = unix(dest);
    if (!QFileInfo(from).isFile()) return false;
    if (QFileInfo::exists(to)) {
        if (failIfExists) return false;
        // Copying a file onto itself, perhaps through a link, counts as done and leaves it
        // untouched.
        if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath()) return true;
    }
    // Copy beside the destination first, so that a failure never leaves a
    // half-copied file where a good one stood.
    QString tmp = to + ".tmp-copy";
    // QFile::copy refuses to overwrite, so a leftover from an interrupted copy would block this
    // one.
    QFile::remove(tmp);
    if (!QFile::copy(from, tmp)) {
        QFile::remove(tmp);
        return false;
    }
    if (std::rename(tmp.toLocal8Bit().constData(), to.toLocal8Bit().constData()) != 0) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

bool GiveNewFileMode(const String& fileName) {
    // The umask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // Gives the file the permissions an ordinary new file would get: a umask of 022 turns 0666
    // into 0644.
    return ::chmod(QFile::encodeName(unix(fileName)).constData(), 0666 & ~mask) == 0;
}

// -1 marks a missing file or a folder, which keeps them apart from an empty file's 0.
long long FileSizeOf(const String& fileName) {
    QFileInfo fi(unix(fileName));
    return fi.isFile() ? fi.size() : -1;
}

TDateTime FileDateOf(const String& fileName) { return modified(QFileInfo(unix(fileName))); }

bool FileAge(const String& fileName, TDateTime& time) {
    QFileInfo fi(unix(fileName));
    if (!fi.exists()) return false;
    time = modified(fi);
    return true;
}

String GetCurrentDir() { return String(QDir::currentPath()); }
bool SetCurrentDir(const String& dir) { return QDir::setCurrent(unix(dir)); }

String GetEnvironmentVariable(const String& name) {
    const char* v = std::getenv(name.toStdString().c_str());
    return v ? String(v) : String();
}

// ---------------------------------------------------------------- FindFirst

namespace {

// Takes the next queued name and reads its details from disk now. An entry deleted since the
// listing is still returned, with size and time 0. When the queue is empty, rec keeps the previous
// entry's fields.
bool fillRec(TSearchRec& rec) {
    if (rec.pending_.empty()) return false;
    String name = rec.pending_.front();
    rec.pending_.erase(rec.pending_.begin());
    // dir_ is empty or ends in a delimiter, so the two simply join. A relative one is resolved
    // against the current folder at each call, which must therefore not change during a search.
    QFileInfo fi(rec.dir_.qt() + name.qt());
    int attr = 0;
    if (fi.isDir()) attr |= faDirectory;
    if (name.qt().startsWith(u'.')) attr |= faHidden;
    if (!fi.isWritable()) attr |= faReadOnly;
    if (fi.isFile()) attr |= faArchive;
    rec.Name = name;
    rec.Attr = attr;
    rec.Size = fi.isFile() ? fi.size() : 0;
    rec.Time = modified(fi);
    return true;
}

}  // namespace

// 0 means rec holds an entry, 2 that the folder does not exist, and 18 that nothing matches.
int FindFirst(const String& pathMask, int attr, TSearchRec& rec) {
    QString p = unix(pathMask);
    QString dir = p.left(p.lastIndexOf(u'/') + 1);
    QString mask = p.mid(p.lastIndexOf(u'/') + 1);
    QDir d(dir.isEmpty() ? QString(".") : dir);
    rec.dir_ = String(dir);
    rec.pending_.clear();
    if (!d.exists()) return 2;
    QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
                          QRegularExpression::CaseInsensitiveOption);
    // A mask ending in ".*" also takes names without an extension, as the
    // platform's search does: "*.*" lists every entry.
    QRegularExpression noExt;
    if (mask.endsWith(".*"))
        noExt = QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask.chopped(2)),
                                   QRegularExpression::CaseInsensitiveOption);
    // Files are listed whatever attr says; folders and hidden names only on request. With
    // faDirectory, "." and ".." can come too, so a recursive caller must skip them.
    QDir::Filters filters = QDir::Files | QDir::System;
    if (attr & faDirectory) filters |= QDir::Dirs;
    if (attr & faHidden) filters |= QDir::Hidden;
    for (const QString& e : d.entryList(filters, QDir::Name))
        if (re.match(e).hasMatch() || (!noExt.pattern().isEmpty() && !e.contains(u'.') && noExt.match(e).hasMatch()))
            rec.pending_.push_back(String(e));
    return fillRec(rec) ? 0 : 18;
}

int FindNext(TSearchRec& rec) { return fillRec(rec) ? 0 : 18; }
void FindClose(TSearchRec& rec) { rec.pending_.clear(); }

// ---------------------------------------------------------------- the program

namespace {

// These three are built on first use, so they also work from another file's static initializers.
// Hold this mutex while touching the other two.
std::mutex& progMutex() {
    static std::mutex m;
    return m;
}
String& programDirOverride() {
    static String s;
    return s;
}
std::vector<String>& args() {
    static std::vector<String> a;
    return a;
}

// The running program's path, read once: it does not change while it runs.
const String& realExe() {
    static const String exe = [] {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        // readlink adds no terminating zero, so the length is passed on. A failure leaves the path
        // empty.
        return n <= 0 ? String() : String(buf, int(n));
    }();
    return exe;
}

}  // namespace

void SetProgramDir(const String& dir) {
    std::lock_guard<std::mutex> lock(progMutex());
    // An empty dir removes the override.
    programDirOverride() = dir.IsEmpty() ? String() : IncludeTrailingPathDelimiter(dir);
}

String ProgramDir() {
    {
        std::lock_guard<std::mutex> lock(progMutex());
        if (!programDirOverride().IsEmpty()) return programDirOverride();
    }
    String home = GetEnvironmentVariable("TAVIK_HOME");
    if (!home.IsEmpty()) return IncludeTrailingPathDelimiter(home);
    return ExtractFilePath(realExe());
}

// The folder may be overridden but the name is the real one: with "/opt/x" set, "/usr/bin/app"
// reports "/opt/x/app".
String GetExeName() { return ProgramDir() + ExtractFileName(realExe()); }

void SetCommandLine(int argc, char** argv) {
    std::lock_guard<std::mutex> lock(progMutex());
    args().clear();
    for (int i = 0; i < argc; ++i) args().push_back(String(QString::fromLocal8Bit(argv[i])));
}

String ParamStr(int index) {
    // Must stay ahead of the lock: GetExeName reaches ProgramDir, which takes the same
    // non-recursive mutex.
    if (index == 0) return GetExeName();
    std::lock_guard<std::mutex> lock(progMutex());
    if (index < 0 || index >= int(args().size())) return String();
    return args()[size_t(index)];
}

int ParamCount() {
    std::lock_guard<std::mutex> lock(progMutex());
    // The stored list includes argv[0], which is not counted as a parameter. Before SetCommandLine
    // the count is 0, not -1.
    return args().empty() ? 0 : int(args().size()) - 1;
}
