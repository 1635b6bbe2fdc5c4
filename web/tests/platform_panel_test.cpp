// The task panel in both modes against servers of our own: products,
// batches, the batch delete, a batch's codes into the code file, and that
// file as the design's data source.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>

#include "testsupport/web_server.h"
#include "web/platform_panel.h"
#include "web/platform_session.h"
#include "web/tests/web_env.h"

using testsupport::WebServer;

namespace {

// Outlives the single test, together with its forms, its program folder and the answer callback
// for message boxes, so state set through it must be undone or set anew.
webtest::Environment* const env = webtest::env();

// A file that cannot be opened reads as empty, so a missing file fails a comparison with expected
// content instead of stopping the test.
QByteArray readall(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts at row 1 because row 0 holds the headings; a grid with headings only gives an empty
// vector.
std::vector<std::string> column(TStringGrid* g, int c)
{
    std::vector<std::string> out;
    for (int r = 1; r < g->RowCount; ++r) out.push_back(String(g->Cells[c][r]).toStdString());
    return out;
}

// Two separate servers stand for the platform and the wizard's task service, so a request or token
// that goes to the wrong one can be seen.
class TaskPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = env->main.get();
        env->boxes.clear();
        env->answer = nullptr;
        env->folder->write("design.ini", "[CA]\r\nplatformmarker=mirel\r\n");
        // The panel's requests go to the addresses in these two windows, so they are pointed at
        // the servers without any login being run.
        loginfrm->UrlEdt->Text = String(platform.url("/"));
        SeldatasrcForm->UrlEdt->Text = String(wizard.url("/w/"));
        SeldatasrcForm->token = SeldatasrcForm->tokenorigin = "";
        f->token = "tok-P";
        // The token is kept with the origin that issued it, which decides where it may be sent.
        // The wizard's token starts empty, so at first that server has none of its own.
        f->tokenorigin = weborigin(String(platform.url("/")));
        f->corplist = std::make_unique<TStringList>();
        f->CorpBox->Items()->Clear();
        // Name and id alternate here, and the box lists the same names in the same order: item i
        // has its id at 2 * i + 1. Beta is item 1, so its id is entry 3, "8".
        for (const char* s : {"Acme", "7", "Beta", "8"}) f->corplist->Add(s);
        f->CorpBox->Items()->Add("Acme");
        f->CorpBox->Items()->Add("Beta");
        f->corpid = f->spid = "";
        WebServer::Handler h = [this](const WebServer::Request& r) {
            std::lock_guard<std::mutex> l(m);
            // Requests to /index.php are told apart by their action, others by their whole path.
            // The wizard's /w/index.php falls under the second rule, so a platform action sent
            // there by mistake finds no entry and gets 404.
            const std::string key = r.path == "/index.php" ? r.param("a") : r.path;
            auto it = answers.find(key);
            return it == answers.end() ? WebServer::Answer{404, "", {}} : it->second;
        };
        for (const char* p : {"/index.php", "/getProductsByVendorIDapi.action", "/downloadtagapi.action"})
            platform.route(p, h);
        wizard.route("/w/getTagTasksapi.action", h);
        wizard.route("/w/index.php", h);
    }
    // The environment outlives the test, so a callback left here would go on answering boxes in
    // later ones.
    void TearDown() override { env->answer = nullptr; }
    // Uses the same key as the handler in SetUp; the two rules must change together, or a request
    // could be answered and yet not be found here.
    std::vector<WebServer::Request> sent(const WebServer& s, const std::string& key) const
    {
        std::vector<WebServer::Request> out;
        for (const auto& r : s.requests())
            if ((r.path == "/index.php" ? r.param("a") : r.path) == key) out.push_back(r);
        return out;
    }
    void choosecompany(const char* name)
    {
        f->CorpBox->Text = name;   // quiet from code: the change comes as typing gives it
        f->CorpBoxChange(f->CorpBox);
    }
    WebServer platform, wizard;
    std::mutex m;
    std::map<std::string, WebServer::Answer> answers;
    TSmartForm* f = nullptr;
};

TEST_F(TaskPanel, PlatformModeListsProductsAndBatches)
{
    // A code address like this puts the panel in platform mode; an empty one, as in the next test,
    // gives task mode.
    f->qrurl = "http://code.example/weixin/?c=";
    // The second product has "spid" before "id" to check that keys are matched whole, and the
    // third has no id at all.
    answers["getproduct"] = {200, R"([{"name":"Tea \u7eff","id":"31"},{"name":"Rice","spid":"0","id":"32"},{"name":"Odd"}])", {}};
    choosecompany("Beta");
    const auto products = sent(platform, "getproduct");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].param("cid"), "8");
    EXPECT_EQ(products[0].param("json"), "{'VendorID':'8'}");
    EXPECT_EQ(products[0].header("CA-Token"), "tok-P");
    ASSERT_EQ(f->ProductBox->Items()->Count(), 3);
    EXPECT_EQ(f->ProductBox->Items()->Get(0), String("Tea 绿"));
    ASSERT_EQ(f->productlist->Count(), 5);   // the last name unpaired
    // Entry 3 is the id of the second product (2 * 1 + 1), and not the "0" of its "spid".
    EXPECT_EQ(f->productlist->Get(3), String("32"));

    f->ProductBox->Text = "Rice";
    f->ProductBoxChange(f->ProductBox);
    EXPECT_EQ(f->corpid, String("8"));
    EXPECT_EQ(f->spid, String("32"));

    // A record without its count gives no row and takes nothing of the next one.
    answers["getbatch"] = {200,
                           R"([{"createtime":"2026-12-01 10:00","cnt":"500","corpid":"8","id":"9001"},)"
                           R"({"createtime":"2026-12-02","id":"9002"},)"
                           R"({"createtime":"2026-12-03","cnt":"20","id":"9003"}])",
                           {}};
    f->StartDay->Text = "2026-12-01";
    f->EndDay->Text = "2026-12-31";
    f->QueryCAClick(nullptr);
    const auto batches = sent(platform, "getbatch");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].param("json"), "{'token':'tok-P','corpid':'8','spid':'32','begintime':'2026-12-01','endtime':'2026-12-31'}");
    // Three records came but only two rows stand: the one without "cnt" is left out entirely.
    EXPECT_EQ(column(f->CAGrid1, 0), (std::vector<std::string>{"加载", "加载"}));
    EXPECT_EQ(column(f->CAGrid1, 1), (std::vector<std::string>{"9001", "9003"}));
    EXPECT_EQ(column(f->CAGrid1, 2), (std::vector<std::string>{"500", "20"}));
    EXPECT_EQ(column(f->CAGrid1, 3), (std::vector<std::string>{"2026-12-01 10:00", "2026-12-03"}));
    // Column 4 holds the id that the delete and the code download use. In platform mode column 1
    // shows the same value; in task mode it shows the batch code instead.
    EXPECT_EQ(column(f->CAGrid1, 4), (std::vector<std::string>{"9001", "9003"}));
    EXPECT_EQ(String(f->CAGrid1->Cells[1][0]), String("生产批次号"));

    // A failed query leaves the list as it was.
    answers["getbatch"] = {500, "", {}};
    // The rows must survive the failure, and the test goes on to use row 1 for the delete.
    f->QueryCAClick(nullptr);
    EXPECT_EQ(column(f->CAGrid1, 4), (std::vector<std::string>{"9001", "9003"}));
    ASSERT_EQ(env->boxes.size(), 1u);

    // The delete asks first, and goes to the platform with the platform's token.
    answers["getbatch"] = {200, R"([{"createtime":"t","cnt":"20","id":"9003"}])", {}};
    answers["deldata"] = {200, "ok", {}};
    f->CAGrid1->Row = 1;
    // The callback stands in for the user at the confirmation box. With No, nothing may reach the
    // server; the single request counted after the Yes proves that the first click sent none.
    env->answer = [](const String&) { return IDNO; };
    f->DelbatchClick(nullptr);
    EXPECT_TRUE(sent(platform, "deldata").empty());
    env->answer = [](const String&) { return IDYES; };
    f->DelbatchClick(nullptr);
    const auto deleted = sent(platform, "deldata");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].param("id"), "9001");
    EXPECT_EQ(deleted[0].param("token"), "tok-P");
    // The delete in platform mode must not touch the task service, which would otherwise see the
    // platform's token.
    EXPECT_TRUE(wizard.requests().empty());
    EXPECT_EQ(column(f->CAGrid1, 4), std::vector<std::string>{"9003"});
}

TEST_F(TaskPanel, TaskModeSpeaksTheTaskServiceAndKeepsThePlatformTokenAtHome)
{
    // Emptied to select task mode: products still come from the platform server, but the batch
    // list comes from the wizard's.
    f->qrurl = "";
    answers["/getProductsByVendorIDapi.action"] = {200, R"([{"ProductName":"P1","TypeID":4},{"ProductName":"P2","TypeID":"5"}])", {}};
    choosecompany("Acme");
    const auto products = sent(platform, "/getProductsByVendorIDapi.action");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].param("json"), "{'VendorID':'7'}");
    ASSERT_EQ(f->productlist->Count(), 4);
    // The type id may come as a number or a string; either is kept as text.
    EXPECT_EQ(f->productlist->Get(3), String("5"));

    f->ProductBox->Text = "P2";
    f->ProductBoxChange(f->ProductBox);
    // The chosen product is not lost, though: the query below sends its type id 5, which
    // corresponds to the text in the product box.
    EXPECT_EQ(f->spid, String("")) << "task mode stores no product";
    answers["/w/getTagTasksapi.action"] = {
        200, R"([{"CreateTime":"2026-12-05","ApplyCount":1000,"BatchCode":"B-1","BatchId":77}])", {}};
    // Not a day at all: the quote checks that field text is escaped inside the single-quoted
    // object and cannot end its value early.
    f->StartDay->Text = "a'b";
    f->QueryCAClick(nullptr);
    const auto tasks = sent(wizard, "/w/getTagTasksapi.action");
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].param("json"),
              "{'VendorID':'7','TypeID':'5','TagType':'2','StartData':'a\\'b','EndData':'" +
                  String(f->EndDay->Text).toStdString() + "'}");
    // The wizard's server did not issue the platform's token: it gets none.
    EXPECT_FALSE(tasks[0].has("CA-Token"));
    // Searched in the body as well, since some requests carry the token inside the object and not
    // as a header.
    EXPECT_EQ(tasks[0].body.find("tok-P"), std::string::npos);
    EXPECT_EQ(column(f->CAGrid1, 1), std::vector<std::string>{"B-1"});
    EXPECT_EQ(column(f->CAGrid1, 2), std::vector<std::string>{"1000"});
    // The number 77 from "BatchId", not the visible code B-1, is what the download below has to
    // send.
    EXPECT_EQ(column(f->CAGrid1, 4), std::vector<std::string>{"77"});

    // With a token of its own, the wizard's server gets that one.
    SeldatasrcForm->token = "tok-W";
    // Taken from the server's root while the window's address lies below /w/: the origin leaves
    // the path out, so the two still match and the token is sent.
    SeldatasrcForm->tokenorigin = weborigin(String(wizard.url("/")));
    f->QueryCAClick(nullptr);
    EXPECT_EQ(sent(wizard, "/w/getTagTasksapi.action").at(1).header("CA-Token"), "tok-W");

    // The codes of a task batch: type and batch ids stand bare.
    answers["/downloadtagapi.action"] = {200, R"([{"AuthCode":"X1","ProductID":"5"}])", {}};
    f->CAGrid1->Row = 1;
    f->CAGrid1->Col = 0;
    f->CAGrid1Click(nullptr);
    // Although the list came from the wizard's server, the codes are fetched from the platform,
    // with the platform's own token.
    const auto down = sent(platform, "/downloadtagapi.action");
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].param("json"), "{'TypeID':5,'BatchID':77}");
    EXPECT_EQ(down[0].header("CA-Token"), "tok-P");
}

TEST_F(TaskPanel, ABatchsCodesBecomeTheDataSource)
{
    // Unlike the address in the first test this one has no "weixin" in it, but it contains the
    // marker SetUp writes to design.ini; the batch is fetched by the platform's "downcode" action.
    f->qrurl = "http://m.mirel.example/";
    // The row is written by hand in place of a query: a click needs just the load text in column 0
    // and the batch id in column 4.
    f->CAGrid1->RowCount = 2;
    f->CAGrid1->Cells[0][1] = "加载";
    f->CAGrid1->Cells[4][1] = "9001";
    // Removed so that the download has to create the folder itself before it writes the two code
    // files read below.
    QDir(env->folder->path("template")).removeRecursively();

    // A click elsewhere than a "加载" cell does nothing.
    f->CAGrid1->Row = 1;
    f->CAGrid1->Col = 2;
    f->CAGrid1Click(nullptr);
    EXPECT_TRUE(platform.requests().empty());

    answers["downcode"] = {200,
                           R"([{"AuthCode":"A-1","ProductID":"5"},{"AuthCode":"B,2","ProductID":"5"},)"
                           R"({"AuthCode":"C\"3","ProductID":"6"},{"AuthCode":"D4"}])",
                           {}};
    f->CAGrid1->Col = 0;
    f->CAGrid1Click(nullptr);
    const auto down = sent(platform, "downcode");
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].param("json"), "{'token':'tok-P','batchid':'9001'}");
    // A comma and a quote stay as they are in the grid, and the fourth record is dropped because
    // it has no product id.
    EXPECT_EQ(column(f->CAGrid2, 1), (std::vector<std::string>{"A-1", "B,2", "C\"3"}));
    // The heading goes through AnsiString, so the expected bytes follow the ANSI code page in use.
    // Fields are quoted throughout and a quote inside one is doubled: C"3 is written as "C""3".
    const QByteArray expected = QByteArray(AnsiString(String("\"产品ID\",\"产品编码\"\r\n")).c_str()) +
                                "\"5\",\"A-1\"\r\n\"5\",\"B,2\"\r\n\"6\",\"C\"\"3\"\r\n";
    EXPECT_EQ(readall(env->folder->path("template/zd.csv")), expected);
    // The second file is a full copy of the first, heading included.
    EXPECT_EQ(readall(env->folder->path("template/zd1.csv")), expected);

    f->CAConfirmClick(nullptr);
    ASSERT_EQ(f->recordcnt, 3) << (env->boxes.empty() ? "" : env->boxes.back());
    EXPECT_EQ(dbflag, 1);
    TStringGrid* rows = RecordFrm->StringGrid1;
    // Three records plus the heading row.
    ASSERT_EQ(rows->RowCount, 4);
    std::vector<std::string> codes;
    // Records count from 1 and fields from 0, so field 1 is the code, the second column of the
    // file.
    for (int r = 1; r <= 3; ++r) codes.push_back(f->recordvalue(r, 1).toStdString());
    EXPECT_EQ(codes, (std::vector<std::string>{"A-1", "B,2", "C\"3"}));
    // The record window may place the field in a column of its own choosing, so the row is
    // searched across its columns; only the row order has to agree.
    for (int r = 1; r <= 3; ++r) {
        bool found = false;
        for (int c = 0; c < rows->ColCount; ++c) found = found || String(rows->Cells[c][r]).toStdString() == codes[size_t(r - 1)];
        EXPECT_TRUE(found) << "row " << r;
    }
    f->N1Click(nullptr);

    // A batch without codes leaves the header only, and confirm says so.
    answers["downcode"] = {200, "[]", {}};
    f->CAGrid1Click(nullptr);
    EXPECT_EQ(f->CAGrid2->RowCount, 1);
    // Emptied so that the comparison below sees the message of this confirm alone.
    env->boxes.clear();
    f->CAConfirmClick(nullptr);
    EXPECT_EQ(env->boxes, std::vector<std::string>{"没有标签数据！"});
}

// The list is one entry short on purpose: "b" is box item 1 and its id would be entry 3 of a list
// with three entries, so the lookup must give an empty text and not read past the end.
TEST(TaskPanelPairs, LookupFollowsTheBoxItems)
{
    TComboBox box(nullptr);
    box.Items()->Add("a");
    box.Items()->Add("b");
    TStringList pairs;
    for (const char* s : {"a", "1", "b"}) pairs.Add(s);
    // "A" finds nothing although "a" exists, so the text must match an item in case as well.
    const std::pair<const char*, const char*> cases[] = {{"a", "1"}, {"b", ""}, {"c", ""}, {"A", ""}};
    for (const auto& [text, id] : cases) {
        box.Text = text;
        EXPECT_EQ(pairlookup(&box, &pairs), String(id)) << text;
    }
    // A list that has not been loaded yet counts as having no ids.
    EXPECT_EQ(pairlookup(&box, nullptr), String(""));
}

}  // namespace
