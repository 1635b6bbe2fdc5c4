// Language strings from i18.ini beside the program.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/i18.h"

namespace {

class I18 : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override { SetProgramDir(String(dir.path())); }
    void TearDown() override { SetProgramDir(""); }
    void write(const QByteArray& bytes) {
        QFile f(dir.path() + "/i18.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray gbk(const char* utf8) { return vcl::toAnsi(QString::fromUtf8(utf8)); }
};

TEST_F(I18, MissingFileGivesNew) {
    EXPECT_EQ(i18path(), String(dir.path()) + "/i18.ini");
    EXPECT_EQ(geti18("89"), "新建");
    i18reader f;
    EXPECT_EQ(f.language(), "zh");
    EXPECT_EQ(f.text("89", "宽"), "宽");
}

TEST_F(I18, LookupsInTheCurrentLanguage) {
    write(gbk("[lang]\r\nlanguage=EN\r\n[zh]\r\n89=宽\r\n301=请输入数字\r\n[en]\r\n89=Width\r\n301=\r\n"
              "334=Max %d\r\n"));
    struct Row {
        const char* key;
        const char* want;
    } rows[] = {
        {"89", "Width"},        // the section "en" found for the code "EN"
        {"301", ""},            // an empty entry is an empty text
        {"334", "Max %d"},
        {"100", "新建"},        // no entry: the word for New
    };
    for (const Row& r : rows) EXPECT_EQ(geti18(r.key), r.want) << r.key;
    i18reader f;
    EXPECT_EQ(f.language(), "EN");   // the code as written
    EXPECT_EQ(f.text("89", "宽"), "Width");
    EXPECT_EQ(f.text("100", "左边距"), "左边距");
}

TEST_F(I18, UnknownLanguageAndEditsWhileRunning) {
    write(gbk("[lang]\r\nlanguage=fr\r\n[zh]\r\n89=宽\r\n"));
    EXPECT_EQ(geti18("89"), "新建");
    write(gbk("[lang]\r\nlanguage=zh\r\n[zh]\r\n89=宽\r\n"));
    EXPECT_EQ(geti18("89"), "宽");   // nothing cached
    write(gbk("[zh]\r\n89=宽度\r\n"));   // no "lang" section: "zh"
    EXPECT_EQ(geti18("89"), "宽度");
}

TEST_F(I18, Utf16File) {
    QByteArray b("\xFF\xFE", 2);
    b += TEncoding::Unicode()->GetBytes("[lang]\r\nlanguage=ko\r\n[ko]\r\n89=너비\r\n");
    write(b);
    EXPECT_EQ(geti18("89"), "너비");
}

}  // namespace
