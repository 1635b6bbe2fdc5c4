// The platform login and the wizard's platform kind against a server of our
// own: what a login keeps and shows, what a failure leaves (all ready for a
// retry), where the token and the password go.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <map>

#include "base/credentials.h"
#include "testsupport/web_server.h"
#include "web/platform_session.h"
#include "web/tests/web_env.h"
#include "testsupport/modal_guard.h"

using testsupport::WebServer;

namespace {

// Shared by the tests below: the main form, the recorded message boxes and the program folder
// outlive a single test, so the fixture has to put back whatever a test reads.
webtest::Environment* const env = webtest::env();

using webtest::readall;

// A null list gives an empty vector, since l is part of the loop condition; a missing company list
// then shows up as a failed comparison instead of a crash.
std::vector<std::string> strings(const TStringList* l)
{
    std::vector<std::string> out;
    for (int i = 0; l && i < l->Count(); ++i) out.push_back(l->Get(i).toStdString());
    return out;
}

// gtest builds a new fixture object, and so a new server with an empty request record, for each
// test, while the forms behind f are shared. Hence SetUp resets the forms but has no record to
// clear.
class PlatformLogin : public ::testing::Test {
protected:
    // Every test here: the login window is shown modally and answered by timers.
    testsupport::ModalExpected modal;
    // Two tests also call this by hand inside a loop, so it must be repeatable on a form that is
    // already logged in or has just failed. It puts the default answers back, so a changed answer
    // must be set after it. It does not itself clear the server's requests, so those add up over
    // the rounds of such a loop.
    void SetUp() override
    {
        f = env->main.get();
        // As at start-up: logged out, both commands offered.
        f->N3151->Enabled = true;
        f->N3152->Enabled = true;
        f->Ncode->Enabled = false;
        f->TabSheet5->Visible = false;
        f->token = f->tokenorigin = f->qrurl = f->cbatchid = "";
        f->corplist.reset();
        f->CorpBox->Items()->Clear();
        // Emptied so that a prefix found here after a login can only come from that login.
        gencodefrm->Edit1->Text = "";
        env->boxes.clear();
        // A file left by an earlier test would make the check in expectloggedout meaningless.
        QFile::remove(env->folder->path("credentials.ini"));
        // The two addresses differ only in their path on one server: the desktop login works below
        // the root, the mobile login below /m/. The file is written again for each set-up because
        // the address is that of this fixture's server.
        env->folder->write("design.ini", QString::fromStdString("[CA]\r\ndesktopurl=" + server.url("/") +
                                                                "\r\nmobileurl=" + server.url("/m/") + "\r\n"));
        // Keyed by the request's "a" parameter. In the company list the escape stands in a raw
        // string, so it travels as six characters and the client has to decode it; "corpid" is
        // placed before "id" to catch a search that matches part of a key.
        answers = {{"index", {200, "tok-1", {}}},
                   {"getqr", {200, "http://qr.example/weixin?c=", {}}},
                   {"getbatchid", {200, "42", {}}},
                   {"getVendorsapi", {200, R"([{"name":"A\u4e2d","corpid":"99","id":"12"},{"name":"B","id":"13"}])", {}}}};
        // The lookup is made under the lock and the answer returned by value, so the handler holds
        // no reference into the map afterwards. An action without an entry gets 404, which makes
        // an unexpected request fail visibly.
        WebServer::Handler h = [this](const WebServer::Request& r) {
            std::lock_guard<std::mutex> l(m);
            auto it = answers.find(r.param("a"));
            return it == answers.end() ? WebServer::Answer{404, "", {}} : it->second;
        };
        server.route("/index.php", h);
        server.route("/m/index.php", h);
    }
    // Runs a login command with the dialog filled and confirmed (or cancelled).
    void login(bool mobile, const char* user = "ann", const char* password = "pw", bool confirm = true)
    {
        // Queued before the click, because the click handler shows the window modally and does not
        // return until it is closed; the timer fires in the window's own event loop, fills the
        // fields and presses the button.
        QTimer::singleShot(0, [=] {
            loginfrm->LoginEdt->Text = user;
            loginfrm->LoginPwd->Text = password;
            (confirm ? loginfrm->Confirm : loginfrm->Cancel)->Click();
        });
        if (mobile) f->N3152Click(nullptr);
        else f->N3151Click(nullptr);
    }
    // Asks for four signs together. It is not the opposite of expectloggedout: a half-finished
    // login, say with the panel shown but a command still enabled, satisfies neither.
    bool loggedin() const { return !f->N3151->Enabled && !f->N3152->Enabled && f->Ncode->Enabled && f->TabSheet5->Visible; }
    void expectloggedout() const
    {
        EXPECT_TRUE(f->N3151->Enabled);
        EXPECT_TRUE(f->N3152->Enabled);
        EXPECT_FALSE(f->Ncode->Enabled);
        EXPECT_FALSE(f->TabSheet5->Visible);
        EXPECT_EQ(f->token, String(""));
        // A failed or cancelled login must not leave the password on disk.
        EXPECT_FALSE(QFile::exists(env->folder->path("credentials.ini")));
    }
    // The matching requests as copies, in the order the server lists them. Callers that use at(0)
    // rely on its exception to fail the test when no such request was sent.
    std::vector<WebServer::Request> actions(const std::string& a) const
    {
        std::vector<WebServer::Request> out;
        for (const auto& r : server.requests())
            if (r.param("a") == a) out.push_back(r);
        return out;
    }
    WebServer server;
    std::mutex m;
    // The handler reads this at request time, so a test sets its replies before it calls login.
    std::map<std::string, WebServer::Answer> answers;
    TSmartForm* f = nullptr;
};

TEST_F(PlatformLogin, DesktopLoginKeepsItsRepliesAndShowsThePanel)
{
    // The password mixes characters that have a meaning in form encoding (&, +, %), both quote
    // characters, which could end a value inside the object, and one character outside ASCII.
    login(false, "ann", "a&b+c'd\"e%中");
    ASSERT_TRUE(loggedin()) << (env->boxes.empty() ? "" : env->boxes[0]);
    EXPECT_EQ(f->token, String("tok-1"));
    EXPECT_EQ(f->qrurl, String("http://qr.example/weixin?c="));
    EXPECT_EQ(f->cbatchid, String("42"));
    // The batch id 42 becomes the three-character prefix 042.
    EXPECT_EQ(String(gencodefrm->Edit1->Text), String("042"));
    EXPECT_EQ(String(f->Label3->Caption), String("用户ann已登录"));
    EXPECT_EQ(f->PageControl2->ActivePage, f->TabSheet5);
    EXPECT_EQ(f->PageControl2->ActivePageIndex, 3);
    EXPECT_EQ(String(f->TabSheet5->Caption), String("标签打印"));
    // Names decoded, keys matched whole: "corpid" is not the company's id.
    ASSERT_EQ(f->CorpBox->Items()->Count(), 2);
    EXPECT_EQ(f->CorpBox->Items()->Get(0), String("A中"));
    ASSERT_TRUE(f->corplist);
    // Names and ids alternate in corplist while the box holds names only: two companies make two
    // box items but four list entries.
    EXPECT_EQ(strings(f->corplist.get()), (std::vector<std::string>{"A中", "12", "B", "13"}));

    // The password arrives as typed, escaped only inside the object.
    const auto first = actions("index");
    ASSERT_EQ(first.size(), 1u);
    // Read without the C++ escapes, the object has one backslash before each quote character of
    // the password and leaves &, + and % as typed. The parameter is compared after form decoding,
    // so this shows both layers at once.
    EXPECT_EQ(first[0].param("json"), "{'Username':'ann','Password':'a&b+c\\'d\\\"e%中'}");
    EXPECT_FALSE(first[0].has("CA-Token"));
    // The token travels in two ways: as a parameter for the code address, as the CA-Token header
    // for the company list.
    EXPECT_EQ(actions("getqr").at(0).param("token"), "tok-1");
    EXPECT_EQ(actions("getVendorsapi").at(0).header("CA-Token"), "tok-1");

    // The password is in the credentials file alone, readable by the user only.
    const QString cred = env->folder->path("credentials.ini");
    // The mask keeps the group and other bits only, so the owner's own rights do not matter to the
    // comparison.
    EXPECT_EQ(QFileInfo(cred).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(TCredentials(String(cred)).ReadString("CA", "password"), String("a&b+c'd\"e%中"));
    const QByteArray design = readall(env->folder->path("design.ini"));
    EXPECT_TRUE(design.contains(("url=" + server.url("/")).c_str()));
    EXPECT_TRUE(design.contains("username=ann"));
    // Nor does a template saved after the login.
    f->vdpfilename = String(env->folder->path("after-login.vdp"));
    f->savexml();
    ASSERT_TRUE(f->lastsaveok);
    // Three places a password or token could leak into: the settings, the log and a saved
    // template. A fragment of the password is searched for, so a partial copy is found too.
    for (const QString& file : {env->folder->path("design.ini"), env->folder->path("log/tavik.log"),
                                env->folder->path("after-login.vdp")}) {
        const QByteArray bytes = readall(file);
        EXPECT_FALSE(bytes.contains("c'd")) << file.toStdString();
        EXPECT_FALSE(bytes.contains("tok-1")) << file.toStdString();
    }
}

TEST_F(PlatformLogin, RepliesAcceptedOrRefusedByEachLogin)
{
    // The desktop login accepts a token of 50 characters and refuses 51; the mobile login takes
    // the longer one.
    const std::string fifty(50, 't'), fiftyone(51, 't');
    // 12 + 80 + 14 = 106 characters, well over the desktop bound. The mobile login has no such
    // bound and keeps the page as its token.
    const std::string page = "<html><body>" + std::string(80, 'x') + "</body></html>";
    struct Case {
        bool mobile;
        WebServer::Answer reply;
        bool accepted;
        const char* message;   // the one box shown, when any
    } cases[] = {
        {false, {200, fifty, {}}, true, nullptr},
        {false, {200, fiftyone, {}}, false, "密码不正确"},
        {true, {200, fiftyone, {}}, true, nullptr},
        {false, {200, "", {}}, false, "密码不正确"},
        {true, {200, "", {}}, false, "密码不正确"},
        {false, {200, page, {}}, false, "密码不正确"},
        {true, {200, page, {}}, true, nullptr},
        // An error status is an error, never a token.
        {true, {500, "oops", {}}, false, "平台登录失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reply.status) + " " + c.reply.body.substr(0, 20) + (c.mobile ? " mobile" : ""));
        // Each row must start logged out, and since this also restores the default answers, the
        // row's reply is put in after it.
        SetUp();
        answers["index"] = c.reply;
        login(c.mobile);
        EXPECT_EQ(loggedin(), c.accepted);
        if (c.accepted) {
            // An accepted reply becomes the token unchanged, whatever its content.
            EXPECT_EQ(f->token, String(QString::fromStdString(c.reply.body)));
            EXPECT_TRUE(env->boxes.empty());
        } else {
            expectloggedout();
            ASSERT_EQ(env->boxes.size(), 1u);
            // rfind from position 0 succeeds only at the start, so the box must begin with the
            // message but may go on with details.
            EXPECT_EQ(env->boxes[0].rfind(c.message, 0), 0u) << env->boxes[0];
            // The dialog opens again with what was typed, at the command's address.
            EXPECT_EQ(String(loginfrm->LoginEdt->Text), String("ann"));
            EXPECT_EQ(String(loginfrm->UrlEdt->Text), String(server.url(c.mobile ? "/m/" : "/")));
        }
    }
}

TEST_F(PlatformLogin, MobileLoginNamesTheUserAndBuildsItsCodeAddress)
{
    answers["getbatchid"] = {200, "7\r\n", {}};
    login(true);
    ASSERT_TRUE(loggedin());
    // This login builds the code address from its own server address, which is why no getqr
    // request may appear.
    EXPECT_EQ(f->qrurl, String(server.url("/m/") + "index.php?g=Wap&m=Preview&a=index&c="));
    EXPECT_TRUE(actions("getqr").empty());
    // The mobile login passes its token as "userid", where the desktop login uses "token" or the
    // header.
    EXPECT_EQ(actions("getbatchid").at(0).param("userid"), "tok-1");
    EXPECT_EQ(actions("getVendorsapi").at(0).param("userid"), "tok-1");
    // The line end of the reply is dropped before the id is kept; otherwise it would get into the
    // prefix below.
    EXPECT_EQ(f->cbatchid, String("7"));
    EXPECT_EQ(String(gencodefrm->Edit1->Text), String("007"));
}

TEST_F(PlatformLogin, BatchPrefixes)
{
    // The results fit one rule: trim the id, put 00 before it, keep the last three characters. So
    // 42 gives 0042 and then 042, 123456 gives 456, and an empty id leaves just 00.
    const std::pair<const char*, const char*> cases[] = {
        {"7", "007"}, {"42", "042"}, {"123456", "456"}, {"", "00"}, {"7\r\n", "007"}, {" 42 \n", "042"}};
    for (const auto& [id, prefix] : cases) EXPECT_EQ(batchprefix(id), String(prefix)) << id;
}

// The token has already been issued when one of these requests fails, so the login has to take
// back what it set, not merely stop.
TEST_F(PlatformLogin, AFailedLaterRequestLeavesTheLoginToRetry)
{
    for (const char* failing : {"getqr", "getbatchid", "getVendorsapi"}) {
        SCOPED_TRACE(failing);
        SetUp();
        // A copy, because the map entry is overwritten on the next line and needed again for the
        // retry.
        const WebServer::Answer good = answers[failing];
        answers[failing] = {500, "down", {}};
        login(false);
        expectloggedout();
        EXPECT_EQ(f->CorpBox->Items()->Count(), 0);
        ASSERT_EQ(env->boxes.size(), 1u);
        EXPECT_EQ(env->boxes[0].find("tok-1"), std::string::npos) << "no token in a message";
        // SetUp is deliberately not called here: the second login must succeed from exactly the
        // state the failure left.
        answers[failing] = good;
        env->boxes.clear();
        login(false);
        EXPECT_TRUE(loggedin());
        EXPECT_TRUE(env->boxes.empty());
    }
}

TEST_F(PlatformLogin, CancelSendsAndWritesNothing)
{
    const QByteArray design = readall(env->folder->path("design.ini"));
    login(false, "ann", "pw", false);
    EXPECT_TRUE(server.requests().empty());
    expectloggedout();
    // Compared byte for byte, so even rewriting the file with the same settings in another layout
    // would fail.
    EXPECT_EQ(readall(env->folder->path("design.ini")), design);
}

TEST_F(PlatformLogin, AnOlderClearPasswordMovesToTheCredentialsFile)
{
    env->folder->write("design.ini", "[CA]\r\nurl=http://h/\r\nusername=ann\r\npassword=old secret\r\n");
    // Reading is what moves the password: this first call returns it, takes it out of design.ini
    // and stores it in the credentials file. The second call below finds it there.
    EXPECT_EQ(platformpassword(), String("old secret"));
    EXPECT_FALSE(readall(env->folder->path("design.ini")).contains("old secret"));
    EXPECT_EQ(TCredentials().ReadString("CA", "password"), String("old secret"));
    EXPECT_EQ(platformpassword(), String("old secret"));
    // The wizard's sign-in page is filled from both.
    TSeldatasrcForm w(nullptr);
    EXPECT_EQ(String(w.UrlEdt->Text), String("http://h/"));
    EXPECT_EQ(String(w.LoginEdt->Text), String("ann"));
    EXPECT_EQ(String(w.LoginPwd->Text), String("old secret"));
}

TEST_F(PlatformLogin, WizardSignsInWithItsOwnTokenAndFillsTheCompanies)
{
    // Captured by reference in the handler, so assigning it between two clicks changes what the
    // server answers.
    std::string loginreply = "wtok";
    server.route("/w/loginapi.action", WebServer::Handler([&](const WebServer::Request&) {
        return WebServer::Answer{200, loginreply, {}};
    }));
    // One id is a bare number and the other a string; both must end up as text in corplist, and
    // the extra key must be ignored.
    server.route("/w/getVendorsapi.action",
                 WebServer::Answer{200, R"([{"VendorName":"V1","VendorID":5},{"VendorName":"V2","VendorID":"6","x":1}])", {}});
    TSeldatasrcForm* w = SeldatasrcForm;
    w->UrlEdt->Text = String(server.url("/w/"));
    w->LoginEdt->Text = "bob";
    w->LoginPwd->Text = "p&w";
    w->ModalResult = 0;
    w->ListBox1->ItemIndex = 11;

    loginreply = "";
    w->Button2Click(w);
    EXPECT_EQ(env->boxes, std::vector<std::string>{"密码不正确"});
    // A refused sign-in leaves the result at 0, and a modal window stays open as long as it is 0,
    // so the user can try again.
    EXPECT_EQ(w->ModalResult, 0);
    EXPECT_FALSE(f->TabSheet5->Visible);

    loginreply = "wtok";
    w->Button2Click(w);
    // A successful sign-in also ends the window with mrCancel, so this result does not mean that
    // the user gave up.
    EXPECT_EQ(w->ModalResult, mrCancel);
    EXPECT_EQ(w->token, String("wtok"));
    EXPECT_TRUE(f->TabSheet5->Visible);
    EXPECT_EQ(String(f->Label3->Caption), String("用户bob已登录"));
    ASSERT_EQ(f->CorpBox->Items()->Count(), 2);
    EXPECT_EQ(f->CorpBox->Items()->Get(1), String("V2"));
    EXPECT_EQ(strings(w->corplist), (std::vector<std::string>{"V1", "5", "V2", "6"}));
    const auto got = server.requests();
    // The refused login, the accepted login and the company list, in this order; the refused one
    // was followed by no list request. The indexes below depend on it.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].param("json"), "{'Username':'bob','Password':'p&w'}");
    EXPECT_FALSE(got[1].has("CA-Token"));
    EXPECT_EQ(got[2].header("CA-Token"), "wtok");
    EXPECT_EQ(TCredentials().ReadString("CA", "password"), String("p&w"));
    // The main window's own token is not the wizard's.
    EXPECT_EQ(f->token, String(""));
    // The wizard form is shared between tests and SetUp does not reset it, so the token is cleared
    // here.
    w->token = w->tokenorigin = "";
}

}  // namespace
