// The printed-code upload against a server of our own: batches by the job's
// record count, each a multipart form with a ZIP archive that unzip accepts
// and that holds the batch's lines; lines not accepted stay for the next
// upload and go first then.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

#include "testsupport/tool_run.h"
#include "testsupport/web_server.h"
#include "web/platform_session.h"
#include "web/platform_upload.h"
#include "web/tests/web_env.h"

using testsupport::WebServer;

namespace {

webtest::Environment* const env = webtest::env();

std::vector<std::string> splitlines(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t e = text.find('\n', at);
        if (e == std::string::npos) e = text.size();
        std::string l = text.substr(at, e - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
        at = e + 1;
    }
    return out;
}

void writecodes(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    ASSERT_TRUE(env->folder->writeBytes("output/qrcode.sql", QByteArray::fromStdString(text)));
}

std::vector<std::string> makelines(int from, int count)
{
    std::vector<std::string> out;
    for (int i = from; i < from + count; ++i)
        out.push_back("insert into tp_trace_code(batchid,code,parentcode,token,spid,corpid,colorhead,colordesc,colorcnt) values('b','C" +
                      std::to_string(i) + "','','t','s','c','','',0);");
    return out;
}

class CodeUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = env->main.get();
        env->boxes.clear();
        loginfrm->UrlEdt->Text = String(server.url("/"));
        f->token = "tok-U";
        f->tokenorigin = weborigin(String(server.url("/")));
        f->batchid = "B&1";
        f->corpid = "7";
        f->spid = "31";
        QFile::remove(printedcodefile().qt());
        QFile::remove(pendingcodefile().qt());
        env->folder->writeBytes("pic/grid1.png", "png bytes");
        randgridfrm->Edit1->Text = String(env->folder->path("pic/grid1.png"));
        randgridfrm->Edit2->Text = "";
        server.route("/index.php", WebServer::Handler([this](const WebServer::Request& r) {
            std::lock_guard<std::mutex> l(m);
            if (r.param("a") != "updata") return WebServer::Answer{200, "", {}};
            ++batches;
            if (refuse == batches) return refusal;
            return WebServer::Answer{200, "ok", {}};
        }));
    }
    // What each upload request carried: its k and the lines of its archive.
    struct Batch {
        std::string k;
        std::vector<std::string> lines;
    };
    std::vector<Batch> uploads(size_t from = 0)
    {
        std::vector<Batch> out;
        const auto got = server.requests();
        int n = 0;
        for (const auto& r : got) {
            if (r.param("a") != "updata") continue;
            if (size_t(n++) < from) continue;
            EXPECT_EQ(r.param("token"), "tok-U");
            EXPECT_EQ(r.param("batchid"), "B&1");
            EXPECT_EQ(r.param("spid"), "31");
            EXPECT_EQ(r.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
            EXPECT_EQ(r.files.size(), 2u);
            Batch b{r.param("k"), {}};
            for (const auto& part : r.files) {
                if (part.filename.empty()) {
                    EXPECT_EQ(part.content, "qrcode.sql");
                    continue;
                }
                QTemporaryDir dir;
                const std::string zip = dir.filePath("b.zip").toStdString();
                QFile out(QString::fromStdString(zip));
                EXPECT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(part.content.data(), qint64(part.content.size()));
                out.close();
                const auto test = testsupport::runTool({"unzip", "-t", zip});
                EXPECT_EQ(test.exitCode, 0) << test.output;
                const auto list = testsupport::runTool({"unzip", "-Z1", zip});
                EXPECT_EQ(list.output, "qrcode.sql\n");
                b.lines = splitlines(testsupport::runTool({"unzip", "-p", zip, "qrcode.sql"}).output);
            }
            out.push_back(b);
        }
        return out;
    }
    int pictures() const
    {
        int n = 0;
        for (const auto& r : server.requests()) n += r.param("a") == "uplogoone";
        return n;
    }
    WebServer server;
    std::mutex m;
    int batches = 0, refuse = 0;
    WebServer::Answer refusal;
    TSmartForm* f = nullptr;
};

TEST_F(CodeUpload, SendsTheJobsCodesInBatches)
{
    const auto lines = makelines(0, 12000);
    writecodes(lines);
    f->recordcnt = 12000;
    f->UpdataClick(nullptr);
    const auto got = uploads();
    ASSERT_EQ(got.size(), 4u);
    const size_t sizes[] = {1, 5000, 5000, 1999};
    std::vector<std::string> all;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].k, i == 0 ? "b" : "c") << i;
        EXPECT_EQ(got[i].lines.size(), sizes[i]) << i;
        all.insert(all.end(), got[i].lines.begin(), got[i].lines.end());
    }
    EXPECT_EQ(all, lines);
    EXPECT_EQ(pictures(), 4) << "the picture goes again after each batch";
    EXPECT_EQ(env->boxes, std::vector<std::string>{"上传结束"});
    EXPECT_FALSE(QFile::exists(printedcodefile().qt()));
    EXPECT_FALSE(QFile::exists(pendingcodefile().qt()));

    // One line: one upload, "k=b" alone.
    writecodes(makelines(0, 1));
    f->UpdataClick(nullptr);
    const auto one = uploads(4);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].k, "b");
    // Without a code file nothing is sent or shown.
    env->boxes.clear();
    f->UpdataClick(nullptr);
    EXPECT_EQ(uploads().size(), 5u);
    EXPECT_TRUE(env->boxes.empty());
}

TEST_F(CodeUpload, AJobForThePlatformReportsItsCodesAtItsEnd)
{
    writecodes(makelines(0, 3));
    f->recordcnt = 3;
    f->errorstr = "";
    f->print = 0;
    f->tiff = 0;
    f->previewchk = 0;
    TMessage msg{};
    f->qrurl = "http://shop.example/c=";   // not the platform's: nothing is sent
    f->PDFEndEvent(msg);
    EXPECT_TRUE(uploads().empty());
    f->qrurl = "http://weixin.example/c=";
    f->PDFEndEvent(msg);
    const auto got = uploads();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].lines.size(), 2u);
    f->qrurl = "";
}

TEST_F(CodeUpload, LinesNotAcceptedStayForTheNextUpload)
{
    struct Case {
        WebServer::Answer refusal;
        const char* message;
    } cases[] = {
        {{200, "please recharge", {}}, "费用不够，请充值！"},
        {{500, "server error", {}}, "上传数据失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SetUp();
        const size_t before = uploads().size();
        batches = 0;
        refuse = 3;
        refusal = c.refusal;
        const auto lines = makelines(0, 12000);
        writecodes(lines);
        f->recordcnt = 12000;
        f->UpdataClick(nullptr);
        EXPECT_EQ(uploads(before).size(), 3u);
        ASSERT_EQ(env->boxes.size(), 1u);
        EXPECT_EQ(env->boxes[0].rfind(c.message, 0), 0u) << env->boxes[0];
        QFile pending(pendingcodefile().qt());
        ASSERT_TRUE(pending.open(QIODevice::ReadOnly));
        const std::vector<std::string> kept = splitlines(pending.readAll().toStdString());
        pending.close();
        EXPECT_EQ(kept, std::vector<std::string>(lines.begin() + 5001, lines.end()));

        // A new job's codes do not overwrite them: the leftover goes first.
        const auto newer = makelines(50000, 3);
        writecodes(newer);
        refuse = 0;
        env->boxes.clear();
        const size_t second = uploads().size();
        f->UpdataClick(nullptr);
        const auto next = uploads(second);
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(next[0].k, "b");
        std::vector<std::string> all;
        for (const auto& b : next) all.insert(all.end(), b.lines.begin(), b.lines.end());
        std::vector<std::string> want = kept;
        want.insert(want.end(), newer.begin(), newer.end());
        EXPECT_EQ(all, want);
        EXPECT_EQ(env->boxes, std::vector<std::string>{"上传结束"});
        EXPECT_FALSE(QFile::exists(pendingcodefile().qt()));
    }
}

}  // namespace
