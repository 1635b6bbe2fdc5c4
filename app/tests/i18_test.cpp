// Language strings from i18.ini beside the program.
#include <gtest/gtest.h>

#include "base/i18.h"
#include "testsupport/program_folder.h"
#include "testsupport/tool_run.h"

namespace {

class I18 : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder{false};
    void write(const QByteArray& bytes) { ASSERT_TRUE(folder.writeBytes("i18.ini", bytes)); }
    static QByteArray gbk(const char* utf8) { return vcl::toAnsi(QString::fromUtf8(utf8)); }
};

TEST_F(I18, MissingFileGivesNew) {
    EXPECT_EQ(i18path(), String(folder.path("i18.ini")));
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

// A window's fill routine sees the file as it was when its reader was made;
// the next reader, and every single look-up, sees an edit.
TEST_F(I18, AReaderKeepsWhatItReadAndTheNextOneSeesAnEdit) {
    write(gbk("[lang]\r\nlanguage=zh\r\n[zh]\r\n89=宽\r\n90=高\r\n"));
    i18reader before;
    write(gbk("[lang]\r\nlanguage=en\r\n[en]\r\n89=Width\r\n"));
    EXPECT_EQ(before.language(), "zh");
    EXPECT_EQ(before.text("89", "x"), "宽");
    EXPECT_EQ(before.text("90", "x"), "高");
    i18reader after;
    EXPECT_EQ(after.language(), "en");
    EXPECT_EQ(after.text("89", "x"), "Width");
    EXPECT_EQ(after.text("90", "x"), "x");
    EXPECT_EQ(geti18("89"), "Width");
    EXPECT_EQ(geti18("90"), "新建");
}

TEST_F(I18, Utf16File) {
    QByteArray b("\xFF\xFE", 2);
    b += TEncoding::Unicode()->GetBytes("[lang]\r\nlanguage=ko\r\n[ko]\r\n89=너비\r\n");
    write(b);
    EXPECT_EQ(geti18("89"), "너비");
}

// The keys that only single look-ups use have no built-in text anywhere: the
// shipped file must hold every one of them in Chinese.
TEST(I18Shipped, HoldsEverySingleLookupKey) {
    testsupport::ProgramFolder shipped;
    const int keys[] = {9,   12,  32,  37,  38,  39,  66,  82,  83,  89,  90,  100, 101, 102, 127, 129,
                        152, 157, 161, 163, 206, 225, 230, 231, 233, 234, 242, 270, 288, 301, 302, 321,
                        322, 324, 325, 326, 327, 328, 329, 330, 331, 332, 333, 334, 335, 336, 337, 338,
                        340, 341, 342, 343, 374, 382, 383, 410, 411, 513, 514, 515, 519, 523, 526, 1611};
    EXPECT_EQ(std::size(keys), 64u);
    for (int k : keys) {
        String text = geti18(IntToStr(k));
        EXPECT_NE(text, "新建") << k;
        EXPECT_FALSE(text.IsEmpty()) << k;
    }
    // The row names of the property list must differ from one another.
    QStringList rows;
    for (const char* k : {"100", "101", "89", "90", "102"}) rows << geti18(k).qt();
    EXPECT_EQ(rows.removeDuplicates(), 0);
    // A printf-style text with one integer conversion.
    EXPECT_EQ(geti18("334").qt().count("%d"), 1);
    // The missing-pictures report takes two: the pictures, the missing files.
    EXPECT_EQ(geti18("526").qt().count("%d"), 2);
    EXPECT_EQ(geti18("526").qt().count('%'), 2);
    // The font of new text elements is one that the machine has.
    auto fc = testsupport::runTool({"fc-list", ":family=" + geti18("523").toStdString()});
    EXPECT_FALSE(fc.output.empty()) << geti18("523").toStdString();
}

}  // namespace
