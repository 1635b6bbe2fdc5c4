// File locks over flock(2).
#include "win/filelock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win {

FileLock::FileLock(const String& path) : path_(path)
{
    std::string p = path.toStdString();
    // Without O_CLOEXEC, a program started meanwhile would inherit the descriptor and could keep
    // the lock after this object is gone.
    fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        error_ = String(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
    }
    // errno is read before close, which may overwrite it.
    error_ = errno == EWOULDBLOCK ? String("held by another process") : String(QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd_);
    // Keeps the destructor from closing a number that may by then belong to another file.
    fd_ = -1;
}

FileLock::~FileLock()
{
    if (fd_ >= 0) ::close(fd_);   // closing the descriptor releases the lock
}

}  // namespace win
