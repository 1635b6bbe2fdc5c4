// The providers behind TADOConnection: each lists its tables and opens
// forward-only cursors for the statements the system issues.
#pragma once

#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <optional>
#include <vector>

#include "ado.h"

namespace ado::impl {

using LogFn = std::function<void(const String&)>;

struct Column {
    String name;
    TFieldType type = ftWideString;
};

class Cursor {
public:
    virtual ~Cursor() = default;
    std::vector<Column> columns;
    // Moves to the next record; false at the end.
    virtual bool next() = 0;
    // The current record's value of column i as text; false for NULL.
    virtual bool value(int i, String& out) const = 0;
    // The same as UTF-8 bytes, valid until the next call on the cursor;
    // scratch is the caller's storage for a cursor that must convert.
    virtual bool utf8(int i, std::string& scratch, std::string_view& out) const;
    // The current record as a packed row (see appendField), replacing row's
    // bytes: what the joins and sorts hold and spill.
    virtual void pack(std::string& row) const;
};

class Provider {
public:
    virtual ~Provider() = default;
    virtual String kind() const = 0;
    virtual std::vector<String> tableNames(bool system) = 0;
    virtual std::vector<String> fieldNames(const String& table) = 0;
    // The quoted form of a name the caller has checked.
    virtual String quoteIdent(const String& name) const = 0;
    virtual std::unique_ptr<Cursor> open(const String& sql, const std::vector<const TParameter*>& params) = 0;
};

// Connection-string items in order; keys compared without letter case.
class ConnString {
public:
    static ConnString parse(const String& s);
    String get(const char* key) const;  // "" when absent
    bool has(const char* key) const;
    std::vector<std::pair<String, String>> items;
};

std::unique_ptr<Provider> makeProvider(const String& connectionString, const TTextLimits& limits, const LogFn& log,
                                       bool readOnly);

// The FreeTDS connection string for a SQL Server (or Sybase) connection string:
// "host:port", "host,port" become SERVER and PORT.
String serverOdbcString(const ConnString& cs, bool sqlServer);

// Delimited text: folder (every .txt/.csv/.dat/.tab/.asc file a table) or one file.
std::unique_ptr<Provider> makeTextProvider(const String& dataSource, bool header, char delimiter,
                                           const TTextLimits& limits, const LogFn& log);
std::unique_ptr<Provider> makeWorkbookProvider(const String& file, bool header, const TTextLimits& limits);
// odbc: the full ODBC connection string; secret: a value that never appears in messages.
std::unique_ptr<Provider> makeOdbcProvider(const String& kind, const String& odbc, const String& secret, bool readOnly);

// The statements the local (text and workbook) providers understand.
struct Term {
    String table, field;  // table empty: the field alone
    bool asInt = false;   // int(...)
};
struct Condition {
    Term left, right;
};
struct LocalSelect {
    bool count = false;   // select count(*)
    bool noRows = false;  // where 1=2
    std::vector<String> tables;
    std::vector<Condition> where;
    std::vector<Term> order;  // order by, first term first
    bool desc = false;        // one direction for the whole order
};

// A row as bytes, its fields in order: each a 32-bit length (kNullField for
// NULL) and its UTF-8 bytes. Rows the local providers join, hold or spill.
constexpr std::uint32_t kNullField = 0xFFFFFFFFu;
struct FieldSpan {
    std::uint32_t off, len;  // len kNullField: NULL
};
void appendField(std::string& row, std::string_view v);
void appendNull(std::string& row);
// Where each field of a row lies.
void fieldSpans(std::string_view row, std::vector<FieldSpan>& out);
// UTF-8 into a string of the caller's, reusing its storage.
void decodeInto(std::string_view v, QString& into);
// A value as a number the way the local providers read numbers (white space
// around it allowed); false for text.
bool numberOf(std::string_view v, double& d);

// An unnamed file in the program's temp/ folder for rows a query sets aside:
// it is gone when closed, on an error or if the program ends, so no spilled
// row outlives the query. purpose names it in the message of an EADOError.
int openSpillFile(const char* purpose);
// EADOError when the bytes cannot all be written.
void writeSpill(int fd, const char* p, size_t n, off_t at);
// The bytes read (fewer only at the end of the file); EADOError on failure.
size_t readSpill(int fd, char* p, size_t n, off_t at);

// The order of the local providers: empty values first, then numbers by
// value, then texts by their characters.
struct SortKey {
    int kind = 0;  // 0 empty, 1 number, 2 text
    double number = 0;
    std::uint32_t off = 0, len = 0;  // the text within its row
};
SortKey sortKeyOf(std::string_view row, const FieldSpan& f);
int compareSortKeys(const SortKey& a, const char* rowA, const SortKey& b, const char* rowB);

// Orders rows by some of their fields (desc reverses the order; rows that
// compare equal keep theirs). Rows are held up to runBytes, then sorted and
// spilled as a run to an unnamed file in the program's temp/ folder; the
// runs are merged as they are read. add() every row, finish(), then next()
// until false; a row stays valid until the next call.
class RowSorter {
public:
    RowSorter(std::vector<size_t> columns, bool desc, long long runBytes);
    ~RowSorter();
    RowSorter(const RowSorter&) = delete;
    RowSorter& operator=(const RowSorter&) = delete;
    void add(std::string_view row);
    void finish();
    bool next(std::string_view& row);
    size_t spilledRuns() const { return runs_.size(); }

private:
    struct Entry {
        size_t off;
        std::uint32_t len;
    };
    struct Run {
        off_t begin = 0, end = 0;
    };
    struct Reader;
    int compare(const SortKey* a, const char* rowA, const SortKey* b, const char* rowB) const;
    void sortRun();
    void spill();
    void startMerge();
    bool nextMerged(std::string_view& row);
    bool before(size_t a, size_t b) const;
    void pushHeap(size_t reader);

    std::vector<size_t> columns_;
    bool desc_;
    long long runBytes_;
    std::string arena_;
    std::vector<Entry> entries_;
    std::vector<SortKey> keys_;
    std::vector<std::uint32_t> order_;
    std::vector<FieldSpan> spans_;
    int fd_ = -1;
    off_t fileEnd_ = 0;
    std::vector<Run> runs_;
    std::vector<Reader> readers_;
    std::vector<size_t> heap_;
    size_t pending_ = size_t(-1);
    bool inMemory_ = false;
    size_t at_ = 0;
};
// EADOError for anything else.
LocalSelect parseLocalSelect(const String& sql);
// The names of a cursor's columns, in order: what fieldNames reports.
std::vector<String> columnNames(const Cursor& c);
// [name] with "]" doubled: how the local providers quote, the form the
// statements they parse accept.
String bracketIdent(const String& name);
// Joins and counts over the tables of a local provider, given its cursor per table.
// The first table streams; the others are held, indexed by the condition that
// ties each to an earlier one; a table tied so whose rows pass
// limits.joinTableBytes is instead split by key into an unnamed file and joined
// part by part, its rows coming out in the same order. An order spills sorted
// runs of limits.sortRunBytes.
std::unique_ptr<Cursor> runLocalSelect(const LocalSelect& sel,
                                       const std::function<std::unique_ptr<Cursor>(const String& table)>& openTable,
                                       const TTextLimits& limits = TTextLimits());

// The driver's form of a statement: [name] → quoted (open/close quote chars),
// int(x) → CAST(x AS INTEGER) unless keepInt; ":name" parameters → "?" with
// their names appended to *paramOrder. String literals are left alone.
String driverSql(const String& sql, const String& quoteOpen, const String& quoteClose, bool keepInt,
                 std::vector<String>* paramOrder);

// A table name of a statement in one of the quoted forms ([x], "x", `x`) or bare.
String unquoteName(const String& name);

}  // namespace ado::impl
