// The HTTP client against a loopback server: bodies, refused statuses,
// limits of time and size, and what it never speaks.
#include <gtest/gtest.h>

#include <chrono>

#include "idhttp.h"
#include "testsupport/http_server.h"

TEST(IdHTTP, GetsBodiesAndRefusesWhatItMustNot)
{
    testsupport::HttpServer server;
    // The body has a NUL as its fifth byte, so its length of 9 is passed by hand; built from the
    // literal alone, the string would end after the G.
    server.route("/a.png?id=1", {200, std::string("\x89PNG\0data", 9), 0});
    server.route("/gone", {404, "no", 0});
    server.route("/slow", {200, "late", 3000});
    server.route("/big", {200, std::string(5000, 'x'), 0});

    TIdHTTP http;
    TMemoryStream got;
    http.Get(String(server.url("/a.png?id=1")), &got);
    EXPECT_EQ(http.ResponseCode, 200);
    // Fatal on a mismatch, because the next check reads nine bytes from the stream's memory and a
    // shorter body would be read past its end.
    ASSERT_EQ(got.Size, 9);
    EXPECT_EQ(std::string(static_cast<const char*>(got.Memory()), 9), std::string("\x89PNG\0data", 9));

    // The cases pair a limit with the error it must lead to: /big sends 5000 bytes against a max
    // of 1000, and /slow is given 3000 against a readms of 300.
    struct Case {
        const char* name;
        std::string url;
        int readms;
        long long max;
        int code;  // EIdHTTPProtocolException's, 0 for EIdException
    } cases[] = {
        {"a status above 400", server.url("/gone"), 30000, 1 << 20, 404},
        {"larger than allowed", server.url("/big"), 30000, 1000, 0},
        {"no such server", "http://127.0.0.1:1/x", 30000, 1 << 20, 0},
        {"another protocol", "file:///etc/passwd", 30000, 1 << 20, 0},
        // Last: the one-at-a-time server is still waiting when it has ended.
        {"slower than the time limit", server.url("/slow"), 300, 1 << 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One client serves all the cases, so the limits are set anew on each pass; otherwise the
        // 1000-byte cap of the /big case would still hold for the cases after it.
        http.ConnectTimeout = 300;
        http.ReadTimeout = c.readms;
        http.MaxSize = c.max;
        TMemoryStream out;
        const auto start = std::chrono::steady_clock::now();
        try {
            http.Get(String(c.url), &out);
            ADD_FAILURE() << "no error";
        } catch (const EIdHTTPProtocolException& e) {
            // The handlers are tried in order, so an error that carries a status lands here and
            // has its code compared. If a case with code 0 came here, the comparison would fail
            // it.
            EXPECT_EQ(e.ErrorCode, c.code);
        } catch (const EIdException& e) {
            EXPECT_EQ(c.code, 0) << e.what();
        }
        EXPECT_EQ(out.Size, 0) << "no partial body";
        // Waiting for the whole slow answer would take the full 3 s and fail here, so the bound
        // tells a client that gave up from one that sat it out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
}

#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QThread>

// A server whose certificate nobody vouches for is refused: the check of
// the peer cannot be skipped.
TEST(IdHTTP, AnUnverifiedCertificateIsRefused)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("k.pem"), cert = dir.filePath("c.pem");
    QProcess req;
    // The certificate is signed with its own key, so no authority in a trust store stands behind
    // it. With -nodes the key has no passphrase, and the server can start without a prompt.
    req.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-subj",
                          "/CN=127.0.0.1", "-days", "1"});
    ASSERT_TRUE(req.waitForFinished(30000));
    ASSERT_EQ(req.exitCode(), 0) << req.readAllStandardError().toStdString();
    // A free loopback port.
    int port = 0;
    {
        // The port in the zeroed address stays 0, which makes the kernel choose a free one;
        // getsockname then tells which.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::close(fd);
    }
    QProcess server;
    server.start("openssl", {"s_server", "-quiet", "-accept", "127.0.0.1:" + QString::number(port), "-cert", cert,
                             "-key", key, "-www"});
    ASSERT_TRUE(server.waitForStarted(5000));
    // Ready once it takes connections.
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        TIdHTTP probe;
        probe.ConnectTimeout = 200;
        probe.ReadTimeout = 500;
        try {
            probe.Get(String("https://127.0.0.1:" + QString::number(port) + "/"));
            up = true;
        } catch (const EIdException& e) {
            // A complaint about the certificate or SSL means that a TLS peer answered, so the
            // server is up. An error naming neither, such as a refused connection, leads to
            // another try after 50 ms.
            up = String(e.Message).Pos("certificate") > 0 || String(e.Message).Pos("SSL") > 0;
        }
        if (!up) QThread::msleep(50);
    }
    TIdHTTP http;
    http.ReadTimeout = 3000;
    // Any EIdException satisfies this line, even one from a server that never started. The check
    // of up at the end rules that out.
    EXPECT_THROW(http.Get(String("https://127.0.0.1:" + QString::number(port) + "/")), EIdException);
    server.kill();
    server.waitForFinished(5000);
    EXPECT_TRUE(up) << "the TLS server never answered";
}

#include <thread>

#include "testsupport/tcp_server.h"

// A download into a stream that keeps moving may take longer than
// ReadTimeout; one that stalls ends after it. Both run against a peer that
// sends its body a few bytes at a time.
TEST(IdHTTP, DownloadsEndByTheLowSpeedLimitNotByTheClock)
{
    for (const bool stall : {false, true}) {
        SCOPED_TRACE(stall ? "stalls" : "trickles");
        int port = 0;
        const int fd = testsupport::listenonloopback(port);
        std::thread peer([fd, stall] {
            const int c = ::accept(fd, nullptr, nullptr);
            char buf[4096];
            (void)::recv(c, buf, sizeof buf, 0);
            // The promised length matches the six pieces of 40 bytes sent below. In the stalling
            // run none of them follows, so the client is left waiting for a body.
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 240\r\n\r\n";
            (void)::send(c, head.data(), head.size(), MSG_NOSIGNAL);
            // 240 bytes over 2.4 s, or the head and then silence.
            for (int i = 0; i < (stall ? 0 : 6); ++i) {
                (void)::send(c, std::string(40, 'x').data(), 40, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            }
            // The silence outlasts the 2000 ms allowed to the client below, so the client has to
            // end the transfer itself and cannot pass because the peer closed.
            if (stall) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            ::close(c);
        });
        TIdHTTP http;
        http.ConnectTimeout = 500;
        http.ReadTimeout = 1000;
        // The trickling peer sends 40 bytes every 400 ms, about 100 a second, well above 20; its
        // 2.4 s in total exceed the ReadTimeout of 1000 and must still succeed.
        http.LowSpeedBytes = 20;
        TMemoryStream got;
        const auto start = std::chrono::steady_clock::now();
        if (stall) {
            EXPECT_THROW(http.Get(String("http://127.0.0.1:" + std::to_string(port) + "/f.pdf"), &got), EIdException);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
            EXPECT_EQ(got.Size, 0);
        } else {
            http.Get(String("http://127.0.0.1:" + std::to_string(port) + "/f.pdf"), &got);
            EXPECT_EQ(got.Size, 240);
        }
        // The thread must be joined before its std::thread object is destroyed, or the program
        // terminates. The listening socket is closed only after that, since the thread accepts on
        // it.
        peer.join();
        ::close(fd);
    }
}
