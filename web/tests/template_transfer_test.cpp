// The template file server's scripts, carried out against pyftpdlib: the
// server's tree after an upload, a download that writes only what it should
// and only inside its folder, and folders and ids that are refused before
// any line is written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/credentials.h"
#include "idftp.h"
#include "testsupport/ftp_server.h"
#include "web/template_transfer.h"

namespace fs = std::filesystem;

namespace {

// Parent folders are made first, because an output stream creates none. An existing file is
// replaced, and binary mode keeps line ends as given. The temporary stream closes at the end of
// its statement, so the server sees the whole file.
void put(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Maps each regular file's path below root to its bytes, so comparing two maps checks names and
// contents at once. Empty folders do not show. The root must exist, since the iterator throws
// otherwise.
std::map<std::string, std::string> tree(const fs::path& root)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        out[fs::relative(e.path(), root).string()] = s.str();
    }
    return out;
}

std::string failures(const TIdFTPScriptResult& r)
{
    std::string s;
    for (const String& f : r.failures) s += f.toStdString() + "\n";
    return s;
}

}  // namespace

TEST(TemplateTransfer, SettingsKeepThePasswordInTheCredentialsFile)
{
    // The test program's folder (its main-window environment made it).
    ASSERT_FALSE(ProgramDir().IsEmpty());
    {
        // The inner block closes the file, and so flushes it, before the settings are read.
        QFile ini((ProgramDir() + "design.ini").qt());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The server carries its port after a space, while ftpplain names the host alone.
        ini.write("[TEMPLATE]\nftpserver=files.example.com 2121\nftpuser=tavik\nftpplain=files.example.com\n");
    }
    TCredentials c;
    c.WriteString("TEMPLATE", "ftppassword", "p&ss'中");
    c.UpdateFile();
    const TemplateFtpSettings s = templateftpsettings();
    EXPECT_EQ(s.host.toStdString(), "files.example.com 2121");
    EXPECT_EQ(s.user.toStdString(), "tavik");
    EXPECT_EQ(s.password.toStdString(), "p&ss'中");
    EXPECT_EQ(s.plainserver.toStdString(), "files.example.com");
    // Masking leaves just the two read bits for group and others; zero means neither is set.
    EXPECT_EQ(QFile::permissions((ProgramDir() + "credentials.ini").qt()) & (QFile::ReadGroup | QFile::ReadOther), 0);
    QFile ini((ProgramDir() + "design.ini").qt());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Searching for the ASCII start of the password keeps the check independent of how the last
    // character is encoded.
    EXPECT_FALSE(ini.readAll().contains("p&ss"));
}

TEST(TemplateTransfer, UploadThenDownloadMoveExactlyTheTemplatesFiles)
{
    QTemporaryDir work;
    const fs::path base(work.path().toStdString());
    // The download folder lies directly below base, so "../x" seen from there is base / "x".
    const fs::path root = base / "root", local = base / "template", down = base / "download";
    // The stale file inside folder 977 must go, while the neighbouring template and the file two
    // levels up must survive.
    put(root / "uploads/template/7/20261231/977/old.jpg", "stale");
    put(root / "uploads/template/7/20261231/976/1.jpg", "another template");
    put(root / "uploads/template/7/x.jpg", "the customer's folder");
    // The PDF bytes include 0xff and a CR LF pair, which a text-mode or re-encoding transfer would
    // alter.
    const std::map<std::string, std::string> files = {
        {"1.jpg", "page one"},   {"1p.jpg", "background one"}, {"2.jpg", "page two"},
        {"2p.jpg", "background two"}, {"back.pdf", "%PDF-1.4\n\xff\r\n"},
        {"p0_0.jpg", "picture"}, {"p0_0_s.jpg", "shown picture"}, {"p1_0.jpg", "second page picture"},
        {"p1_0_s.jpg", "its shown picture"}};
    for (const auto& [n, b] : files) put(local / n, b);
    testsupport::FtpServer server(root.string(), "tavik", "a&b+c'd\"e%中");
    ASSERT_TRUE(server.running());
    TemplateFtpSettings s{String("127.0.0.1 " + std::to_string(server.port())), "tavik", "a&b+c'd\"e%中", ""};
    // Two pages, the background and two picture names stand for 4 + 1 + 4 = 9 files, the same nine
    // as in the map above.
    const std::vector<String> upload = uploadftpscript(
        s, "7/20261231", "977", String(QString::fromStdString(local.string())), 2, true, {"p0_0", "p1_0"});

    // TLS is required unless the settings name the server as a plain one.
    const auto refused = runtemplateftp(s, upload, String(work.path()), "Template upload");
    EXPECT_TRUE(refused.stopped);
    ASSERT_EQ(refused.security.size(), 1u);
    EXPECT_NE(refused.security[0].Pos("TLS required"), 0);
    // The old file is still there, so the refusal came before the script's deletions.
    EXPECT_EQ(tree(root).count("uploads/template/7/20261231/977/old.jpg"), 1u) << "nothing was touched";
    // The same script runs again; just the permission changes, and it matches the host without its
    // port.
    s.plainserver = "127.0.0.1";
    const auto up = runtemplateftp(s, upload, String(work.path()), "Template upload");
    ASSERT_EQ(up.security.size(), 1u);
    EXPECT_NE(up.security[0].Pos("plain FTP allowed"), 0);
    EXPECT_FALSE(up.stopped) << failures(up);
    std::map<std::string, std::string> want = {
        {"uploads/template/7/20261231/976/1.jpg", "another template"},
        {"uploads/template/7/x.jpg", "the customer's folder"}};
    // The stale file is left out of the expected tree, so equality also proves that it was
    // deleted.
    for (const auto& [n, b] : files) want["uploads/template/7/20261231/977/" + n] = b;
    EXPECT_EQ(tree(root), want);

    // Back into an empty download folder, with names that must go nowhere.
    fs::create_directories(down);
    put(base / "x", "untouched");
    // The parent path, the absolute path, the name with a line break and ".." are dropped without
    // counting as failures. The background arrives although it is not listed; page images and "_s"
    // pictures stay on the server.
    const auto got = runtemplateftp(
        s,
        downloadftpscript(s, "7/20261231", "977",
                          {"p0_0.jpg", "../x", (base / "x").string(), "p1_0.jpg\r\nget ../x", "..", "p1_0.jpg"}),
        String(QString::fromStdString(down.string())), "Template download");
    EXPECT_TRUE(got.ok()) << failures(got);
    EXPECT_EQ(tree(down), (std::map<std::string, std::string>{{"back.pdf", files.at("back.pdf")},
                                                              {"p0_0.jpg", "picture"},
                                                              {"p1_0.jpg", "second page picture"}}));
    std::ifstream x(base / "x");
    std::string xs((std::istreambuf_iterator<char>(x)), {});
    EXPECT_EQ(xs, "untouched");
}

TEST(TemplateTransfer, FoldersAndIdsThatAreNotDigitsWriteNoScript)
{
    // Placeholder settings are enough, because the scripts are built here but never run.
    const TemplateFtpSettings s{"h", "u", "p", ""};
    // A folder is eight digits, optionally after one numeric folder: "7/20261231" passes, while
    // "2026123" with seven digits does not. An id must be digits alone, so even a trailing space
    // is refused.
    struct Case {
        const char* dir;
        const char* id;
        bool ok;
    } cases[] = {
        {"20261231", "12", true},  {"7/20261231", "12", true}, {"../20261231", "12", false},
        {"7/../..", "12", false},  {"20261231", "../1", false}, {"20261231", "", false},
        {"2026123", "12", false},  {"7/20261231/9", "12", false}, {"20261231\r\ndele x", "12", false},
        {"/20261231", "12", false}, {"20261231", "12 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " | " + c.id);
        if (c.ok) {
            EXPECT_NO_THROW(uploadftpscript(s, c.dir, c.id, "/tmp", 1, false, {}));
            EXPECT_NO_THROW(downloadftpscript(s, c.dir, c.id, {}));
        } else {
            EXPECT_THROW(uploadftpscript(s, c.dir, c.id, "/tmp", 1, false, {}), ETemplateTransferError);
            EXPECT_THROW(downloadftpscript(s, c.dir, c.id, {}), ETemplateTransferError);
        }
    }
    // The upload throws on a bad picture name, whereas the download above leaves such names out.
    EXPECT_THROW(uploadftpscript(s, "20261231", "1", "/tmp", 1, false, {"../p"}), ETemplateTransferError);
}
