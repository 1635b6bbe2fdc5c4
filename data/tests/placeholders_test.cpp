// Placeholders, the cut after a separator, and template paths made relative.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "template/placeholders.h"

namespace {

// The cases pin both ends of the range as exclusive: U+3001 takes the wide brackets, while U+3000
// and U+9FFF take the square ones. Later characters do not count, and an empty name gets no
// brackets at all.
TEST(Placeholders, BracketIsChosenByTheFirstCharacter)
{
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"姓名", "【姓名】"},
        {"Name", "[Name]"},
        {"1号", "[1号]"},
        {"\u3000x", "[\u3000x]"},   // the ideographic space itself
        {"\u3001x", "【\u3001x】"},
        {"\u9fffx", "[\u9fffx]"},
        {"A名", "[A名]"},
    };
    for (const Case& c : cases) EXPECT_EQ(bracket(c.name), String(c.expected)) << c.name;
}

// The cut falls one character past the start of the last separator, whatever its length, so
// "a=>b=>c" cut at "=>" keeps ">c". An absent or empty separator returns the whole text.
TEST(Placeholders, StrRightCutsAfterTheLastSeparator)
{
    struct Case {
        const char* text;
        const char* sep;
        const char* expected;
    } cases[] = {
        {"a=b=c", "=", "c"}, {"abc", "=", "abc"}, {"x=", "=", ""}, {"x/y", "/", "y"}, {"a=>b=>c", "=>", ">c"},
        {"abc", "", "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(str_right(c.text, c.sep), String(c.expected)) << c.text << " " << c.sep;
}

TEST(Placeholders, ReplacepathMakesTheFirstPathOfEachMarkerRelative)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"file=\"D:\\work\\img\\a.png\" x", "file=\"img/a.png\" x"},
        {"file=\"d:\\WORK\\img\\a.png\"", "file=\"img/a.png\""},  // folders compare without letter case
        {"Data Source=D:\\work\\;HDR", "Data Source=./;HDR"},
        {"path=\"E:\\other\\a.png\"", "path=\"E:\\other\\a.png\""},  // another drive stays
        {"file=\"D:\\work\\a.png", "file=\"D:\\work\\a.png"},          // no closing quote
        {"Data Source=D:\\work\\x", "Data Source=./D:\\work\\x"},       // no ";"
        {"filename=\"D:\\up\\b.jpg\"", "filename=\"../up/b.jpg\""},
        {"file=\"D:\\work\\1.png\" file=\"D:\\work\\2.png\"", "file=\"1.png\" file=\"D:\\work\\2.png\""},
        {"file=\"/home/u/work/pic/a.png\"", "file=\"/home/u/work/pic/a.png\""},
    };
    for (const Case& c : cases) EXPECT_EQ(replacepath(c.text, "D:\\work\\"), String(c.expected)) << c.text;
    // Here the second argument names a file, and its folder /home/u/work is the base.
    EXPECT_EQ(replacepath("file=\"/home/u/work/pic/a.png\"", "/home/u/work/t.vdp"), String("file=\"pic/a.png\""));
}

TEST(Placeholders, CopyFileHReplacesAndIgnoresAMissingSource)
{
    QTemporaryDir dir;
    // The QFile closes as the lambda returns, so the text is on disk before the copy. A failed
    // ASSERT_TRUE leaves only the lambda, not the test.
    auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("a", "new");
    write("b", "old");
    EXPECT_TRUE(CopyFileH(String(dir.filePath("a")), String(dir.filePath("b"))));
    QFile b(dir.filePath("b"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "new");
    // An open QFile cannot be opened again, and b is reused below.
    b.close();
    EXPECT_FALSE(CopyFileH(String(dir.filePath("missing")), String(dir.filePath("b"))));
    // The failed copy must leave the target's earlier content in place.
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "new");
}

}  // namespace
