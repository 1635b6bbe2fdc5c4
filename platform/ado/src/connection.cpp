/*
 * Turns an ADO connection string into a data provider and runs the connection and query objects on
 * top of it. makeProvider parses the string, picks a provider from its keys and checks files,
 * drivers and logins before it hands back an open source or raises EADOError. TADOConnection keeps
 * the string and the one provider made from it, opened on first use. TADOQuery collects the
 * parameters of its SQL, gets a cursor from that provider and steps it forward. Its TField objects
 * keep no values: they read through the query from the cursor's current record, so closing the
 * query ends them.
 */
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include "provider.h"

namespace ado::impl {

std::vector<String> installedOdbcDrivers();

namespace {

bool containsCi(const String& s, const char* part) { return s.qt().contains(QLatin1String(part), Qt::CaseInsensitive); }

// "Text;HDR=No;FMT=Delimited(;)" → the type and the key=value items.
struct Extended {
    String type;
    ConnString items;
};
// The first item without "=" becomes the type and later ones of that kind are dropped.
// "Text;HDR=No;FMT=Delimited(;)" gives type "Text" and the items HDR=No and FMT=Delimited(;).
Extended parseExtended(const String& ext)
{
    Extended e;
    // Split at ";" outside parentheses: "FMT=Delimited(;)" is one item.
    QStringList parts;
    QString cur;
    int depth = 0;
    for (const QChar c : ext.qt()) {
        // The depth does not go below zero, so a stray ")" cannot stop later ";" from splitting.
        // An unclosed "(" keeps the rest of the text in one item.
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        if (c == u';' && depth == 0) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last item has no ";" after it, so it is still in cur when the loop ends.
    parts << cur;
    for (const QString& part : parts) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        // The first "=" splits the item, so "FMT=Delimited(=)" still gives the key FMT and the
        // value "Delimited(=)".
        const qsizetype eq = p.indexOf(u'=');
        if (eq < 0) {
            if (e.type.IsEmpty())
                e.type = String(p);
        } else {
            e.items.items.emplace_back(String(p.left(eq).trimmed()), String(p.mid(eq + 1).trimmed()));
        }
    }
    return e;
}

// Blank text takes the default; yes and true in any letter case and "1" are true; any other text
// is false, whatever the default.
bool yes(const String& v, bool dflt)
{
    const QString s = v.qt().trimmed();
    if (s.isEmpty())
        return dflt;
    return s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           s == QLatin1String("1");
}

char delimiterOf(const String& fmt)
{
    const QString f = fmt.qt().trimmed();
    if (f.isEmpty() || f.compare(QLatin1String("Delimited"), Qt::CaseInsensitive) == 0 ||
        f.compare(QLatin1String("CSVDelimited"), Qt::CaseInsensitive) == 0)
        return ',';
    if (f.compare(QLatin1String("TabDelimited"), Qt::CaseInsensitive) == 0)
        return '\t';
    // "Delimited(" has 10 characters, so with one delimiter and ")" the length is 12 and the
    // delimiter stands at index 10: "Delimited(;)" gives ';'. "Delimited()" and "Delimited(ab)"
    // have other lengths and reach the error below.
    if (f.startsWith(QLatin1String("Delimited("), Qt::CaseInsensitive) && f.endsWith(u')') && f.size() == 12) {
        const QChar c = f[10];
        // The result is one char, so the delimiter must be ASCII. A quote or a line end is refused
        // because it already has a meaning in a delimited file.
        if (c.unicode() < 128 && c != u'"' && c != u'\r' && c != u'\n')
            return char(c.unicode());
    }
    throw EADOError("the text format " + fmt + " is not one this reader knows (Delimited, TabDelimited or "
                    "Delimited(c) with c one ASCII character other than a quote)");
}

// Matches words inside the driver's name. An empty result means that no package is known, and
// requireDriver then points to odbcinst.ini instead.
String packageOfDriver(const String& driver)
{
    if (containsCi(driver, "tds") || containsCi(driver, "sql server") || containsCi(driver, "sybase"))
        return "tdsodbc";
    if (containsCi(driver, "mdb") || containsCi(driver, "access"))
        return "odbc-mdbtools";
    if (containsCi(driver, "postgres"))
        return "odbc-postgresql";
    if (containsCi(driver, "sqlite"))
        return "libsqliteodbc";
    if (containsCi(driver, "mysql") || containsCi(driver, "maria"))
        return "odbc-mariadb";
    return String();
}

// Compares the whole name, letter case aside, unlike findDriver, which looks for a word inside it.
// It runs before the ODBC provider is made, so that a missing driver is reported with its package
// name.
void requireDriver(const String& driver)
{
    for (const String& d : installedOdbcDrivers())
        if (d.qt().compare(driver.qt(), Qt::CaseInsensitive) == 0)
            return;
    const String pkg = packageOfDriver(driver);
    throw EADOError("the ODBC driver \"" + driver + "\" is not installed" +
                    (pkg.IsEmpty() ? String(" (see /etc/odbcinst.ini)") : ": install the Debian package " + pkg));
}

// The first installed driver whose name holds one of the words.
String findDriver(std::initializer_list<const char*> words)
{
    // The drivers are the outer loop, so their order decides and not the order of the words: with
    // "foxpro" and "dbase" asked for, a dBase driver listed before a FoxPro one is taken.
    for (const String& d : installedOdbcDrivers())
        for (const char* w : words)
            if (containsCi(d, w))
                return d;
    return String();
}

// Items with an empty value are left out, so callers can list optional keys without testing them:
// SERVER "db1" with PORT "" gives "SERVER=db1;". PWD is kept even when empty. Values are quoted,
// keys are written as they stand.
String odbcString(const std::vector<std::pair<String, String>>& items)
{
    QString s;
    for (const auto& [k, v] : items) {
        if (v.IsEmpty() && k.qt().compare(QLatin1String("PWD"), Qt::CaseInsensitive) != 0)
            continue;
        s += k.qt() + u'=' + OdbcQuoteValue(v).qt() + u';';
    }
    return String(s);
}

// "host,port", "host:port", "tcp:host,port", "host\instance", "(local)".
void splitServer(const String& dataSource, String* host, String* port)
{
    // For "tcp:db1,1433" the prefix goes first, then the comma splits the rest into host "db1" and
    // port "1433". Without a separator *port is left untouched, so callers pass in an empty
    // string.
    QString s = dataSource.qt().trimmed();
    if (s.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        s = s.mid(4);
    qsizetype sep = s.lastIndexOf(u',');
    // A colon counts as the separator only when there is no comma and no backslash;
    // "host\instance" therefore stays whole as the host.
    if (sep < 0 && !s.contains(u'\\'))
        sep = s.lastIndexOf(u':');
    if (sep >= 0) {
        *port = String(s.mid(sep + 1).trimmed());
        s = s.left(sep).trimmed();
        bool ok = false;
        // A separator with nothing after it ("db1,") fails here too, since empty text does not
        // convert to a number.
        const int p = port->qt().toInt(&ok);
        if (!ok || p <= 0 || p > 65535)
            throw EADOError("the server port " + *port + " is not a port number");
    }
    // Done after the port is cut off, so that "(local),1433" becomes localhost with port 1433.
    if (s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 || s == QLatin1String("."))
        s = QStringLiteral("localhost");
    *host = String(s);
}

}  // namespace

// Builds the FreeTDS string for both server kinds, which differ here in the TDS protocol version.
// The long keys win over the short ones by presence, not by content: an empty Password hides a PWD
// that is set. Empty entries, such as a port that was not given, are dropped by odbcString.
String serverOdbcString(const ConnString& cs, bool sqlServer)
{
    String host, port;
    splitServer(cs.get("Data Source"), &host, &port);
    const String pwd = cs.has("Password") ? cs.get("Password") : cs.get("PWD");
    return odbcString({{"DRIVER", "FreeTDS"}, {"SERVER", host}, {"PORT", port}, {"DATABASE", cs.get("Initial Catalog")},
                       {"UID", cs.has("User ID") ? cs.get("User ID") : cs.get("UID")}, {"PWD", pwd},
                       {"TDS_Version", sqlServer ? "7.4" : "5.0"}, {"ClientCharset", "UTF-8"}});
}

// The branches are tried from top to bottom and the first match wins; each returns a provider or
// throws. The limits go to the text and workbook providers, readOnly to the ODBC ones.
std::unique_ptr<Provider> makeProvider(const String& connectionString, const TTextLimits& limits, const LogFn& log,
                                       bool readOnly)
{
    const ConnString cs = ConnString::parse(connectionString);
    const String provider = cs.get("Provider");
    const String ds = cs.get("Data Source");
    const String user = cs.has("User ID") ? cs.get("User ID") : cs.get("UID");
    const String pwd = cs.has("Password") ? cs.get("Password") : cs.get("PWD");
    const bool odbcKeys = cs.has("DSN") || cs.has("DRIVER");
    // With no Provider, the presence of DSN or DRIVER decides between ODBC and Jet. "Data
    // Source=/data/in;Extended Properties='Text'" is therefore read as Jet text.
    const bool jet = containsCi(provider, "jet.oledb") || containsCi(provider, "ace.oledb") ||
                     (provider.IsEmpty() && !odbcKeys);

    if (jet) {
        const Extended ext = parseExtended(cs.get("Extended Properties"));
        if (containsCi(ext.type, "text"))
            return makeTextProvider(ds, yes(ext.items.get("HDR"), true), delimiterOf(ext.items.get("FMT")), limits, log);
        if (containsCi(ext.type, "excel"))
            return makeWorkbookProvider(ds, yes(ext.items.get("HDR"), true), limits);
        // An Access database file.
        QString path = ds.qt();
        // Stored paths may use backslashes, which are ordinary name characters on Linux and would
        // not separate folders.
        path.replace(u'\\', u'/');
        if (!QFileInfo(path).isFile())
            throw EADOError("the Access database " + ds + " does not exist or is not a regular file");
        // mdbtools opens an empty or cut-off file as a database without
        // tables: the file must begin with a Jet or ACE header page.
        {
            // A file that cannot be opened gives an empty head and is refused by the signature
            // test. The signature is the 15 bytes from offset 4, and the version the 4 bytes from
            // offset 20, hence the 24 bytes read. The block closes the file before the driver
            // opens it.
            QFile f(path);
            const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(24) : QByteArray();
            if (head.mid(4, 15) != "Standard Jet DB" && head.mid(4, 15) != "Standard ACE DB")
                throw EADOError("the file " + ds + " is not an Access database");
            // The format version (Jet 3 and 4, ACE 12 to 16): mdbtools does
            // not open others, and its driver then leaves its answers
            // unterminated, which the driver manager reads past.
            const unsigned char* v = reinterpret_cast<const unsigned char*>(head.constData());
            // The version is stored lowest byte first: 01 00 00 00 is 1. A head shorter than 24
            // bytes gets the largest value without touching v[20] to v[23], so the test below
            // refuses it. The casts to unsigned keep the shift by 24 out of the sign bit of an
            // int.
            const unsigned version = head.size() < 24 ? 0xFFFFFFFFu : unsigned(v[20]) | unsigned(v[21]) << 8 |
                                                                           unsigned(v[22]) << 16 | unsigned(v[23]) << 24;
            if (version > 6)
                throw EADOError("the file " + ds + " is not an Access database that the mdbtools driver can read"
                                " (unknown format version)");
        }
        requireDriver("MDBTools");
        // A damaged file behind a good header: mdbtools either refuses it
        // without a diagnostic or opens it as a database without tables.
        const String unreadable = "the file " + ds + " is not an Access database that the mdbtools driver can read";
        std::unique_ptr<Provider> p;
        try {
            // The driver's error is wrapped so that the message names the file as the caller gave
            // it.
            p = makeOdbcProvider("access", odbcString({{"DRIVER", "MDBTools"}, {"DBQ", String(QFileInfo(path).absoluteFilePath())}}),
                                 pwd, readOnly);
        } catch (const EADOError& e) {
            throw EADOError(unreadable + " (" + e.Message + ")");
        }
        // System tables are asked for as well, so that a database with no user tables is not taken
        // for an unreadable one.
        if (p->tableNames(true).empty())
            throw EADOError(unreadable + ": it has no tables");
        return p;
    }
    const bool sqlServer = containsCi(provider, "sqloledb") || containsCi(provider, "sqlncli") || containsCi(provider, "msoledbsql");
    const bool sybase = containsCi(provider, "ase") || containsCi(provider, "sybase");
    if (sqlServer || sybase) {
        // Tested before the driver, so that a string asking for an integrated login gets this
        // message even where FreeTDS is missing.
        if (yes(cs.get("Trusted_Connection"), false) || containsCi(cs.get("Integrated Security"), "sspi"))
            throw EADOError("a Windows-integrated login is not available here: give the server's user and password");
        const String odbc = serverOdbcString(cs, sqlServer);
        requireDriver("FreeTDS");
        return makeOdbcProvider(sqlServer ? "sqlserver" : "sybase", odbc, pwd, readOnly);
    }
    if (containsCi(provider, "oraoledb") || containsCi(provider, "msdaora")) {
        // Oracle driver names vary, so the driver is looked up by a word in its name rather than
        // by one fixed name.
        const String driver = findDriver({"oracle"});
        if (driver.IsEmpty())
            throw EADOError("no Oracle ODBC driver is installed: Debian does not package one; install Oracle's "
                            "Instant Client ODBC driver and list it in /etc/odbcinst.ini, or connect through an ODBC DSN");
        return makeOdbcProvider("oracle", odbcString({{"DRIVER", driver}, {"DBQ", ds}, {"UID", user}, {"PWD", pwd}}), pwd,
                                readOnly);
    }
    if (containsCi(provider, "db2")) {
        const String driver = findDriver({"db2"});
        if (driver.IsEmpty())
            throw EADOError("no IBM DB2 ODBC driver is installed: Debian does not package one; install the IBM Data "
                            "Server Driver for ODBC and list it in /etc/odbcinst.ini, or connect through an ODBC DSN");
        String host, port;
        // For DB2 the Data Source is the database and the server comes from Location, else
        // Hostname. A port inside that value wins over a separate Port key: with "db1:50000" the
        // Port key is not read.
        splitServer(cs.has("Location") ? cs.get("Location") : cs.get("Hostname"), &host, &port);
        if (port.IsEmpty() && cs.has("Port"))
            port = cs.get("Port");
        return makeOdbcProvider("db2",
                                odbcString({{"DRIVER", driver}, {"DATABASE", ds}, {"HOSTNAME", host}, {"PORT", port},
                                            {"PROTOCOL", "TCPIP"}, {"UID", user}, {"PWD", pwd}}),
                                pwd, readOnly);
    }
    if (containsCi(provider, "vfpoledb")) {
        const String driver = findDriver({"foxpro", "dbase", "dbf"});
        if (driver.IsEmpty())
            throw EADOError("no FoxPro (.dbf) ODBC driver is installed: Debian does not package one; list one in "
                            "/etc/odbcinst.ini, or connect through an ODBC DSN");
        return makeOdbcProvider("foxpro", odbcString({{"DRIVER", driver}, {"DBQ", ds}}), pwd, readOnly);
    }
    if (containsCi(provider, "msdasql") || (provider.IsEmpty() && odbcKeys)) {
        const String ext = cs.get("Extended Properties");
        ConnString odbc;
        // An "=" in Extended Properties marks a complete ODBC string. It replaces the outer items;
        // of those, only the data source, user and password can still fill gaps below.
        if (ext.qt().contains(u'='))
            odbc = ConnString::parse(ext);
        else
            for (const auto& item : cs.items)
                if (!item.first.qt().startsWith(QLatin1String("Provider"), Qt::CaseInsensitive) &&
                    item.first.qt().compare(QLatin1String("Persist Security Info"), Qt::CaseInsensitive) != 0 &&
                    item.first.qt().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) != 0 &&
                    item.first.qt().compare(QLatin1String("User ID"), Qt::CaseInsensitive) != 0 &&
                    item.first.qt().compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
                    odbc.items.push_back(item);
        // "Provider=MSDASQL;Data Source=sales;User ID=app" leaves no items after the filter, then
        // gains DSN=sales here and UID=app below, which gives "DSN=sales;UID=app;".
        if (!odbc.has("DSN") && !odbc.has("DRIVER")) {
            if (ds.IsEmpty())
                throw EADOError("the ODBC connection names neither a DSN nor a driver");
            odbc.items.insert(odbc.items.begin(), {"DSN", ds});
        }
        // A UID or PWD already in the ODBC string wins; adding a second one would leave the choice
        // to the driver manager.
        if (!user.IsEmpty() && !odbc.has("UID"))
            odbc.items.emplace_back("UID", user);
        if (!pwd.IsEmpty() && !odbc.has("PWD"))
            odbc.items.emplace_back("PWD", pwd);
        // Only a driver named in the string can be checked here; a DSN names its driver in its own
        // ODBC configuration.
        if (odbc.has("DRIVER"))
            requireDriver(odbc.get("DRIVER"));
        // Read back from the finished items, since a PWD inside Extended Properties may differ
        // from the outer password.
        const String secret = odbc.get("PWD");
        return makeOdbcProvider("odbc", odbcString(odbc.items), secret, readOnly);
    }
    // The provider is not empty here: an empty one was taken by the Jet branch or the ODBC branch.
    throw EADOError("the data provider \"" + provider + "\" is not one this system knows");
}

}  // namespace ado::impl

using namespace ado::impl;

namespace {

// The source's own spelling of a name it lists, given as it stands or in a
// quoted form ([x], "x", `x`): the same name, else the one name that differs
// only in letter case; EADOError for any other. The name as it stands goes
// first, so that a name that itself looks quoted ("[x]") is found.
String listedName(const std::vector<String>& listed, const String& name, const String& failure)
{
    // Returns the source's spelling, not the caller's, so callers quote only text that came from
    // the source.
    const String bare = unquoteName(name);
    for (const String* want : {&name, &bare})
        for (const String& n : listed)
            if (n == *want)
                return n;
    // Runs only after both exact searches fail, so tables "Da#csv" and "da#csv" can each be
    // reached by exact spelling. If several names match here, the first listed is taken.
    for (const String* want : {&name, &bare})
        for (const String& n : listed)
            if (n.qt().compare(want->qt(), Qt::CaseInsensitive) == 0)
                return n;
    throw EADOError(failure + bare);
}

}  // namespace

// ---- TADOConnection ----

TADOConnection::TADOConnection()
    : ConnectionString([this] { return conn_; },
                       [this](const String& v) {
                           // Closes first, so that an open provider does not outlive the string it
                           // was made from.
                           Close();
                           conn_ = v;
                       }),
      Connected([this] { return bool(provider_); },
                [this](const bool& v) {
                    if (v)
                        Open();
                    else
                        Close();
                })
{
}

// Defined here, where Provider is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
TADOConnection::~TADOConnection() = default;

// The text is passed as an argument to "%s", so that a percent sign in a file's name or data is
// not read as a format.
void TADOConnection::log(const String& s) const
{
    if (OnLog)
        OnLog(s);
    else
        qWarning("%s", s.toStdString().c_str());
}

void TADOConnection::Open()
{
    if (provider_)
        return;
    // If makeProvider throws, provider_ stays empty and Connected stays false. The callback holds
    // this, which is sound because a connection cannot be copied and owns the provider. OnLog is
    // looked up at each note, so it may be set after opening, while a new Mode waits for the next
    // Open.
    provider_ = makeProvider(conn_, TextLimits, [this](const String& s) { log(s); }, Mode == cmRead);
}

void TADOConnection::Close() { provider_.reset(); }

// Opens the connection on demand, which is why the methods below need no Open of their own. The
// pointer stays owned by the connection and is dead after Close or a new ConnectionString.
Provider* TADOConnection::provider()
{
    Open();
    return provider_.get();
}

void TADOConnection::GetTableNames(TStrings* list, bool SystemTables)
{
    // Fetched before the list is cleared, so a failure leaves the caller's list as it was.
    const auto names = provider()->tableNames(SystemTables);
    list->Clear();
    for (const String& n : names)
        list->Add(n);
}

// System tables are accepted here even though GetTableNames hides them by default. The name may be
// quoted or differ in letter case.
void TADOConnection::GetFieldNames(const String& table, TStrings* list)
{
    const String t = listedName(provider()->tableNames(true), table, "the source has no table ");
    const auto names = provider()->fieldNames(t);
    list->Clear();
    for (const String& n : names)
        list->Add(n);
}

// The caller's text serves only as a search key; what gets quoted is the name from the source's
// own list.
String TADOConnection::QuoteTable(const String& table)
{
    return provider()->quoteIdent(listedName(provider()->tableNames(true), table, "the source has no table "));
}

// The table is resolved first, because its listed spelling is needed to fetch the fields and is
// the one shown in the error.
String TADOConnection::QuoteField(const String& table, const String& field)
{
    const String t = listedName(provider()->tableNames(true), table, "the source has no table ");
    return provider()->quoteIdent(listedName(provider()->fieldNames(t), field, "the table " + t + " has no field "));
}

// Does not open the connection: a closed one gives an empty string.
String TADOConnection::ProviderKind() const { return provider_ ? provider_->kind() : String(); }

// ---- fields ----

TField::TField(TADOQuery* q, int index, const String& name, TFieldType type)
    : FieldName([this] { return name_; }),
      DataType([this] { return type_; }),
      AsString([this] {
          // Read from the cursor at each access, so the same TField shows the new record's value
          // after Next.
          String v;
          q_->fieldValue(Index, v);
          return v;
      }),
      IsNull([this] {
          // Also true when there is no current record, as after the last one.
          String v;
          return !q_->fieldValue(Index, v);
      }),
      Index(index),
      q_(q),
      name_(name),
      type_(type)
{
}

// Stores only the pointer: the query makes this object while its own fields_ is not yet
// constructed, so the query must not be used here.
TFields::TFields(TADOQuery* q)
    : Fields([this](const int& i) { return (*this)[i]; }), Count([this] { return q_->FieldCount(); }), q_(q)
{
}

TField* TFields::operator[](int i) const
{
    // Checked before the cast to size_t, which would turn a negative index into a huge one. The
    // returned field belongs to the query and goes with its Close.
    if (i < 0 || i >= q_->FieldCount())
        throw EADOError("field index " + String(i) + " is outside the query's " + String(q_->FieldCount()) + " fields");
    return q_->fields_[size_t(i)].get();
}

// ---- parameters ----

TParameter* TParameters::FindParam(const String& name)
{
    for (auto& p : items_)
        if (p->Name.qt().compare(name.qt(), Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParameter* TParameters::ParamByName(const String& name)
{
    if (TParameter* p = FindParam(name))
        return p;
    throw EADOError("the statement has no parameter :" + name);
}

// Rebuilds the list with one entry per name: "a=:x and b=:X or c=:y" gives x and y. Values carry
// over by name, but the TParameter objects are new, so pointers taken before a parse, including
// the one in TADOQuery::Open, are dead after it.
void TParameters::parse(const String& sql)
{
    std::vector<String> order;
    // Called for the names it collects; the rewritten SQL it returns is not used.
    driverSql(sql, "[", "]", true, &order);
    std::vector<std::unique_ptr<TParameter>> next;
    for (const String& n : order) {
        bool seen = false;
        for (const auto& p : next)
            seen = seen || p->Name.qt().compare(n.qt(), Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        // Looks in items_, which still holds the old parameters until the swap at the end.
        TParameter* old = FindParam(n);
        auto p = std::make_unique<TParameter>(n);
        if (old) {
            p->Value = old->Value;
            p->Null = old->Null;
        }
        next.push_back(std::move(p));
    }
    items_ = std::move(next);
}

// ---- TADOQuery ----

TADOQuery::TADOQuery()
    : Connection([this] { return conn_; },
                 [this](TADOConnection* const& c) {
                     // Closes first, so that a cursor from the old connection is not kept under
                     // the new one.
                     Close();
                     conn_ = c;
                 }),
      SQL(new TStringList()),
      Parameters(new TParameters()),
      Fields(new TFields(this)),
      Active([this] { return bool(cursor_); },
             [this](const bool& v) {
                 if (v)
                     Open();
                 else
                     Close();
             }),
      FieldCount([this] { return int(fields_.size()); }),
      Eof([this] { return !cursor_ || eof_; }),
      RecordCount([] { return -1; })
{
    // As the VCL does: a query whose statement changes is closed.
    SQL->OnChange = [this](TObject*) { Close(); };
}

// SQL, Parameters and Fields are plain owning pointers made in the constructor, hence the explicit
// deletes.
TADOQuery::~TADOQuery()
{
    Close();
    delete Fields;
    delete Parameters;
    delete SQL;
}

// Does nothing when already open, so changed parameter values take effect only after a Close.
void TADOQuery::Open()
{
    if (cursor_)
        return;
    if (!conn_)
        throw EADOError("the query has no connection");
    const String sql = String(SQL->Text().qt().trimmed());
    if (sql.IsEmpty())
        throw EADOError("the query has no SQL text");
    // Must come before the lookups below: it makes sure that each name in the SQL has a parameter,
    // and it replaces the objects they point to.
    Parameters->parse(sql);
    std::vector<String> order;
    driverSql(sql, "[", "]", true, &order);
    std::vector<const TParameter*> params;
    // One entry per occurrence, in the order of the SQL: "a=:x or b=:x" gives the same parameter
    // twice, matching two places to bind.
    for (const String& n : order)
        params.push_back(Parameters->ParamByName(n));
    cursor_ = conn_->provider()->open(sql, params);
    for (size_t i = 0; i < cursor_->columns.size(); ++i)
        fields_.push_back(std::make_unique<TField>(this, int(i), cursor_->columns[i].name, cursor_->columns[i].type));
    moved_ = false;
    // Steps onto the first record at once, so that Eof is right and the fields are readable before
    // any call to Next.
    eof_ = !cursor_->next();
}

// Destroys the TField objects, so pointers from FieldByName or Fields must not be kept past it.
// Harmless on a closed query.
void TADOQuery::Close()
{
    fields_.clear();
    cursor_.reset();
    eof_ = true;
}

void TADOQuery::requireActive(const char* what) const
{
    if (!cursor_)
        throw EADOError(String(what) + " on a query that is not open");
}

void TADOQuery::First()
{
    requireActive("First");
    // Open already stands on the first record, so before any move First has nothing to do.
    if (moved_)
        throw EADOError("a forward-only query cannot go back to its first record; open it again");
}

void TADOQuery::Next()
{
    requireActive("Next");
    // Returning before moved_ is set means that Next on an empty result does not make a later
    // First fail.
    if (eof_)
        return;
    moved_ = true;
    eof_ = !cursor_->next();
}

// Gives nullptr on a closed query as well, since its field list is empty. Where names differ only
// in letter case, the first column wins.
TField* TADOQuery::FindField(const String& name)
{
    for (auto& f : fields_)
        if (f->FieldName().qt().compare(name.qt(), Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TADOQuery::FieldByName(const String& name)
{
    // Without this, a closed query would be reported as a missing field.
    requireActive("FieldByName");
    if (TField* f = FindField(name))
        return f;
    throw EDatabaseError("field '" + name + "' not found");
}

bool TADOQuery::fieldValue(int index, String& out) const
{
    // False means NULL or no current record. The cursor is not asked when there is no record to
    // read from.
    if (!cursor_ || eof_) {
        out = String();
        return false;
    }
    return cursor_->value(index, out);
}
