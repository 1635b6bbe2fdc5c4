// Delimited text files as tables, read record by record through the
// program's one reader of delimited text (vcl/textrecords.h): streaming,
// RFC 4180 quoting as spreadsheet programs write it, values as UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "provider.h"
#include "vcl/textrecords.h"

namespace ado::impl {

namespace {

// Decides both which single file can be a data source and which files of a folder are tables. The
// entries have no dot because they are compared with QFileInfo::suffix().
const char* const kTextExtensions[] = {"txt", "csv", "dat", "tab", "asc"};

bool isTextExtension(const QString& ext)
{
    for (const char* e : kTextExtensions)
        if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Records of a delimited text through the program's one reader of them, so
// that the data source sees the records the jobs and the splitter see; its
// refusals become EADOError with the reader's message.
class RecordReader {
public:
    RecordReader(const String& path, char delim, const TTextLimits& limits) : rd_(open(path, delim, limits)) {}

    // The next non-empty record; false at the end.
    bool read()
    {
        try {
            return rd_->next();
        } catch (const vcl::ETextRecords& e) {
            throw EADOError(e.Message);
        }
    }
    int fieldCount() const { return rd_->count(); }
    QString field(int i) const { return rd_->field(i); }
    std::string_view fieldView(int i) const { return rd_->utf8(i); }
    // The same into a string of the caller's, reusing its storage when nobody
    // else holds it (a job reads each value once, so no record allocates).
    void fieldInto(int i, QString& into) { decodeInto(fieldView(i), into); }
    // The record as a packed row of `columns` fields: missing ones NULL, as
    // value() reports them, those beyond left out.
    void pack(size_t columns, std::string& row) const
    {
        // Sizes are added up first so that row is resized once and then filled in place. With 3
        // columns and the record ab,c that is 3 * 4 + 3 = 15 bytes: length 2 and ab, length 1 and
        // c, then the NULL mark.
        const size_t have = std::min(columns, size_t(rd_->count()));
        size_t bytes = columns * sizeof(std::uint32_t);
        for (size_t i = 0; i < have; ++i)
            bytes += rd_->utf8(int(i)).size();
        row.resize(bytes);
        char* o = row.data();
        for (size_t i = 0; i < have; ++i) {
            const std::string_view v = rd_->utf8(int(i));
            const std::uint32_t n = std::uint32_t(v.size());
            // Copied by memcpy because a length can start at any byte offset, depending on the
            // texts before it.
            std::memcpy(o, &n, sizeof n);
            std::memcpy(o + sizeof n, v.data(), n);
            o += sizeof n + n;
        }
        // A missing field gets the NULL mark, while a field that is present but empty was written
        // above with length 0, so the two stay distinct.
        for (size_t i = have; i < columns; ++i) {
            std::memcpy(o, &kNullField, sizeof kNullField);
            o += sizeof kNullField;
        }
    }
    long long line() const { return rd_->line(); }
    const String& name() const { return rd_->name(); }

private:
    // Static because it runs in the constructor's initializer, before rd_ exists. A failure to
    // open is turned into an EADOError here, as read() does for later ones.
    static std::unique_ptr<vcl::TextRecords> open(const String& path, char delim, const TTextLimits& limits)
    {
        vcl::TextRecordOptions o;
        o.delimiter = delim;
        o.maxRecordBytes = limits.maxRecordBytes;
        o.maxFields = limits.maxFields;
        try {
            return std::make_unique<vcl::TextRecords>(path, o);
        } catch (const vcl::ETextRecords& e) {
            throw EADOError(e.Message);
        }
    }
    std::unique_ptr<vcl::TextRecords> rd_;
};

// The constructor already reads the first record, since the columns come from it; held_ and done_
// then tell next() whether that record is still to be delivered and whether anything is left.
class TextCursor final : public Cursor {
public:
    TextCursor(const String& path, bool header, char delim, const TTextLimits& limits, const LogFn& log, bool noRows)
        : rd_(path, delim, limits), log_(log), noRows_(noRows)
    {
        if (!rd_.read()) {
            done_ = true;
            return;  // an empty file: no fields
        }
        const int n = rd_.fieldCount();
        for (int i = 0; i < n; ++i) {
            QString name = header ? rd_.field(i).trimmed() : QString();
            // A byte order mark at the start of the file would otherwise become part of the first
            // column's name. It is removed before the test for an empty name, so a first heading
            // of nothing but the mark becomes F1.
            if (i == 0 && name.startsWith(QChar(0xFEFF)))
                name.remove(0, 1);
            // Columns without a heading are named by position counted from 1, so the third is F3.
            // Without a header line this names every column.
            if (name.isEmpty())
                name = QStringLiteral("F%1").arg(i + 1);
            columns.push_back({String(name), ftWideString});
        }
        held_ = !header;  // without a header the first line is a record
        // Set after the columns are filled in, so a cursor without rows still reports its fields.
        // fieldNames and "where 1=2" rely on this.
        if (noRows_)
            done_ = true;
    }
    // Closes the account of odd records: with 25 of them, next() logged the first 20 and this line
    // reports 5 more. Nothing is written at 20 or fewer.
    ~TextCursor() override
    {
        if (odd_ > kLogged && log_)
            log_(rd_.name() + ": " + String(int(odd_ - kLogged)) + " more records with another field count");
    }

    bool next() override
    {
        if (done_)
            return false;
        // The reader still stands on the record the constructor read, so the first call delivers
        // it without reading; another read() here would lose it.
        if (held_) {
            held_ = false;
        } else if (!rd_.read()) {
            done_ = true;
            return false;
        }
        const int n = int(columns.size());
        const int k = rd_.fieldCount();
        if (k != n) {
            // The count goes up before the limit and log_ are tested, so it goes on past the
            // logged lines and the destructor can report the rest.
            if (++odd_ <= kLogged && log_)
                log_(rd_.name() + " line " + String(int(rd_.line())) + ": " + String(k) + " fields where the table has " +
                     String(n) + (k < n ? "; the missing ones are empty" : "; those beyond are left out"));
        }
        return true;
    }
    bool value(int i, String& out) const override
    {
        // A record shorter than the table gives NULL for its missing columns, the same answer
        // pack() writes. i is expected to be below columns.size(), the size cache_ is given.
        if (i < 0 || i >= rd_.fieldCount()) {
            out = String();
            return false;
        }
        // Sized at the first call, so a cursor read only through utf8() or pack() never fills it.
        if (cache_.size() < columns.size())
            cache_.resize(columns.size());
        rd_.fieldInto(i, cache_[size_t(i)]);
        out = String(cache_[size_t(i)]);
        return true;
    }

    bool utf8(int i, std::string&, std::string_view& out) const override
    {
        if (i < 0 || i >= rd_.fieldCount()) {
            out = {};
            return false;
        }
        out = rd_.fieldView(i);
        return true;
    }
    void pack(std::string& row) const override { rd_.pack(columns.size(), row); }

private:
    static constexpr long long kLogged = 20;
    // Mutable because value() is const for its callers but fills cache_ through fieldInto, which
    // is not a const method.
    mutable RecordReader rd_;
    mutable std::vector<QString> cache_;
    LogFn log_;
    bool noRows_;
    bool held_ = false;
    bool done_ = false;
    long long odd_ = 0;
};

// The constructor settles the folder and, for a single file, its name. The folder is listed anew
// at each call that needs a table, so files added or removed later are taken into account.
class TextProvider final : public Provider {
public:
    TextProvider(const String& dataSource, bool header, char delim, const TTextLimits& limits, const LogFn& log)
        : header_(header), delim_(delim), limits_(limits), log_(log)
    {
        QString ds = dataSource.qt();
        ds.replace(u'\\', u'/');
        // An empty data source means the current folder.
        if (ds.isEmpty())
            ds = QStringLiteral(".");
        const QFileInfo fi(ds);
        if (fi.isDir()) {
            folder_ = fi.absoluteFilePath();
        } else if (fi.isFile() && isTextExtension(fi.suffix())) {
            folder_ = fi.absolutePath();
            // Left empty for a folder; files() takes that as no restriction.
            only_ = fi.fileName();
        } else {
            throw EADOError("the text data source " + dataSource + " is neither a folder nor a text file");
        }
    }
    String kind() const override { return "text"; }

    std::vector<String> tableNames(bool) override
    {
        std::vector<String> names;
        // Writes da.csv as da#csv. completeBaseName keeps earlier dots, so a.b.csv becomes
        // a.b#csv, and pathOf finds the file again by turning the last "#" back into a dot.
        for (const QFileInfo& fi : files())
            names.push_back(String(fi.completeBaseName() + u'#' + fi.suffix()));
        return names;
    }
    std::vector<String> fieldNames(const String& table) override
    {
        // Opened without rows and without a log: just the first record is read, and the file is
        // closed again when c goes out of scope.
        TextCursor c(pathOf(table), header_, delim_, limits_, {}, true);
        return columnNames(c);
    }
    String quoteIdent(const String& name) const override { return bracketIdent(name); }
    std::unique_ptr<Cursor> open(const String& sql, const std::vector<const TParameter*>& params) override
    {
        if (!params.empty())
            throw EADOError("a text source takes no parameters");
        const LocalSelect sel = parseLocalSelect(sql);
        auto openTable = [&](const String& t) -> std::unique_ptr<Cursor> {
            return std::make_unique<TextCursor>(pathOf(t), header_, delim_, limits_, log_, false);
        };
        // A plain select streams straight from the file, and noRows is left to the cursor itself.
        // Joins, counts, conditions and orders go through runLocalSelect, which opens its tables
        // by openTable.
        if (sel.tables.size() == 1 && sel.where.empty() && sel.order.empty() && !sel.count)
            return std::make_unique<TextCursor>(pathOf(sel.tables[0]), header_, delim_, limits_, log_, sel.noRows);
        return runLocalSelect(sel, openTable, limits_);
    }

private:
    std::vector<QFileInfo> files() const
    {
        std::vector<QFileInfo> out;
        const QDir dir(folder_);
        // Sorted by name, so the table list has a fixed order and pathOf picks the same file each
        // time when two names differ only in letter case.
        for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (!isTextExtension(fi.suffix()) || !fi.isFile())
                continue;
            // For a single-file source the other text files in its folder are not tables.
            if (!only_.isEmpty() && fi.fileName() != only_)
                continue;
            out.push_back(fi);
        }
        return out;
    }
    // "da#csv", "da.csv", [da#csv] → the file, matched without letter case as
    // the stored sources were made on a file system that ignores it.
    String pathOf(const String& table) const
    {
        QString t = unquoteName(table).qt();
        // Only the last "#" stands for the dot; a#b#csv is looked up as a#b.csv.
        const qsizetype hash = t.lastIndexOf(u'#');
        if (hash >= 0)
            t[hash] = u'.';
        for (const QFileInfo& fi : files())
            if (fi.fileName().compare(t, Qt::CaseInsensitive) == 0)
                return String(fi.absoluteFilePath());
        throw EADOError("the text source has no table " + table + " (no such .txt, .csv or .dat file in " +
                        String(folder_) + ")");
    }

    QString folder_, only_;
    bool header_;
    char delim_;
    TTextLimits limits_;
    LogFn log_;
};

}  // namespace

namespace {
// Closes the descriptor on every way out, exceptions included. Code that closes it itself must set
// fd to -1 afterwards, or the number would be closed twice.
struct FdGuard {
    int fd = -1;
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
}  // namespace

// Reads the source through once as comma-delimited records, then copies its bytes unchanged. An
// existing target is overwritten, and it is removed if the copying fails.
void copyTextFile(const String& from, const String& to, const TTextLimits& limits)
{
    // Every record is read first as the data source will read the copy, so
    // that a file it would refuse is refused here, before anything is written.
    {
        RecordReader check(from, ',', limits);
        while (check.read()) {
        }
    }
    const std::string src = QFile::encodeName(from.qt()).toStdString();
    const std::string dst = QFile::encodeName(to.qt()).toStdString();
    FdGuard in, out;
    // O_NONBLOCK lets the open of a pipe without a writer return at once instead of waiting, so
    // the check below can refuse it; the flag is cleared again afterwards. O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    in.fd = ::open(src.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in.fd < 0)
        throw EADOError("cannot open the data file " + from + ": " + String(std::strerror(errno)));
    struct stat st {};
    // Asks about the open descriptor rather than the path, so the answer holds for the very file
    // that is read below.
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EADOError("the data file " + from + " is not a regular file (a pipe, device or folder is not read)");
    ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);
    // Comes after the checks on the source because O_TRUNC empties an existing target at once.
    out.fd = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0)
        throw EADOError("cannot write the working copy " + to + ": " + String(std::strerror(errno)));
    // Callers build the message before the call, so it carries the errno of the failed read or
    // write and not one left by close or unlink here.
    auto fail = [&](const String& why) {
        ::close(out.fd);
        out.fd = -1;
        ::unlink(dst.c_str());
        throw EADOError(why);
    };
    std::string buf(1 << 20, '\0');
    for (;;) {
        ssize_t n = ::read(in.fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("reading the data file " + from + " failed: " + String(std::strerror(errno)));
        if (n == 0)
            break;
        const char* const end = buf.data() + n;
        // write may take fewer bytes than offered: if 600 of 1000 are taken, w moves on by 600 and
        // the next turn offers the other 400.
        for (const char* w = buf.data(); w < end;) {
            const ssize_t k = ::write(out.fd, w, size_t(end - w));
            if (k < 0 && errno == EINTR)
                continue;
            if (k <= 0)
                fail("writing the working copy " + to + " failed: " + String(std::strerror(errno)));
            w += k;
        }
    }
    // Closed by hand rather than by the guard because some file systems report a failed write only
    // at this point, and a destructor could not pass that on.
    if (::close(out.fd) != 0) {
        // The descriptor is given up even when close fails, so the guard must not close it again.
        out.fd = -1;
        ::unlink(dst.c_str());
        throw EADOError("writing the working copy " + to + " failed: " + String(std::strerror(errno)));
    }
    out.fd = -1;
}

std::unique_ptr<Provider> makeTextProvider(const String& dataSource, bool header, char delimiter,
                                           const TTextLimits& limits, const LogFn& log)
{
    return std::make_unique<TextProvider>(dataSource, header, delimiter, limits, log);
}

}  // namespace ado::impl

void CopyTextFile(const String& from, const String& to, const TTextLimits& limits)
{
    ado::impl::copyTextFile(from, to, limits);
}
