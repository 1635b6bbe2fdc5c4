#pragma once
// A bound on a step that must not wait: a reader held by a FIFO or a device
// would otherwise hang the test binary until the runner's time limit, with no
// word of which step it was. Past the bound the binary ends at once, naming
// the step.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class Deadline {
public:
    Deadline(std::string what, std::chrono::seconds bound = std::chrono::seconds(30))
        : what_(std::move(what)), watch_([this, bound] {
              std::unique_lock<std::mutex> lock(m_);
              if (!cv_.wait_for(lock, bound, [this] { return done_; })) {
                  std::fprintf(stderr, "still waiting after %lld s: %s\n", (long long)bound.count(), what_.c_str());
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          }) {}
    ~Deadline() {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        watch_.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::string what_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread watch_;
};

}  // namespace testsupport
