// A run in a child process judged by its exit code alone, for benchmarks that
// time outside tools by exec'ing them in the child (inChild's message pipe
// would be inherited by the tool) and whose own runs report on stderr.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace bench {

struct ChildRun {
    double secs = 0, peakMb = 0;  // peakMb: the child's peak resident memory
    bool ok = false;              // exited with 0
};

// Forks, runs `run` in the child and exits with what it returns; the parent
// waits and takes the wall time and the child's own peak memory.
inline ChildRun exitInChild(const std::function<int()>& run)
{
    std::fflush(stdout);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(run());
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    ChildRun r;
    r.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakMb = double(ru.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

}  // namespace bench
