// A loopback FTP server for the tests: pyftpdlib (Debian's python3) on
// 127.0.0.1 and a free port, serving a folder the test names to one user,
// plainly or with TLS required on control and data connections (a
// certificate the test makes, see WebServer::makeCertificate). The server
// ends when this object goes out of scope, and by itself when its parent
// dies (it watches its standard input).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

class FtpServer {
public:
    FtpServer(const std::string& root, const std::string& user, const std::string& password,
              const std::string& cert = "", const std::string& key = "")
    {
        static const char* const script = R"PY(
import sys, threading, os, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler, TLS_DTPHandler
from pyftpdlib.servers import FTPServer
root, user, pw, cert, key = sys.argv[1:6]
logging.basicConfig(level=logging.CRITICAL)
auth = DummyAuthorizer()
auth.add_user(user, pw, root, perm='elradfmwMT')
if cert:
    class D(TLS_DTPHandler):
        # Clients such as libcurl start the data connection's handshake before
        # they send the transfer command; pyftpdlib only reads a data
        # connection once a transfer is pending, and would drop them.
        def readable(self):
            return self._ssl_accepting or super().readable()
    class H(TLS_FTPHandler):
        pass
    H.dtp_handler = D
    H.certfile = cert
    H.keyfile = key
    H.tls_control_required = True
    H.tls_data_required = True
else:
    class H(FTPHandler):
        pass
H.authorizer = auth
H.timeout = 30
server = FTPServer(('127.0.0.1', 0), H)
print(server.address[1], flush=True)
def watch():
    sys.stdin.read()
    os._exit(0)
threading.Thread(target=watch, daemon=True).start()
server.serve_forever()
)PY";
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // A pipe end that already is fd 0 or 1 (the parent had closed
            // it) keeps its close-on-exec flag through dup2: clear it.
            if (in[0] == 0) ::fcntl(0, F_SETFD, 0);
            else ::dup2(in[0], 0);
            if (out[1] == 1) ::fcntl(1, F_SETFD, 0);
            else ::dup2(out[1], 1);
            // pyftpdlib reads its working folder on every folder change: one
            // the test process left (and deleted) would break the server.
            if (::chdir(root.c_str()) != 0) ::_exit(126);
            std::vector<const char*> argv = {"/usr/bin/python3", "-c", script, root.c_str(), user.c_str(),
                                             password.c_str(), cert.c_str(), key.c_str(), nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        // The port line, within a bounded wait.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
            char buf[64];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, size_t(n));
        }
        ::close(out[0]);
        port_ = std::atoi(line.c_str());
    }
    ~FtpServer()
    {
        if (stdin_ >= 0) ::close(stdin_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
