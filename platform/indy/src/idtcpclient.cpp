#include "idtcpclient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int remaining(Clock::time_point until)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

}  // namespace

TIdTCPClient::~TIdTCPClient() { Disconnect(); }

void TIdTCPClient::fail(const String& what)
{
    const String reason = what + " (" + Host + ":" + IntToStr(Port) + ")";
    Disconnect();
    throw EIdSocketError(reason);
}

void TIdTCPClient::Connect()
{
    if (fd_ >= 0) return;
    if (Port <= 0 || Port > 65535) throw EIdSocketError("端口无效：" + IntToStr(Port));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string host = Host.Trim().toStdString();
    const std::string port = std::to_string(Port);
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        throw EIdSocketError("无法解析地址：" + Host);
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(ConnectTimeout, 1));
    String last = "连接超时";
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            r = ::poll(&p, 1, remaining(until));
            int err = 0;
            socklen_t len = sizeof err;
            if (r == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) r = 0;
            else {
                if (r == 1) last = String(std::strerror(err));
                r = -1;
            }
        } else if (r != 0) {
            last = String(std::strerror(errno));
        }
        if (r == 0) {
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fd_ = fd;
        } else {
            ::close(fd);
        }
        if (remaining(until) == 0) break;
    }
    freeaddrinfo(found);
    if (fd_ < 0) throw EIdSocketError("无法连接 " + Host + ":" + IntToStr(Port) + "：" + last);
    input_.clear();
}

void TIdTCPClient::Disconnect()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TIdTCPClient::fill(int waitMs)
{
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, waitMs);
    if (r <= 0) return true;
    char buf[4096];
    // Bounded: what arrives while we read is left for the next call.
    for (int round = 0; round < 256; ++round) {
        ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            if (input_.size() < (16u << 20)) input_.append(buf, size_t(n));
            continue;
        }
        if (n == 0) return false;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        return false;
    }
    return true;
}

bool TIdTCPClient::Connected()
{
    if (fd_ < 0) return false;
    if (!fill(0)) {
        Disconnect();
        return false;
    }
    return true;
}

void TIdTCPClient::Write(const void* data, size_t len)
{
    if (fd_ < 0) throw EIdSocketError("未连接");
    const char* at = static_cast<const char*>(data);
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(WriteTimeout, 1));
    while (len > 0) {
        ssize_t n = ::send(fd_, at, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            at += n;
            len -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int left = remaining(until);
            if (left == 0) fail("发送超时");
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, left) < 0 && errno != EINTR) fail(String(std::strerror(errno)));
            continue;
        }
        fail(String(std::strerror(errno)));
    }
}

size_t TIdTCPClient::InputBufferSize()
{
    if (fd_ >= 0 && !fill(0)) Disconnect();
    return input_.size();
}

unsigned char TIdTCPClient::ReadByte()
{
    if (input_.empty()) {
        const bool open = fill(std::max(ReadTimeout, 0));
        if (input_.empty()) {
            if (!open) fail("连接已断开");
            throw EIdSocketError("读取超时");
        }
    }
    unsigned char c = static_cast<unsigned char>(input_.front());
    input_.erase(0, 1);
    return c;
}

size_t TIdTCPClient::DrainInput()
{
    size_t n = InputBufferSize();
    input_.clear();
    return n;
}
