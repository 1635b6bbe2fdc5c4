// Workbook access in the LibXL style: a Book holds sheets, a Sheet holds cells
// addressed by 0-based row and column.
//
// Books. xlCreateXMLBook* makes an .xlsx book, xlCreateBook* an .xls book; the
// callers choose by the file name. The "W" forms take and return text as UTF-8,
// the "A" forms in the system code page (GBK), paths included; a book without
// a letter is a "W" book. A book is freed with release(); its sheets, formats
// and fonts belong to it and die with it.
//
// Reading. load() reads .xlsx through our own zip and XML reader and .xls
// through freexl, and returns false with errorMessage() set when the file
// cannot be read (missing, not a workbook, over a limit). Cells are read into
// memory when the book loads; nothing of the file stays open. Limits guard
// against hostile files (a zip bomb, a huge string table, deep XML, a sheet
// dimension far beyond its cells): an input over a limit is refused at once,
// never allocated for; the defaults are far above real workbooks.
//
// Sheets. firstRow()/firstCol() are the first used row and column,
// lastRow()/lastCol() one past the last (exclusive); an empty sheet gives
// 0, 0, 0, 0; nextCell() walks the used cells alone. A number cell reads as an empty string (readStr gives nullptr)
// and its number; a text cell as its string and 0. isDate() tells a number
// whose format is a date or time format; Book::dateUnpack turns its serial
// (days since 1899-12-30, fractions for the time) into calendar parts.
// Strings returned by readStr/name/errorMessage stay valid until the next call
// of that function on the same object or until the book is released.
//
// Writing (.xlsx books only). addSheet, write* with an optional shared Format,
// setMerge, setCol (widths in character units), setRow (heights in points);
// save() writes the whole book through libxlsxwriter under a temporary name
// beside the target and renames it over the target only when complete.
//
// Threads: one book is used by one thread at a time; books are independent.
#pragma once

#include <cstdint>

namespace libxl {

enum CellType { CELLTYPE_EMPTY, CELLTYPE_NUMBER, CELLTYPE_STRING, CELLTYPE_BOOLEAN, CELLTYPE_BLANK, CELLTYPE_ERROR };

// Number formats (built-in ids as workbooks store them).
enum NumFormat {
    NUMFORMAT_GENERAL = 0,
    NUMFORMAT_NUMBER = 1,
    NUMFORMAT_NUMBER_D2 = 2,
    NUMFORMAT_DATE = 14,
    NUMFORMAT_CUSTOM_HMM = 20,
    NUMFORMAT_CUSTOM_MDYYYY_HMM = 22,
    NUMFORMAT_TEXT = 49
};
enum AlignH { ALIGNH_GENERAL, ALIGNH_LEFT, ALIGNH_CENTER, ALIGNH_RIGHT };
enum AlignV { ALIGNV_TOP, ALIGNV_CENTER, ALIGNV_BOTTOM };
enum BorderStyle { BORDERSTYLE_NONE, BORDERSTYLE_THIN, BORDERSTYLE_MEDIUM, BORDERSTYLE_DASHED, BORDERSTYLE_THICK = 5, BORDERSTYLE_DOUBLE = 6 };
enum FillPattern { FILLPATTERN_NONE, FILLPATTERN_SOLID };

// Colours are 0xRRGGBB (Book::colorPack).
using Color = std::uint32_t;

// Bounds on what a load may take; a file that needs more is refused.
struct Limits {
    std::uint64_t maxFileBytes = 2ull << 30;      // the workbook file itself
    std::uint64_t maxPartBytes = 4ull << 30;      // one inflated .xlsx part (a zip bomb stops here)
    std::uint64_t maxInflateRatio = 200;          // inflated / compressed bytes of one part
    std::uint64_t maxCells = 100'000'000;         // cells with a value, all sheets together
    std::uint64_t maxStrings = 50'000'000;        // entries of the shared-string table
    std::uint64_t maxTextBytes = 2ull << 30;      // all strings together
    // What the loaded cells and strings may hold in memory together,
    // counted as they are read (a cell at its worst: its share of the
    // sheet's growing table and of the sort that orders it)
    std::uint64_t maxMemoryBytes = 320ull << 20;
    int maxDepth = 64;                            // XML element nesting
};

class Font {
public:
    virtual ~Font() = default;
    virtual void setName(const char* name) = 0;
    virtual const char* name() const = 0;
    virtual void setSize(int points) = 0;
    virtual int size() const = 0;
    virtual void setBold(bool bold) = 0;
    virtual bool bold() const = 0;
    virtual void setItalic(bool italic) = 0;
    virtual bool italic() const = 0;
    virtual void setColor(Color c) = 0;
    virtual Color color() const = 0;
};

// One format may serve any number of cells; changing it changes them all.
class Format {
public:
    virtual ~Format() = default;
    virtual void setFont(Font* font) = 0;
    virtual Font* font() const = 0;
    virtual void setNumFormat(int numFormat) = 0;
    virtual int numFormat() const = 0;
    virtual void setAlignH(AlignH a) = 0;
    virtual AlignH alignH() const = 0;
    virtual void setAlignV(AlignV a) = 0;
    virtual AlignV alignV() const = 0;
    virtual void setWrap(bool wrap) = 0;
    virtual void setFillPattern(FillPattern p) = 0;
    virtual FillPattern fillPattern() const = 0;
    virtual void setPatternForegroundColor(Color c) = 0;
    virtual Color patternForegroundColor() const = 0;
    // All four sides at once, or one side.
    virtual void setBorder(BorderStyle style) = 0;
    virtual void setBorderLeft(BorderStyle style) = 0;
    virtual void setBorderRight(BorderStyle style) = 0;
    virtual void setBorderTop(BorderStyle style) = 0;
    virtual void setBorderBottom(BorderStyle style) = 0;
    virtual BorderStyle borderLeft() const = 0;
    virtual BorderStyle borderRight() const = 0;
    virtual BorderStyle borderTop() const = 0;
    virtual BorderStyle borderBottom() const = 0;
};

class Sheet {
public:
    virtual ~Sheet() = default;
    virtual const char* name() const = 0;
    virtual void setName(const char* name) = 0;

    virtual int firstRow() const = 0;
    virtual int lastRow() const = 0;  // exclusive
    virtual int firstCol() const = 0;
    virtual int lastCol() const = 0;  // exclusive
    // Walks the cells that hold a value (not empty, not blank) in row order,
    // then column order, in time of the cells the sheet holds rather than of
    // its bounds: the first such cell at or after (*row, *col) goes into
    // *row and *col; false when there is none.
    virtual bool nextCell(int* row, int* col) const = 0;

    virtual CellType cellType(int row, int col) const = 0;
    virtual bool isDate(int row, int col) const = 0;
    // Text of a string cell (also a formula's cached text); nullptr for any other cell.
    virtual const char* readStr(int row, int col, Format** format = nullptr) = 0;
    // Number of a number cell (1/0 for a boolean); 0 for any other cell.
    virtual double readNum(int row, int col, Format** format = nullptr) const = 0;
    virtual bool readBool(int row, int col) const = 0;
    virtual Format* cellFormat(int row, int col) const = 0;

    // Writing; false for a row or column outside the sheet (1,048,576 x 16,384).
    virtual bool writeStr(int row, int col, const char* value, Format* format = nullptr) = 0;
    virtual bool writeNum(int row, int col, double value, Format* format = nullptr) = 0;
    virtual bool writeBool(int row, int col, bool value, Format* format = nullptr) = 0;
    virtual bool writeBlank(int row, int col, Format* format) = 0;
    // Merges rowFirst..rowLast x colFirst..colLast (inclusive); the first cell's value shows.
    virtual bool setMerge(int rowFirst, int rowLast, int colFirst, int colLast) = 0;
    virtual int mergeSize() const = 0;
    virtual bool merge(int index, int* rowFirst, int* rowLast, int* colFirst, int* colLast) const = 0;
    // Width in characters of the default font.
    virtual bool setCol(int colFirst, int colLast, double width, Format* format = nullptr, bool hidden = false) = 0;
    virtual double colWidth(int col) const = 0;  // -1 when never set
    // Height in points.
    virtual bool setRow(int row, double height, Format* format = nullptr, bool hidden = false) = 0;
    virtual double rowHeight(int row) const = 0;  // -1 when never set
};

class Book {
public:
    virtual ~Book() = default;
    virtual bool load(const char* path) = 0;
    virtual bool save(const char* path) = 0;
    virtual int sheetCount() const = 0;
    virtual Sheet* getSheet(int index) = 0;  // nullptr outside 0..sheetCount()-1
    virtual Sheet* addSheet(const char* name) = 0;
    virtual Format* addFormat(Format* initFormat = nullptr) = 0;
    virtual Font* addFont(Font* initFont = nullptr) = 0;
    virtual Color colorPack(int red, int green, int blue) const = 0;
    virtual void colorUnpack(Color c, int* red, int* green, int* blue) const = 0;
    // Serial date (days since 1899-12-30; a 1904 book's serials are converted when
    // it loads) into its parts; false for a serial below 0 or beyond the year 9999.
    virtual bool dateUnpack(double value, int* year, int* month, int* day, int* hour = nullptr,
                            int* min = nullptr, int* sec = nullptr, int* msec = nullptr) const = 0;
    virtual double datePack(int year, int month, int day, int hour = 0, int min = 0, int sec = 0, int msec = 0) const = 0;
    virtual const char* errorMessage() const = 0;
    virtual void setLimits(const Limits& limits) = 0;
    virtual void release() = 0;
};

}  // namespace libxl

libxl::Book* xlCreateBook();
libxl::Book* xlCreateXMLBook();
libxl::Book* xlCreateBookW();
libxl::Book* xlCreateXMLBookW();
libxl::Book* xlCreateBookA();
libxl::Book* xlCreateXMLBookA();
