// A loopback HTTP server for the tests: 127.0.0.1 on a free port, one
// connection at a time, answers from a table of paths. It stops when it goes
// out of scope; every read and write is bounded in time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "testsupport/tcp_server.h"

namespace testsupport {

class HttpServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        int delayms = 0;  // before the answer is sent
        // A slow server: the answer goes in pieces of `chunk` bytes with
        // `pausems` between them (0: all at once).
        size_t chunk = 0;
        int pausems = 0;
    };

    HttpServer()
    {
        fd_ = listenonloopback(port_);
        thread_ = std::thread([this] { run(); });
    }
    ~HttpServer()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    // Serves `path` (with its query) with the answer from now on.
    void route(const std::string& path, Answer a)
    {
        std::lock_guard<std::mutex> l(m_);
        routes_[path] = std::move(a);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_; }

private:
    void run()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            serve(c);
            ::close(c);
        }
    }
    void serve(int c)
    {
        std::string head;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 &&
               std::chrono::steady_clock::now() < until && !stop_) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            head.append(buf, size_t(n));
        }
        ++requests_;
        const size_t a = head.find(' '), b = head.find(' ', a + 1);
        const std::string path = a == std::string::npos || b == std::string::npos ? "" : head.substr(a + 1, b - a - 1);
        Answer ans{404, "not found", 0};
        {
            std::lock_guard<std::mutex> l(m_);
            auto it = routes_.find(path);
            if (it != routes_.end()) ans = it->second;
        }
        for (int waited = 0; waited < ans.delayms && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string out = "HTTP/1.1 " + std::to_string(ans.status) + " X\r\nContent-Length: " +
                                std::to_string(ans.body.size()) + "\r\nConnection: close\r\n\r\n" + ans.body;
        size_t sent = 0;
        while (sent < out.size() && !stop_) {
            const size_t piece = ans.chunk ? std::min(ans.chunk, out.size() - sent) : out.size() - sent;
            ssize_t n = ::send(c, out.data() + sent, piece, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
            for (int waited = 0; ans.chunk && waited < ans.pausems && !stop_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex m_;
    std::map<std::string, Answer> routes_;
    std::thread thread_;
};

}  // namespace testsupport
