// The expression editor's variable list and test, the code generator's file.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datatools/datatools_forms.h"
#include "testsupport/gui_test_app.h"
#include "testsupport/program_folder.h"

namespace {

using S = std::vector<std::string>;

S items(TListBox* b)
{
    S v;
    for (int i = 0; i < b->Items()->Count(); ++i) v.push_back(b->Items()->Get(i).toStdString());
    return v;
}

class Editor : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder{false};
    std::unique_ptr<Texpressionform> f;
    void SetUp() override
    {
        Varfrm = new TVarfrm(nullptr);
        f = std::make_unique<Texpressionform>(nullptr);
    }
    void TearDown() override
    {
        delete Varfrm;
        Varfrm = nullptr;
    }
};

TEST_F(Editor, ShowingsListEachVariableOnceAfterTheFields)
{
    f->ColBox->Items()->Add("id");
    Varfrm->VarGrid->Cells[0][1] = "批号";
    Varfrm->VarGrid->Cells[1][1] = "B7";
    Varfrm->VarGrid->Cells[0][2] = "empty";   // no content: not listed
    for (int i = 0; i < 3; ++i) f->FormShow(nullptr);
    EXPECT_EQ(items(f->ColBox), S({"id", "批号"}));
    // A connect refills the list: nothing of it is taken away.
    f->ColBox->Items()->Clear();
    f->ColBox->Items()->Add("name");
    f->FormShow(nullptr);
    EXPECT_EQ(items(f->ColBox), S({"name", "批号"}));

    struct Case { int item; const char* text; } forms[] = {{0, "[name]"}, {1, "【批号】"}};
    for (const Case& c : forms) {
        f->ExpressMemo->Text = "";
        f->ColBox->ItemIndex = c.item;
        f->ColBoxDblClick(nullptr);
        EXPECT_EQ(String(f->ExpressMemo->Text), String(c.text));
    }
}

TEST_F(Editor, TheTestShowsValuesAsDataNeverAsCode)
{
    struct Case { const char* expression; const char* value; const char* shown; } cases[] = {
        {"[a]", "\"); x(\"", "\"); x(\""},
        {"[a] + \"!\"", "'); x('", "'); x('!"},
        {"[a] * 2 + \"\"", "21", "42"},
        // Without a quote or ";" the evaluator leaves the text as it is.
        {"[a] * 2", "21", "21 * 2"},
        {"【批号】 + [a]", "1", "B71"},
    };
    Varfrm->VarGrid->Cells[0][1] = "批号";
    Varfrm->VarGrid->Cells[1][1] = "B7";
    for (const Case& c : cases) {
        const String v = c.value;
        f->currentfields = [v] { return std::vector<std::pair<String, String>>{{"a", v}}; };
        f->ExpressMemo->Text = c.expression;
        f->TestBtn->Click();
        EXPECT_EQ(String(f->ResultLabel->Caption), String("表达式正确：") + c.shown) << c.expression;
    }
    f->ExpressMemo->Text = "(1 + \"";
    f->TestBtn->Click();
    EXPECT_NE(String(f->ResultLabel->Caption).Pos("表达式正确"), 1);
}

class Codes : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder{false};
    QTemporaryDir dir;
    std::unique_ptr<Tgencodefrm> f;
    S boxes;
    String token, qrurl, batch;
    void SetUp() override
    {
        f = std::make_unique<Tgencodefrm>(nullptr);
        f->loginfields = [this](String& t, String& q, String& b) { t = token; q = qrurl; b = batch; };
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        f->FileEdit->Text = String(dir.filePath("codes.csv"));
    }
    void TearDown() override { vcl::SetMessageBoxHook(nullptr); }
    QByteArray file() const
    {
        QFile q(dir.filePath("codes.csv"));
        return q.open(QIODevice::ReadOnly) ? q.readAll() : QByteArray("<missing>");
    }
    QList<QByteArray> lines() const
    {
        QList<QByteArray> l = file().split('\n');
        if (!l.isEmpty() && l.back().isEmpty()) l.pop_back();
        return l;
    }
};

TEST_F(Codes, SerialsWithRandomDigitsInCrLfLines)
{
    EXPECT_EQ(String(f->Edit1->Text), String("122"));
    f->Edit1->Text = "007";
    f->CountEdt->Text = "3";
    f->RandLenEdt->Text = "0";
    f->ConfirmBtn->Click();
    EXPECT_EQ(file(), QByteArray("code\r\n007000001\r\n007000002\r\n007000003\r\n"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("已生成 3 条防伪码"), std::string::npos);

    f->CountEdt->Text = "500";
    f->RandLenEdt->Text = "16";
    f->ConfirmBtn->Click();
    const QList<QByteArray> l = lines();
    ASSERT_EQ(l.size(), 501);
    std::set<QByteArray> serials, tails;
    for (int i = 1; i < l.size(); ++i) {
        const QByteArray code = l[i].chopped(1);
        ASSERT_EQ(code.size(), 3 + 6 + 16);
        for (char c : code) ASSERT_TRUE(c >= '0' && c <= '9');
        serials.insert(code.left(9));
        tails.insert(code.mid(9));
    }
    EXPECT_EQ(serials.size(), 500u);
    EXPECT_GT(tails.size(), 490u);
}

TEST_F(Codes, PlatformColumnsWithoutTheToken)
{
    qrurl = "https://weixin.example/q?c=";
    batch = " 7\r\n";
    f->CountEdt->Text = "2";
    f->RandLenEdt->Text = "0";
    f->ConfirmBtn->Click();
    EXPECT_EQ(boxes.back(), "请先登录平台！");
    EXPECT_EQ(file(), QByteArray("<missing>"));
    token = "SECRET-TOKEN";
    f->ConfirmBtn->Click();
    EXPECT_EQ(file(), QByteArray("code,url,batchid\r\n"
                                 "122000001,https://weixin.example/q?c=122000001,7\r\n"
                                 "122000002,https://weixin.example/q?c=122000002,7\r\n"));
    EXPECT_EQ(file().indexOf("SECRET"), -1);
}

// Out-of-range boxes: above the range the message names the upper bound in
// full (the start's bound is beyond an int), below it the value is refused
// as invalid rather than "cannot be greater than" the lower bound.
TEST_F(Codes, RangeMessagesNameTheRealBound)
{
    testsupport::ProgramFolder shipped;  // the language file the program ships
    struct Case {
        TEdit* Tgencodefrm::*box;
        const char* text;
        const char* start;
        const char* message;
    } cases[] = {
        {&Tgencodefrm::CountEdt, "1000001", "1", "输入的数值不能大于1000000"},
        {&Tgencodefrm::CountEdt, "0", "1", "请输入正确的数值"},
        {&Tgencodefrm::SerialLenEdt, "0", "1", "请输入正确的数值"},
        {&Tgencodefrm::StartEdt, "9999999999999", "", "输入的数值不能大于999999999999"},
        {&Tgencodefrm::StartEdt, "-1", "", "请输入正确的数值"},
        // 12-digit serials from 999999999999 on: the start may be at most
        // 10^12 - count.
        {&Tgencodefrm::CountEdt, "2", "999999999999", "输入的数值不能大于999999999998"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto fresh = std::make_unique<Tgencodefrm>(nullptr);
        fresh->FileEdit->Text = f->FileEdit->Text;
        fresh->SerialLenEdt->Text = "12";
        if (*c.start) fresh->StartEdt->Text = c.start;
        (fresh.get()->*c.box)->Text = c.text;
        boxes.clear();
        fresh->ConfirmBtn->Click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.message);
        EXPECT_EQ(boxes[0].find('-'), std::string::npos);
    }
}

TEST_F(Codes, BadBoxesAndAnUnwritableTargetLeaveTheOldFile)
{
    f->CountEdt->Text = "1";
    f->ConfirmBtn->Click();
    const QByteArray old = file();
    struct Case { TEdit* Tgencodefrm::*box; const char* text; } cases[] = {
        {&Tgencodefrm::CountEdt, "0"}, {&Tgencodefrm::CountEdt, "1000001"}, {&Tgencodefrm::SerialLenEdt, "13"},
        {&Tgencodefrm::RandLenEdt, "17"}, {&Tgencodefrm::CountEdt, ""}, {&Tgencodefrm::Edit1, "a b"},
        {&Tgencodefrm::Edit1, "a,b"},
    };
    for (const Case& c : cases) {
        auto fresh = std::make_unique<Tgencodefrm>(nullptr);
        fresh->FileEdit->Text = f->FileEdit->Text;
        (fresh.get()->*c.box)->Text = c.text;
        boxes.clear();
        fresh->ConfirmBtn->Click();
        EXPECT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(file(), old) << c.text;
    }
    // Serials that do not fit the width.
    f->StartEdt->Text = "999999";
    f->CountEdt->Text = "2";
    boxes.clear();
    f->ConfirmBtn->Click();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(file(), old);
    f->StartEdt->Text = "1";
    f->FileEdit->Text = String(dir.filePath("nosuch/codes.csv"));
    boxes.clear();
    f->ConfirmBtn->Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("无法写入文件"), std::string::npos);
}

TEST(MergeShell, AnEmptyDialogThatCloses)
{
    TMergefrm m(nullptr);
    EXPECT_EQ(String(m.Caption), String("合并数据"));
    EXPECT_EQ(m.CloseBtn->ModalResult, mrCancel);
}

}  // namespace
