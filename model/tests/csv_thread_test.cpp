#include "model/csv_thread.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/csv_fixture.h"
#include "testsupport/data_oracles.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split(const char* line)
{
    std::vector<String> f;
    splitcsvline(line, f);
    std::vector<std::string> out;
    for (const String& s : f)
        out.push_back(s.toStdString());
    return out;
}

TEST(CsvFields, SplitAtCommasOnly)
{
    using V = std::vector<std::string>;
    const struct {
        const char* line;
        V fields;
    } rows[] = {
        {"John Smith,25", V{"John Smith", "25"}},
        {" a , b ", V{" a ", " b "}},
        {"\"Berlin, DE\",1", V{"Berlin, DE", "1"}},
        {"\"a \"\"q\"\" b\",x", V{"a \"q\" b", "x"}},
        {"a,,b,", V{"a", "", "b", ""}},
        {"", V{}},
        {",", V{"", ""}},
        {"\"open, never closed", V{"open, never closed"}},
        {"mid\"dle,x", V{"mid\"dle", "x"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(split(r.line), r.fields) << r.line;
}

// Runs a reader to its end and returns its records, block by block.
struct Reading {
    std::vector<std::vector<std::string>> blocks;
    CsvThread::State last = CsvThread::csvrunning;
};

Reading readall(const std::string& file, int maxsize, int colnum)
{
    Reading r;
    CsvThread csv(true);
    csv.filename = String(file);
    csv.maxsize = csv.fmaxsize = maxsize;
    csv.colnum = colnum;
    csv.Resume();
    for (;;) {
        const CsvThread::State s = csv.WaitBlock(20000);
        r.last = s;
        if (s != CsvThread::csvblockfull && s != CsvThread::csvfileend)
            break;
        std::vector<std::string> block;
        for (int i = 0; i < csv.list->Count(); ++i)
            block.push_back(csv.list->Get(i).toStdString());
        csv.list->Clear();
        r.blocks.push_back(block);
        csv.Resume();
        if (s == CsvThread::csvfileend) {
            EXPECT_EQ(csv.WaitBlock(20000), CsvThread::csvfinished);
            EXPECT_EQ(csv.list, nullptr);
            break;
        }
    }
    return r;
}

TEST(CsvThread, FixtureBlocks)
{
    // The header (3 fields) and the short row have the wrong field count, the
    // empty last line is no record; every other line is one record of four
    // fields.
    const Reading r = readall(TAVIK_TEST_DIR "/fixtures/records.csv", 1, 4);
    ASSERT_EQ(r.last, CsvThread::csvfileend);
    std::vector<std::string> all;
    for (const auto& b : r.blocks)
        all.insert(all.end(), b.begin(), b.end());
    const std::string longfield(13000, 'x');
    const std::vector<std::string> want = {
        "1", "John Smith", "Berlin, DE", "25",
        "2", "Anna \"Nan\" Lee", "Paris", "31",
        "3", " padded ", "  spaced  ", "7",
        "4", "", "", "",
        "5", longfield, "long", "9",
        "6", "last", "quoted, with comma", "",
    };
    EXPECT_EQ(all, want);
    // One record per block (maxsize 1); the end of the file comes with none.
    ASSERT_EQ(r.blocks.size(), 7u);
    EXPECT_EQ(r.blocks[0].size(), 4u);
    EXPECT_TRUE(r.blocks.back().empty());
}

TEST(CsvThread, QuotesThatBelongToTheDataStay)
{
    const std::string file = (std::filesystem::temp_directory_path() / ("csv_quotes_" + std::to_string(getpid()) + ".csv")).string();
    std::ofstream(file, std::ios::binary) << "\"a \"\"q\"\" b\",6\" ruler\n\xE4\xBA\xA7\xE5\x93\x81\"A\",\"\"\"\"\n";
    const Reading r = readall(file, 0, 2);
    std::filesystem::remove(file);
    std::vector<std::string> all;
    for (const auto& b : r.blocks)
        all.insert(all.end(), b.begin(), b.end());
    EXPECT_EQ(all, (std::vector<std::string>{"a \"q\" b", "6\" ruler", "产品\"A\"", "\""}));
}

TEST(CsvThread, ChineseInGbkAndUtf8)
{
    const std::string want[] = {"1", "张三", "北京", "10", "2", "李四", "上海,浦东", "20"};
    const Reading gbk = readall(TAVIK_TEST_DIR "/fixtures/records_gbk.csv", 0, 4);
    const fs::path utf8 = fs::temp_directory_path() / ("tavik_csv_utf8_" + std::to_string(::getpid()) + ".csv");
    std::ofstream(utf8, std::ios::binary) << "\xEF\xBB\xBF" "1,张三,北京,10\n2,李四,\"上海,浦东\",20\n";
    const Reading u = readall(utf8.string(), 0, 4);
    fs::remove(utf8);
    for (const Reading* r : {&gbk, &u}) {
        std::vector<std::string> all;
        for (const auto& b : r->blocks)
            all.insert(all.end(), b.begin(), b.end());
        EXPECT_EQ(all, std::vector<std::string>(std::begin(want), std::end(want)));
    }
}

// Excel's "Unicode text" is UTF-16 with a byte-order mark: it reads as the
// same records as UTF-8, with or without a line break at the end (the
// byte after the last LF of UTF-16 is no record), and its first line is the
// header the job compares with the field names.
TEST(CsvThread, Utf16ReadsAsTheSameRecords)
{
    const QString text = QString::fromUtf8("名称\r\n甲\r\n\"乙,丙\"\r\n𠀀\r\n");
    auto utf16 = [](const QString& t, bool be) {
        QByteArray b(be ? "\xFE\xFF" : "\xFF\xFE", 2);
        for (QChar c : t) {
            const char lo = char(c.unicode() & 0xff), hi = char(c.unicode() >> 8);
            b += be ? hi : lo;
            b += be ? lo : hi;
        }
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf-16le, final line break", utf16(text, false)},
        {"utf-16le, none", utf16(text.chopped(2), false)},
        {"utf-16be, final line break", utf16(text, true)},
        {"utf-16be, none", utf16(text.chopped(2), true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = fs::temp_directory_path() / ("tavik_csv_u16_" + std::to_string(::getpid()) + ".txt");
        std::ofstream(file, std::ios::binary).write(c.bytes.constData(), c.bytes.size());
        const Reading r = readall(file.string(), 1, 1);
        EXPECT_EQ(firstcsvline(String(file.string().c_str()), 1 << 20), String("名称"));
        fs::remove(file);
        std::vector<std::string> all;
        for (const auto& b : r.blocks)
            all.insert(all.end(), b.begin(), b.end());
        EXPECT_EQ(r.last, CsvThread::csvfileend);
        EXPECT_EQ(all, (std::vector<std::string>{"甲", "乙,丙", "𠀀"}));
    }
}

// The job streams what lies past the records the window holds in memory:
// it skips that many records and reads on in blocks of as many. With line
// breaks inside quotes, doubled quotes and mixed line ends, in UTF-8,
// GB18030 and UTF-16LE, the records after the skip are exactly those Python's
// csv module reads after as many, field by field; a skip that counted lines
// would start records early and cut those that span lines.
TEST(CsvThread, RecordsPastTheHeldOnesAreThoseOfPythonCsv)
{
    const std::string text = testsupport::trickyCsvText(5000);
    struct Case {
        const char* write;  // Python's codec for the file
        bool bom;
        const char* read;
    } cases[] = {{"utf-8", false, "utf-8"}, {"gb18030", false, "gb18030"}, {"utf-16-le", true, "utf-16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        const std::string file = testsupport::scratchPath(std::string("held_") + c.write + ".csv");
        std::string error;
        ASSERT_TRUE(testsupport::pythonWriteText(file, text, c.write, c.bom, &error)) << error;
        const auto source = testsupport::pythonCsvRows(file, c.read, ',', &error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_EQ(source.size(), 5001u);  // the header and the records
        for (const int held : {1, 1000, 4096}) {
            SCOPED_TRACE(held);
            const Reading r = readall(file, held, 5);
            ASSERT_EQ(r.last, CsvThread::csvfileend);
            std::vector<std::string> got;
            for (size_t b = 0; b < r.blocks.size(); ++b) {
                if (b + 1 < r.blocks.size()) {
                    EXPECT_EQ(r.blocks[b].size(), size_t(5 * held)) << "block " << b;
                }
                got.insert(got.end(), r.blocks[b].begin(), r.blocks[b].end());
            }
            ASSERT_EQ(got.size(), 5 * (source.size() - size_t(held)));
            for (size_t k = size_t(held); k < source.size(); ++k)
                for (size_t f = 0; f < 5; ++f)
                    ASSERT_EQ(got[5 * (k - size_t(held)) + f], source[k][f]) << "record " << k << " field " << f;
        }
    }
}

TEST(CsvThread, MissingFileIsReportedAtOnce)
{
    for (const char* name : {"/nonexistent/tavik/data.csv", TAVIK_TEST_DIR "/fixtures"}) {
        CsvThread csv(true);
        csv.filename = name;
        csv.maxsize = 10;
        csv.colnum = 2;
        csv.Resume();
        EXPECT_EQ(csv.WaitBlock(20000), CsvThread::csvcannotopen) << name;
    }
}

// What is not a regular file is refused at once: a FIFO would block the
// open, a device such as /dev/zero would give one endless line.
TEST(CsvThread, OnlyRegularFilesAreRead)
{
    const fs::path fifo = fs::temp_directory_path() / ("tavik_csv_fifo_" + std::to_string(::getpid()));
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {fifo.string(), std::string("/dev/zero")}) {
        CsvThread csv(true);
        csv.filename = String(name);
        csv.maxsize = 10;
        csv.colnum = 2;
        csv.Resume();
        EXPECT_EQ(csv.WaitBlock(20000), CsvThread::csvcannotopen) << name;
        EXPECT_NE(csv.errortext.Pos("not a regular file"), 0) << csv.errortext.toStdString();
    }
    fs::remove(fifo);
}

// A line past the bound ends the reading with an error naming it, after the
// records before it were handed over; nothing of it reaches the list.
TEST(CsvThread, OverlongLineIsAnError)
{
    const fs::path file = fs::temp_directory_path() / ("tavik_csv_long_" + std::to_string(::getpid()) + ".csv");
    {
        std::ofstream out(file, std::ios::binary);
        out << "id,name\n1,a\n2," << std::string(3 << 20, 'x') << "\n3,c\n";
    }
    CsvThread csv(true);
    csv.filename = String(file.string());
    csv.maxlinebytes = 1 << 20;
    csv.maxsize = 1;
    csv.colnum = 2;
    csv.Resume();
    ASSERT_EQ(csv.WaitBlock(20000), CsvThread::csvblockfull);
    EXPECT_EQ(csv.list->Count(), 2);
    csv.list->Clear();
    csv.Resume();
    EXPECT_EQ(csv.WaitBlock(20000), CsvThread::csvreaderror);
    EXPECT_EQ(csv.list->Count(), 0);
    EXPECT_NE(csv.errortext.Pos(" line 3 is longer than the limit"), 0) << csv.errortext.toStdString();
    EXPECT_NE(csv.errortext.Pos("1048576 bytes"), 0) << csv.errortext.toStdString();
    fs::remove(file);
}

TEST(CsvThread, StoppedWhileWaitingForTheJob)
{
    const fs::path file = fs::temp_directory_path() / ("tavik_csv_stop_" + std::to_string(::getpid()) + ".csv");
    {
        std::ofstream out(file);
        for (int i = 0; i < 100; ++i)
            out << i << ",v\n";
    }
    {
        CsvThread csv(true);
        csv.filename = String(file.string());
        csv.maxsize = 5;
        csv.colnum = 2;
        csv.Resume();
        ASSERT_EQ(csv.WaitBlock(20000), CsvThread::csvblockfull);
        EXPECT_EQ(csv.list->Count(), 10);
        EXPECT_EQ(csv.flag, 1);
        // The destructor ends a reader that waits at its hand-over.
    }
    fs::remove(file);
}

// 200,000 lines through the reader while the consumer checks every record:
// nothing lost, nothing doubled, no deadlock, for several block sizes.
TEST(CsvThread, StressEveryRecordOnce)
{
    const int lines = 200000;
    const fs::path file = fs::temp_directory_path() / ("tavik_csv_stress_" + std::to_string(::getpid()) + ".csv");
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 1; i <= lines; ++i)
            out << i << ",name " << i << ",\"city, " << (i % 97) << "\"\r\n";
    }
    for (const int block : {1000, 7, 65536}) {
        CsvThread csv(true);
        csv.filename = String(file.string());
        csv.maxsize = csv.fmaxsize = block;
        csv.colnum = 3;
        csv.Resume();
        int next = block + 1;  // the first `block` records are skipped
        int handovers = 0;
        for (;;) {
            const CsvThread::State s = csv.WaitBlock(30000);
            ASSERT_TRUE(s == CsvThread::csvblockfull || s == CsvThread::csvfileend) << "state " << s;
            TStringList* l = csv.list;
            ASSERT_EQ(l->Count() % 3, 0);
            if (s == CsvThread::csvblockfull) {
                ASSERT_EQ(l->Count(), 3 * block);
            }
            for (int i = 0; i < l->Count(); i += 3, ++next) {
                ASSERT_EQ(l->Get(i), IntToStr(next));
                ASSERT_EQ(l->Get(i + 1), "name " + IntToStr(next));
                ASSERT_EQ(l->Get(i + 2), "city, " + IntToStr(next % 97));
            }
            l->Clear();
            ++handovers;
            csv.Resume();
            csv.Resume();  // a second resume is harmless
            if (s == CsvThread::csvfileend)
                break;
        }
        EXPECT_EQ(next, lines + 1) << "block " << block;
        EXPECT_EQ(csv.rowno, lines);
        EXPECT_EQ(handovers, (lines - block) / block + 1) << "block " << block;
    }
    fs::remove(file);
}

}  // namespace
