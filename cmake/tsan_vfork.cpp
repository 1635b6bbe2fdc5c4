// Linked into every program of a ThreadSanitizer build (-DTAVIK_SANITIZE=thread).
//
// Qt starts a QProcess with clone(CLONE_VM | CLONE_VFORK): the child runs on
// the parent's memory and thread-local storage until it executes the program,
// and the sanitizer's calls it makes there leave the parent thread's checker
// state behind as if it were still inside them. From then on that thread's
// reads, writes and locks go unseen: real races on it are missed, and others
// are reported that its locks do order. Here such a start becomes a plain
// fork(), which the sanitizer follows; the child runs the same function and
// the caller gets the same process id and pidfd.
#include <dlfcn.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list ap;
    va_start(ap, arg);
    pid_t* ptid = va_arg(ap, pid_t*);
    void* tls = va_arg(ap, void*);
    pid_t* ctid = va_arg(ap, pid_t*);
    va_end(ap);
    const int vfork = CLONE_VM | CLONE_VFORK;
    if ((flags & vfork) == vfork && (flags & ~(vfork | CLONE_PIDFD | CSIGNAL)) == 0 && (flags & CSIGNAL) == SIGCHLD) {
        const pid_t pid = fork();
        if (pid < 0) return -1;
        if (pid == 0) _exit(fn(arg));
        if (flags & CLONE_PIDFD) {
            const int fd = int(syscall(SYS_pidfd_open, pid, 0));
            if (fd < 0) {
                const int e = errno;
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                errno = e;
                return -1;
            }
            *reinterpret_cast<int*>(ptid) = fd;
        }
        return pid;
    }
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const Clone real = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return real(fn, stack, flags, arg, ptid, tls, ctid);
}
