// Data access in the ADO style: one TADOConnection names a source by its
// connection string, TADOQuery reads records from it through a forward-only
// cursor, field by field as text.
//
// Connection strings are "key=value;..." with keys in any letter case and
// values plain, in double or single quotes (a quote doubled inside stands for
// one), or with "&quot;" for a double quote as stored templates write them.
// The provider is chosen from the string:
//   - Jet or ACE ("Microsoft.Jet.OLEDB.4.0", the default; "Microsoft.ACE.OLEDB.12.0")
//     with Extended Properties "Text;HDR=Yes|No;FMT=Delimited|TabDelimited|
//     Delimited(c)": the delimited text files of the folder Data Source names,
//     each a table "name#ext" (da.csv is da#csv); read by our own reader.
//   - Jet or ACE with Extended Properties "Excel ...;HDR=Yes|No": the workbook
//     Data Source names, each sheet a table "name$"; read through libxl.
//   - Jet or ACE with neither: the Access file Data Source names, through the
//     mdbtools ODBC driver (odbc-mdbtools).
//   - SQLOLEDB / SQLNCLI / MSOLEDBSQL (SQL Server) and ASE/Sybase providers:
//     FreeTDS (tdsodbc); Data Source "host", "host,port", "host:port" or
//     "host\instance"; Initial Catalog, User ID, Password.
//   - OraOLEDB / MSDAORA (Oracle), IBMDADB2 / DB2OLEDB (DB2), VFPOLEDB (FoxPro):
//     the ODBC driver of that kind when one is installed.
//   - MSDASQL or no Provider at all with DSN= / DRIVER= keys (ODBC, MySQL
//     through its driver): passed to unixODBC; "Extended Properties" holding an
//     ODBC string is used as that string, a plain Data Source as a DSN.
// A driver that is not installed gives an EADOError naming the Debian package
// that provides it. Values given to ODBC are quoted as ODBC requires.
//
// SQL. The statements the system issues ("select * from T", "... where 1=2",
// "select count(*) from T", joins "select * from [a],[b] where a.x=b.y and
// int(a.z)=b.w") are put in the driver's form: [name] becomes the driver's
// quoted identifier and int(x) a CAST where the driver lacks int(). The text
// and workbook providers understand exactly these statements. ":name" in the
// SQL is a parameter, bound from Parameters, never spliced into the text.
// Table and field names from users go through QuoteTable / QuoteField, which
// accept only names the source itself lists.
//
// Errors raise EADOError with a message that names what failed; a password
// never appears in a message or in the log. Text sources log (OnLog) each
// record whose field count differs from the header's (padded or cut).
//
// Threads: a connection and its queries are used by one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/classes.h"
#include "vcl/sysutils.h"

VCL_EXCEPTION(EADOError, Exception)
VCL_EXCEPTION(EDatabaseError, Exception)

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
    ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
    ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT,
    ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid,
    ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo
};
enum TCursorLocation { clUseServer, clUseClient };
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
enum TConnectMode { cmUnknown, cmRead, cmWrite, cmReadWrite, cmShareDenyNone };

namespace libxl {
class Book;
class Sheet;
}

namespace ado::impl {
class Provider;
class Cursor;
}

class TADOQuery;

// Limits of the text reader; a file beyond them is refused with a message.
struct TTextLimits {
    long long maxRecordBytes = 16ll << 20;  // one record (lines of any length below this are read whole)
    int maxFields = 16384;
    // The rows a sort holds in memory before it writes them, sorted, to a
    // file in the program's temp/ folder (a run; the runs are merged).
    long long sortRunBytes = 8ll << 20;
    // The rows of a joined table (the second or a later one) held in memory;
    // a larger table is split by key, with the rows it joins, into a file in
    // temp/ and joined part by part.
    long long joinTableBytes = 32ll << 20;
};

class TADOConnection {
public:
    TADOConnection();
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    Property<String> ConnectionString;  // setting it closes an open connection
    Property<bool> Connected;           // setting true opens, false closes
    bool LoginPrompt = false;           // never prompts here; kept for the callers
    TConnectMode Mode = cmRead;
    TTextLimits TextLimits;
    // Receives the text sources' notes (fields padded or cut); qWarning when unset.
    std::function<void(const String&)> OnLog;

    void Open();
    void Close();
    // Table names, in the source's order (text: "da#csv"; workbook: "Sheet1$").
    // Opens the connection. System tables are left out unless asked for.
    void GetTableNames(TStrings* list, bool SystemTables = false);
    // Field names of a table the source lists.
    void GetFieldNames(const String& table, TStrings* list);
    // The driver's quoted form of a table or field name, after checking that the
    // source lists it (EADOError otherwise).
    String QuoteTable(const String& table);
    String QuoteField(const String& table, const String& field);
    // "text", "workbook", "access", "sqlserver", "odbc", ... once connected.
    String ProviderKind() const;

    ado::impl::Provider* provider();  // for TADOQuery

private:
    void log(const String& s) const;
    String conn_;
    std::unique_ptr<ado::impl::Provider> provider_;
};

class TField {
public:
    TField(TADOQuery* q, int index, const String& name, TFieldType type);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;
    Property<String> FieldName;
    Property<TFieldType> DataType;
    Property<String> AsString;  // "" for NULL
    Property<bool> IsNull;
    const int Index;

private:
    TADOQuery* q_;
    String name_;
    TFieldType type_;
};

class TFields {
public:
    explicit TFields(TADOQuery* q);
    TFields(const TFields&) = delete;
    TFields& operator=(const TFields&) = delete;
    IndexedProperty<TField*> Fields;  // EADOError outside 0..Count-1
    Property<int> Count;
    TField* operator[](int i) const;

private:
    TADOQuery* q_;
};

class TParameter {
public:
    explicit TParameter(const String& name) : Name(name) {}
    String Name;
    String Value;
    bool Null = false;
};

class TParameters {
public:
    TParameter* ParamByName(const String& name);  // EADOError when the SQL has no such parameter
    TParameter* FindParam(const String& name);
    int Count() const { return int(items_.size()); }
    TParameter* Items(int i) const { return items_.at(size_t(i)).get(); }
    void Clear() { items_.clear(); }
    void parse(const String& sql);  // for TADOQuery: the :names of the SQL, in order

private:
    std::vector<std::unique_ptr<TParameter>> items_;
};

class TADOQuery {
public:
    TADOQuery();
    ~TADOQuery();
    TADOQuery(const TADOQuery&) = delete;
    TADOQuery& operator=(const TADOQuery&) = delete;

    Property<TADOConnection*> Connection;
    TCursorLocation CursorLocation = clUseServer;
    TCursorType CursorType = ctOpenForwardOnly;
    TADOLockType LockType = ltBatchOptimistic;
    int CacheSize = 1;
    TStringList* const SQL;             // the statement; its parameters follow each change
    TParameters* const Parameters;
    TFields* const Fields;
    Property<bool> Active;
    Property<int> FieldCount;
    Property<bool> Eof;
    Property<int> RecordCount;           // -1: a forward-only cursor does not know it

    void Open();
    void Close();
    void First();                        // only before the first Next (forward-only)
    void Next();
    TField* FieldByName(const String& name);  // EADOError when there is no such field
    TField* FindField(const String& name);

    // For TField.
    bool fieldValue(int index, String& out) const;

private:
    friend class TFields;
    void requireActive(const char* what) const;
    TADOConnection* conn_ = nullptr;
    std::unique_ptr<ado::impl::Cursor> cursor_;
    std::vector<std::unique_ptr<TField>> fields_;
    bool eof_ = true;
    bool moved_ = false;
};

// Copies a delimited text file to `to` (the wizard's working copy), after
// reading every record of it as the text source reads them (comma-delimited),
// so that what the source would refuse is refused before anything is
// written: not a regular file (a FIFO, a device, a folder), or a record past
// the limits. EADOError names the cause; a refused or failed copy leaves
// nothing at `to`.
void CopyTextFile(const String& from, const String& to, const TTextLimits& limits = TTextLimits());

// [name] with every "]" inside doubled: the one form in which the system's
// statements name a table or field; the connection turns it into the
// driver's own quoted identifier. A name in this form stays one name
// whatever it holds ("a] or 1=1 --" included).
String BracketName(const String& name);

// ODBC's quoted form of one connection-string value: {...} when it holds
// ";", "=", "{", "}" or blanks at its ends, "}" doubled inside.
String OdbcQuoteValue(const String& value);

// A workbook cell's text as the workbook source gives it: text as it
// stands, a number in its general form, a date "%d-%02d-%02d", a time alone
// "%02d:%02d" (with its seconds when it has any; a date keeps its time of
// day), a boolean "TRUE" or "FALSE", anything else empty. For callers that
// read a sheet through the book itself.
String WorkbookCellText(libxl::Book* book, libxl::Sheet* sheet, int row, int col);
