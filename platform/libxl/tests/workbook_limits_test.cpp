// Hostile workbooks are refused quickly, without allocating for what they claim.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "book_ptr.h"
#include "libxl.h"
#include "testsupport/workbook_files.h"

namespace {

std::string loadError(const std::string& path, const libxl::Limits* limits = nullptr)
{
    BookPtr book(xlCreateXMLBook());
    if (limits)
        book->setLimits(*limits);
    if (book->load(path.c_str()))
        return "";
    EXPECT_EQ(book->sheetCount(), 0);
    return book->errorMessage();
}

TEST(WorkbookLimits, ZipBombStopsEarly)
{
    // 64 MiB of empty elements inside the sheet, a few hundred KiB compressed:
    // refused after a bounded multiple of its compressed size, long before the end.
    QTemporaryDir dir;
    const std::string path = dir.filePath("bomb.xlsx").toStdString();
    std::uint64_t left = 64ull << 20;
    const std::string head = wbtest::sheetXml("").substr(0, wbtest::sheetXml("").find("<sheetData>"));
    wbtest::ZipPart sheet{"", head, [&](std::string& chunk) {
                              if (left == 0)
                                  return false;
                              chunk.clear();
                              for (int i = 0; i < (1 << 18); ++i)
                                  chunk += "<x/>";
                              left -= chunk.size();
                              return true;
                          }};
    ASSERT_TRUE(wbtest::writeZip(path, wbtest::minimalBook(sheet), Z_BEST_COMPRESSION));
    EXPECT_NE(loadError(path).find("zip bomb"), std::string::npos);
}

TEST(WorkbookLimits, HugeStatedSizesCostNothing)
{
    // A string table that states four billion entries and a dimension of the
    // whole sheet, holding three strings and two cells at opposite corners.
    QTemporaryDir dir;
    const std::string path = dir.filePath("corners.xlsx").toStdString();
    ASSERT_TRUE(wbtest::writeZip(
        path, wbtest::minimalBook(
                  {"", wbtest::sheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"
                                        R"(<row r="1048576"><c r="XFD1048576" t="s"><v>2</v></c></row>)",
                                        "A1:XFD1048576"),
                   {}},
                  R"(<sst count="4294967295" uniqueCount="4294967295"><si><t>a</t></si><si><t>b</t></si><si><t>c</t></si></sst>)")));
    BookPtr book(xlCreateXMLBook());
    ASSERT_TRUE(book->load(path.c_str())) << book->errorMessage();
    libxl::Sheet* s = book->getSheet(0);
    EXPECT_EQ(s->lastRow(), 1048576);
    EXPECT_EQ(s->lastCol(), 16384);
    EXPECT_STREQ(s->readStr(0, 0), "a");
    EXPECT_STREQ(s->readStr(1048575, 16383), "c");
    EXPECT_EQ(s->cellType(500000, 8000), libxl::CELLTYPE_EMPTY);
    // The walk over the used cells goes from one corner to the other at once.
    struct Step {
        int row, col;
        bool found;
        int toRow, toCol;
    } steps[] = {{0, 0, true, 0, 0},           {-5, 9, true, 0, 0},
                 {0, 1, true, 1048575, 16383}, {0, 16384, true, 1048575, 16383},
                 {1048575, 16384, false, 0, 0}, {1048576, 0, false, 0, 0}};
    for (const Step& st : steps) {
        int r = st.row, c = st.col;
        ASSERT_EQ(s->nextCell(&r, &c), st.found) << st.row << "," << st.col;
        if (st.found) {
            EXPECT_EQ(r, st.toRow) << st.row << "," << st.col;
            EXPECT_EQ(c, st.toCol) << st.row << "," << st.col;
        }
    }
}

TEST(WorkbookLimits, OverLimitOrMalformedPartsAreRefused)
{
    QTemporaryDir dir;
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<x>";
    std::string strings = "<sst>";
    for (int i = 0; i < 11; ++i)
        strings += "<si><t>s</t></si>";
    strings += "</sst>";
    std::string cells;
    for (int i = 1; i <= 20; ++i)
        cells += "<row r=\"" + std::to_string(i) + "\"><c><v>1</v></c></row>";
    libxl::Limits tenStrings;
    tenStrings.maxStrings = 10;
    libxl::Limits tenCells;
    tenCells.maxCells = 10;
    const std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>)"
                               R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>)";
    struct Case {
        const char* what;
        std::string sheet, shared;
        const libxl::Limits* limits;
        const char* says;
    } cases[] = {
        {"deep nesting", wbtest::sheetXml(deep), "", nullptr, "nests deeper"},
        {"too many strings", wbtest::sheetXml(""), strings, &tenStrings, "shared-string table"},
        {"too many cells", wbtest::sheetXml(cells), "", &tenCells, "more cells"},
        {"entities", laughs, "", nullptr, "DTD"},
        {"a string index past the table", wbtest::sheetXml(R"(<row><c t="s"><v>7</v></c></row>)"), "<sst><si><t>a</t></si></sst>",
         nullptr, "does not exist"},
        {"a cell outside the sheet", wbtest::sheetXml(R"(<row><c r="XFE1"><v>1</v></c></row>)"), "", nullptr, "bad reference"},
        {"a row outside the sheet", wbtest::sheetXml(R"(<row r="1048577"><c><v>1</v></c></row>)"), "", nullptr, "outside"},
        {"broken XML", wbtest::sheetXml("<row><c>"), "", nullptr, "well-formed"},
        {"a cell text beyond any workbook's", wbtest::sheetXml("<row><c t=\"inlineStr\"><is><t>" + std::string(2 << 20, 'x') + "</t></is></c></row>"),
         "", nullptr, "more text"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.filePath(QString("case%1.xlsx").arg(n++)).toStdString();
        ASSERT_TRUE(wbtest::writeZip(path, wbtest::minimalBook({"", c.sheet, {}}, c.shared)));
        const std::string err = loadError(path, c.limits);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST(WorkbookLimits, XlsDimensionBeyondTheCellLimitIsRefused)
{
    // The ssconvert fixture with its first sheet's DIMENSION record claiming the
    // whole .xls sheet (65,536 x 256): freexl would allocate for every cell of it.
    QFile f(QString(TAVIK_TEST_DIR) + "/fixtures/gnumeric.xls");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(QByteArray("\x00\x02\x0e\x00", 4));
    ASSERT_GE(at, 0);
    const unsigned char rows[4] = {0x00, 0x00, 0x01, 0x00}, cols[2] = {0x00, 0x01};
    bytes.replace(at + 8, 4, reinterpret_cast<const char*>(rows), 4);
    bytes.replace(at + 14, 2, reinterpret_cast<const char*>(cols), 2);
    QTemporaryDir dir;
    const std::string path = dir.filePath("wide.xls").toStdString();
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    libxl::Limits limits;
    limits.maxCells = 1000000;
    BookPtr book(xlCreateBook());
    book->setLimits(limits);
    EXPECT_FALSE(book->load(path.c_str()));
    EXPECT_NE(std::string(book->errorMessage()).find("dimensions beyond"), std::string::npos) << book->errorMessage();
}



// Cells and strings are charged to the book as they are read, at what they
// hold in memory at their peak: a workbook of ordinary-looking cells that
// would need more than the bound is refused with that reason, in a child
// whose address space leaves only a little more than the bound, for text
// cells and for number cells alike. The bound is scaled down so that the
// fixtures stay small; the shipped one works the same way.
TEST(WorkbookLimits, CellsAndTextAreBoundInMemoryAsTheyAreRead)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::function<std::string(long)> row;  // row n's XML
    } cases[] = {
        {"text cells", [](long n) {
             return "<row r=\"" + std::to_string(n) + "\"><c t=\"inlineStr\"><is><t>record " + std::to_string(n * 7919) +
                    std::string(100, char('a' + n % 26)) + "</t></is></c></row>";
         }},
        {"number cells", [](long n) {
             std::string r = "<row r=\"" + std::to_string(n) + "\">";
             for (int c = 0; c < 16; ++c) r += "<c><v>" + std::to_string(n * 16 + c) + "</v></c>";
             return r + "</row>";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.filePath(QString(c.what) + ".xlsx").toStdString();
        long n = 0;
        std::uint64_t written = 0;
        wbtest::ZipPart sheet{"", "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>",
                              [&](std::string& chunk) {
                                  if (written >= (160ull << 20)) {
                                      if (n < 0) return false;
                                      chunk = "</sheetData></worksheet>";
                                      n = -1;
                                      return true;
                                  }
                                  while (chunk.size() < (1u << 20)) chunk += c.row(++n);
                                  written += chunk.size();
                                  return true;
                              }};
        ASSERT_TRUE(wbtest::writeZip(path, wbtest::minimalBook(sheet)));
        auto child = [&] {
            long pages = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            libxl::Limits limits;
            limits.maxMemoryBytes = 32ull << 20;
            struct rlimit lim {};
            lim.rlim_cur = lim.rlim_max = rlim_t(pages * sysconf(_SC_PAGESIZE)) + (64ull << 20);
            setrlimit(RLIMIT_AS, &lim);
            const std::string err = loadError(path, &limits);
            std::fprintf(stderr, "%s\n", err.c_str());
            std::fflush(stderr);
            _exit(err.find("32 MB of memory") != std::string::npos ? 3 : 4);
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(3), "32 MB of memory");
    }
}

}  // namespace
