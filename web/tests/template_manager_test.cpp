// The template manager against a loopback template service: categories at
// start-up (and a start-up that goes on without them), the lists, the
// throttled customer search, details and thumbnails, and the add, replace
// and delete commands with the bodies the service receives.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include "testsupport/main_window_env.h"
#include "testsupport/web_server.h"
#include "web/web_forms.h"

using testsupport::WebServer;

namespace {

// The program's main window and folder come from the test program's one
// main-window environment (see update_check_test.cpp).
void writeprogramfile(const char* name, const std::string& text)
{
    QFile f((ProgramDir() + name).qt());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::fromStdString(text));
}

using S = std::vector<std::string>;

S items(TStrings* s)
{
    S v;
    for (int i = 0; i < s->Count(); ++i) v.push_back(s->Get(i).toStdString());
    return v;
}

std::string jpeg(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return bytes.toStdString();
}

const char* const kName = "a&b+c'd\"e%中";

// The service: answers by the query's "a" from a table the test fills, and
// records every request.
class TemplateManager : public ::testing::Test {
protected:
    WebServer service, thumbs;
    std::map<std::string, WebServer::Answer> answers;
    S boxes;
    int boxanswer = IDYES;
    std::unique_ptr<TUploadfrm> form;

    void SetUp() override
    {
        service.route("/includes/gettavik.php", WebServer::Handler([this](const WebServer::Request& r) {
            auto it = answers.find(r.param("a"));
            return it == answers.end() ? WebServer::Answer{404, "no", {}} : it->second;
        }));
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return boxanswer;
        });
        settings("1");
        SmartForm->NUpload->Visible = true;
    }
    void TearDown() override
    {
        form.reset();
        vcl::SetMessageBoxHook(nullptr);
        SmartForm->NUpload->Visible = false;
    }
    void settings(const char* odbc)
    {
        writeprogramfile("design.ini", std::string("[VERSION]\nodbc=") + odbc + "\n[TEMPLATE]\nserver=" +
                                           service.url("") + "\nthumbserver=" + thumbs.url("") + "\n");
    }
    std::vector<WebServer::Request> calls(const std::string& a) const
    {
        std::vector<WebServer::Request> out;
        for (const auto& r : service.requests())
            if (r.param("a") == a) out.push_back(r);
        return out;
    }
    void open()
    {
        answers["u"] = {200, R"({"data":[{"cat_id":"3","cat_name":"Cards"},{"cat_id":"5","cat_name":"标签"}]})", {}};
        form = std::make_unique<TUploadfrm>(nullptr);
    }
};

}  // namespace

TEST_F(TemplateManager, CategoriesAtStartUpAndAStartUpThatGoesOnWithout)
{
    open();
    EXPECT_EQ(items(form->ComboBox1->Items()), S({"Cards", "标签"})) << "letter case kept";
    ASSERT_NE(form->CatLines, nullptr);
    EXPECT_EQ(items(form->CatLines), S({"3", "5"}));
    const auto u = calls("u");
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].method, "POST");
    EXPECT_EQ(u[0].body, "");
    EXPECT_EQ(u[0].header("Accept"), "application/json");
    EXPECT_EQ(u[0].header("Content-Type"), "application/x-www-form-urlencoded;charset=gb2312");

    struct Case {
        const char* name;
        const char* odbc;
        WebServer::Answer answer;
        bool asks;
    } cases[] = {
        {"a failing service", "1", {500, R"({"cat_id":"9","cat_name":"x"})", {}}, true},
        {"no categories wanted", "0", {200, R"({"cat_id":"9","cat_name":"x"})", {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings(c.odbc);
        answers["u"] = c.answer;
        const size_t before = calls("u").size();
        TUploadfrm f(nullptr);
        EXPECT_EQ(items(f.ComboBox1->Items()), S({"名片", "标签", "宣传册", "展览展示"}));
        EXPECT_EQ(f.CatLines, nullptr);
        EXPECT_EQ(calls("u").size() - before, c.asks ? 1u : 0u);
        // A built-in name has no id: choosing it asks nothing and fails nothing.
        f.ComboBox1->ItemIndex = 1;
        f.ComboBox1Change(nullptr);
        EXPECT_TRUE(calls("l").empty());
    }
}

TEST_F(TemplateManager, ListsSearchDetailsAndThumbnails)
{
    open();
    answers["l"] = {200,
                    R"([{"id":"42","name":"ABC","corpid":"1"},{"id":"43"},{"id":"44","name":"x}y \"q\" \u4e2d"}])", {}};
    form->ComboBox1->ItemIndex = 1;
    form->ComboBox1Change(nullptr);
    EXPECT_EQ(form->catid.toStdString(), "5");
    EXPECT_EQ(items(form->ListBox1->Items()), S({"ABC", "x}y \"q\" 中"}));
    EXPECT_EQ(items(form->TmpLines), S({"42", "44"})) << "a nameless record is left out of both lists";
    EXPECT_EQ(calls("l").back().param("id"), "5");

    // Three quick letters: one search, when the timer fires, with all three.
    answers["s"] = {200, R"([{"user_id":"7","user_name":"Zhang & Co"}])", {}};
    form->search->Text = "a";
    form->search->Text = "ab";
    form->search->Text = "ab&";
    EXPECT_TRUE(form->Timer1->Enabled);
    EXPECT_TRUE(calls("s").empty());
    form->Timer1->Fire();
    ASSERT_EQ(calls("s").size(), 1u);
    EXPECT_EQ(calls("s")[0].param("search"), "ab&");
    EXPECT_FALSE(form->Timer1->Enabled);
    EXPECT_EQ(items(form->ListBox2->Items()), S({"Zhang & Co"}));
    form->ListBox2->ItemIndex = 0;
    form->ListBox2Click(nullptr);
    EXPECT_EQ(calls("l").back().param("userid"), "7");
    // A failing search stops its timer: it is not sent again at every tick.
    answers["s"] = {500, "", {}};
    form->search->Text = "abc";
    form->Timer1->Fire();
    EXPECT_FALSE(form->Timer1->Enabled);

    // Details, then the thumbnail under the folder (and the id for a date folder).
    thumbs.route("/uploads/template/20261231/42/1.jpg", WebServer::Answer{200, jpeg(30, 20), {}});
    thumbs.route("/uploads/template/7/20261230/1.jpg", WebServer::Answer{200, jpeg(12, 16), {}});
    thumbs.route("/uploads/template/20261229/44/1.jpg", WebServer::Answer{200, "<html>gone</html>", {}});
    struct Case {
        const char* name;
        std::string reply;
        const char* id;
        const char* dir;
        const char* color;  // ComboBox3 afterwards
        int width;          // of the thumbnail, 0 none
        size_t boxes;
    } cases[] = {
        {"a date folder",
         R"({"id":"42","dir":"20261231","direction":"横向","color":"Red","style":"其他","business":"广告业"})", "42",
         "20261231", "Red", 30, 0},
        {"a customer's folder, no direction member",
         R"({"id":"43","dir":"7/20261230","colour":"x"})", "43", "7/20261230", "Red", 12, 0},
        {"an error page for a thumbnail", R"({"id":"44","dir":"20261229","direction":"a","color":"b","style":"c","business":"d"})",
         "44", "20261229", "b", 0, 1},
        {"a folder that leaves the template tree", R"({"id":"42","dir":"../../etc","direction":"a","color":"c","style":"d","business":"e"})",
         "42", "../../etc", "c", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        answers["d"] = {200, c.reply, {}};
        form->TemplateName->Text = "typed";
        const size_t gets = thumbs.requests().size();
        form->ListBox1->ItemIndex = 0;
        form->ListBox1Click(nullptr);
        EXPECT_EQ(calls("d").back().param("id"), "42");
        EXPECT_EQ(form->templateid.toStdString(), c.id);
        EXPECT_EQ(form->dir.toStdString(), c.dir);
        EXPECT_EQ(form->ComboBox3->Text->toStdString(), c.color);
        EXPECT_EQ(boxes.size(), c.boxes);
        if (c.width) {
            EXPECT_EQ(form->Image1->Width, c.width);
            EXPECT_EQ(form->TemplateName->Text->toStdString(), "");
        } else {
            EXPECT_EQ(form->TemplateName->Text->toStdString(), "typed");
            EXPECT_EQ(form->Image1->Picture()->Width(), 0);
        }
        if (String(c.dir).Pos("..") > 0) {
            EXPECT_EQ(thumbs.requests().size(), gets) << "no request outside the tree";
        }
    }
}

TEST_F(TemplateManager, AddReplaceAndDeleteSendWhatWasTypedAndLoseNothing)
{
    open();
    answers["l"] = {200, R"([{"id":"42","name":"abc"},{"id":"43","name":"def"}])", {}};
    form->flag = 1;
    form->PageWidth = double(85.3f);
    form->PageHeight = 54;
    form->FormShow(nullptr);
    EXPECT_EQ(form->Confirm->Caption->toStdString(), "修改");
    EXPECT_EQ(form->Caption->toStdString(), "上传");
    EXPECT_TRUE(form->AddBtn->Visible);

    // Checks before anything is sent.
    form->TemplateName->Text = kName;
    form->AddBtnClick(nullptr);
    form->ComboBox1->ItemIndex = 0;
    form->ComboBox1Change(nullptr);
    form->TemplateName->Text = "";
    form->AddBtnClick(nullptr);
    form->ListBox1->ItemIndex = -1;
    form->ConfirmClick(nullptr);
    form->DelClick(nullptr);
    EXPECT_EQ(boxes, S({"请选择产品类型！", "请输入模版名称！", "请选择模版！", "请选择模版！"}));
    EXPECT_TRUE(calls("a").empty());
    EXPECT_TRUE(calls("e").empty());
    boxes.clear();

    // Add: the body is a form whose json value parses, every character as typed.
    const std::string today = QDate::currentDate().toString("yyyyMMdd").toStdString();
    form->TemplateName->Text = kName;
    answers["a"] = {200, "\xEF\xBB\xBF" "1234\r\n", {}};
    form->ModalResult = mrNone;
    form->AddBtnClick(nullptr);
    EXPECT_EQ(form->ModalResult, mrOk);
    EXPECT_EQ(form->templateid.toStdString(), "1234");
    EXPECT_EQ(form->dir.toStdString(), today);
    ASSERT_EQ(calls("a").size(), 1u);
    const auto add = calls("a")[0];
    EXPECT_EQ(add.header("Accept"), "text/html");
    QJsonParseError err;
    const QJsonObject obj = QJsonDocument::fromJson(QByteArray::fromStdString(add.param("json")), &err).object();
    ASSERT_EQ(err.error, QJsonParseError::NoError) << add.body;
    EXPECT_EQ(obj["name"].toString().toStdString(), kName);
    EXPECT_EQ(obj["userid"].toString().toStdString(), "0");
    EXPECT_EQ(obj["catid"].toString().toStdString(), "3");
    EXPECT_EQ(obj["width"].toString().toStdString(), "85.3000030517578");
    EXPECT_EQ(obj["background"].toString().toStdString(), "back.pdf");
    EXPECT_TRUE(obj.contains("fallbackfonts"));

    // A reply that is no id: no OK, the id and folder of before stay.
    answers["a"] = {200, "<html>error</html>", {}};
    form->ModalResult = mrNone;
    form->AddBtnClick(nullptr);
    EXPECT_EQ(form->ModalResult, mrNone);
    EXPECT_EQ(form->templateid.toStdString(), "1234");
    ASSERT_EQ(boxes.size(), 1u);

    // Replace: the new record first; the old one is deleted only after a valid id.
    form->ListBox1->ItemIndex = 1;
    form->TemplateName->Text = "";
    answers["e"] = {200, "ok", {}};
    answers["a"] = {200, "oops", {}};
    form->ConfirmClick(nullptr);
    EXPECT_EQ(form->ModalResult, mrNone);
    EXPECT_TRUE(calls("e").empty()) << "nothing deleted without a new record";
    answers["a"] = {200, "977", {}};
    form->ListBox1->ItemIndex = 1;
    form->ConfirmClick(nullptr);
    EXPECT_EQ(form->ModalResult, mrOk);
    EXPECT_EQ(form->templateid.toStdString(), "977");
    ASSERT_EQ(calls("e").size(), 1u);
    EXPECT_EQ(calls("e")[0].param("tmptid"), "43");
    const auto log = service.requests();
    size_t addat = 0, delat = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].param("a") == "a") addat = i;
        if (log[i].param("a") == "e") delat = i;
    }
    EXPECT_LT(addat, delat);
    EXPECT_NE(calls("a").back().param("json").find("'name':'def'"), std::string::npos) << calls("a").back().body;
    EXPECT_EQ(calls("l").back().param("id"), "3") << "the list is reloaded";

    // Delete asks first; No sends nothing.
    boxes.clear();
    form->ListBox1->ItemIndex = 0;
    boxanswer = IDNO;
    form->DelClick(nullptr);
    EXPECT_EQ(calls("e").size(), 1u);
    boxanswer = IDYES;
    form->DelClick(nullptr);
    ASSERT_EQ(calls("e").size(), 2u);
    EXPECT_EQ(calls("e")[1].param("tmptid"), "42");
    EXPECT_EQ(boxes.size(), 2u);

    // Download mode: Confirm closes with OK and sends nothing.
    form->flag = 2;
    form->FormShow(nullptr);
    EXPECT_EQ(form->Confirm->Caption->toStdString(), "下载");
    EXPECT_EQ(form->Caption->toStdString(), "下载");
    EXPECT_FALSE(form->AddBtn->Visible);
    const size_t sent = service.requests().size();
    form->ModalResult = mrNone;
    form->ConfirmClick(nullptr);
    EXPECT_EQ(form->ModalResult, mrOk);
    EXPECT_EQ(service.requests().size(), sent);
}
