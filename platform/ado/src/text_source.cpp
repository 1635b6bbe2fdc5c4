// Delimited text files as tables: our own reader, streaming, RFC 4180 quoting
// as spreadsheet programs write it. Every file is read as UTF-8 inside: a file
// in UTF-16 or in the system code page is converted while it streams.
#include <fcntl.h>
#include <iconv.h>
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

namespace ado::impl {

namespace {

const char* const kTextExtensions[] = {"txt", "csv", "dat", "tab", "asc"};

bool isTextExtension(const QString& ext)
{
    for (const char* e : kTextExtensions)
        if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// True when b is valid UTF-8; a sequence cut off by the end counts as valid.
bool validUtf8(const unsigned char* b, size_t n)
{
    size_t i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        int more;
        if (c < 0x80) more = 0;
        else if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c >= 0xE0 && c <= 0xEF) more = 2;
        else if (c >= 0xF0 && c <= 0xF4) more = 3;
        else return false;
        ++i;
        for (int k = 0; k < more; ++k, ++i) {
            if (i >= n) return true;
            if ((b[i] & 0xC0) != 0x80) return false;
        }
    }
    return true;
}

// The bytes of a file as UTF-8, in chunks.
class Utf8Stream {
public:
    Utf8Stream(const String& path)
    {
        const std::string p = path.toStdString();
        fd_ = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            throw EADOError("cannot open the data file " + path + ": " + String(std::strerror(errno)));
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            throw EADOError("the data file " + path + " is not a regular file (a pipe or device is not read)");
        }
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        raw_.resize(1 << 20);
        // The encoding, from a byte-order mark or the first bytes.
        fillRaw();
        const auto* b = reinterpret_cast<const unsigned char*>(raw_.data());
        const char* from = nullptr;
        if (rawLen_ >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            rawPos_ = 3;
        } else if (rawLen_ >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
            rawPos_ = 2;
            from = "UTF-16LE";
        } else if (rawLen_ >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
            rawPos_ = 2;
            from = "UTF-16BE";
        } else if (!validUtf8(b, std::min<size_t>(rawLen_, 65536))) {
            from = "GB18030";  // the system code page; GB18030 holds every GBK character
        }
        if (from) {
            cd_ = iconv_open("UTF-8", from);
            if (cd_ == iconv_t(-1))
                throw EADOError(String("no converter from ") + from + " is available");
            out_.resize(3 << 20);
        }
    }
    ~Utf8Stream()
    {
        if (cd_ != iconv_t(-1))
            iconv_close(cd_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    Utf8Stream(const Utf8Stream&) = delete;
    Utf8Stream& operator=(const Utf8Stream&) = delete;

    // The next chunk of UTF-8 bytes; false at the end of the file.
    bool chunk(const char** p, const char** end)
    {
        if (cd_ == iconv_t(-1)) {
            if (rawPos_ >= rawLen_) {
                if (!fillRaw())
                    return false;
                rawPos_ = 0;
            }
            *p = raw_.data() + rawPos_;
            *end = raw_.data() + rawLen_;
            rawPos_ = rawLen_;
            return true;
        }
        for (;;) {
            if (rawPos_ >= rawLen_ || pendingShort_) {
                const size_t keep = rawLen_ - rawPos_;
                std::memmove(raw_.data(), raw_.data() + rawPos_, keep);
                rawLen_ = keep;
                rawPos_ = 0;
                const bool more = fillRaw(keep);
                if (!more && keep == 0)
                    return false;
                if (!more && pendingShort_) {
                    // A character cut off by the end of the file.
                    rawPos_ = rawLen_;
                    pendingShort_ = false;
                    out_[0] = '?';
                    *p = out_.data();
                    *end = out_.data() + 1;
                    return true;
                }
                pendingShort_ = false;
            }
            char* in = raw_.data() + rawPos_;
            size_t inLeft = rawLen_ - rawPos_;
            char* o = out_.data();
            size_t oLeft = out_.size();
            const size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            const int e = errno;
            rawPos_ = rawLen_ - inLeft;
            const size_t made = out_.size() - oLeft;
            if (r == size_t(-1)) {
                if (e == EILSEQ) {
                    // A byte the encoding does not have: "?" and on.
                    ++rawPos_;
                    *o++ = '?';
                    *p = out_.data();
                    *end = o;
                    return true;
                }
                if (e == EINVAL)
                    pendingShort_ = true;
            }
            if (made > 0) {
                *p = out_.data();
                *end = out_.data() + made;
                return true;
            }
        }
    }

private:
    bool fillRaw(size_t at = 0)
    {
        for (;;) {
            const ssize_t n = ::read(fd_, raw_.data() + at, raw_.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw EADOError("reading the data file failed: " + String(std::strerror(errno)));
            rawLen_ = at + size_t(n);
            return n > 0;
        }
    }

    int fd_ = -1;
    iconv_t cd_ = iconv_t(-1);
    std::string raw_, out_;
    size_t rawLen_ = 0, rawPos_ = 0;
    bool pendingShort_ = false;
};

// Records of a delimited text, field by field. Quoting as spreadsheet programs
// write it (RFC 4180): a field that starts with a quote runs to the closing
// quote, delimiters and line ends inside it are data, "" inside is one quote;
// a quote inside an unquoted field is an ordinary character.
class RecordReader {
public:
    RecordReader(const String& path, char delim, const TTextLimits& limits)
        : in_(path), name_(QFileInfo(path.qt()).fileName()), delim_(delim), limits_(limits)
    {
        // The bytes that end a run of ordinary characters, outside and inside quotes.
        plainEnds_[static_cast<unsigned char>(delim)] = plainEnds_[unsigned('\n')] = plainEnds_[unsigned('\r')] = true;
        quotedEnds_[unsigned('"')] = quotedEnds_[unsigned('\n')] = true;
    }

    // The next non-empty record; false at the end.
    bool read()
    {
        for (;;) {
            if (!readOne())
                return false;
            if (!(bounds_.size() == 2 && bounds_[0] == bounds_[1] && emptyLine_))
                return true;
        }
    }
    int fieldCount() const { return int(bounds_.size() / 2); }
    QString field(int i) const
    {
        return QString::fromUtf8(rec_.data() + bounds_[size_t(2 * i)], qsizetype(bounds_[size_t(2 * i + 1)] - bounds_[size_t(2 * i)]));
    }
    std::string_view fieldView(int i) const
    {
        return std::string_view(rec_).substr(bounds_[size_t(2 * i)], bounds_[size_t(2 * i + 1)] - bounds_[size_t(2 * i)]);
    }
    // The same into a string of the caller's, reusing its storage when nobody
    // else holds it (a job reads each value once, so no record allocates).
    void fieldInto(int i, QString& into) { decodeInto(fieldView(i), into); }
    // The record as a packed row of `columns` fields: missing ones NULL, as
    // value() reports them, those beyond left out.
    void pack(size_t columns, std::string& row) const
    {
        const size_t have = std::min(columns, bounds_.size() / 2);
        size_t bytes = columns * sizeof(std::uint32_t);
        if (have > 0)
            bytes += bounds_[2 * have - 1] - bounds_[0];
        row.resize(bytes);
        char* o = row.data();
        for (size_t i = 0; i < have; ++i) {
            const std::uint32_t from = bounds_[2 * i], n = bounds_[2 * i + 1] - from;
            std::memcpy(o, &n, sizeof n);
            std::memcpy(o + sizeof n, rec_.data() + from, n);
            o += sizeof n + n;
        }
        for (size_t i = have; i < columns; ++i) {
            std::memcpy(o, &kNullField, sizeof kNullField);
            o += sizeof kNullField;
        }
    }
    long long line() const { return recLine_; }
    const String& name() const { return name_; }

private:
    bool get(char* c)
    {
        if (p_ == end_ && !(in_.chunk(&p_, &end_)))
            return false;
        *c = *p_++;
        return true;
    }
    bool peek(char* c)
    {
        if (p_ == end_ && !(in_.chunk(&p_, &end_)))
            return false;
        *c = *p_;
        return true;
    }
    void endField()
    {
        bounds_.push_back(fieldStart_);
        bounds_.push_back(std::uint32_t(rec_.size()));
        fieldStart_ = std::uint32_t(rec_.size());
    }
    // A line end: LF, CR LF or CR alone.
    bool isLineEnd(char c)
    {
        if (c == '\n')
            return true;
        if (c == '\r') {
            char n;
            if (peek(&n) && n == '\n')
                ++p_;
            return true;
        }
        return false;
    }

    // The common case: a whole record on one line that lies in the buffer,
    // read with local pointers only. false (nothing consumed) leaves the line
    // to the full reader: a quoted field that goes on past the line end, a
    // lone CR, a line beyond the limits or one the buffer cuts.
    bool readBufferedLine()
    {
        if (p_ == end_)
            return false;
        const char* nl = static_cast<const char*>(std::memchr(p_, '\n', size_t(end_ - p_)));
        if (!nl || size_t(nl - p_) > size_t(limits_.maxRecordBytes))
            return false;
        const char* q = p_;
        const char* e = nl > p_ && nl[-1] == '\r' ? nl - 1 : nl;
        rec_.resize(size_t(e - q));
        char* const base = rec_.data();
        char* o = base;
        const char d = delim_;
        bool quoteSeen = false;
        // Field by field; runs of ordinary bytes are copied whole.
        for (;;) {
            const size_t fieldStart = size_t(o - base);
            if (q < e && *q == '"') {
                quoteSeen = true;
                ++q;
                for (;;) {
                    const char* close = static_cast<const char*>(std::memchr(q, '"', size_t(e - q)));
                    if (!close) {
                        bounds_.clear();
                        return false;  // the quotes go on past the line end
                    }
                    std::memcpy(o, q, size_t(close - q));
                    o += close - q;
                    q = close + 1;
                    if (q < e && *q == '"') {
                        *o++ = '"';
                        ++q;
                        continue;
                    }
                    break;
                }
            }
            // Unquoted bytes, or text after a closing quote, which belongs to the field.
            const char* r = q;
            while (r < e && *r != d && *r != '\r')
                ++r;
            std::memcpy(o, q, size_t(r - q));
            o += r - q;
            q = r;
            if (q < e && *q == '\r') {
                bounds_.clear();
                return false;  // a lone CR
            }
            bounds_.push_back(std::uint32_t(fieldStart));
            bounds_.push_back(std::uint32_t(o - base));
            if (bounds_.size() > size_t(2 * limits_.maxFields)) {
                bounds_.clear();
                return false;
            }
            if (q == e)
                break;
            ++q;  // the delimiter
        }
        rec_.resize(size_t(o - base));
        emptyLine_ = e == p_ && !quoteSeen;
        ++nextLine_;
        p_ = nl + 1;
        return true;
    }

    bool readOne()
    {
        rec_.clear();
        bounds_.clear();
        fieldStart_ = 0;
        recLine_ = nextLine_;
        emptyLine_ = true;
        if (readBufferedLine())
            return true;
        rec_.clear();
        bounds_.clear();
        enum { Start, Plain, Quoted, QuoteInQuoted } st = Start;
        char c;
        bool any = false;
        for (;;) {
            if (rec_.size() > size_t(limits_.maxRecordBytes) || bounds_.size() > size_t(2 * limits_.maxFields))
                throw EADOError(name_ + " line " + String(int(recLine_)) + " is longer than the limit of " +
                                String(int(limits_.maxRecordBytes)) + " bytes or " + String(limits_.maxFields) +
                                " fields");
            // Inside a field, ordinary characters are taken a run at a time.
            if (st == Plain || st == Quoted) {
                if (p_ == end_ && !in_.chunk(&p_, &end_))
                    break;
                const char* q = p_;
                const size_t room = size_t(limits_.maxRecordBytes) + 1 - std::min(rec_.size(), size_t(limits_.maxRecordBytes));
                const char* stop = end_ - p_ > std::ptrdiff_t(room) ? p_ + room : end_;
                const bool* ends = st == Plain ? plainEnds_ : quotedEnds_;
                while (q < stop && !ends[static_cast<unsigned char>(*q)])
                    ++q;
                if (q > p_) {
                    rec_.append(p_, size_t(q - p_));
                    p_ = q;
                    any = true;
                    continue;
                }
            }
            if (!get(&c))
                break;
            any = true;
            switch (st) {
            case Start:
                if (c == '"') {
                    st = Quoted;
                    emptyLine_ = false;
                } else if (c == delim_) {
                    endField();
                    emptyLine_ = false;
                } else if (isLineEnd(c)) {
                    ++nextLine_;
                    endField();
                    return true;
                } else {
                    rec_ += c;
                    st = Plain;
                    emptyLine_ = false;
                }
                break;
            case Plain:
                if (c == delim_) {
                    endField();
                    st = Start;
                } else if (isLineEnd(c)) {
                    ++nextLine_;
                    endField();
                    return true;
                } else {
                    rec_ += c;
                }
                break;
            case Quoted:
                if (c == '"') {
                    st = QuoteInQuoted;
                } else {
                    if (c == '\n')
                        ++nextLine_;
                    rec_ += c;
                }
                break;
            case QuoteInQuoted:
                if (c == '"') {
                    rec_ += '"';
                    st = Quoted;
                } else if (c == delim_) {
                    endField();
                    st = Start;
                } else if (isLineEnd(c)) {
                    ++nextLine_;
                    endField();
                    return true;
                } else {
                    rec_ += c;  // text after the closing quote belongs to the field
                    st = Plain;
                }
                break;
            }
        }
        if (!any)
            return false;
        endField();
        return true;
    }

    Utf8Stream in_;
    String name_;
    char delim_;
    TTextLimits limits_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    bool plainEnds_[256] = {};
    bool quotedEnds_[256] = {};
    std::string rec_;
    std::vector<std::uint32_t> bounds_;
    std::uint32_t fieldStart_ = 0;
    long long recLine_ = 1, nextLine_ = 1;
    bool emptyLine_ = true;
};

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
            if (i == 0 && name.startsWith(QChar(0xFEFF)))
                name.remove(0, 1);
            if (name.isEmpty())
                name = QStringLiteral("F%1").arg(i + 1);
            columns.push_back({String(name), ftWideString});
        }
        held_ = !header;  // without a header the first line is a record
        if (noRows_)
            done_ = true;
    }
    ~TextCursor() override
    {
        if (odd_ > kLogged && log_)
            log_(rd_.name() + ": " + String(int(odd_ - kLogged)) + " more records with another field count");
    }

    bool next() override
    {
        if (done_)
            return false;
        if (held_) {
            held_ = false;
        } else if (!rd_.read()) {
            done_ = true;
            return false;
        }
        const int n = int(columns.size());
        const int k = rd_.fieldCount();
        if (k != n) {
            if (++odd_ <= kLogged && log_)
                log_(rd_.name() + " line " + String(int(rd_.line())) + ": " + String(k) + " fields where the table has " +
                     String(n) + (k < n ? "; the missing ones are empty" : "; those beyond are left out"));
        }
        return true;
    }
    bool value(int i, String& out) const override
    {
        if (i < 0 || i >= rd_.fieldCount()) {
            out = String();
            return false;
        }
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
    mutable RecordReader rd_;
    mutable std::vector<QString> cache_;
    LogFn log_;
    bool noRows_;
    bool held_ = false;
    bool done_ = false;
    long long odd_ = 0;
};

class TextProvider final : public Provider {
public:
    TextProvider(const String& dataSource, bool header, char delim, const TTextLimits& limits, const LogFn& log)
        : header_(header), delim_(delim), limits_(limits), log_(log)
    {
        QString ds = dataSource.qt();
        ds.replace(u'\\', u'/');
        if (ds.isEmpty())
            ds = QStringLiteral(".");
        const QFileInfo fi(ds);
        if (fi.isDir()) {
            folder_ = fi.absoluteFilePath();
        } else if (fi.isFile() && isTextExtension(fi.suffix())) {
            folder_ = fi.absolutePath();
            only_ = fi.fileName();
        } else {
            throw EADOError("the text data source " + dataSource + " is neither a folder nor a text file");
        }
    }
    String kind() const override { return "text"; }

    std::vector<String> tableNames(bool) override
    {
        std::vector<String> names;
        for (const QFileInfo& fi : files())
            names.push_back(String(fi.completeBaseName() + u'#' + fi.suffix()));
        return names;
    }
    std::vector<String> fieldNames(const String& table) override
    {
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
        if (sel.tables.size() == 1 && sel.where.empty() && sel.order.empty() && !sel.count)
            return std::make_unique<TextCursor>(pathOf(sel.tables[0]), header_, delim_, limits_, log_, sel.noRows);
        return runLocalSelect(sel, openTable, limits_);
    }

private:
    std::vector<QFileInfo> files() const
    {
        std::vector<QFileInfo> out;
        const QDir dir(folder_);
        for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (!isTextExtension(fi.suffix()) || !fi.isFile())
                continue;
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
struct FdGuard {
    int fd = -1;
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
}  // namespace

void copyTextFile(const String& from, const String& to, const TTextLimits& limits)
{
    const std::string src = QFile::encodeName(from.qt()).toStdString();
    const std::string dst = QFile::encodeName(to.qt()).toStdString();
    FdGuard in, out;
    in.fd = ::open(src.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in.fd < 0)
        throw EADOError("cannot open the data file " + from + ": " + String(std::strerror(errno)));
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EADOError("the data file " + from + " is not a regular file (a pipe, device or folder is not read)");
    ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);
    out.fd = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0)
        throw EADOError("cannot write the working copy " + to + ": " + String(std::strerror(errno)));
    auto fail = [&](const String& why) {
        ::close(out.fd);
        out.fd = -1;
        ::unlink(dst.c_str());
        throw EADOError(why);
    };
    std::string buf(1 << 20, '\0');
    // A line's raw bytes: UTF-16 takes up to four bytes for each byte the
    // reader keeps ("" inside quotes is one "), other encodings two; each
    // delimiter takes its bytes for a field.
    long long most = 0, line = 0, lineNo = 1;
    bool first = true;
    for (;;) {
        ssize_t n = ::read(in.fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("reading the data file " + from + " failed: " + String(std::strerror(errno)));
        if (n == 0)
            break;
        if (first) {
            const auto* b = reinterpret_cast<const unsigned char*>(buf.data());
            const bool wide = n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF));
            most = (wide ? 4 : 2) * (limits.maxRecordBytes + limits.maxFields);
            first = false;
        }
        // Line lengths by the LF byte: in UTF-16 a 0x0A byte may also belong to
        // another character, which only makes a line look shorter.
        const char* p = buf.data();
        const char* const end = p + n;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            line += (nl ? nl : end) - p;
            if (line > most)
                fail(QFileInfo(from.qt()).fileName() + " line " + String(int(lineNo)) + " is longer than the limit of " +
                     String(int(limits.maxRecordBytes)) + " bytes: the file is not read");
            if (!nl)
                break;
            line = 0;
            ++lineNo;
            p = nl + 1;
        }
        for (const char* w = buf.data(); w < end;) {
            const ssize_t k = ::write(out.fd, w, size_t(end - w));
            if (k < 0 && errno == EINTR)
                continue;
            if (k <= 0)
                fail("writing the working copy " + to + " failed: " + String(std::strerror(errno)));
            w += k;
        }
    }
    if (::close(out.fd) != 0) {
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
