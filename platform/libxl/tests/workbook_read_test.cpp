/*
 * Checks the reading side of the library: workbooks are built in a temporary folder or taken from
 * a fixture, loaded through a book object, and compared cell by cell with known results. Two
 * judges are used: a fixed table of expected texts, and openpyxl's own reading of the same file.
 * Both sides of the openpyxl comparison are first turned into "kind:value" strings, so one
 * equality covers type and value. Rows and columns count from 0, and the last row and column are
 * one past the used range. Further tests cover code pages, failed loads, date arithmetic, format
 * codes and hand-written sheet XML.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>

#include "book_impl.h"
#include "book_ptr.h"
#include "libxl.h"
#include "testsupport/data_oracles.h"
#include "testsupport/workbook_files.h"

namespace {

// What the data-source callers make of a cell: its text, the number's text, or
// "%d-%02d-%02d" / "%02d:%02d" for a date cell (year 0 means a time alone).
std::string callerText(libxl::Book* book, libxl::Sheet* s, int r, int c)
{
    // A null result means the cell holds no string, so a text cell is settled here and the number
    // path is reached only by other types.
    if (const char* t = s->readStr(r, c))
        return t;
    // Blank, boolean and error cells all come out as an empty text, like a cell that does not
    // exist.
    if (s->cellType(r, c) != libxl::CELLTYPE_NUMBER)
        return "";
    const double v = s->readNum(r, c);
    if (s->isDate(r, c)) {
        int y, m, d, h, mi, sec;
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function
        // returning a string does not allow.
        EXPECT_TRUE(book->dateUnpack(v, &y, &m, &d, &h, &mi, &sec));
        char buf[32];
        // For example 45356 gives "2024-03-05", while 0.378472... has year 0 and gives "09:05".
        if (y != 0)
            std::snprintf(buf, sizeof buf, "%d-%02d-%02d", y, m, d);
        else
            std::snprintf(buf, sizeof buf, "%02d:%02d", h, mi);
        return buf;
    }
    char buf[32];
    // Fifteen significant digits hide binary rounding: 0.1 prints as "0.1", where seventeen digits
    // would print 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Holds for a book of any format made from the shared table. An ASSERT that fails in here leaves
// only this function, so the calling test goes on with its next statement.
void expectTable(libxl::Book* book, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_GE(book->sheetCount(), 2);
    libxl::Sheet* s = book->getSheet(0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name(), "数据");
    EXPECT_EQ(s->firstRow(), 1);
    // The upper bounds are exclusive: rows 1 to 4 and columns 2 to 5 are in use, so a loop over
    // the sheet must run with "<".
    EXPECT_EQ(s->lastRow(), 5);
    EXPECT_EQ(s->firstCol(), 2);
    EXPECT_EQ(s->lastCol(), 6);
    for (const wbtest::Expect& e : wbtest::table()) {
        SCOPED_TRACE(std::to_string(e.row) + "," + std::to_string(e.col));
        EXPECT_EQ(callerText(book, s, e.row, e.col), e.text);
        const bool text = e.kind == 's';
        EXPECT_EQ(s->cellType(e.row, e.col), text ? libxl::CELLTYPE_STRING : libxl::CELLTYPE_NUMBER);
        // Kinds 'D' and 't' are the date cells. They are still of number type, and only isDate
        // tells them from plain numbers.
        EXPECT_EQ(s->isDate(e.row, e.col), e.kind == 'D' || e.kind == 't');
        if (!text) {
            EXPECT_EQ(s->readStr(e.row, e.col), nullptr);  // a number cell gives no string
        }
    }
    // Row 3 lies inside the used range, so a caller that walks the range must expect cells that
    // are not there.
    for (int c = 2; c < 6; ++c)  // the empty middle row
        EXPECT_EQ(s->cellType(3, c), libxl::CELLTYPE_EMPTY);
    // A cell just left of the range, a negative row and a row beyond the sheet limit all answer
    // "empty" rather than failing.
    EXPECT_EQ(s->cellType(1, 1), libxl::CELLTYPE_EMPTY);
    EXPECT_EQ(s->cellType(-1, 0), libxl::CELLTYPE_EMPTY);
    EXPECT_EQ(s->cellType(2000000, 0), libxl::CELLTYPE_EMPTY);
    EXPECT_STREQ(book->getSheet(1)->name(), "Second");
    EXPECT_STREQ(book->getSheet(1)->readStr(0, 0), "x");
    // Together with the count check at the top this pins the book to exactly two sheets; an index
    // outside 0 and 1 gives null.
    EXPECT_EQ(book->getSheet(2), nullptr);
    EXPECT_EQ(book->getSheet(-1), nullptr);
}

// openpyxl's reading of a cell, in our terms.
std::string ourKindAndValue(libxl::Book* book, libxl::Sheet* s, int r, int c, char oracleKind)
{
    // The type has to be asked first, because it decides which read call is valid. Blank and error
    // cells fall to the default and give "empty".
    switch (s->cellType(r, c)) {
    case libxl::CELLTYPE_STRING: return std::string("s:") + s->readStr(r, c);
    case libxl::CELLTYPE_BOOLEAN: return std::string("b:") + (s->readBool(r, c) ? "True" : "False");
    case libxl::CELLTYPE_NUMBER: {
        const double v = s->readNum(r, c);
        if (!s->isDate(r, c)) {
            char buf[40];
            // Seventeen digits are enough to tell any two different doubles apart, so equal texts
            // mean equal numbers. The oracle side must use the same format.
            std::snprintf(buf, sizeof buf, "%.17g", v);
            return std::string("n:") + buf;
        }
        int y, m, d, h, mi, sec;
        book->dateUnpack(v, &y, &m, &d, &h, &mi, &sec);
        char buf[40];
        // The oracle's kind also picks the form: a cell openpyxl calls a time is compared by its
        // clock part alone, even if our unpacking gives it a year.
        if (oracleKind == 't' || y == 0)
            std::snprintf(buf, sizeof buf, "t:%02d:%02d:%02d", h, mi, sec);
        else
            std::snprintf(buf, sizeof buf, "d:%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, h, mi, sec);
        return buf;
    }
    default: return "empty";
    }
}

std::string oracleKindAndValue(const testsupport::OracleCell& c)
{
    // The oracle's number arrives as text and is printed again in our format, so "6.0" and "6"
    // both become "n:6". Other kinds are compared as they stand.
    if (c.kind == 'n') {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", std::stod(c.value));
        return std::string("n:") + buf;
    }
    return std::string(1, c.kind) + ":" + c.value;
}

// Compares in both directions: the count finds cells only we have, the loop finds cells only
// openpyxl has or that differ.
void expectSameAsOpenpyxl(libxl::Book* book, const std::string& path)
{
    std::string err;
    const auto cells = testsupport::openpyxlCells(path, &err);
    ASSERT_TRUE(err.empty()) << err;
    // Without this an oracle that returned nothing would let the loop below pass without comparing
    // a cell.
    ASSERT_FALSE(cells.empty());
    std::map<std::string, libxl::Sheet*> sheets;
    size_t ours = 0;
    for (int i = 0; i < book->sheetCount(); ++i) {
        libxl::Sheet* s = book->getSheet(i);
        // openpyxl's cells name their sheet, so the sheets are looked up by name and not by index.
        sheets[s->name()] = s;
        for (int r = s->firstRow(); r < s->lastRow(); ++r)
            for (int c = s->firstCol(); c < s->lastCol(); ++c)
                ours += s->cellType(r, c) != libxl::CELLTYPE_EMPTY && s->cellType(r, c) != libxl::CELLTYPE_BLANK;
    }
    EXPECT_EQ(ours, cells.size());
    for (const auto& c : cells) {
        SCOPED_TRACE(c.sheet + " " + std::to_string(c.row) + "," + std::to_string(c.col));
        // Must come before the lookup below: operator[] on a missing name would insert a null
        // sheet, which would then be dereferenced.
        ASSERT_TRUE(sheets.count(c.sheet));
        EXPECT_EQ(ourKindAndValue(book, sheets[c.sheet], c.row, c.col, c.kind), oracleKindAndValue(c));
    }
}

// Runs the same expectations over both ways an .xlsx stores text, in the shared string table and
// inside the cells, since a caller must not see the difference.
TEST(WorkbookRead, XlsxByLibxlsxwriterMatchesTableAndOpenpyxl)
{
    QTemporaryDir dir;
    for (bool inlineStrings : {false, true}) {
        const std::string path = dir.filePath(inlineStrings ? "inline.xlsx" : "shared.xlsx").toStdString();
        ASSERT_TRUE(wbtest::writeTableXlsx(path, inlineStrings));
        BookPtr book(xlCreateXMLBookW());
        ASSERT_TRUE(book->load(path.c_str())) << book->errorMessage();
        expectTable(book.b, path);
        libxl::Sheet* s2 = book->getSheet(1);
        EXPECT_EQ(s2->cellType(1, 0), libxl::CELLTYPE_BOOLEAN);
        EXPECT_TRUE(s2->readBool(1, 0));
        EXPECT_EQ(s2->readNum(1, 1), 6);           // a formula's cached number
        EXPECT_STREQ(s2->readStr(1, 2), "ab");     // a formula's cached text
        expectSameAsOpenpyxl(book.b, path);
    }
}

// Only the table judges this file, as openpyxl does not read the .xls format.
TEST(WorkbookRead, XlsBySsconvertMatchesTable)
{
    BookPtr book(xlCreateBookW());
    const std::string path = std::string(TAVIK_TEST_DIR) + "/fixtures/gnumeric.xls";
    ASSERT_TRUE(book->load(path.c_str())) << book->errorMessage();
    expectTable(book.b, path);
}

TEST(WorkbookRead, EightBitBooksSpeakTheSystemCodePage)
{
    QTemporaryDir dir;
    // A path with Chinese characters, given and returned in GBK.
    const std::string utf8Path = dir.filePath("表.xlsx").toStdString();
    ASSERT_TRUE(wbtest::writeTableXlsx(utf8Path, false));
    // The file was made under its UTF-8 name, so the load succeeds only if these bytes are
    // converted first. The hex escape ends at the dot; a following letter from a to f would be
    // taken into it.
    const std::string gbkPath = dir.filePath("").toStdString() + "/\xB1\xED.xlsx";  // 表 in GBK
    BookPtr book(xlCreateXMLBookA());
    ASSERT_TRUE(book->load(gbkPath.c_str())) << book->errorMessage();
    EXPECT_STREQ(book->getSheet(0)->name(), "\xCA\xFD\xBE\xDD");        // 数据
    EXPECT_STREQ(book->getSheet(0)->readStr(2, 2), "\xC6\xBB\xB9\xFB");  // 苹果
}

// Each case pairs a kind of book with a path it must refuse and a piece of the expected message.
// Only a piece is searched for, so the message may carry more detail.
TEST(WorkbookRead, FailedLoadsSayWhyAndHoldNothing)
{
    QTemporaryDir dir;
    const std::string xlsx = dir.filePath("t.xlsx").toStdString();
    ASSERT_TRUE(wbtest::writeTableXlsx(xlsx, false));
    const std::string notZip = dir.filePath("text.xlsx").toStdString();
    std::FILE* f = std::fopen(notZip.c_str(), "w");
    std::fputs("name,count\n", f);
    std::fclose(f);
    struct Case {
        bool xml;
        std::string path;
        const char* says;
    } cases[] = {
        {true, dir.filePath("missing.xlsx").toStdString(), "cannot open"},
        {true, dir.path().toStdString(), "not a regular file"},
        {true, notZip, "not a zip"},
        {false, xlsx, "not a readable .xls"},  // an .xlsx given to an .xls book
        {false, notZip, "not a readable .xls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        BookPtr book(c.xml ? xlCreateXMLBook() : xlCreateBook());
        EXPECT_FALSE(book->load(c.path.c_str()));
        EXPECT_NE(std::string(book->errorMessage()).find(c.says), std::string::npos) << book->errorMessage();
        EXPECT_EQ(book->sheetCount(), 0);
    }
    // A book that loaded once and then fails holds none of the old sheets.
    BookPtr book(xlCreateXMLBook());
    ASSERT_TRUE(book->load(xlsx.c_str()));
    EXPECT_FALSE(book->load(notZip.c_str()));
    EXPECT_EQ(book->sheetCount(), 0);
}

// The whole part of a serial counts days, with 1 as 1900-01-01, and the fraction is the time of
// day: .5 is 12:00, and 0.999305... of 1440 minutes is minute 1439, or 23:59.
TEST(WorkbookRead, DatesUnpackAsSpreadsheetsCountThem)
{
    BookPtr book(xlCreateXMLBook());
    struct Case {
        double serial;
        int y, m, d, h, mi, s;
    } cases[] = {
        {45356, 2024, 3, 5, 0, 0, 0},
        {45356.5, 2024, 3, 5, 12, 0, 0},
        {36525.999305555555, 1999, 12, 31, 23, 59, 0},
        {0.37847222222222221, 0, 0, 0, 9, 5, 0},  // a time alone has no date parts
        {1, 1900, 1, 1, 0, 0, 0},
        {59, 1900, 2, 28, 0, 0, 0},
        {60, 1900, 2, 29, 0, 0, 0},               // the day spreadsheets count that never was
        {61, 1900, 3, 1, 0, 0, 0},
        {0.9999999999, 1900, 1, 1, 0, 0, 0},      // rounds up to the next day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        int y, m, d, h, mi, s;
        ASSERT_TRUE(book->dateUnpack(c.serial, &y, &m, &d, &h, &mi, &s));
        EXPECT_EQ(std::vector<int>({y, m, d, h, mi, s}), std::vector<int>({c.y, c.m, c.d, c.h, c.mi, c.s}));
        // Packing takes only a date, so it is checked for whole serials that have one. Serial 60
        // is left out because its date is not in the calendar.
        if (c.y != 0 && c.serial == std::floor(c.serial) && c.serial != 60) {
            EXPECT_EQ(book->datePack(c.y, c.m, c.d), c.serial);
        }
    }
    int y;
    // One variable serves for all the outputs because only the result counts here. NaN needs its
    // own case: it compares false with any bound, so a plain range check can let it through.
    EXPECT_FALSE(book->dateUnpack(-1, &y, &y, &y));
    EXPECT_FALSE(book->dateUnpack(1e12, &y, &y, &y));
    EXPECT_FALSE(book->dateUnpack(std::nan(""), &y, &y, &y));
}

// Date letters count only where they are format symbols. The d of [Red], the quoted "day" and the
// escaped h are not, while [h] is elapsed hours and does count.
TEST(WorkbookRead, DateFormatCodes)
{
    struct Case {
        const char* code;
        bool date;
    } cases[] = {
        {"yyyy-mm-dd", true}, {"hh:mm", true}, {"m/d/yy h:mm", true}, {"[h]:mm:ss", true},
        {"yyyy\"年\"m\"月\"d\"日\"", true}, {"[$-804]yyyy/m/d", true},
        {"General", false}, {"0.00", false}, {"0.00E+00", false}, {"[Red]0.00", false},
        {"#,##0;[Red]-#,##0", false}, {"\"day\"0", false}, {"0\\h", false}, {"_-* #,##0_-", false}, {"@", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(libxl::impl::isDateFormatCode(c.code), c.date) << c.code;
    // Built-in formats are known by number alone, with no code in the file to examine: 14 is a
    // date and 20 a time, but 49 is text and 0 is General.
    EXPECT_TRUE(libxl::impl::isBuiltinDateFormat(14));
    EXPECT_TRUE(libxl::impl::isBuiltinDateFormat(20));
    EXPECT_FALSE(libxl::impl::isBuiltinDateFormat(49));
    EXPECT_FALSE(libxl::impl::isBuiltinDateFormat(0));
}

TEST(WorkbookRead, RawSheetForms)
{
    // Cells without references, rich and phonetic text, a custom date format,
    // a 1904 book, an ISO date cell and an error cell: forms other writers use.
    QTemporaryDir dir;
    const std::string path = dir.filePath("raw.xlsx").toStdString();
    // The cells carry no reference, so they take columns 0 to 5 in order, and row "2" is index 1.
    // The string table declares a count far above its two entries, which must not stop the load.
    auto parts = wbtest::minimalBook(
        {"", wbtest::sheetXml(R"(<row r="2"><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c s="1"><v>1</v></c>)"
                              R"(<c t="d"><v>2024-03-05T09:05:00</v></c><c t="e"><v>#N/A</v></c>)"
                              R"(<c t="inlineStr"><is><r><t>in</t></r><r><t xml:space="preserve"> line</t></r></is></c></row>)"),
         {}},
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4294967295" uniqueCount="2">)"
        R"(<si><r><t>ri</t></r><r><t>ch</t></r></si><si><t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh></si></sst>)");
    // A cell's style number indexes cellXfs alone, so s="1" means format 164, a date. Counting the
    // xf of cellStyleXfs too would land on format 0, and the isDate check below would fail.
    parts.push_back({"xl/styles.xml",
                     R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1">)"
                     R"(<numFmt numFmtId="164" formatCode="d&quot;日&quot;"/></numFmts><cellStyleXfs><xf numFmtId="14"/></cellStyleXfs>)"
                     R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)",
                     {}});
    parts[1].content.insert(parts[1].content.find("<sheets>"), "<workbookPr date1904=\"1\"/>");
    ASSERT_TRUE(wbtest::writeZip(path, parts));
    BookPtr book(xlCreateXMLBook());
    ASSERT_TRUE(book->load(path.c_str())) << book->errorMessage();
    libxl::Sheet* s = book->getSheet(0);
    EXPECT_STREQ(s->name(), "S");
    EXPECT_STREQ(s->readStr(1, 0), "rich");
    EXPECT_STREQ(s->readStr(1, 1), "東京");  // the phonetic reading is not part of the text
    ASSERT_TRUE(s->isDate(1, 2));
    int y, m, d, h, mi;
    book->dateUnpack(s->readNum(1, 2), &y, &m, &d);
    // Day 0 of such a book is 1904-01-01, so the stored 1 is the second of January.
    EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({1904, 1, 2}));  // day 1 of a 1904 book
    ASSERT_TRUE(s->isDate(1, 3));
    // The cell holds ISO text but is read as a number, which must unpack to the same moment
    // although the book counts from 1904.
    book->dateUnpack(s->readNum(1, 3), &y, &m, &d, &h, &mi);
    EXPECT_EQ(std::vector<int>({y, m, d, h, mi}), std::vector<int>({2024, 3, 5, 9, 5}));
    EXPECT_EQ(s->cellType(1, 4), libxl::CELLTYPE_ERROR);
    // The two runs are joined, and the leading space of the second survives.
    EXPECT_STREQ(s->readStr(1, 5), "in line");
    EXPECT_EQ(s->firstCol(), 0);
    EXPECT_EQ(s->lastCol(), 6);
}

}  // namespace
