#include "base/credentials.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr off_t kMaxSize = 1 << 20;

[[noreturn]] void refuse(const String& file, const QString& why)
{
    throw ECredentialsError(String(QStringLiteral("凭据文件 %1 不能使用：%2").arg(file.qt(), why)));
}

std::pair<QString, QString> keyof(const String& section, const String& key)
{
    return {section.qt().trimmed().toLower(), key.qt().trimmed().toLower()};
}

bool nameok(const QString& s)
{
    return !s.trimmed().isEmpty() && !s.contains('\n') && !s.contains('\r') && !s.contains('=') &&
           !s.contains('[') && !s.contains(']');
}

}  // namespace

String credentialspath() { return ProgramDir() + "credentials.ini"; }

TCredentials::TCredentials(const String& path) : FileName(path) { read(path, entries_); }

void TCredentials::read(const String& path, Entries& into)
{
    const QByteArray name = path.qt().toLocal8Bit();
    // Non-blocking and without following a link: a FIFO or a device put in
    // the file's place is refused at once instead of blocking the reader.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return;
        refuse(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat st {};
    QByteArray bytes;
    bool ok = ::fstat(fd, &st) == 0;
    QString why;
    if (!ok) why = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode)) why = QStringLiteral("不是普通文件"), ok = false;
    else if (st.st_mode & 077) why = QStringLiteral("其他用户可以读写（权限须为 0600）"), ok = false;
    else if (st.st_size > kMaxSize) why = QStringLiteral("文件过大"), ok = false;
    if (ok) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        bytes.resize(got);
    }
    ::close(fd);
    if (!ok) refuse(path, why);

    QString section;
    for (QString line : QString::fromUtf8(bytes).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || section.isEmpty()) continue;
        const String key(line.left(eq).trimmed());
        // The first entry of a key wins, as in the settings files.
        into.try_emplace(keyof(section, key), Entry{section, key, String(line.mid(eq + 1).trimmed())});
    }
}

String TCredentials::ReadString(const String& section, const String& key, const String& def) const
{
    const auto it = entries_.find(keyof(section, key));
    return it == entries_.end() ? def : it->second.value;
}

void TCredentials::WriteString(const String& section, const String& key, const String& value)
{
    if (!nameok(section.qt()) || !nameok(key.qt()) || value.qt().contains('\n') || value.qt().contains('\r'))
        throw ECredentialsError("凭据的名称或值不能含有换行、等号或方括号");
    const Entry e{String(section.qt().trimmed()), String(key.qt().trimmed()), String(value.qt().trimmed())};
    entries_[keyof(section, key)] = e;
    changes_[keyof(section, key)] = e;
}

void TCredentials::DeleteKey(const String& section, const String& key)
{
    entries_.erase(keyof(section, key));
    changes_[keyof(section, key)] = std::nullopt;
}

namespace {

// The lock of the credentials file `target`, held while the object lives.
// Writers wait for one another a few seconds at most: a save takes
// milliseconds, and a program that holds the lock longer is stuck.
class WriteLock {
public:
    explicit WriteLock(const QByteArray& target)
    {
        const QByteArray path = target + ".lock";
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        for (int i = 0; i < 1000; ++i) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            ::usleep(10000);
        }
        error_ = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd_);
        fd_ = -1;
    }
    ~WriteLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool held() const { return fd_ >= 0; }
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// What writes that were killed left beside `target`: its temporaries
// "<name>.tmp<digits>", regular files only. Called under the lock, when no
// write runs.
void removeleftwrites(const QByteArray& target)
{
    const QFileInfo info(QString::fromLocal8Bit(target));
    const QString head = info.fileName() + ".tmp";
    QDir dir = info.dir();
    for (const QString& name : dir.entryList({head + "*"}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString digits = name.mid(head.size());
        if (digits.isEmpty() || digits.size() > 12 || !QRegularExpression("^[0-9]+$").match(digits).hasMatch()) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.constData());
    }
}

}  // namespace

void TCredentials::UpdateFile()
{
    const QByteArray target = FileName.qt().toLocal8Bit();
    WriteLock lock(target);
    if (!lock.held())
        refuse(FileName, lock.error() == EBUSY ? QStringLiteral("另一个程序正在保存凭据")
                                               : QString::fromLocal8Bit(std::strerror(lock.error())));
    removeleftwrites(target);
    // The file as it is now, with this object's changes on it.
    Entries merged;
    read(FileName, merged);
    for (const auto& [k, e] : changes_) {
        if (e) merged[k] = *e;
        else merged.erase(k);
    }

    QByteArray out;
    QString current;
    bool first = true;
    for (const auto& [k, e] : merged) {
        if (first || k.first != current) {
            if (!first) out += '\n';
            out += "[" + e.section.qt().toUtf8() + "]\n";
            current = k.first;
            first = false;
        }
        out += e.key.qt().toUtf8() + "=" + e.value.qt().toUtf8() + "\n";
    }
    const QByteArray temp = target + ".tmp" + QByteArray::number(qint64(::getpid()));
    ::unlink(temp.constData());
    // Written without a name first where the file system allows it: a write
    // that is killed leaves nothing; the name is given once it is complete.
    const QByteArray folder = QFile::encodeName(QFileInfo(QString::fromLocal8Bit(target)).absolutePath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = fd >= 0;
    if (!unnamed) fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) refuse(FileName, QString::fromLocal8Bit(std::strerror(errno)));
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < out.size()) {
        const ssize_t n = ::write(fd, out.constData() + done, size_t(out.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += n;
    }
    // The umask cannot widen 0600, but a file made by an older version may
    // have been wider: the new one is 0600 whatever happened before.
    ok = ok && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    if (ok && unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        ok = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temp.constData(), AT_SYMLINK_FOLLOW) == 0;
    }
    const int err = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        const int why = ok ? errno : err;
        ::unlink(temp.constData());
        refuse(FileName, QString::fromLocal8Bit(std::strerror(why)));
    }
    entries_ = std::move(merged);
    changes_.clear();
}
