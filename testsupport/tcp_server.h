// A loopback TCP server for the tests: 127.0.0.1 on a free port, one
// connection at a time. It records every byte it receives, answers from a
// table (a received text -> the bytes sent back), can greet on connect, and
// can stop reading to play a peer that never takes anything. It stops when
// it goes out of scope; every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// A socket listening on a free loopback port; the port in `port`.
inline int listenonloopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

class TcpServer {
public:
    TcpServer()
    {
        fd_ = listenonloopback(port_);
        thread_ = std::thread([this] { run(); });
    }
    ~TcpServer()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    // Sent back once the bytes received so far contain `text`.
    void reply(const std::string& text, const std::string& answer)
    {
        std::lock_guard<std::mutex> l(m_);
        replies_[text] = answer;
    }
    void greeting(const std::string& bytes)
    {
        std::lock_guard<std::mutex> l(m_);
        greeting_ = bytes;
    }
    // false: the server stops reading (the client's sends then fill up).
    void reading(bool on) { reading_ = on; }
    // Ends the current connection from the server's side.
    void hangup() { hangup_ = true; }
    std::string received() const
    {
        std::lock_guard<std::mutex> l(m_);
        return received_;
    }
    int connections() const { return connections_; }
    // Waits until `done` holds or `ms` pass.
    template <class F>
    bool waitfor(F done, int ms = 5000) const
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    }

private:
    void run()
    {
        int conn = -1;
        size_t answeredupto = 0;
        while (!stop_) {
            if (conn < 0) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) != 1) continue;
                conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (conn < 0) continue;
                ++connections_;
                hangup_ = false;
                std::string hello;
                {
                    std::lock_guard<std::mutex> l(m_);
                    hello = greeting_;
                }
                if (!hello.empty()) ::send(conn, hello.data(), hello.size(), MSG_NOSIGNAL);
            }
            if (hangup_) {
                ::close(conn);
                conn = -1;
                continue;
            }
            if (!reading_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd p{conn, POLLIN, 0};
            if (::poll(&p, 1, 20) != 1) continue;
            char buf[8192];
            ssize_t n = ::recv(conn, buf, sizeof buf, 0);
            if (n <= 0) {
                ::close(conn);
                conn = -1;
                continue;
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> l(m_);
                received_.append(buf, size_t(n));
                for (auto& [text, bytes] : replies_) {
                    size_t at = received_.find(text, answeredupto);
                    if (at != std::string::npos) {
                        answer += bytes;
                        answeredupto = at + text.size();
                    }
                }
            }
            if (!answer.empty()) ::send(conn, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        if (conn >= 0) ::close(conn);
    }

    int fd_ = -1, port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false}, reading_{true}, hangup_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex m_;
    std::map<std::string, std::string> replies_;
    std::string greeting_, received_;
};

}  // namespace testsupport
