/*
 * Holds a workbook in memory and converts text and dates at its edges. Loading checks the file,
 * then hands the book to the .xlsx or .xls reader; saving hands it to the .xlsx writer. Cells lie
 * in one table per sheet: writes append to it, and the first lookup afterwards sorts it and drops
 * overwritten records. A string cell holds only an index into the book's string table, so a sheet
 * depends on its book. Text is kept as UTF-8 and converted on the way in and out for GBK books,
 * and errors inside load and save become a false result with a message.
 */
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "book_impl.h"

namespace libxl::impl {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

// Every row and column passes this test before it is narrowed to the 32 and 16 bits of a cell
// record. Without it, column 65536 would wrap to 0 and hit the wrong cell.
bool inSheet(int row, int col) { return row >= 0 && row < kMaxRows && col >= 0 && col < kMaxCols; }

// Runs iconv over the input until no byte is left, growing the output on demand and putting "?"
// where a character fails. If the system has no such conversion, the input comes back unchanged.
std::string convert(const std::string& in, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return in;
    std::string out;
    // Twice the input is a first guess that covers GBK to UTF-8, where two bytes usually become
    // three. The buffer is cut to the bytes written at the end.
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t done = 0;
    while (srcLeft > 0) {
        // Taken afresh on each pass, because a resize may move the buffer and leave an old pointer
        // dangling.
        char* dst = out.data() + done;
        size_t dstLeft = out.size() - done;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        done = out.size() - dstLeft;
        if (r != size_t(-1))
            continue;
        // A full buffer loses nothing: iconv has already moved src past what it converted, so the
        // loop goes on from there with twice the room.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // A character the target cannot hold, or broken input: "?" as the
            // system's narrow conversion gives.
            if (done + 1 > out.size())
                out.resize(out.size() * 2);
            out[done++] = '?';
            ++src;
            --srcLeft;
            // Skips the rest of a UTF-8 character, whose continuation bytes look like 10xxxxxx, so
            // that a three-byte character gives one "?" and not three. Other encodings skip a
            // single byte.
            while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80 && !std::strcmp(from, "UTF-8")) {
                ++src;
                --srcLeft;
            }
        }
    }
    iconv_close(cd);
    out.resize(done);
    return out;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the year before and the
    // leap day comes last, where it shifts no other month.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. For 1899-12-30 the
    // era is 4, yoe 299, doy 304 and doe 109511, which gives 584388 + 109511 - 719468 = -25569.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil, by the same eras and March-based years: -25569 becomes 693899, era
// 4, day 304 of year 299 in it, and so 1899-12-30.
void civilFromDays(long long z, int* y, int* m, int* d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned dd = doy - (153 * mp + 2) / 5 + 1;
    const unsigned mm = mp < 10 ? mp + 3 : mp - 9;
    *y = int(yy + (mm <= 2));
    *m = int(mm);
    *d = int(dd);
}

// Serial 0 of a workbook, as days from 1970: -25569. Adding it to a serial gives the day number
// civilFromDays takes.
const long long kEpoch = daysFromCivil(1899, 12, 30);

}  // namespace

double serialFromParts(int year, int month, int day, int hour, int min, double sec)
{
    double days = 0;
    // All three date parts at zero mean a time without a date, and the result is then only the
    // fraction of a day: 06:00 gives 0.25.
    if (year != 0 || month != 0 || day != 0)
        days = double(daysFromCivil(year, unsigned(month), unsigned(day)) - kEpoch);
    return days + (hour * 3600.0 + min * 60.0 + sec) / 86400.0;
}

bool serialFromIso(const std::string& t, double* serial)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    int n = 0;
    // The %n stores how many characters were read and does not add to the count returned, so 3
    // means that year, month and day were all found.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &n) == 3) {
        if (mo < 1 || mo > 12 || d < 1 || d > 31)
            return false;
        // The time is optional, and parts that are absent stay 0. "2024-01-02T06:00:00" gives
        // 45293.25, and the date alone 45293.
        const char* rest = t.c_str() + n;
        if (*rest == 'T' || *rest == ' ')
            std::sscanf(rest + 1, "%2d:%2d:%lf", &h, &mi, &s);
        *serial = serialFromParts(y, mo, d, h, mi, s);
        return true;
    }
    // Two matches are enough, so "12:30" is accepted with seconds left at 0.
    if (std::sscanf(t.c_str(), "%2d:%2d:%lf", &h, &mi, &s) >= 2) {
        *serial = serialFromParts(0, 0, 0, h, mi, s);
        return true;
    }
    return false;
}

// Ids are those of NumFormat: 14 (NUMFORMAT_DATE), 20 and 22 fall in the first range, while 49
// (NUMFORMAT_TEXT) lies between two ranges and is no date.
bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58) || (id >= 71 && id <= 81);
}

// Scans for the first letter that stands for a date or time part. "yyyy-mm-dd" is decided at its
// first character; 0.00" m" is no date, because the quoted m is jumped over.
bool isDateFormatCode(const std::string& code)
{
    // Only the first section (positive numbers) counts; quoted text, escaped
    // characters, fill and padding characters and [colour]/[condition] parts
    // are not codes. [h], [mm], [ss] (elapsed time) are.
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';')
            return false;
        if (c == '"') {
            const size_t e = code.find('"', i + 1);
            if (e == std::string::npos)
                return false;
            i = e;
            continue;
        }
        if (c == '\\' || c == '_' || c == '*') {
            ++i;
            continue;
        }
        if (c == '[') {
            const size_t e = code.find(']', i + 1);
            if (e == std::string::npos)
                return false;
            // Brackets count only if they hold nothing but h, m or s: "[h]:mm" is a time, while
            // "[Red]0" has its bracket skipped and ends as a plain number.
            const std::string inner = code.substr(i + 1, e - i - 1);
            if (!inner.empty() && std::all_of(inner.begin(), inner.end(), [](char x) {
                    return x == 'h' || x == 'H' || x == 'm' || x == 'M' || x == 's' || x == 'S';
                }))
                return true;
            i = e;
            continue;
        }
        switch (c) {
        case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
        case 'h': case 'H': case 's': case 'S':
            return true;
        default:
            break;
        }
    }
    return false;
}

// ---- Sheet ----

const char* SheetImpl::name() const
{
    auto* self = const_cast<SheetImpl*>(this);
    self->out_ = book_->toCaller(name_);
    return out_.c_str();
}

void SheetImpl::setName(const char* n) { name_ = book_->fromCaller(n); }

// Brings the cell table into the state that lookups need: sorted by key, one record for each cell,
// bounds up to date. It runs only after a write, so alternating writes and lookups sorts the whole
// table again each time.
void SheetImpl::normalize() const
{
    if (!dirty_)
        return;
    dirty_ = false;
    // The sort has to be stable: records of the same cell must stay in the order they were
    // written, or the pass below could keep an older value.
    std::stable_sort(cells_.begin(), cells_.end(),
                     [](const CellRec& a, const CellRec& b) { return a.key() < b.key(); });
    // Of several writes to one cell, the last one holds.
    size_t out = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (out > 0 && cells_[out - 1].key() == cells_[i].key())
            cells_[out - 1] = cells_[i];
        else
            cells_[out++] = cells_[i];
    }
    cells_.resize(out);
    bool any = false;
    // Bounds come from cells with a value alone, so a formatted blank does not widen them. As the
    // records are in row order, the first one met gives the first row and the latest one the last
    // row.
    for (const CellRec& c : cells_) {
        if (c.type == CELLTYPE_EMPTY || c.type == CELLTYPE_BLANK)
            continue;
        if (!any) {
            firstRow_ = int(c.row);
            firstCol_ = lastCol_ = c.col;
            any = true;
        }
        firstCol_ = std::min(firstCol_, int(c.col));
        lastCol_ = std::max(lastCol_, int(c.col));
        lastRow_ = int(c.row);
    }
    if (any) {
        // Turns the last used row and column into exclusive ends: a single value at row 2, column
        // 3 gives rows 2 to 3 and columns 3 to 4.
        ++lastRow_;
        ++lastCol_;
    } else {
        firstRow_ = lastRow_ = firstCol_ = lastCol_ = 0;
    }
}

// Binary search over the normalized table, nullptr if the cell has no record. The pointer leads
// into cells_ and must not be kept across a write, which may move the table.
const CellRec* SheetImpl::find(int row, int col) const
{
    if (!inSheet(row, col))
        return nullptr;
    normalize();
    CellRec probe;
    probe.row = std::uint32_t(row);
    probe.col = std::uint16_t(col);
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), probe,
                                     [](const CellRec& a, const CellRec& b) { return a.key() < b.key(); });
    if (it == cells_.end() || it->key() != probe.key())
        return nullptr;
    return &*it;
}

bool SheetImpl::nextCell(int* row, int* col) const
{
    if (!row || !col)
        return false;
    // A negative row starts the walk at the first cell, whatever the column. Callers step on by
    // adding 1 to the column they got.
    int r = std::max(*row, 0), c = *row < 0 ? 0 : std::max(*col, 0);
    // Stepping past the last column continues on the next row: (5, 16384) becomes (6, 0).
    if (c >= kMaxCols) {
        ++r;
        c = 0;
    }
    if (r >= kMaxRows)
        return false;
    normalize();
    CellRec probe;
    probe.row = std::uint32_t(r);
    probe.col = std::uint16_t(c);
    auto it = std::lower_bound(cells_.begin(), cells_.end(), probe,
                               [](const CellRec& a, const CellRec& b) { return a.key() < b.key(); });
    while (it != cells_.end() && (it->type == CELLTYPE_EMPTY || it->type == CELLTYPE_BLANK))
        ++it;
    if (it == cells_.end())
        return false;
    *row = int(it->row);
    *col = int(it->col);
    return true;
}

CellType SheetImpl::cellType(int row, int col) const
{
    const CellRec* c = find(row, col);
    return c ? CellType(c->type) : CELLTYPE_EMPTY;
}

bool SheetImpl::isDate(int row, int col) const
{
    const CellRec* c = find(row, col);
    return c && c->type == CELLTYPE_NUMBER && c->date;
}

const char* SheetImpl::readStr(int row, int col, Format** format)
{
    const CellRec* c = find(row, col);
    // The format is reported for a cell of any type, even when nullptr is returned because the
    // cell holds no text; it is null if the cell has no record.
    if (format)
        *format = c ? c->format : nullptr;
    if (!c || c->type != CELLTYPE_STRING)
        return nullptr;
    out_ = book_->toCaller(book_->string(c->str));
    return out_.c_str();
}

double SheetImpl::readNum(int row, int col, Format** format) const
{
    const CellRec* c = find(row, col);
    if (format)
        *format = c ? c->format : nullptr;
    if (!c || (c->type != CELLTYPE_NUMBER && c->type != CELLTYPE_BOOLEAN))
        return 0;
    return c->num;
}

bool SheetImpl::readBool(int row, int col) const
{
    const CellRec* c = find(row, col);
    return c && c->type == CELLTYPE_BOOLEAN && c->num != 0;
}

Format* SheetImpl::cellFormat(int row, int col) const
{
    const CellRec* c = find(row, col);
    return c ? c->format : nullptr;
}

// Appends the record without looking for an earlier one at the same place, which keeps a write
// cheap; normalize() settles duplicates later.
bool SheetImpl::put(int row, int col, CellRec c, Format* format)
{
    if (!inSheet(row, col))
        return false;
    c.row = std::uint32_t(row);
    c.col = std::uint16_t(col);
    // The cast is unchecked, so a format has to be one made by addFormat. The cell keeps the bare
    // pointer and does not own it.
    c.format = static_cast<FormatImpl*>(format);
    cells_.push_back(c);
    dirty_ = true;
    return true;
}

bool SheetImpl::writeStr(int row, int col, const char* value, Format* format)
{
    // Tested here although put() tests it again: otherwise a refused write would leave its text in
    // the book's string table and count against the limits.
    if (!inSheet(row, col))
        return false;
    CellRec c;
    c.type = CELLTYPE_STRING;
    c.str = book_->addString(book_->fromCaller(value));
    return put(row, col, c, format);
}

bool SheetImpl::writeNum(int row, int col, double value, Format* format)
{
    CellRec c;
    c.type = CELLTYPE_NUMBER;
    c.num = value;
    const auto* f = static_cast<FormatImpl*>(format);
    // Decided from the built-in number format, so the same 45293 reads as a date with
    // NUMFORMAT_DATE and as a plain number without a format.
    c.date = f && isBuiltinDateFormat(f->numFormat_);
    return put(row, col, c, format);
}

bool SheetImpl::writeBool(int row, int col, bool value, Format* format)
{
    CellRec c;
    c.type = CELLTYPE_BOOLEAN;
    c.num = value ? 1 : 0;
    return put(row, col, c, format);
}

bool SheetImpl::writeBlank(int row, int col, Format* format)
{
    CellRec c;
    c.type = CELLTYPE_BLANK;
    return put(row, col, c, format);
}

bool SheetImpl::setMerge(int r0, int r1, int c0, int c1)
{
    // Both corners must lie in the sheet and be in order, and a single cell is no merge.
    if (!inSheet(r0, c0) || !inSheet(r1, c1) || r1 < r0 || c1 < c0 || (r0 == r1 && c0 == c1))
        return false;
    // Both ends are inclusive, so rows 0 to 1 and rows 1 to 2 overlap in row 1 when they share a
    // column.
    for (const Merge& m : merges_)
        if (r0 <= m.r1 && m.r0 <= r1 && c0 <= m.c1 && m.c0 <= c1)
            return false;  // overlapping ranges make a file spreadsheets refuse
    merges_.push_back({r0, r1, c0, c1});
    return true;
}

bool SheetImpl::merge(int index, int* r0, int* r1, int* c0, int* c1) const
{
    if (index < 0 || index >= int(merges_.size()))
        return false;
    const Merge& m = merges_[size_t(index)];
    if (r0) *r0 = m.r0;
    if (r1) *r1 = m.r1;
    if (c0) *c0 = m.c0;
    if (c1) *c1 = m.c1;
    return true;
}

bool SheetImpl::setCol(int c0, int c1, double width, Format* format, bool hidden)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (c0 < 0 || c1 < c0 || c1 >= kMaxCols || !(width >= 0 && width <= 255))
        return false;
    for (int c = c0; c <= c1; ++c)
        cols_[c] = {width, static_cast<FormatImpl*>(format), hidden};
    return true;
}

double SheetImpl::colWidth(int col) const
{
    const auto it = cols_.find(col);
    return it == cols_.end() ? -1 : it->second.width;
}

bool SheetImpl::setRow(int row, double height, Format* format, bool hidden)
{
    if (row < 0 || row >= kMaxRows || !(height >= 0 && height <= 409))
        return false;
    rows_[row] = {height, static_cast<FormatImpl*>(format), hidden};
    return true;
}

double SheetImpl::rowHeight(int row) const
{
    const auto it = rows_.find(row);
    return it == rows_.end() ? -1 : it->second.height;
}

// ---- Book ----

std::string BookImpl::fromCaller(const char* s) const
{
    const std::string in = s ? s : "";
    return ansi_ ? convert(in, "UTF-8", "GBK") : in;
}

std::string BookImpl::toCaller(const std::string& utf8) const
{
    return ansi_ ? convert(utf8, "GBK//TRANSLIT", "UTF-8") : utf8;
}

// Returns the index that a string cell stores. Equal texts are not shared; each call adds an
// entry, so the indexes already given out stay valid until clear().
std::uint32_t BookImpl::addString(std::string s)
{
    textBytes_ += s.size();
    if (textBytes_ > limits_.maxTextBytes)
        throw Failure("the workbook's text is larger than the limit");
    // The string object in the table (and the table's growth), and its text
    // where it does not fit inside the object.
    chargeMemory(2 * sizeof(std::string) + (s.size() >= sizeof(std::string) / 2 ? s.size() + 1 : 0));
    strings_.push_back(std::move(s));
    return std::uint32_t(strings_.size() - 1);
}

// Sheets are held by pointer, so a Sheet handed to a caller keeps its address while the vector
// grows.
SheetImpl* BookImpl::newSheet(std::string utf8Name)
{
    sheets_.push_back(std::make_unique<SheetImpl>(this, std::move(utf8Name)));
    return sheets_.back().get();
}

void BookImpl::countCells(std::uint64_t n)
{
    cellCount_ += n;
    if (cellCount_ > limits_.maxCells)
        throw Failure("the workbook has more cells than the limit");
    // A sheet's table of cells doubles as it grows and its sort takes a
    // buffer as large: three records a cell at the peak.
    chargeMemory(n * 3 * sizeof(CellRec));
}

// Adds to a running estimate, not to memory actually measured. The sum only grows until clear()
// resets it, and the call that takes it over the limit throws, which load() turns into a false
// result.
void BookImpl::chargeMemory(std::uint64_t bytes)
{
    memoryBytes_ += bytes;
    if (memoryBytes_ > limits_.maxMemoryBytes)
        throw Failure("the workbook needs more than " + std::to_string(limits_.maxMemoryBytes >> 20) +
                      " MB of memory to be read");
}

// Destroys the sheets, so Sheet pointers obtained before a load are dead after it. Formats and
// fonts are not touched here and stay usable.
void BookImpl::clear()
{
    sheets_.clear();
    strings_.clear();
    textBytes_ = cellCount_ = memoryBytes_ = 0;
}

bool BookImpl::load(const char* path)
{
    error_.clear();
    clear();
    const std::string p = fromCaller(path);
    try {
        // The checks run before a reader opens the file, so a directory or an oversized file is
        // refused without being read. A size exactly at the limit passes.
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0)
            throw Failure("cannot open " + p + ": " + std::strerror(errno));
        if (!S_ISREG(st.st_mode))
            throw Failure(p + " is not a regular file");
        if (std::uint64_t(st.st_size) > limits_.maxFileBytes)
            throw Failure(p + " is larger than the limit");
        if (xml_)
            readXlsx(*this, p);
        else
            readXls(*this, p);
        return true;
    } catch (const std::exception& e) {
        // A reader may fail halfway, and clearing drops the sheets it had already added, so a
        // failed load leaves an empty book instead of part of one.
        clear();
        error_ = toCaller(e.what());
    }
    return false;
}

bool BookImpl::save(const char* path)
{
    error_.clear();
    try {
        if (!xml_)
            throw Failure("writing .xls workbooks is not supported; save as .xlsx");
        writeXlsx(*this, fromCaller(path));
        return true;
    } catch (const std::exception& e) {
        error_ = toCaller(e.what());
    }
    return false;
}

Sheet* BookImpl::getSheet(int index)
{
    if (index < 0 || index >= int(sheets_.size()))
        return nullptr;
    return sheets_[size_t(index)].get();
}

Sheet* BookImpl::addSheet(const char* name)
{
    std::string n = fromCaller(name);
    // A null or empty name becomes "Sheet" and the next number, "Sheet3" in a book with two. If
    // that name is already taken, the result is nullptr as for any duplicate.
    if (n.empty())
        n = "Sheet" + std::to_string(sheets_.size() + 1);
    for (const auto& s : sheets_)
        if (s->utf8Name() == n)
            return nullptr;  // names are unique in a workbook
    return newSheet(std::move(n));
}

// The new format starts as a copy of init when one is given. The book owns it through a pointer,
// so the address stays the same as more are added.
Format* BookImpl::addFormat(Format* init)
{
    auto f = std::make_unique<FormatImpl>();
    if (init)
        *f = *static_cast<FormatImpl*>(init);
    formats_.push_back(std::move(f));
    return formats_.back().get();
}

Font* BookImpl::addFont(Font* init)
{
    auto f = std::make_unique<FontImpl>();
    if (init)
        *f = *static_cast<FontImpl*>(init);
    fonts_.push_back(std::move(f));
    return fonts_.back().get();
}

Color BookImpl::colorPack(int r, int g, int b) const
{
    // Parts outside 0 to 255 are clamped so that they cannot spill into a neighbour's bits: (300,
    // 128, -5) gives 0xFF8000.
    auto clamp = [](int v) { return Color(std::clamp(v, 0, 255)); };
    return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

void BookImpl::colorUnpack(Color c, int* r, int* g, int* b) const
{
    if (r) *r = int((c >> 16) & 0xFF);
    if (g) *g = int((c >> 8) & 0xFF);
    if (b) *b = int(c & 0xFF);
}

bool BookImpl::dateUnpack(double value, int* year, int* month, int* day, int* hour, int* min, int* sec,
                          int* msec) const
{
    // The negated test also refuses NaN, which would otherwise reach the conversion to an integer.
    if (!(value >= 0) || value >= 2958466)  // 9999-12-31 is serial 2958465
        return false;
    long long days = static_cast<long long>(std::floor(value));
    long long ms = std::llround((value - double(days)) * 86400000.0);
    // Rounding to milliseconds can reach a full day, which is carried over: 44927.999999999
    // becomes 2023-01-02 00:00:00.000 and not hour 24 of the day before.
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    int y = 0, mo = 0, d = 0;
    // A serial below 1 is a time of day alone: no date parts.
    if (days > 0) {
        // The workbook day 60 (1900-02-29) does not exist; days before it count
        // from 1899-12-31 as spreadsheets do.
        if (days < 60)
            civilFromDays(kEpoch + days + 1, &y, &mo, &d);
        else if (days == 60) {
            y = 1900; mo = 2; d = 29;
        } else
            civilFromDays(kEpoch + days, &y, &mo, &d);
    }
    // Null outputs are skipped. Serial 0.52 gives zeros for the date and 44928000 ms, which splits
    // into 12:28:48.
    if (year) *year = y;
    if (month) *month = mo;
    if (day) *day = d;
    if (hour) *hour = int(ms / 3600000);
    if (min) *min = int(ms / 60000 % 60);
    if (sec) *sec = int(ms / 1000 % 60);
    if (msec) *msec = int(ms % 1000);
    return true;
}

double BookImpl::datePack(int year, int month, int day, int hour, int min, int sec, int msec) const
{
    double s = serialFromParts(year, month, day, hour, min, sec + msec / 1000.0);
    // serialFromParts counts real days, so 1900-01-01 comes out as 2 and 1900-02-28 as 60;
    // workbooks number them 1 and 59. From 1900-03-01, serial 61, both counts agree. The test on
    // the year leaves pure times alone, such as 36 hours, which is 1.5.
    if (year != 0 && s < 61 && s >= 1)
        s -= 1;
    return s;
}

}  // namespace libxl::impl

using libxl::impl::BookImpl;

// The first argument chooses .xlsx over .xls, the second GBK over UTF-8 text. The caller owns the
// book and gives it back with release().
libxl::Book* xlCreateBook() { return new BookImpl(false, false); }
libxl::Book* xlCreateXMLBook() { return new BookImpl(true, false); }
libxl::Book* xlCreateBookW() { return new BookImpl(false, false); }
libxl::Book* xlCreateXMLBookW() { return new BookImpl(true, false); }
libxl::Book* xlCreateBookA() { return new BookImpl(false, true); }
libxl::Book* xlCreateXMLBookA() { return new BookImpl(true, true); }
