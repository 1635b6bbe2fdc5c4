// The records reader of delimited text: quoting, line ends, encodings and
// the refusals of hostile files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "vcl/textrecords.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

Records readAll(vcl::TextRecords& rd)
{
    Records out;
    while (rd.next()) {
        std::vector<std::string> r;
        for (int i = 0; i < rd.count(); ++i)
            r.emplace_back(rd.utf8(i));
        out.push_back(r);
    }
    return out;
}

Records parse(const std::string& text, char delimiter = ',', bool blanks = false)
{
    vcl::TextRecordOptions o;
    o.delimiter = delimiter;
    o.blanks = blanks;
    return readAll(*vcl::TextRecords::fromUtf8(text, o));
}

TEST(TextRecords, QuotesAndLineEnds)
{
    const struct {
        const char* text;
        Records records;
    } rows[] = {
        {"a,b\r\nc,d\ne,f\rg,h", {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}}},
        {"\"Berlin, DE\",1\n", {{"Berlin, DE", "1"}}},
        {"\"a \"\"q\"\" b\",x", {{"a \"q\" b", "x"}}},
        {"mid\"dle,6\" ruler", {{"mid\"dle", "6\" ruler"}}},           // a quote inside an unquoted field stays
        {"\"ab\"c,d", {{"abc", "d"}}},                                  // text after the closing quote belongs to the field
        {"\"x\ny\",2\r\n\"p\r\nq\",3\r\"r\rs\",4", {{"x\ny", "2"}, {"p\r\nq", "3"}, {"r\rs", "4"}}},
        {"a,,b,\n,", {{"a", "", "b", ""}, {"", ""}}},
        {"a\n\n\r\n\rb", {{"a"}, {"b"}}},                               // empty lines are no records
        {"\"\"\n", {{""}}},                                             // but an empty quoted field is one
        {"\"open, never\nclosed", {{"open, never\nclosed"}}},
        {"", {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(parse(r.text), r.records) << r.text;
    EXPECT_EQ(parse("a;\"b;c\";d\n", ';'), (Records{{"a", "b;c", "d"}}));
    EXPECT_EQ(parse("a\n\r\nb", ',', true), (Records{{"a"}, {""}, {"b"}}));
}

TEST(TextRecords, TextAndLinesOfEachRecord)
{
    vcl::TextRecordOptions o;
    o.keepText = true;
    o.blanks = true;
    // The third record does not fit the buffered path (a quoted line break).
    const auto rd = vcl::TextRecords::fromUtf8("a,\"b\"\"c\"\r\n\r\n\"x\ny\",z\rlast", o);
    const struct {
        const char* text;
        long long line;
        bool blank;
    } want[] = {{"a,\"b\"\"c\"", 1, false}, {"", 2, true}, {"\"x\ny\",z", 3, false}, {"last", 5, false}};
    for (const auto& w : want) {
        ASSERT_TRUE(rd->next()) << w.text;
        EXPECT_EQ(rd->text(), w.text);
        EXPECT_EQ(rd->line(), w.line) << w.text;
        EXPECT_EQ(rd->blank(), w.blank) << w.text;
    }
    EXPECT_FALSE(rd->next());
}

class TextRecordFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    String write(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return String(dir.filePath(name));
    }
};

TEST_F(TextRecordFiles, EncodingsFromTheFirstBytes)
{
    const QString text = QString::fromUtf8("名称,\"甲\n乙\"\r\n𠀀,\"6\"\" ruler\"\r\n");
    const Records want = {{"名称", "甲\n乙"}, {"𠀀", "6\" ruler"}};
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (QChar c : text) {
        le += char(c.unicode() & 0xff), le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8), be += char(c.unicode() & 0xff);
    }
    const struct {
        const char* name;
        QByteArray bytes;
        vcl::TextEncoding encoding;
        const char* bom;
    } cases[] = {
        {"utf8.csv", text.toUtf8(), vcl::TextEncoding::utf8, ""},
        {"bom.csv", "\xEF\xBB\xBF" + text.toUtf8(), vcl::TextEncoding::utf8, "\xEF\xBB\xBF"},
        {"gb.csv", vcl::toGB18030(text), vcl::TextEncoding::gb18030, ""},
        {"le.csv", le, vcl::TextEncoding::utf16le, "\xFF\xFE"},
        {"be.csv", be, vcl::TextEncoding::utf16be, "\xFE\xFF"},
    };
    for (const auto& c : cases) {
        vcl::TextRecordOptions o;
        o.keepText = true;
        vcl::TextRecords rd(write(c.name, c.bytes), o);
        EXPECT_EQ(rd.encoding(), c.encoding) << c.name;
        EXPECT_EQ(rd.bom(), c.bom) << c.name;
        EXPECT_EQ(readAll(rd), want) << c.name;
    }
    // A lone surrogate in UTF-16 is one "?", and the text after it stays in step.
    vcl::TextRecords lone(write("lone.csv", QByteArray("\xFF\xFE" "a\0,\0\x00\xD8" "b\0\n\0c\0", 14)));
    EXPECT_EQ(readAll(lone), (Records{{"a", "?b"}, {"c"}}));
    // GB18030 text keeps its own bytes in text(), and decodes through decode().
    vcl::TextRecordOptions o;
    o.keepText = true;
    vcl::TextRecords gb(String(dir.filePath("gb.csv")), o);
    ASSERT_TRUE(gb.next());
    EXPECT_FALSE(gb.textUtf8());
    EXPECT_EQ(QByteArray(gb.text().data(), qsizetype(gb.text().size())), vcl::toGB18030("名称,\"甲\n乙\""));
    EXPECT_EQ(gb.decode(gb.text()), QString::fromUtf8("名称,\"甲\n乙\""));
    // "|" can be the second byte of a GB character (亅 is 81 7C): it splits
    // no field there.
    vcl::TextRecordOptions bar;
    bar.delimiter = '|';
    vcl::TextRecords pipe(write("bar.txt", vcl::toGB18030(QString::fromUtf8("亅|b\n名|亅亅\n"))), bar);
    EXPECT_EQ(readAll(pipe), (Records{{"亅", "b"}, {"名", "亅亅"}}));
}

// A FIFO, a device and a folder are refused at once; a record past the
// bounds (an endless line, an open quote, too many fields) after no more
// than the bound was read.
TEST_F(TextRecordFiles, HostileFilesAreRefusedQuickly)
{
    ASSERT_EQ(::mkfifo(dir.filePath("pipe.csv").toUtf8().constData(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    for (const QString& p : {dir.filePath("pipe.csv"), QString("/dev/zero"), dir.path()}) {
        try {
            vcl::TextRecords rd{String(p)};
            ADD_FAILURE() << p.toStdString() << " was opened";
        } catch (const vcl::ETextRecords& e) {
            EXPECT_EQ(e.cause, vcl::ETextRecords::notregular) << p.toStdString();
            EXPECT_NE(e.Message.Pos("not a regular file"), 0) << e.Message.toStdString();
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    try {
        vcl::TextRecords rd{String(dir.filePath("missing.csv"))};
        ADD_FAILURE() << "a missing file was opened";
    } catch (const vcl::ETextRecords& e) {
        EXPECT_EQ(e.cause, vcl::ETextRecords::cannotopen);
    }
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"endless.csv", "a,b\n" + QByteArray(3 << 20, 'x'), "endless.csv line 2 "},
        {"quote.csv", "a,b\n1,\"" + QByteArray(3 << 20, 'x') + "\n2,3\n", "quote.csv line 2 "},
        {"fields.csv", "a\n" + QByteArray(5000, ','), "fields.csv line 2 "},
    };
    vcl::TextRecordOptions o;
    o.maxRecordBytes = 1 << 20;
    o.maxFields = 1000;
    for (const auto& c : cases) {
        vcl::TextRecords rd(write(c.name, c.bytes), o);
        ASSERT_TRUE(rd.next()) << c.name;
        try {
            rd.next();
            ADD_FAILURE() << c.name << " was read";
        } catch (const vcl::ETextRecords& e) {
            EXPECT_EQ(e.cause, vcl::ETextRecords::toolong) << c.name;
            EXPECT_NE(e.Message.Pos(c.says), 0) << e.Message.toStdString();
            EXPECT_NE(e.Message.Pos("1048576 bytes"), 0) << e.Message.toStdString();
        }
    }
}

}  // namespace
