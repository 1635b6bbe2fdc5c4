// The providers behind TADOConnection: each lists its tables and opens
// forward-only cursors for the statements the system issues.
#pragma once

#include <functional>
#include <memory>
#include <string>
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
std::unique_ptr<Provider> makeWorkbookProvider(const String& file, bool header);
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
using LocalRow = std::vector<std::optional<String>>;
// Orders rows by the columns, in precedence: empty values first, then
// numbers by value, then texts by their characters; desc reverses it. Rows
// that compare equal keep their order.
void sortLocalRows(std::vector<LocalRow>& rows, const std::vector<size_t>& columns, bool desc);
// EADOError for anything else.
LocalSelect parseLocalSelect(const String& sql);
// The names of a cursor's columns, in order: what fieldNames reports.
std::vector<String> columnNames(const Cursor& c);
// [name] with "]" doubled: how the local providers quote, the form the
// statements they parse accept.
String bracketIdent(const String& name);
// Joins and counts over the tables of a local provider, given its cursor per table.
std::unique_ptr<Cursor> runLocalSelect(const LocalSelect& sel,
                                       const std::function<std::unique_ptr<Cursor>(const String& table)>& openTable);

// The driver's form of a statement: [name] → quoted (open/close quote chars),
// int(x) → CAST(x AS INTEGER) unless keepInt; ":name" parameters → "?" with
// their names appended to *paramOrder. String literals are left alone.
String driverSql(const String& sql, const String& quoteOpen, const String& quoteClose, bool keepInt,
                 std::vector<String>* paramOrder);

// A table name of a statement in one of the quoted forms ([x], "x", `x`) or bare.
String unquoteName(const String& name);

}  // namespace ado::impl
