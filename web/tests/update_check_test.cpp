// The update check: versions compare by number, only a reply of two
// versions counts, the notice comes once a run, and the check writes and
// starts nothing.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>

#include "idhttp.h"
#include "web/tests/web_env.h"
#include "testsupport/web_server.h"
#include "web/update_check.h"

using testsupport::WebServer;

namespace {

webtest::Environment* const env = webtest::env();

// Every file of the program folder with its size and time, but the log.
std::map<QString, std::pair<qint64, qint64>> snapshot()
{
    std::map<QString, std::pair<qint64, qint64>> out;
    QDirIterator it(env->folder->path(""), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        if (f.filePath().contains("/log/")) continue;
        out[f.filePath()] = {f.size(), f.lastModified().toMSecsSinceEpoch()};
    }
    return out;
}

}  // namespace

TEST(UpdateCheck, VersionsCompareByNumber)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"V7.9", "V7.10", -1}, {"V7.10", "V7.9", 1}, {"V7.0", "V7", 0},  {"v7.1", "V7.1", 0},
        {"V7.0", "V7.0.1", -1}, {"V8", "V7.99", 1},  {"junk", "V9", 0}, {"V7.", "V9", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int r = CompareVersions(String(c.a), String(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

TEST(UpdateCheck, AsksTheServerAndTellsOnceARun)
{
    std::string reply;
    WebServer server;
    server.route("/tavik/checkupdate.php", WebServer::Handler([&](const WebServer::Request&) {
        return WebServer::Answer{200, reply, {}};
    }));
    server.route("/broken/tavik/checkupdate.php", WebServer::Answer{500, "V9.0_V9.0", {}});

    struct Case {
        const char* reply;
        const char* version;
        bool newer;
    } cases[] = {
        {"V7.1_V7.0", "V7.0", true},
        {"V7.10_V7.9", "V7.9", true},
        {"V7.9_V7.10", "V7.9", false},  // only the client is newer: nothing to tell
        {"V7.0_V7.0", "V7.0", false},
        {"", "V7.0", false},
        {"<html>Not here</html>", "V7.0", false},
        {"V8.0", "V7.0", false},          // not two versions
        {"V8.0_V1_V2", "V7.0", false},
        {"V99999999999.0_V1", "V7.0", false},  // a number too long to be one
    };
    TIdHTTP http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        reply = c.reply;
        EXPECT_EQ(CheckUpdateServer(http, String(server.url("")), String(c.version)), c.newer);
    }
    const auto got = server.requests();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].body, "") << "an empty form";
    EXPECT_THROW(CheckUpdateServer(http, String(server.url("/broken")), "V7.0"), EIdException);

    // From the main window: shown once however often the timer fires,
    // nothing written; an unreachable server changes nothing either.
    TSmartForm& main = *env->main;
    std::vector<std::string> shown;
    main.updatenotice = [&](const String& text) { shown.push_back(text.toStdString()); };
    main.version = "V7.9";
    reply = "V7.10_V7.9";
    env->folder->write("design.ini", QString::fromStdString("[VERSION]\nupdateserver=" + server.url("/") + "\n"));
    const auto before = snapshot();
    main.CheckVer();
    main.CheckVer();
    EXPECT_EQ(shown, std::vector<std::string>{"发现新版本，需要下载更新！"});
    EXPECT_EQ(snapshot(), before);
    env->folder->write("design.ini", "[VERSION]\nupdateserver=http://127.0.0.1:1/\n");
    const auto unreachable = snapshot();
    main.updatenoticed = false;
    main.CheckVer();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(snapshot(), unreachable);
    main.updatenotice = nullptr;
}
