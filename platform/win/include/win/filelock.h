// A lock on a file that one process holds at a time: two instances of the
// program on one program folder find each other through it. The lock goes
// with the process (also when it ends abnormally), so a stale lock file never
// blocks the next start.
#pragma once

#include "vcl/vcl.h"

namespace win {

class FileLock {
public:
    // Creates `path` when missing and tries, without waiting, to lock it.
    explicit FileLock(const String& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // True when this object holds the lock; otherwise Error() says why not.
    bool Held() const { return held_; }
    String Error() const { return error_; }
    String Path() const { return path_; }

private:
    String path_;
    String error_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace win
