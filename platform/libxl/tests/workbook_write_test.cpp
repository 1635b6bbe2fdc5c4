/*
 * Checks the writing side of the library by building books in memory, saving them, and examining
 * the result from outside. Contents and formatting are judged by openpyxl, and a second test loads
 * the saved file with the library's own reader. The remaining tests look at the file itself, its
 * mode and what a failed save leaves behind, and at the arguments that merges and sizes refuse.
 * Cell positions passed to the library count from 0, while openpyxl's references such as A2 count
 * rows from 1.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "book_ptr.h"
#include "libxl.h"
#include "testsupport/data_oracles.h"

namespace {

// The sheet a cost estimate export makes of a grid of 3 rows and 4 columns:
// titles in row 2, alternating fills, text format, thin borders on A2:D4, the
// summary merged over A6:F13, column widths from pixels / 7.
void writeCostSheet(libxl::Book* book)
{
    libxl::Sheet* s = book->addSheet("Sheet1");
    ASSERT_NE(s, nullptr);
    // Renames the sheet after it was added; the saved title must be this name and not "Sheet1".
    s->setName("核对单");
    libxl::Font* song = book->addFont();
    song->setName("宋体");
    libxl::Format* odd = book->addFormat();
    odd->setFillPattern(libxl::FILLPATTERN_SOLID);
    // The three parts become hex pairs in the file: 188, 244, 254 is read back as BCF4FE, and the
    // second fill 213, 251, 206 as D5FBCE.
    odd->setPatternForegroundColor(book->colorPack(188, 244, 254));
    odd->setNumFormat(libxl::NUMFORMAT_TEXT);
    odd->setBorder(libxl::BORDERSTYLE_THIN);
    // Changing the new format's colour must leave the first one alone: A2 shows D5FBCE while A3
    // keeps BCF4FE.
    libxl::Format* even = book->addFormat(odd);  // shares everything but the fill
    even->setPatternForegroundColor(book->colorPack(213, 251, 206));
    libxl::Format* summary = book->addFormat();
    summary->setAlignH(libxl::ALIGNH_CENTER);
    summary->setFont(song);
    const char* grid[3][4] = {{"名称", "数量", "版", "备注"}, {"a", " 12 ", "1", ""}, {"b", "7", "2", "x"}};
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 4; ++k) {
            std::string v = grid[j][k];
            // Trims spaces at both ends: " 12 " becomes "12 " and then "12". For an empty text
            // both searches give npos; the first erase then removes nothing, and npos + 1 wraps to
            // 0, which is a valid start for the second.
            v.erase(0, v.find_first_not_of(' '));
            v.erase(v.find_last_not_of(' ') + 1);
            const int row = j + 1;  // sheet row j + 2
            // Row index 1 gives 2 % 2 = 0 and so the even format, index 2 the odd one, index 3 the
            // even one again.
            ASSERT_TRUE(s->writeStr(row, k, v.c_str(), (row + 1) % 2 ? odd : even));
        }
    // Integer division, so 100 / 7 is 14 and not 14.29; the file then shows 14.7109375 with the
    // padding added.
    ASSERT_TRUE(s->setCol(0, 0, 70 / 7));
    ASSERT_TRUE(s->setCol(1, 3, 100 / 7));
    for (int r = 1; r <= 3; ++r)
        ASSERT_TRUE(s->setRow(r, 20));
    // The order is first row, last row, first column, last column, so this is A6:F13.
    ASSERT_TRUE(s->setMerge(5, 12, 0, 5));
    // Gives each cell under the merge the summary format. It has to run before the text is
    // written, because a later blank at (5, 0) would replace the text.
    for (int r = 5; r <= 12; ++r)
        for (int c = 0; c <= 5; ++c)
            s->writeBlank(r, c, summary);
    ASSERT_TRUE(s->writeStr(5, 0, "共需CTP板2,印数3", summary));
}

TEST(WorkbookWrite, CostSheetAsOpenpyxlReadsIt)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("cost.xlsx").toStdString();
    {
        BookPtr book(xlCreateXMLBook());
        writeCostSheet(book.b);
        ASSERT_TRUE(book->save(path.c_str())) << book->errorMessage();
    }
    std::string err;
    // Each out call yields one line with its fields joined by tabs. repr keeps the quotes, so '12'
    // proves that the cell holds text and not a number.
    const auto lines = testsupport::openpyxlQuery(path, R"PY(
ws = wb.worksheets[0]
out('title', ws.title)
out('merged', *sorted(str(r) for r in ws.merged_cells.ranges))
for ref in ('A2', 'B3', 'D4', 'A3', 'A6'):
    c = ws[ref]
    out(ref, repr(c.value), c.data_type, c.number_format, c.fill.fill_type, c.fill.fgColor.rgb,
        c.border.left.style, c.border.right.style, c.border.top.style, c.border.bottom.style,
        c.alignment.horizontal, c.font.name)
for col in ('A', 'B', 'D'):
    out('width', col, ws.column_dimensions[col].width)
out('height', ws.row_dimensions[2].height)
)PY", &err);
    ASSERT_TRUE(err.empty()) << err;
    const std::vector<std::string> expect = {
        "title\t核对单",
        "merged\tA6:F13",
        "A2\t'名称'\ts\t@\tsolid\tFFD5FBCE\tthin\tthin\tthin\tthin\tNone\tCalibri",
        "B3\t'12'\ts\t@\tsolid\tFFBCF4FE\tthin\tthin\tthin\tthin\tNone\tCalibri",
        "D4\t'x'\ts\t@\tsolid\tFFD5FBCE\tthin\tthin\tthin\tthin\tNone\tCalibri",
        "A3\t'a'\ts\t@\tsolid\tFFBCF4FE\tthin\tthin\tthin\tthin\tNone\tCalibri",
        "A6\t'共需CTP板2,印数3'\ts\tGeneral\tNone\t00000000\tNone\tNone\tNone\tNone\tcenter\t宋体",
        // Widths in characters are stored with the cell padding spreadsheets add.
        "width\tA\t10.7109375",
        "width\tB\t14.7109375",
        "width\tD\t14.7109375",
        "height\t20.0",
    };
    // The whole list is compared, so a missing, extra or reordered line fails as well as a wrong
    // value.
    EXPECT_EQ(lines, expect);
}

// Round trip through the library alone, including writes that must be refused without spoiling the
// book.
TEST(WorkbookWrite, WrittenBookReadsBack)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("back.xlsx").toStdString();
    {
        BookPtr book(xlCreateXMLBook());
        libxl::Sheet* s = book->addSheet("Data");
        libxl::Format* date = book->addFormat();
        date->setNumFormat(libxl::NUMFORMAT_DATE);
        s->writeStr(0, 2, "name");
        s->writeNum(1, 2, 3.25);
        // The cell stores only the serial 45356; it is the date format that makes isDate true
        // after loading.
        s->writeNum(1, 3, book->datePack(2024, 3, 5), date);
        s->writeBool(1, 4, true);
        s->writeStr(1, 2, "overwritten");  // the last write of a cell holds
        // Rows run to index 1048575 and columns to 16383, so both writes are one step outside. The
        // range checks at the end show that they left nothing behind.
        EXPECT_FALSE(s->writeStr(1048576, 0, "outside"));
        EXPECT_FALSE(s->writeStr(0, 16384, "outside"));
        EXPECT_EQ(book->addSheet("Data"), nullptr);  // sheet names are unique
        ASSERT_TRUE(book->save(path.c_str())) << book->errorMessage();
    }
    BookPtr book(xlCreateXMLBook());
    ASSERT_TRUE(book->load(path.c_str())) << book->errorMessage();
    libxl::Sheet* s = book->getSheet(0);
    EXPECT_STREQ(s->readStr(0, 2), "name");
    EXPECT_STREQ(s->readStr(1, 2), "overwritten");
    EXPECT_TRUE(s->isDate(1, 3));
    EXPECT_EQ(s->readNum(1, 3), 45356);
    EXPECT_TRUE(s->readBool(1, 4));
    EXPECT_EQ(s->firstCol(), 2);
    // One past column 4, the boolean cell; likewise the last row is 2 for cells in rows 0 and 1.
    EXPECT_EQ(s->lastCol(), 5);
    EXPECT_EQ(s->lastRow(), 2);
}

// A saved workbook is an ordinary file of the user: its mode is what the
// umask leaves of 0666, not the private mode of the temporary it was built in.
TEST(WorkbookWrite, SavedBooksTakeTheUsersUmask)
{
    QTemporaryDir dir;
    // The umask can only be read by setting it, and it belongs to the whole process, so the old
    // value is kept for restoring at the end.
    const mode_t old = ::umask(0);
    for (mode_t mask : {mode_t(022), mode_t(002), mode_t(077)}) {
        ::umask(mask);
        // The name is the same in each round, so later saves replace an existing file and must
        // still take the new mode: 0644, then 0664, then 0600.
        const std::string path = dir.filePath("mode.xlsx").toStdString();
        BookPtr book(xlCreateXMLBook());
        // The sheet is needed for more than content: a book without one cannot be saved.
        book->addSheet("S")->writeStr(0, 0, "x");
        ASSERT_TRUE(book->save(path.c_str())) << book->errorMessage();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // stat also reports the file type in st_mode, so only the permission bits are compared.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
    ::umask(old);
}

// Each case fails for a different reason, and after each the earlier file must still hold its
// text.
TEST(WorkbookWrite, FailedSavesLeaveTheOldFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("keep.xlsx").toStdString();
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the first save.
        std::ofstream(path) << "old";
    }
    struct Case {
        const char* what;
        bool xml;
        const char* sheet;
        std::string path;
    } cases[] = {
        {"an .xls book cannot be written", false, "S", path},
        {"a sheet name spreadsheets refuse", true, "a[b]", path},
        {"no sheet", true, nullptr, path},
        {"a folder that does not exist", true, "S", dir.filePath("no/such.xlsx").toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookPtr book(c.xml ? xlCreateXMLBook() : xlCreateBook());
        // A null name stands for a book with no sheet. The forbidden name "a[b]" is still accepted
        // here and written to; it is the save that refuses it.
        if (c.sheet)
            book->addSheet(c.sheet)->writeStr(0, 0, "new");
        EXPECT_FALSE(book->save(c.path.c_str()));
        EXPECT_STRNE(book->errorMessage(), "");
        // Reads the kept file in the missing-folder case too, where the save was aimed elsewhere.
        std::ifstream in(path);
        std::string old;
        in >> old;
        EXPECT_EQ(old, "old");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.xlsx"});  // no temporary left
}

TEST(WorkbookWrite, MergesAndSizesAreChecked)
{
    BookPtr book(xlCreateXMLBook());
    libxl::Sheet* s = book->addSheet("S");
    EXPECT_TRUE(s->setMerge(0, 1, 0, 1));
    // Rows and columns 1 to 2 share only the cell (1, 1) with the first merge, and one shared cell
    // is enough to refuse it.
    EXPECT_FALSE(s->setMerge(1, 2, 1, 2));  // overlaps
    EXPECT_FALSE(s->setMerge(3, 3, 3, 3));  // a single cell
    EXPECT_FALSE(s->setMerge(5, 4, 0, 1));  // reversed
    // Refused merges are not stored, so index 0 is still the first one, given back in the order
    // setMerge takes.
    EXPECT_EQ(s->mergeSize(), 1);
    int r0, r1, c0, c1;
    ASSERT_TRUE(s->merge(0, &r0, &r1, &c0, &c1));
    EXPECT_EQ(std::vector<int>({r0, r1, c0, c1}), std::vector<int>({0, 1, 0, 1}));
    EXPECT_FALSE(s->setCol(0, 0, 300));
    EXPECT_FALSE(s->setRow(0, -1));
    // A column whose width was never set reports -1 rather than a default width.
    EXPECT_EQ(s->colWidth(7), -1);
}

}  // namespace
