// The one implementation behind libxl.h: books, sheets, formats and fonts held
// in memory; the readers (.xlsx, .xls) fill them and the writer saves them.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "libxl.h"

namespace libxl::impl {

// A load or save that cannot go on; the message becomes errorMessage().
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every setter stores its value as passed, with no range check, so size_ and color_ can hold
// anything the caller gave.
class FontImpl final : public Font {
public:
    // A null name is stored as the empty string, because assigning a null char pointer to
    // std::string is undefined. The pointer from name() looks into name_, so it is good until the
    // next setName() or the end of the font.
    void setName(const char* n) override { name_ = n ? n : ""; }
    const char* name() const override { return name_.c_str(); }
    void setSize(int s) override { size_ = s; }
    int size() const override { return size_; }
    void setBold(bool b) override { bold_ = b; }
    bool bold() const override { return bold_; }
    void setItalic(bool i) override { italic_ = i; }
    bool italic() const override { return italic_; }
    // hasColor_ tells a chosen color from the default, which color() alone cannot: after
    // setColor(0) color() returns 0 just as it does on a new font, but hasColor_ is now true.
    void setColor(Color c) override { color_ = c; hasColor_ = true; }
    Color color() const override { return color_; }

    std::string name_ = "Calibri";
    int size_ = 11;
    bool bold_ = false, italic_ = false, hasColor_ = false;
    Color color_ = 0;
};

// Cells, columns and rows hold pointers to a format rather than copies, so a change made here
// later shows in whatever points at it.
class FormatImpl final : public Format {
public:
    void setFont(Font* f) override { font_ = f; }
    Font* font() const override { return font_; }
    void setNumFormat(int n) override { numFormat_ = n; }
    int numFormat() const override { return numFormat_; }
    void setAlignH(AlignH a) override { alignH_ = a; }
    AlignH alignH() const override { return alignH_; }
    void setAlignV(AlignV a) override { alignV_ = a; }
    AlignV alignV() const override { return alignV_; }
    void setWrap(bool w) override { wrap_ = w; }
    void setFillPattern(FillPattern p) override { fill_ = p; }
    FillPattern fillPattern() const override { return fill_; }
    void setPatternForegroundColor(Color c) override { fg_ = c; }
    Color patternForegroundColor() const override { return fg_; }
    // Sets the four sides in one go; a later call for one side overrides just that side.
    // setBorder(s) followed by setBorderTop(BORDERSTYLE_NONE) leaves left, right and bottom at s.
    void setBorder(BorderStyle s) override { left_ = right_ = top_ = bottom_ = s; }
    void setBorderLeft(BorderStyle s) override { left_ = s; }
    void setBorderRight(BorderStyle s) override { right_ = s; }
    void setBorderTop(BorderStyle s) override { top_ = s; }
    void setBorderBottom(BorderStyle s) override { bottom_ = s; }
    BorderStyle borderLeft() const override { return left_; }
    BorderStyle borderRight() const override { return right_; }
    BorderStyle borderTop() const override { return top_; }
    BorderStyle borderBottom() const override { return bottom_; }

    // Borrowed: the format does not delete it, so the font must live as long as the format does.
    // Null means that no font was set, and code using this field must test for it.
    Font* font_ = nullptr;
    int numFormat_ = NUMFORMAT_GENERAL;
    AlignH alignH_ = ALIGNH_GENERAL;
    AlignV alignV_ = ALIGNV_BOTTOM;
    bool wrap_ = false;
    FillPattern fill_ = FILLPATTERN_NONE;
    Color fg_ = 0xFFFFFF;
    BorderStyle left_ = BORDERSTYLE_NONE, right_ = BORDERSTYLE_NONE, top_ = BORDERSTYLE_NONE,
                bottom_ = BORDERSTYLE_NONE;
};

// The type decides which field counts: num for numbers and booleans, str for strings, neither for
// a blank or an error cell. The readers give a date no type of its own; it is a CELLTYPE_NUMBER
// with the serial in num and the date flag set.
struct CellRec {
    std::uint32_t row = 0;
    std::uint16_t col = 0;
    std::uint8_t type = CELLTYPE_EMPTY;
    bool date = false;
    double num = 0;            // number, boolean (1/0)
    // An index rather than a pointer, so it stays good while the string table grows and moves. The
    // default 0 is also a real index, so look at type before using it.
    std::uint32_t str = 0;     // index into the book's strings for a string cell
    FormatImpl* format = nullptr;
    // Packs the position into one integer that orders by row first, then by column: row 1, col 2
    // gives 65536 + 2 = 65538, above every column of row 0. The row is widened before the shift,
    // as a 32-bit shift would drop the top bits of rows from 65536 on.
    std::uint64_t key() const { return (std::uint64_t(row) << 16) | col; }
};

class BookImpl;

// Cells go into a flat vector in the order they come, and sorting waits until someone asks: add()
// sets dirty_, and the bounds getters and cells() call normalize() first. New code that reads
// cells_ or the bounds directly must do the same, or it can meet unsorted cells, duplicates and
// old bounds.
class SheetImpl final : public Sheet {
public:
    SheetImpl(BookImpl* book, std::string name) : book_(book), name_(std::move(name)) {}

    const char* name() const override;
    void setName(const char* n) override;
    int firstRow() const override { normalize(); return firstRow_; }
    int lastRow() const override { normalize(); return lastRow_; }
    int firstCol() const override { normalize(); return firstCol_; }
    int lastCol() const override { normalize(); return lastCol_; }
    bool nextCell(int* row, int* col) const override;
    CellType cellType(int row, int col) const override;
    bool isDate(int row, int col) const override;
    const char* readStr(int row, int col, Format** format) override;
    double readNum(int row, int col, Format** format) const override;
    bool readBool(int row, int col) const override;
    Format* cellFormat(int row, int col) const override;
    bool writeStr(int row, int col, const char* value, Format* format) override;
    bool writeNum(int row, int col, double value, Format* format) override;
    bool writeBool(int row, int col, bool value, Format* format) override;
    bool writeBlank(int row, int col, Format* format) override;
    bool setMerge(int rowFirst, int rowLast, int colFirst, int colLast) override;
    int mergeSize() const override { return int(merges_.size()); }
    bool merge(int index, int* rowFirst, int* rowLast, int* colFirst, int* colLast) const override;
    bool setCol(int colFirst, int colLast, double width, Format* format, bool hidden) override;
    double colWidth(int col) const override;
    bool setRow(int row, double height, Format* format, bool hidden) override;
    double rowHeight(int row) const override;

    // For the readers: append without checks of order (normalize sorts).
    void add(const CellRec& c) { cells_.push_back(c); dirty_ = true; }
    // Sorted by position, the last write of a cell kept, bounds computed.
    void normalize() const;
    const std::vector<CellRec>& cells() const { normalize(); return cells_; }

    struct ColInfo { double width; FormatImpl* format; bool hidden; };
    struct RowInfo { double height; FormatImpl* format; bool hidden; };
    struct Merge { int r0, r1, c0, c1; };
    const std::map<int, ColInfo>& cols() const { return cols_; }
    const std::map<int, RowInfo>& rows() const { return rows_; }
    const std::vector<Merge>& merges() const { return merges_; }
    const std::string& utf8Name() const { return name_; }

private:
    const CellRec* find(int row, int col) const;
    bool put(int row, int col, CellRec c, Format* format);

    BookImpl* book_;
    std::string name_;
    // Mutable because const getters must be able to sort. A call that looks read-only can
    // therefore rearrange this vector, which matters when two threads share one sheet.
    mutable std::vector<CellRec> cells_;
    mutable bool dirty_ = false;
    mutable int firstRow_ = 0, lastRow_ = 0, firstCol_ = 0, lastCol_ = 0;
    std::map<int, ColInfo> cols_;
    std::map<int, RowInfo> rows_;
    std::vector<Merge> merges_;
    std::string out_;  // readStr/name result in the book's text encoding
};

class BookImpl final : public Book {
public:
    BookImpl(bool xml, bool ansi) : xml_(xml), ansi_(ansi) {}

    bool load(const char* path) override;
    bool save(const char* path) override;
    int sheetCount() const override { return int(sheets_.size()); }
    Sheet* getSheet(int index) override;
    Sheet* addSheet(const char* name) override;
    Format* addFormat(Format* init) override;
    Font* addFont(Font* init) override;
    Color colorPack(int r, int g, int b) const override;
    void colorUnpack(Color c, int* r, int* g, int* b) const override;
    bool dateUnpack(double value, int* year, int* month, int* day, int* hour, int* min, int* sec,
                    int* msec) const override;
    double datePack(int year, int month, int day, int hour, int min, int sec, int msec) const override;
    const char* errorMessage() const override { return error_.c_str(); }
    void setLimits(const Limits& l) override { limits_ = l; }
    // The book must have been created with new. Its sheets, formats and fonts go with it, so
    // pointers taken from it are dead after this call, as is the text behind errorMessage().
    void release() override { delete this; }

    // Text across the interface: UTF-8 inside, the system code page for "A" books.
    std::string fromCaller(const char* s) const;
    std::string toCaller(const std::string& utf8) const;

    // For the readers.
    const Limits& limits() const { return limits_; }
    std::uint32_t addString(std::string s);
    // There is no bounds check: i must be below stringCount(). The reference may dangle after the
    // next addString(), as a growing vector moves its strings.
    const std::string& string(std::uint32_t i) const { return strings_[i]; }
    std::uint32_t stringCount() const { return std::uint32_t(strings_.size()); }
    SheetImpl* newSheet(std::string utf8Name);
    void countCells(std::uint64_t n);
    bool xml() const { return xml_; }

private:
    void clear();

    bool xml_, ansi_;
    Limits limits_;
    // Sheets, formats and fonts sit behind unique_ptr, so the raw pointers given out stay good
    // when these vectors grow.
    std::vector<std::unique_ptr<SheetImpl>> sheets_;
    std::vector<std::unique_ptr<FormatImpl>> formats_;
    std::vector<std::unique_ptr<FontImpl>> fonts_;
    std::vector<std::string> strings_;
    std::uint64_t textBytes_ = 0, cellCount_ = 0, memoryBytes_ = 0;
    void chargeMemory(std::uint64_t bytes);
    std::string error_;
};

// Readers: fill an empty book or throw Failure.
void readXlsx(BookImpl& book, const std::string& path);
void readXls(BookImpl& book, const std::string& path);
// Writer: throws Failure.
void writeXlsx(const BookImpl& book, const std::string& path);

// Calendar helpers shared by the readers (serials are days since 1899-12-30).
double serialFromParts(int year, int month, int day, int hour, int min, double sec);
// Serial of an ISO 8601 date or date-time text ("2024-03-05", "2024-03-05T09:05:00",
// "09:05:00"); false when the text is not one.
bool serialFromIso(const std::string& text, double* serial);
// Whether a number format code shows a date or a time.
bool isDateFormatCode(const std::string& code);
bool isBuiltinDateFormat(int id);

}  // namespace libxl::impl
