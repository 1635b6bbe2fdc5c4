// The TCP client against a loopback server: what it sends arrives whole,
// replies are read and drained, a closed peer reads as offline, and a peer
// that never answers or never reads ends every call within its bound.
#include <gtest/gtest.h>

#include <chrono>

#include "idtcpclient.h"
#include "testsupport/tcp_server.h"

namespace {

long long millisSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

TEST(IdTCPClient, SendsReadsAndSeesThePeerGo)
{
    testsupport::TcpServer server;
    server.greeting("HI");
    server.reply("PING", "PONG");
    TIdTCPClient c;
    c.Port = server.port();
    EXPECT_FALSE(c.Connected());
    c.Connect();
    ASSERT_TRUE(c.Connected());
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    c.Write(big);
    c.Write("PING");
    ASSERT_TRUE(server.waitfor([&] { return server.received().size() == big.size() + 4; }, 10000)) << server.received().size();
    EXPECT_EQ(server.received(), big + "PING");
    EXPECT_EQ(c.ReadByte(), 'H');
    EXPECT_EQ(c.ReadByte(), 'I');
    ASSERT_TRUE(server.waitfor([&] { return c.InputBufferSize() == 4; }));
    EXPECT_EQ(c.DrainInput(), 4u);
    EXPECT_EQ(c.InputBufferSize(), 0u);

    server.hangup();
    ASSERT_TRUE(server.waitfor([&] { return !c.Connected(); }));
    EXPECT_THROW(c.Write("x"), EIdSocketError);
    // A new connection after the peer went.
    c.Connect();
    EXPECT_TRUE(c.Connected());
    EXPECT_TRUE(server.waitfor([&] { return server.connections() == 2; }));
}

TEST(IdTCPClient, EveryCallEndsWithinItsBound)
{
    // Nobody listens: refused at once.
    int freeport = 0;
    {
        testsupport::TcpServer gone;
        freeport = gone.port();
    }
    TIdTCPClient c;
    c.Port = freeport;
    c.ConnectTimeout = 2000;
    auto t = std::chrono::steady_clock::now();
    EXPECT_THROW(c.Connect(), EIdSocketError);
    EXPECT_LT(millisSince(t), 2500);
    EXPECT_FALSE(c.Connected());

    c.Port = 0;
    EXPECT_THROW(c.Connect(), EIdSocketError);

    // A peer that never answers: the read ends at ReadTimeout.
    testsupport::TcpServer mute;
    TIdTCPClient r;
    r.Port = mute.port();
    r.ReadTimeout = 200;
    r.Connect();
    t = std::chrono::steady_clock::now();
    EXPECT_THROW(r.ReadByte(), EIdSocketError);
    EXPECT_LT(millisSince(t), 1500);
    EXPECT_TRUE(r.Connected()) << "a quiet peer is still there";

    // A peer that never reads: the write ends at WriteTimeout, disconnected.
    mute.reading(false);
    r.WriteTimeout = 300;
    std::string lots(64 << 20, 'x');
    t = std::chrono::steady_clock::now();
    EXPECT_THROW(r.Write(lots), EIdSocketError);
    EXPECT_LT(millisSince(t), 2000);
    EXPECT_FALSE(r.Connected());
}
