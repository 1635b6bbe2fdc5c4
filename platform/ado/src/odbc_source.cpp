// Databases through unixODBC, with the UTF-16 ("W") calls so that names and
// values keep every character whatever the driver's own code page.
#include <locale.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QString>

#include <algorithm>
#include <optional>

#include "provider.h"

namespace ado::impl {

namespace {

const SQLWCHAR* w(const QString& s) { return reinterpret_cast<const SQLWCHAR*>(s.utf16()); }
QString q(const SQLWCHAR* s, SQLLEN chars) { return QString(reinterpret_cast<const QChar*>(s), qsizetype(chars)); }
// A name the driver wrote into a buffer of `room` characters, up to its
// terminator. The lengths drivers report for names are not to be trusted:
// SQLite's counts the bytes of the name's UTF-8, so a Chinese name would come
// with NUL characters after it.
QString termed(const SQLWCHAR* s, size_t room)
{
    size_t n = 0;
    while (n < room && s[n] != 0)
        ++n;
    return q(s, SQLLEN(n));
}

// unixODBC turns the "W" calls for a driver that has only the narrow ones
// (SQLite's, mdbtools') into that driver's bytes with iconv, in the character
// set of the locale the connection is made in. These drivers take and give
// UTF-8: the connection is made under a UTF-8 character set for this thread
// alone, whatever the process's locale (under "C" every non-ASCII statement
// fails).
class Utf8Ctype {
public:
    Utf8Ctype()
    {
        loc_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (loc_ != locale_t(nullptr))
            old_ = uselocale(loc_);
    }
    ~Utf8Ctype()
    {
        if (loc_ != locale_t(nullptr)) {
            uselocale(old_);
            freelocale(loc_);
        }
    }
    Utf8Ctype(const Utf8Ctype&) = delete;
    Utf8Ctype& operator=(const Utf8Ctype&) = delete;

private:
    locale_t loc_ = locale_t(nullptr), old_ = locale_t(nullptr);
};

class Env {
public:
    Env()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            throw EADOError("the ODBC driver manager (unixODBC) cannot start");
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~Env() { SQLFreeHandle(SQL_HANDLE_ENV, h); }
    SQLHENV h = SQL_NULL_HANDLE;
};

// The diagnostics of a handle, with the secret taken out wherever a driver
// echoes it.
QString diagnostics(SQLSMALLINT type, SQLHANDLE h, const String& secret, QString* firstState = nullptr)
{
    QString all;
    for (SQLSMALLINT i = 1; i <= 8; ++i) {
        SQLWCHAR state[6] = {};
        SQLWCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, h, i, state, &native, text, SQLSMALLINT(std::size(text)), &len)))
            break;
        const QString st = termed(state, 5);
        if (i == 1 && firstState)
            *firstState = st;
        if (!all.isEmpty())
            all += QStringLiteral("; ");
        all += termed(text, std::size(text) - 1) + QStringLiteral(" (") + st + u')';
    }
    if (!secret.IsEmpty())
        all.replace(secret.qt(), QStringLiteral("***"));
    return all;
}

class OdbcCursor;

class OdbcProvider final : public Provider {
public:
    OdbcProvider(const String& kind, const String& odbc, const String& secret, bool readOnly)
        : kind_(kind), secret_(secret)
    {
        const Utf8Ctype utf8;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_.h, &dbc_)))
            throw EADOError("the ODBC driver manager cannot make a connection handle");
        SQLSetConnectAttrW(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
        const QString in = odbc.qt();
        // No completed connection string is asked for: nothing reads it, and
        // the driver manager measures a narrow driver's answer with strlen
        // even when a failing driver (mdbtools on a damaged file) left it
        // unterminated.
        // The driver manager passes a connection string to a driver that
        // has only the narrow calls without converting its non-ASCII
        // characters (a Chinese file name arrives mangled). Such a string
        // goes through the narrow call as UTF-8, which the narrow drivers
        // take and the Unicode ones (MariaDB, PostgreSQL, FreeTDS) read so too.
        const bool ascii = std::all_of(in.begin(), in.end(), [](QChar c) { return c.unicode() < 128; });
        const QByteArray bytes = ascii ? QByteArray() : in.toUtf8();
        const SQLRETURN rc =
            ascii ? SQLDriverConnectW(dbc_, nullptr, const_cast<SQLWCHAR*>(w(in)), SQL_NTS, nullptr, 0, nullptr,
                                      SQL_DRIVER_NOPROMPT)
                  : SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(bytes.constData())),
                                     SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            QString state;
            const QString why = diagnostics(SQL_HANDLE_DBC, dbc_, secret_, &state);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
            dbc_ = SQL_NULL_HANDLE;
            throw EADOError("cannot connect to the " + kind + " source: " + String(why));
        }
        connected_ = true;
        if (readOnly)
            SQLSetConnectAttrW(dbc_, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
        // The mdbtools driver answers these with strings it does not
        // terminate, which the driver manager then reads past: an Access
        // source takes the brackets Access names are written in.
        if (kind == "access") {
            quote_ = QStringLiteral("[");
            return;
        }
        SQLWCHAR buf[64] = {};
        SQLSMALLINT len = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(dbc_, SQL_IDENTIFIER_QUOTE_CHAR, buf, sizeof buf, &len)))
            quote_ = termed(buf, std::size(buf) - 1).trimmed();
        len = 0;
        std::fill(std::begin(buf), std::end(buf), SQLWCHAR(0));
        if (SQL_SUCCEEDED(SQLGetInfoW(dbc_, SQL_DBMS_NAME, buf, sizeof buf, &len)))
            dbms_ = termed(buf, std::size(buf) - 1);
    }
    ~OdbcProvider() override
    {
        if (connected_)
            SQLDisconnect(dbc_);
        if (dbc_ != SQL_NULL_HANDLE)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    String kind() const override { return kind_; }

    std::vector<String> tableNames(bool system) override
    {
        Stmt st(*this);
        const QString types = system ? QStringLiteral("TABLE,VIEW,SYSTEM TABLE") : QStringLiteral("TABLE,VIEW");
        check(SQLTablesW(st.h, nullptr, 0, nullptr, 0, nullptr, 0, const_cast<SQLWCHAR*>(w(types)), SQL_NTS), st.h,
              "listing the tables");
        std::vector<String> names;
        while (SQL_SUCCEEDED(SQLFetch(st.h))) {
            std::optional<QString> v = getText(st.h, 3);
            if (v)
                names.push_back(String(*v));
        }
        return names;
    }
    std::vector<String> fieldNames(const String& table) override
    {
        auto c = open("select * from " + quoteIdent(table) + " where 1=2", {});
        return columnNames(*c);
    }
    String quoteIdent(const String& name) const override
    {
        QString open = quote_, close = quote_;
        if (quote_.isEmpty()) {
            open = QStringLiteral("\"");
            close = open;
        } else if (quote_ == QStringLiteral("[")) {
            close = QStringLiteral("]");
        }
        QString n = name.qt();
        n.replace(close, close + close);
        return String(open + n + close);
    }
    std::unique_ptr<Cursor> open(const String& sql, const std::vector<const TParameter*>& params) override;

    // Reads column col (1-based) of the current row as text; nullopt for NULL.
    std::optional<QString> getText(SQLHSTMT h, SQLUSMALLINT col) const
    {
        QString v;
        SQLWCHAR buf[4096];
        for (;;) {
            SQLLEN ind = 0;
            const SQLRETURN rc = SQLGetData(h, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                throw EADOError("reading a field failed: " + String(diagnostics(SQL_HANDLE_STMT, h, secret_)));
            if (ind == SQL_NULL_DATA)
                return std::nullopt;
            const SQLLEN room = SQLLEN(std::size(buf)) - 1;
            const SQLLEN chars = (ind == SQL_NO_TOTAL || ind / SQLLEN(sizeof(SQLWCHAR)) > room) ? room : ind / SQLLEN(sizeof(SQLWCHAR));
            v += q(buf, chars);
            if (rc == SQL_SUCCESS)
                break;  // SQL_SUCCESS_WITH_INFO: more of a long value follows
        }
        return v;
    }
    void check(SQLRETURN rc, SQLHSTMT h, const char* what) const
    {
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            throw EADOError(String(what) + " failed: " + String(diagnostics(SQL_HANDLE_STMT, h, secret_)));
    }

    struct Stmt {
        explicit Stmt(const OdbcProvider& p)
        {
            if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, p.dbc_, &h)))
                throw EADOError("cannot make an ODBC statement: " + String(diagnostics(SQL_HANDLE_DBC, p.dbc_, p.secret_)));
        }
        ~Stmt()
        {
            if (h != SQL_NULL_HANDLE)
                SQLFreeHandle(SQL_HANDLE_STMT, h);
        }
        Stmt(const Stmt&) = delete;
        Stmt& operator=(const Stmt&) = delete;
        SQLHSTMT h = SQL_NULL_HANDLE;
    };

    // Jet and Access SQL know int(); every other engine gets a CAST.
    bool keepsInt() const { return kind_ == "access"; }
    QString quoteChar() const { return quote_; }

private:
    Env env_;
    SQLHDBC dbc_ = SQL_NULL_HANDLE;
    bool connected_ = false;
    String kind_, secret_;
    QString quote_, dbms_;
};

TFieldType fieldType(SQLSMALLINT t)
{
    switch (t) {
    case SQL_SMALLINT: case SQL_TINYINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return ftFloat;
    case SQL_DECIMAL: case SQL_NUMERIC: return ftBCD;
    case SQL_BIT: return ftBoolean;
    case SQL_TYPE_DATE: case SQL_DATE: return ftDate;
    case SQL_TYPE_TIME: case SQL_TIME: return ftTime;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return ftDateTime;
    case SQL_BINARY: return ftBytes;
    case SQL_VARBINARY: return ftVarBytes;
    case SQL_LONGVARBINARY: return ftBlob;
    case SQL_CHAR: case SQL_VARCHAR: return ftString;
    case SQL_LONGVARCHAR: return ftMemo;
    case SQL_WCHAR: case SQL_WVARCHAR: return ftWideString;
    case SQL_WLONGVARCHAR: return ftWideMemo;
    case SQL_GUID: return ftGuid;
    default: return ftUnknown;
    }
}

class OdbcCursor final : public Cursor {
public:
    OdbcCursor(const OdbcProvider& p, const QString& sql, const std::vector<const TParameter*>& params)
        : p_(p), st_(p)
    {
        p.check(SQLPrepareW(st_.h, const_cast<SQLWCHAR*>(w(sql)), SQL_NTS), st_.h, "preparing the statement");
        // Values go as parameters: bound as UTF-16 text, never part of the SQL.
        values_.reserve(params.size());
        lens_.resize(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            values_.push_back(params[i]->Value.qt());
            const QString& v = values_.back();
            lens_[i] = params[i]->Null ? SQL_NULL_DATA : SQLLEN(v.size() * sizeof(SQLWCHAR));
            p.check(SQLBindParameter(st_.h, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                     SQLULEN(std::max<qsizetype>(v.size(), 1)), 0, const_cast<SQLWCHAR*>(w(v)),
                                     SQLLEN(v.size() * sizeof(SQLWCHAR)), &lens_[i]),
                    st_.h, "binding a parameter");
        }
        const SQLRETURN rc = SQLExecute(st_.h);
        if (rc != SQL_NO_DATA)
            p.check(rc, st_.h, "running the statement");
        SQLSMALLINT n = 0;
        p.check(SQLNumResultCols(st_.h, &n), st_.h, "reading the fields");
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            SQLWCHAR name[512] = {};
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            p.check(SQLDescribeColW(st_.h, SQLUSMALLINT(i), name, SQLSMALLINT(std::size(name)), &nameLen, &type, &size,
                                    &digits, &nullable),
                    st_.h, "reading the fields");
            columns.push_back({String(termed(name, std::size(name) - 1)), fieldType(type)});
        }
    }
    bool next() override
    {
        if (columns.empty())
            return false;
        const SQLRETURN rc = SQLFetch(st_.h);
        if (rc == SQL_NO_DATA)
            return false;
        p_.check(rc, st_.h, "reading a record");
        // All fields at once: drivers need not read them in any other order.
        row_.resize(columns.size());
        for (size_t i = 0; i < columns.size(); ++i)
            row_[i] = p_.getText(st_.h, SQLUSMALLINT(i + 1));
        return true;
    }
    bool value(int i, String& out) const override
    {
        if (i < 0 || size_t(i) >= row_.size() || !row_[size_t(i)]) {
            out = String();
            return false;
        }
        out = String(*row_[size_t(i)]);
        return true;
    }

private:
    const OdbcProvider& p_;
    OdbcProvider::Stmt st_;
    std::vector<QString> values_;
    std::vector<SQLLEN> lens_;
    std::vector<std::optional<QString>> row_;
};

std::unique_ptr<Cursor> OdbcProvider::open(const String& sql, const std::vector<const TParameter*>& params)
{
    QString open = quote_.isEmpty() ? QStringLiteral("\"") : quote_;
    QString close = open == QStringLiteral("[") ? QStringLiteral("]") : open;
    const String s = driverSql(sql, String(open), String(close), keepsInt(), nullptr);
    return std::make_unique<OdbcCursor>(*this, s.qt(), params);
}

}  // namespace

std::unique_ptr<Provider> makeOdbcProvider(const String& kind, const String& odbc, const String& secret, bool readOnly)
{
    return std::make_unique<OdbcProvider>(kind, odbc, secret, readOnly);
}

// The ODBC drivers unixODBC knows (odbcinst.ini), by name.
std::vector<String> installedOdbcDrivers()
{
    Env env;
    std::vector<String> names;
    SQLWCHAR desc[256] = {}, attrs[1024] = {};
    SQLSMALLINT dl = 0, al = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDriversW(env.h, dir, desc, SQLSMALLINT(std::size(desc)), &dl, attrs,
                                     SQLSMALLINT(std::size(attrs)), &al))) {
        names.push_back(String(termed(desc, std::size(desc) - 1)));
        dir = SQL_FETCH_NEXT;
    }
    return names;
}

}  // namespace ado::impl
