// The FTP client and its script runner against pyftpdlib on loopback, plain
// and with TLS required: the server's tree after an upload script, bytes
// kept, downloads, refused names, failed folder changes that must not lead
// to deletions elsewhere, checked certificates and bounded waits.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "idftp.h"
#include "testsupport/ftp_server.h"
#include "testsupport/tcp_server.h"
#include "testsupport/web_server.h"

namespace fs = std::filesystem;
using testsupport::FtpServer;

namespace {

const char* const kPassword = "a&b+c'd\"e%中";

void writefile(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string readfile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file under `root`, as "relative/path" -> bytes.
std::map<std::string, std::string> tree(const fs::path& root)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = readfile(e.path());
    return out;
}

std::vector<String> lines(std::initializer_list<std::string> l)
{
    std::vector<String> out;
    for (const std::string& s : l) out.push_back(String(QString::fromStdString(s)));
    return out;
}

std::string joined(const TIdFTPScriptResult& r)
{
    std::string s;
    for (const String& f : r.failures) s += f.toStdString() + "\n";
    return s;
}

// Bytes a text-mode transfer would change.
const std::string kJpeg = std::string("\xff\xd8\xff\xe0\0\r\n\n\r", 9) + std::string(70000, '\x42');

}  // namespace

TEST(IdFTP, UploadScriptLeavesExactlyTheExpectedTreePlainAndTls)
{
    QTemporaryDir certdir;
    std::string cert, key;
    ASSERT_TRUE(testsupport::WebServer::makeCertificate(certdir.path().toStdString(), cert, key));
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        QTemporaryDir work;
        const fs::path root = fs::path(work.path().toStdString()) / "root";
        const fs::path local = fs::path(work.path().toStdString()) / "template";
        writefile(root / "uploads/template/12/20261231/345/old.jpg", "stale");
        writefile(root / "uploads/template/12/20261231/345/2p.jpg", "stale too");
        writefile(root / "uploads/template/12/other.jpg", "a neighbour stays");
        writefile(local / "1.jpg", kJpeg);
        writefile(local / "1p.jpg", kJpeg + "p");
        writefile(local / "back.pdf", "%PDF-1.4\r\n%\xe2\xe3\xcf\xd3\n");
        FtpServer server(root.string(), "tavik", kPassword, tls ? cert : "", tls ? key : "");
        ASSERT_TRUE(server.running());

        TIdFTP settings;
        settings.CAFile = String(cert);
        if (!tls) settings.PlainServer = "127.0.0.1";
        const auto r = RunFtpScript(lines({"open 127.0.0.1 " + std::to_string(server.port()), "tavik", kPassword,
                                           "prompt off", "cd /uploads/template/", "mkdir 12", "cd 12",
                                           "mkdir 20261231", "cd 20261231", "mkdir 345", "cd 345",
                                           "lcd " + local.string(), "bin", "asc", "bin", "mdelete *.*", "put 1.jpg",
                                           "put 1p.jpg", "put back.pdf", "bye", "put never.jpg"}),
                                    String(work.path()), &settings);
        // The three existing folders refuse their mkdir; nothing else fails.
        ASSERT_EQ(r.failures.size(), 3u) << joined(r);
        EXPECT_FALSE(r.stopped);
        EXPECT_NE(r.failures[0].toStdString().find("line 6: FTP: mkdir 12"), std::string::npos) << joined(r);
        const std::map<std::string, std::string> want = {
            {"uploads/template/12/other.jpg", "a neighbour stays"},
            {"uploads/template/12/20261231/345/1.jpg", kJpeg},
            {"uploads/template/12/20261231/345/1p.jpg", kJpeg + "p"},
            {"uploads/template/12/20261231/345/back.pdf", "%PDF-1.4\r\n%\xe2\xe3\xcf\xd3\n"},
        };
        EXPECT_EQ(tree(root), want);

        // And back again, byte for byte, into another folder.
        const fs::path down = fs::path(work.path().toStdString()) / "download";
        fs::create_directories(down);
        const auto g = RunFtpScript(lines({"open " + server.host(), "tavik", kPassword, "prompt off",
                                           "cd /uploads/template/", "cd 12/20261231", "cd 345", "bin",
                                           "get back.pdf", "get 1.jpg", "get missing.jpg", "bye"}),
                                    String(QString::fromStdString(down.string())), &settings);
        ASSERT_EQ(g.failures.size(), 1u) << joined(g);
        EXPECT_NE(g.failures[0].toStdString().find("missing.jpg"), std::string::npos);
        const std::map<std::string, std::string> got = {{"back.pdf", want.at("uploads/template/12/20261231/345/back.pdf")},
                                                        {"1.jpg", kJpeg}};
        EXPECT_EQ(tree(down), got) << "no partial file of the missing one";
    }
}

TEST(IdFTP, AFailedFolderChangeEndsTheScriptBeforeAnythingIsDeletedOrSent)
{
    QTemporaryDir work;
    const fs::path root = fs::path(work.path().toStdString()) / "root";
    writefile(root / "uploads/template/keep.jpg", "k");
    writefile(root / "uploads/template/9/keep2.jpg", "k2");
    writefile(fs::path(work.path().toStdString()) / "1.jpg", "new");
    FtpServer server(root.string(), "u", "p");
    ASSERT_TRUE(server.running());
    const auto before = tree(root);

    struct Case {
        const char* name;
        std::vector<String> script;
        bool stopped;
    } cases[] = {
        {"a missing folder", lines({"open " + server.host(), "u", "p", "cd /uploads/template/", "cd 404",
                                    "mdelete *.*", "put 1.jpg", "bye"}),
         true},
        {"a folder name that is a file", lines({"open " + server.host(), "u", "p", "cd /uploads/template/",
                                               "cd keep.jpg", "mdelete *.*", "put 1.jpg"}),
         true},
        {"no folder entered", lines({"open " + server.host(), "u", "p", "mdelete *.*", "bye"}), false},
        {"a wrong password", lines({"open " + server.host(), "u", "wrong", "cd /uploads/template/", "mdelete *.*"}),
         true},
        {"an unknown command", lines({"open " + server.host(), "u", "p", "cd /uploads/template/", "!rm *",
                                      "mdelete *.*"}),
         true},
        {"a line break inside a line", lines({"open " + server.host(), "u", "p", "cd /uploads/template/\nmdelete *.*",
                                              "mdelete *.*"}),
         true},
    };
    TIdFTP plain;
    plain.PlainServer = "127.0.0.1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RunFtpScript(c.script, String(work.path()), &plain);
        EXPECT_EQ(r.stopped, c.stopped) << joined(r);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(tree(root), before);
        EXPECT_EQ(joined(r).find("wrong"), std::string::npos) << "no password in a message";
    }
}

TEST(IdFTP, FetchedNamesStayInsideTheLocalFolder)
{
    QTemporaryDir work;
    const fs::path base(work.path().toStdString());
    const fs::path root = base / "root";
    writefile(root / "t/x", "outside?");
    writefile(root / "t/a/b.jpg", "sub");
    writefile(root / "t/big.bin", std::string(5000, 'b'));
    const fs::path down = base / "box" / "download";
    fs::create_directories(down);
    FtpServer server(root.string(), "u", "p");
    ASSERT_TRUE(server.running());
    TIdFTP settings;
    settings.MaxSize = 1000;
    settings.PlainServer = "127.0.0.1";
    const std::string names[] = {"../x", "..", "/x", (base / "x").string(), "a/b.jpg", "a\\b.jpg", "c:x",
                                 "x\r", "big.bin"};
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        const auto r = RunFtpScript(lines({"open " + server.host(), "u", "p", "cd t", "get " + n, "bye"}),
                                    String(QString::fromStdString(down.string())), &settings);
        EXPECT_FALSE(r.ok());
    }
    EXPECT_TRUE(tree(base / "box").empty());
    EXPECT_FALSE(fs::exists(base / "x"));
}

TEST(IdFTP, UntrustedCertificatesAndSilentServersFailWithinTheBound)
{
    QTemporaryDir work;
    std::string cert, key;
    ASSERT_TRUE(testsupport::WebServer::makeCertificate(work.path().toStdString(), cert, key));
    const fs::path root = fs::path(work.path().toStdString()) / "root";
    fs::create_directories(root);
    FtpServer tls(root.string(), "u", "p", cert, key);
    ASSERT_TRUE(tls.running());

    TIdFTP ftp;
    ftp.Host = String(tls.host());
    ftp.Username = "u";
    ftp.Password = "p";
    try {
        ftp.Connect();
        ADD_FAILURE() << "an unknown certificate was taken";
    } catch (const EIdException& e) {
        EXPECT_NE(e.Message.toStdString().find("FTP: login"), std::string::npos) << e.what();
    }
    ftp.CAFile = String(cert);
    EXPECT_NO_THROW(ftp.Connect());
    EXPECT_EQ(ftp.CurrentDir().toStdString(), "/");

    // Naming a server as plain lets it be reached without TLS; any other
    // server must speak TLS, so no password goes to it in clear.
    FtpServer plainserver(root.string(), "u", "p");
    ASSERT_TRUE(plainserver.running());
    TIdFTP plain;
    plain.Host = String(plainserver.host());
    plain.Username = "u";
    plain.Password = "p";
    EXPECT_FALSE(plain.PlainAllowed());
    EXPECT_THROW(plain.Connect(), EIdException);
    plain.PlainServer = "localhost";
    EXPECT_THROW(plain.Connect(), EIdException) << "another name is not the plain server";
    plain.PlainServer = " 127.0.0.1 ";
    EXPECT_TRUE(plain.PlainAllowed());
    EXPECT_NO_THROW(plain.Connect());

    // A peer that takes the connection and never greets.
    int port = 0;
    const int fd = testsupport::listenonloopback(port);
    TIdFTP silent;
    silent.Host = String("127.0.0.1:" + std::to_string(port));
    silent.ConnectTimeout = 500;
    silent.ReadTimeout = 1000;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(silent.Connect(), EIdException);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    ::close(fd);
}
