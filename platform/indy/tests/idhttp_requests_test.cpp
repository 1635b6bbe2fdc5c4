// The HTTP client's requests against loopback servers of cpp-httplib that
// record what arrives: bodies and headers as sent, cookies and per-request
// headers kept to their origin, checked TLS, bounded waits, statuses.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "idhttp.h"
#include "testsupport/web_server.h"

using testsupport::WebServer;

namespace {

const char* const kPassword = "a&b+c'd\"e%中";

std::string percent(const std::string& s)
{
    return QString::fromStdString(s).toUtf8().toPercentEncoding().toStdString();
}

}  // namespace

TEST(IdHTTPRequests, BodiesQueriesAndMultipartArriveAsSent)
{
    WebServer server;
    server.route("/login", WebServer::Answer{200, "ok 中", {}});
    TIdHTTP http;
    http.Accept = "text/html";
    http.ContentType = "application/x-www-form-urlencoded;charset=utf-8";
    const std::string body = "user=" + percent("张三") + "&password=" + percent(kPassword);
    EXPECT_EQ(http.Post(String(server.url("/login?pw=" + percent(kPassword))), body).toStdString(), "ok 中");

    TIdMultiPartFormDataStream form;
    form.AddFormField("k", "b");
    form.AddFileData("file", "codes.zip", std::string("PK\0\x03\r\n--x", 9), "application/zip");
    http.Post(String(server.url("/login")), form);

    const auto got = server.requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].body, body);
    EXPECT_EQ(got[0].header("Accept"), "text/html");
    EXPECT_EQ(got[0].header("Content-Type"), "application/x-www-form-urlencoded;charset=utf-8");
    // Query and form values both reach the server exactly as typed.
    auto range = got[0].params.equal_range("pw");
    std::vector<std::string> pws;
    for (auto it = range.first; it != range.second; ++it) pws.push_back(it->second);
    EXPECT_EQ(pws, std::vector<std::string>{kPassword});
    EXPECT_EQ(got[0].param("password"), kPassword);
    EXPECT_EQ(got[0].param("user"), "张三");

    EXPECT_EQ(got[1].header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
    ASSERT_EQ(got[1].files.size(), 2u);
    bool zip = false, field = false;
    for (const auto& f : got[1].files)
        if (f.name == "k") {
            field = true;
            EXPECT_EQ(f.content, "b");
            EXPECT_EQ(f.filename, "");
        } else if (f.name == "file") {
            zip = true;
            EXPECT_EQ(f.filename, "codes.zip");
            EXPECT_EQ(f.content_type, "application/zip");
            EXPECT_EQ(f.content, std::string("PK\0\x03\r\n--x", 9));
        }
    EXPECT_TRUE(zip && field);
}

// A token given to one request reaches that request's origin only: neither
// a later request nor a redirect to another server carries it, and cookies
// go back only to the origin that set them.
TEST(IdHTTPRequests, TokensAndCookiesStayWithTheirOrigin)
{
    WebServer other;
    other.route("/land", WebServer::Answer{200, "landed", {}});
    WebServer issuer;
    issuer.route("/login", WebServer::Answer{200, "tok", {{"Set-Cookie", "sid=42; Path=/"}}});
    issuer.route("/api", WebServer::Answer{200, "data", {}});
    issuer.route("/away", WebServer::Answer{302, "", {{"Location", other.url("/land")}}});
    issuer.route("/here", WebServer::Answer{302, "", {{"Location", "/api"}}});

    TIdHTTP http;
    http.Post(String(issuer.url("/login")), "");
    const TIdHeaders token{{"CA-Token", "secret-token"}};
    http.Post(String(issuer.url("/api")), "", token);
    http.Post(String(issuer.url("/api")), "");
    EXPECT_EQ(http.Post(String(issuer.url("/away")), "", token).toStdString(), "landed");
    http.Post(String(issuer.url("/here")), "", token);

    const auto mine = issuer.requests();
    ASSERT_EQ(mine.size(), 6u);
    EXPECT_FALSE(mine[0].has("CA-Token"));
    EXPECT_EQ(mine[1].header("CA-Token"), "secret-token");
    EXPECT_EQ(mine[1].header("Cookie"), "sid=42");
    EXPECT_FALSE(mine[2].has("CA-Token")) << "the header is not left on the client";
    EXPECT_EQ(mine[2].header("Cookie"), "sid=42");
    EXPECT_EQ(mine[5].path, "/api");
    EXPECT_EQ(mine[5].header("CA-Token"), "secret-token") << "a redirect within the origin keeps it";

    const auto theirs = other.requests();
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_FALSE(theirs[0].has("CA-Token"));
    EXPECT_FALSE(theirs[0].has("Cookie"));
}

TEST(IdHTTPRequests, FailuresAreErrorsWithinTheirBounds)
{
    QTemporaryDir dir;
    std::string cert, key;
    ASSERT_TRUE(WebServer::makeCertificate(dir.path().toStdString(), cert, key));
    WebServer tls(cert, key);
    tls.route("/ok", WebServer::Answer{200, "secure", {}});
    WebServer plain;
    plain.route("/fail", WebServer::Answer{500, "<html>internal error</html>", {}});
    plain.route("/ok", WebServer::Answer{200, "plain", {}});
    tls.route("/down", WebServer::Answer{302, "", {{"Location", plain.url("/ok")}}});

    // A server that takes the connection and never answers.
    const int mute = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(mute, 4);
    socklen_t len = sizeof a;
    ::getsockname(mute, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string muteurl = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x";

    struct Case {
        const char* name;
        std::string url;
        bool trustfile;
        int status;        // of EIdHTTPProtocolException, 0 for EIdException
        const char* says;  // part of the message
    } cases[] = {
        {"a 500 is an error, not data", plain.url("/fail?token=SECRET"), false, 500, "500"},
        {"an untrusted certificate", tls.url("/ok"), false, 0, "certificate"},
        {"https never redirects to http", tls.url("/down"), true, 0, "https"},
        {"a server that never answers", muteurl, false, 0, "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIdHTTP http;
        // The handshake with the test server can take a while on a loaded
        // machine (or under a sanitizer); only the mute server has to wait
        // out the short read limit.
        const bool mutecase = c.url == muteurl;
        http.ConnectTimeout = mutecase ? 500 : 5000;
        http.ReadTimeout = mutecase ? 500 : 5000;
        if (c.trustfile) http.CAFile = String(cert);
        const auto start = std::chrono::steady_clock::now();
        try {
            http.Post(String(c.url), "x");
            ADD_FAILURE() << "no error";
        } catch (const EIdHTTPProtocolException& e) {
            EXPECT_EQ(e.ErrorCode, c.status);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("SECRET"), std::string::npos) << "no token in a message";
        } catch (const EIdException& e) {
            EXPECT_EQ(c.status, 0) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(mutecase ? 3 : 10));
    }
    ::close(mute);
    EXPECT_TRUE(plain.requests().size() == 1u) << "the refused redirect was not followed";

    // The certificate named by the setting is trusted beside the system's store.
    TIdHTTP trusted;
    trusted.CAFile = String(cert);
    EXPECT_EQ(trusted.Post(String(tls.url("/ok")), "").toStdString(), "secure");
}
