// The data splitter: text files cut by lines with their bytes unchanged,
// workbooks written as quoted CSV, read back by Python's csv module.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <iterator>

#include <string>
#include <vector>

#include "datatools/datatools_forms.h"
#include "datatools/splitter.h"
#include "testsupport/csv_fixture.h"
#include "testsupport/data_oracles.h"
#include "testsupport/gui_test_app.h"
#include "testsupport/program_folder.h"
#include "testsupport/workbook_files.h"
#include "vcl/dialogs.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

class Split : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    String write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return String(path(name));
    }
    QByteArray part(int i, const QString& base = "out") const
    {
        QFile f(path(base + QString::number(i) + ".csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool exists(int i, const QString& base = "out") const { return QFile::exists(path(base + QString::number(i) + ".csv")); }
    String save() const { return String(path("out.csv")); }
    // The records of the parts as Python's csv module reads them in
    // `encoding`, joined in order; with `header`, each part's first record
    // is checked to be it and dropped but for the first part's.
    Rows joinParts(int parts, const char* encoding, bool header, const std::vector<std::string>& head) const
    {
        Rows joined;
        for (int i = 0; i < parts; ++i) {
            std::string error;
            Rows rows = testsupport::pythonCsvRows(path("out%1.csv").arg(i).toStdString(), encoding, ',', &error);
            EXPECT_TRUE(error.empty()) << error;
            if (header) {
                EXPECT_TRUE(!rows.empty() && rows[0] == head) << "part " << i;
                if (i > 0 && !rows.empty()) rows.erase(rows.begin());
            }
            joined.insert(joined.end(), rows.begin(), rows.end());
        }
        return joined;
    }
};

QByteArray numbered(int n, const char* eol = "\n")
{
    QByteArray b;
    for (int i = 1; i <= n; ++i) b += "l" + QByteArray::number(i) + eol;
    return b;
}
QByteArray linesOf(std::initializer_list<int> ns)
{
    QByteArray b;
    for (int i : ns) b += "l" + QByteArray::number(i) + "\r\n";
    return b;
}

TEST(SplitNames, PartNamesAndKinds)
{
    struct Case { const char* save; const char* part1; } names[] = {
        {"/out/list.csv", "/out/list1.csv"},
        {"/out/list", "/out/list1.csv"},
        {"/out/a.csv.bak", "/out/a.csv1.csv"},
    };
    for (const Case& c : names) EXPECT_EQ(splitpartname(c.save, 1), String(c.part1)) << c.save;
    struct Kind { const char* path; SplitKind kind; } kinds[] = {
        {"/d/LIST.CSV", SplitKind::Text}, {"/d/a.TxT", SplitKind::Text}, {"/d/a.dat", SplitKind::Text},
        {"/d/Book.XLSX", SplitKind::Workbook}, {"/d/b.xls", SplitKind::Workbook},
        // The extension decides, not a marker elsewhere in the path.
        {"/d/x.xls/list.csv", SplitKind::Text}, {"/d/list.csv.bak", SplitKind::Unknown}, {"/d/noext", SplitKind::Unknown},
    };
    for (const Kind& k : kinds) EXPECT_EQ(splitkind(k.path), k.kind) << k.path;
}

TEST_F(Split, TextCountsOfThePlainAndTheHeaderSplit)
{
    struct Case {
        int lines, percnt;
        bool header;
        std::vector<QByteArray> parts;
    } cases[] = {
        {8, 3, false, {linesOf({1, 2, 3, 4}), linesOf({5, 6, 7}), linesOf({8})}},
        {7, 3, false, {linesOf({1, 2, 3, 4}), linesOf({5, 6, 7})}},
        {5, 0, false, {linesOf({1}), linesOf({2, 3, 4, 5})}},
        {8, 3, true, {linesOf({1, 2, 3, 4}), linesOf({1, 5, 6, 7}), linesOf({1, 8})}},
        {7, 3, true, {linesOf({1, 2, 3, 4}), linesOf({1, 5, 6, 7})}},
        {5, 0, true, {linesOf({1, 2, 3, 4, 5})}},
        {1, 3, true, {}},
        {0, 3, false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString base = "t" + QString::number(n++) + "_";
        for (const char* eol : {"\n", "\r\n"}) {
            const String in = write(base + "in.csv", numbered(c.lines, eol));
            const SplitResult r = splitdatafile(in, String(path(base + ".csv")), c.percnt, c.header);
            SCOPED_TRACE(testing::Message() << c.lines << " lines, percnt " << c.percnt << ", header " << c.header
                                            << ", eol " << (eol[1] ? "CRLF" : "LF"));
            EXPECT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(r.parts, int(c.parts.size()));
            for (size_t i = 0; i < c.parts.size(); ++i) EXPECT_EQ(part(int(i), base), c.parts[i]) << "part " << i;
            EXPECT_FALSE(exists(int(c.parts.size()), base));
            EXPECT_TRUE(QDir(dir.path()).entryList({"*.part*"}, QDir::Files | QDir::Hidden).isEmpty())
                << "no unfinished part is left beside the parts";
            EXPECT_NE(r.message.Pos(String(IntToStr(r.parts))), 0);
            for (size_t i = 0; i < c.parts.size(); ++i) QFile::remove(path(base + QString::number(i) + ".csv"));
        }
    }
}

// Parts of a CSV with quoted commas, doubled quotes and Chinese, read back by
// Python's csv module: with the header split each part's first row is the
// header and the rest, joined in order, are the source's rows; the plain split
// joined is the source itself.
TEST_F(Split, TextPartsReadByPythonJoinToTheSourceRows)
{
    QByteArray src = "名称,数量,备注\r\n";
    for (int i = 0; i < 8; ++i)
        src += "\"品 " + QByteArray::number(i) + ", \"\"A\"\"\"," + QByteArray::number(i * 7) + ",x\r\n";
    const String in = write("Src.CSV", src);
    std::string error;
    const Rows source = testsupport::pythonCsvRows(path("Src.CSV").toStdString(), "utf-8", ',', &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(source.size(), 9u);
    for (bool header : {true, false}) {
        const SplitResult r = splitdatafile(in, save(), 3, header);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ASSERT_EQ(r.parts, 3);
        EXPECT_EQ(joinParts(r.parts, "utf-8", header, source[0]), source) << "header " << header;
    }
}

// 5,000 records with line breaks inside quotes, doubled quotes and mixed line
// ends, in each encoding the data source reads: the parts, read by Python's
// csv module in the file's codec, join to the source's records; a record
// never falls apart at a line break inside its quotes.
TEST_F(Split, QuotedLineBreaksStayInTheirRecordInEveryEncoding)
{
    const std::string text = testsupport::trickyCsvText(5000);
    struct Case {
        const char* write;  // Python's codec for the file
        bool bom;
        const char* read;   // and for reading it and its parts
    } cases[] = {{"utf-8", false, "utf-8"}, {"gb18030", false, "gb18030"}, {"utf-16-le", true, "utf-16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        const QString name = QString("src_%1.csv").arg(c.write);
        std::string error;
        ASSERT_TRUE(testsupport::pythonWriteText(path(name).toStdString(), text, c.write, c.bom, &error)) << error;
        const Rows source = testsupport::pythonCsvRows(path(name).toStdString(), c.read, ',', &error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_EQ(source.size(), 5001u);
        for (const bool header : {true, false}) {
            const SplitResult r = splitdatafile(String(path(name)), save(), 1200, header);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            ASSERT_EQ(r.parts, 5);
            const Rows joined = joinParts(r.parts, c.read, header, source[0]);
            ASSERT_EQ(joined.size(), source.size()) << "header " << header;
            for (size_t k = 0; k < source.size(); ++k) ASSERT_EQ(joined[k], source[k]) << "record " << k;
        }
    }
}

// A quote opened and never closed would make the rest of the file one
// record: past the record limit the split is refused with a message, and no
// part is left behind.
TEST_F(Split, AnEndlessRecordIsRefused)
{
    QByteArray src = "a,b\r\n1,\"";
    src += QByteArray(17 << 20, 'x');
    src += "\n2,3\n";
    const String in = write("endless.csv", src);
    const SplitResult r = splitdatafile(in, save(), 1, false);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.Pos("读取文件失败"), 0) << r.message.toStdString();
    EXPECT_NE(r.message.Pos("endless.csv line 2 "), 0) << r.message.toStdString();
    EXPECT_EQ(r.parts, 0);
    EXPECT_FALSE(exists(0));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Split, TextBytesAreCopiedWholeWhateverTheirEncodingAndLength)
{
    // A GBK line, a line far over any read buffer, bytes that decode in no
    // code page with a CR inside quotes (data), a lone CR outside them (a
    // record end, as the data source and Python's csv module take it) and a
    // last line without its LF.
    QByteArray gbk = vcl::toAnsi(QString("名称,\"数,量\"\"x\""));
    QByteArray longLine(3 * 1024 * 1024 + 7, 'a');
    longLine[12000] = 'Z';
    QByteArray odd("\x80\xff\xfe,\"quoted\rCR\"");
    const String in = write("raw.txt", gbk + "\r\n" + longLine + "\n" + odd + "\rlone\r\nlast");
    const SplitResult r = splitdatafile(in, save(), 1, false);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.parts, 4);
    EXPECT_EQ(part(0), gbk + "\r\n" + longLine + "\r\n");
    EXPECT_EQ(part(1), odd + "\r\n");
    EXPECT_EQ(part(2), QByteArray("lone\r\n"));
    EXPECT_EQ(part(3), QByteArray("last\r\n"));
}

// CR and LF falling on either side of every block boundary a reader might
// use: the parts equal the source's records, each ended by CR LF (LF, CR LF
// and a lone CR each end one).
TEST_F(Split, LineEndsAcrossReadBlocksAreKeptWhole)
{
    QByteArray src;
    for (int block : {1 << 16, 1 << 17, 1 << 18, 1 << 19, 1 << 20}) {
        for (int shift : {-2, -1, 0, 1})
            for (const char* eol : {"\r\n", "\n", "\r\r\n"}) {
                // The line's last byte, a CR or its LF lands on the boundary.
                const int pad = block - int(src.size() % block) + shift;
                QByteArray body(pad > 0 ? pad : pad + block, 'x');
                body[0] = char('A' + src.size() % 26);
                src += body + eol;
                src += "lone\rcr\n";
                src += "\r\n";   // an empty record
            }
    }
    // The reference: the source's records as Python's csv module sees them.
    std::vector<QByteArray> lines;
    for (qsizetype i = 0; i < src.size();) {
        qsizetype j = i;
        while (j < src.size() && src[j] != '\n' && src[j] != '\r') ++j;
        lines.push_back(src.mid(i, j - i));
        i = j + (src.mid(j, 2) == "\r\n" ? 2 : 1);
    }
    const String in = write("blocks.csv", src);
    const SplitResult r = splitdatafile(in, save(), 5, false);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    QByteArray got;
    for (int i = 0; i < r.parts; ++i) got += part(i);
    QByteArray expected;
    for (const QByteArray& l : lines) expected += l + "\r\n";
    EXPECT_EQ(r.parts, (int(lines.size()) - 6 + 4) / 5 + 1);
    EXPECT_TRUE(got == expected) << "parts differ from the source's records (" << got.size() << " bytes, expected "
                                 << expected.size() << ")";
}

// A part that cannot be put under its name stops the split there, whichever
// part is being written meanwhile: the parts before it stand, it and every
// later name keep what they held, and nothing unfinished is left beside them.
TEST_F(Split, APartThatCannotBeRenamedStopsTheSplitAndKeepsLaterParts)
{
    const String in = write("many.csv", numbered(40));
    ASSERT_TRUE(QDir(dir.path()).mkdir("out3.csv"));   // a folder in the way of part 3
    write("out5.csv", "old five\r\n");
    const SplitResult r = splitdatafile(in, save(), 1, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.parts, 3);
    EXPECT_NE(r.message.Pos("无法写入文件"), 0) << r.message.toStdString();
    EXPECT_NE(r.message.Pos("out3.csv"), 0) << r.message.toStdString();
    EXPECT_EQ(part(0), linesOf({1, 2}));
    EXPECT_EQ(part(2), linesOf({4}));
    EXPECT_TRUE(QFileInfo(path("out3.csv")).isDir());
    EXPECT_FALSE(exists(4));
    EXPECT_EQ(part(5), QByteArray("old five\r\n"));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A write refused half way (here by a file-size limit) leaves the old part
// under its name, removes the new one and says which part failed.
TEST_F(Split, AFailedWriteKeepsTheOldPart)
{
    QByteArray src;
    for (int i = 0; i < 3000; ++i) src += "row " + QByteArray::number(i) + " " + QByteArray(i <= 1000 ? 200 : 500, 'p') + "\n";
    const String in = write("big.csv", src);
    write("out1.csv", "old one\r\n");
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 300 * 1024;   // part 0 fits (about 210 kB), part 1 does not (500 kB)
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const SplitResult r = splitdatafile(in, save(), 1000, false);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.parts, 1);
    EXPECT_NE(r.message.Pos("out1.csv"), 0) << r.message.toStdString();
    EXPECT_EQ(part(1), QByteArray("old one\r\n"));
    EXPECT_FALSE(exists(2));
    EXPECT_TRUE(part(0).startsWith("row 0 "));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Split, AByteOrderMarkHeadsEveryPartAndNotTheFirstLine)
{
    const String in = write("bom.csv", "\xEF\xBB\xBF" + QString("名,值\n甲,1\n乙,2\n丙,3\n").toUtf8());
    const SplitResult r = splitdatafile(in, save(), 1, true);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.parts, 3);
    for (int i = 0; i < 3; ++i) {
        std::string error;
        const Rows rows = testsupport::pythonCsvRows(path("out%1.csv").arg(i).toStdString(), "utf-8-sig", ',', &error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"名", "值"}));
    }
}

TEST_F(Split, FailuresSayWhat)
{
    const String in = write("a.csv", numbered(4));
    SplitResult r = splitdatafile(in, String(path("nosuch/out.csv")), 2, false);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.Pos("无法写入文件"), 0) << r.message.toStdString();
    r = splitdatafile(String(path("missing.csv")), save(), 2, false);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.Pos("无法打开文件"), 0);
    // A FIFO or a folder under a data file's name is refused at once, not
    // waited on or read.
    ASSERT_EQ(::mkfifo(path("pipe.csv").toUtf8().constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.csv"));
    for (const char* name : {"pipe.csv", "folder.csv"}) {
        r = splitdatafile(String(path(name)), save(), 2, false);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_NE(r.message.Pos("无法打开文件"), 0) << name;
    }
    r = splitdatafile(write("bad.xlsx", "not a workbook"), save(), 2, false);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.Pos("无法读取工作簿"), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part*"}, QDir::Files | QDir::Hidden).isEmpty());
    r = splitdatafile(write("a.doc", "x\n"), save(), 2, false);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(exists(0));
    // An existing part is replaced whole.
    write("out0.csv", QByteArray(5000, 'x'));
    r = splitdatafile(in, save(), 9, false);
    EXPECT_EQ(part(0), linesOf({1, 2, 3, 4}));
}

// Seven data rows on the first sheet (texts with quotes and commas, the
// numbers of the issue, empty cells), another sheet that must be ignored.
bool writeBook(const std::string& file, bool outsideGbk)
{
    lxw_workbook* wb = workbook_new(file.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "数据");
    const char* texts[] = {"名称", "他说\"好\"", "a,b", "", "苹果", outsideGbk ? "emoji 😀" : "梨", "x"};
    const double nums[] = {12, 0.1, 1e-7, 123456789012345, 3, 4, 5};
    for (int r = 0; r < 7; ++r) {
        if (*texts[r]) worksheet_write_string(ws, lxw_row_t(r + 1), 1, texts[r], nullptr);
        worksheet_write_number(ws, lxw_row_t(r + 1), 2, nums[r], nullptr);
        if (r == 3) worksheet_write_string(ws, lxw_row_t(r + 1), 3, "end", nullptr);
    }
    lxw_worksheet* other = workbook_add_worksheet(wb, "Other");
    worksheet_write_string(other, 0, 0, "never", nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

Rows readParts(const QTemporaryDir& dir, int n, const char* encoding)
{
    Rows all;
    for (int i = 0; i < n; ++i) {
        std::string error;
        Rows rows = testsupport::pythonCsvRows(dir.filePath("out%1.csv").arg(i).toStdString(), encoding, ',', &error);
        EXPECT_TRUE(error.empty()) << error;
        all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
}

TEST_F(Split, WorkbookRowsBecomeQuotedCsvThatPythonReadsBack)
{
    const std::string book = path("Book.XLSX").toStdString();
    ASSERT_TRUE(writeBook(book, false));
    const Rows expected = {
        {"名称", "12", ""}, {"他说\"好\"", "0.1", ""}, {"a,b", "1E-7", ""}, {"", "123456789012345", "end"},
        {"苹果", "3", ""}, {"梨", "4", ""}, {"x", "5", ""},
    };
    SplitResult r = splitdatafile(String(book), save(), 3, false);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.parts, 3);
    EXPECT_EQ(readParts(dir, 3, "gbk"), expected);
    EXPECT_EQ(part(2), vcl::toAnsi("\"x\",\"5\",\"\"\r\n"));
    EXPECT_TRUE(part(0).startsWith(vcl::toAnsi("\"名称\",\"12\",\"\"\r\n\"他说\"\"好\"\"\"")));

    // Header mode: the first row heads each part of three records.
    r = splitdatafile(String(book), save(), 3, true);
    ASSERT_EQ(r.parts, 2);
    Rows withHeads = readParts(dir, 2, "gbk");
    ASSERT_EQ(withHeads.size(), 8u);
    EXPECT_EQ(withHeads[0], expected[0]);
    EXPECT_EQ(withHeads[4], expected[0]);
    EXPECT_EQ(withHeads[7], expected[6]);

    // percnt 0: one part with every row, in both modes.
    for (bool headed : {false, true}) {
        r = splitdatafile(String(book), save(), 0, headed);
        EXPECT_EQ(r.parts, 1);
        EXPECT_EQ(readParts(dir, 1, "gbk"), expected) << "header " << headed;
    }
    // Records that fill their parts exactly: no empty part after them.
    r = splitdatafile(String(book), save(), 2, true);
    EXPECT_EQ(r.parts, 3);
    EXPECT_FALSE(exists(3));
}

TEST_F(Split, AWorkbookPartOutsideGbkIsUtf8WithAMark)
{
    const std::string book = path("wide.xlsx").toStdString();
    ASSERT_TRUE(writeBook(book, true));
    const SplitResult r = splitdatafile(String(book), save(), 3, false);
    ASSERT_EQ(r.parts, 3);
    EXPECT_FALSE(part(0).startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(part(1).startsWith("\xEF\xBB\xBF"));
    const Rows rows = readParts(dir, 1, "gbk");
    std::string error;
    const Rows wide = testsupport::pythonCsvRows(path("out1.csv").toStdString(), "utf-8-sig", ',', &error);
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide[2][0], "emoji 😀");
    EXPECT_EQ(rows[0][0], "名称");

    // Header mode: the part that turns to UTF-8 is written again from its
    // header on; the part before it stays in the code page.
    const SplitResult h = splitdatafile(String(book), save(), 3, true);
    ASSERT_EQ(h.parts, 2);
    EXPECT_FALSE(part(0).startsWith("\xEF\xBB\xBF"));
    const QByteArray second = part(1);
    ASSERT_TRUE(second.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(second.count('\n'), 4) << "written once, from its header on";
    const Rows headed = testsupport::pythonCsvRows(path("out1.csv").toStdString(), "utf-8-sig", ',', &error);
    ASSERT_EQ(headed.size(), 4u);
    EXPECT_EQ(headed[0], (std::vector<std::string>{"名称", "12", ""}));
    EXPECT_EQ(headed[1][0], "苹果");
    EXPECT_EQ(headed[2][0], "emoji 😀");
    EXPECT_EQ(headed[3][0], "x");

    // The character outside GBK long after the part's first block was written.
    const std::string longBook = path("long.xlsx").toStdString();
    lxw_workbook* wb = workbook_new(longBook.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "s");
    const std::string filler = "行 " + std::string(100, 'x');
    for (int i = 0; i < 4000; ++i) worksheet_write_string(ws, lxw_row_t(i), 0, filler.c_str(), nullptr);
    worksheet_write_string(ws, 4000, 0, "😀", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    ASSERT_EQ(splitdatafile(String(longBook), save(), 0, false).parts, 1);
    const Rows all = testsupport::pythonCsvRows(path("out0.csv").toStdString(), "utf-8-sig", ',', &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(all.size(), 4001u);
    EXPECT_EQ(all[0][0], filler);
    EXPECT_EQ(all[4000][0], "😀");
    EXPECT_EQ(part(0).size(), 3 + 4000 * qsizetype(filler.size() + 4) + 8);
}

// Number cells read as FloatToStr writes them: whole numbers in digits up to
// the fifteenth, an exponent beyond, fractions and the sign of zero.
TEST_F(Split, WorkbookNumbersAreWrittenAsFloatToStrWritesThem)
{
    const double nums[] = {0, -0.0, 1, -1, 12, 0.1, 1e-7, 2.5, -3.75, 999999999999999, -999999999999999,
                           1e15, -1e15, 123456789012345, 4503599627370496.0, 1e20, 1e300, -1e-300, 99999999999999.5};
    const std::string file = path("nums.xlsx").toStdString();
    lxw_workbook* wb = workbook_new(file.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "n");
    for (size_t i = 0; i < std::size(nums); ++i) worksheet_write_number(ws, lxw_row_t(i), 0, nums[i], nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    const SplitResult r = splitdatafile(String(file), save(), 0, false);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QList<QByteArray> lines = part(0).split('\n');
    ASSERT_EQ(lines.size(), qsizetype(std::size(nums) + 1));
    for (size_t i = 0; i < std::size(nums); ++i)
        EXPECT_EQ(lines[qsizetype(i)], "\"" + FloatToStr(nums[i]).qt().toUtf8() + "\"\r") << nums[i];
}

TEST_F(Split, TheXlsFixtureSplitsItsFirstSheet)
{
    const String xls = String(TAVIK_SOURCE_DIR) + "/platform/libxl/tests/fixtures/gnumeric.xls";
    const SplitResult r = splitdatafile(xls, save(), 100, false);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(r.parts, 1);
    const Rows rows = readParts(dir, 1, "gbk");
    ASSERT_EQ(rows.size(), 4u);   // rows 2 to 5, the empty row 4 included
    EXPECT_EQ(rows[0], (std::vector<std::string>{"名称", "数量", "日期", "时间"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(rows[3][0], "6\" ruler");
    EXPECT_EQ(rows[3][1], "12.5");
}

// The dialog: its checks and messages, answered without windows.
class SplitDialog : public Split {
protected:
    testsupport::ProgramFolder folder{false};
    std::vector<std::string> messages;
    bool saveAnswer = true;
    void SetUp() override
    {
        if (!Spliter) Spliter = new TSpliter(nullptr);
        vcl::SetMessageBoxHook([this](const String& text, const String&, int) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        vcl::SetDialogHook([this](TCommonDialog* d) {
            if (auto* s = dynamic_cast<TSaveDialog*>(d)) s->FileName = save();
            return saveAnswer;
        });
    }
    void TearDown() override
    {
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetDialogHook(nullptr);
    }
};

TEST_F(SplitDialog, ChecksAndTheFinalMessage)
{
    EXPECT_EQ(String(Spliter->Caption), String("拆分数据"));
    EXPECT_EQ(String(Spliter->Edit1->Text), String("100000"));
    Spliter->FileEdit->Text = "";
    Spliter->Confirm->Click();
    EXPECT_EQ(messages, std::vector<std::string>{"文件不存在！"});

    messages.clear();
    Spliter->FileEdit->Text = write("LIST.CSV", numbered(8));
    Spliter->Edit1->Text = "3";
    saveAnswer = false;
    Spliter->Confirm->Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(exists(0));

    saveAnswer = true;
    Spliter->Confirm->Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("3"), std::string::npos) << messages[0];
    EXPECT_EQ(part(2), linesOf({8}));

    messages.clear();
    Spliter->Edit1->Text = "";
    Spliter->Confirm->Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("记录数"), std::string::npos);
}

}  // namespace
