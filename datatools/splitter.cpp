#include "datatools/splitter.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "libxl.h"
#include "vcl/textrecords.h"

SplitKind splitkind(const String& path)
{
    const QString suffix = QFileInfo(UnixPath(path).qt()).suffix().toLower();
    if (suffix == "xls" || suffix == "xlsx") return SplitKind::Workbook;
    if (suffix == "csv" || suffix == "txt" || suffix == "dat") return SplitKind::Text;
    return SplitKind::Unknown;
}

String splitpartname(const String& saveName, int index)
{
    String name = saveName;
    if (name.Pos(".csv") == 0) name += ".csv";
    name = name.SubString(1, name.Length() - 4);
    return name + IntToStr(index) + ".csv";
}

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");
// The longest first record the header split repeats in every part.
constexpr qsizetype maxHeaderBytes = 1 << 20;

// A block for reading or writing a file, aligned to a page: the kernel's
// copy to and from the page cache runs several times slower into a buffer
// that is not aligned to the cache line (malloc's 16 bytes are not).
struct FileBlock {
    explicit FileBlock(size_t n) : data(static_cast<char*>(std::aligned_alloc(4096, n))), size(n)
    {
        if (!data) throw std::bad_alloc();
    }
    ~FileBlock() { std::free(data); }
    FileBlock(const FileBlock&) = delete;
    FileBlock& operator=(const FileBlock&) = delete;
    char* data;
    size_t size;
};

String writeFailure(const QString& name, const QString& why)
{
    return String("无法写入文件：") + String(name) + "\n" + String(why);
}

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Makes finished parts durable and puts them under their names, in the order
// they were handed in, on a thread of its own: the copy of the next part goes
// on while the disk syncs the last one. A part is renamed only after its data
// is on the disk; once one fails, every later part is removed unrenamed, so
// the names show what a split part by part would have left.
class PartCommitter {
public:
    ~PartCommitter() { drain(); }

    // Takes over `fd` and its file `temp`, to be renamed to `target` (shown
    // as `name`). Waits while too many parts are still syncing. False when
    // an earlier part failed (the file is then removed).
    bool submit(int fd, const QByteArray& temp, const QByteArray& target, const QString& name)
    {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        room_.wait(lock, [&] { return queue_.size() < kMaxPending || failed_; });
        if (failed_) {
            lock.unlock();
            ::close(fd);
            ::unlink(temp.constData());
            return false;
        }
        queue_.push_back({fd, temp, target, name});
        work_.notify_one();
        return true;
    }
    bool failed() const
    {
        std::lock_guard lock(mutex_);
        return failed_;
    }
    // Waits until every part handed in is renamed or removed; the number of
    // parts renamed.
    int drain()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            work_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
        return committed_;
    }
    QString failedName() const { return failedName_; }
    QString error() const { return error_; }

private:
    struct Part {
        int fd;
        QByteArray temp, target;
        QString name;
    };
    // Two parts syncing behind the one being written keep the disk busy;
    // more would only hold more files open.
    static constexpr size_t kMaxPending = 2;

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return !queue_.empty() || stop_; });
            if (queue_.empty()) return;
            Part part = queue_.front();
            const bool skip = failed_;
            lock.unlock();
            int err = 0;
            if (!skip) {
                if (::fdatasync(part.fd) != 0) err = errno;
                if (::close(part.fd) != 0 && !err) err = errno;
                if (!err && ::rename(part.temp.constData(), part.target.constData()) != 0) err = errno;
            } else {
                ::close(part.fd);
            }
            if (skip || err) ::unlink(part.temp.constData());
            lock.lock();
            queue_.pop_front();
            if (!skip && !err) ++committed_;
            if (err && !failed_) {
                failed_ = true;
                failedName_ = part.name;
                error_ = errnoText(err);
            }
            room_.notify_all();
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<Part> queue_;
    std::thread thread_;
    bool stop_ = false, failed_ = false;
    int committed_ = 0;
    QString failedName_, error_;
};

// One part being written: to a new file beside its name, handed to the
// committer by finish() to be synced and renamed over the name, removed when
// the part fails. Lines are gathered in a buffer of its own and written in
// large blocks; each block is handed to the disk as it is written, so that
// making the part durable at the end waits for little.
class PartWriter {
public:
    PartWriter(const String& saveName, PartCommitter& committer)
        : saveName_(saveName), committer_(committer), buf_(kBlock)
    {
    }
    ~PartWriter() { discard(); }
    bool open(int index)
    {
        name_ = UnixPath(splitpartname(saveName_, index)).qt();
        used_ = 0;
        error_.clear();
        written_ = 0;
        kicked_ = 0;
        const QByteArray base = QFile::encodeName(name_);
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temp_ = base + ".part" + QByteArray::number(::getpid()) + "-" + QByteArray::number(attempt);
            fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) {
            error_ = errnoText(errno);
            temp_.clear();
            return false;
        }
        return true;
    }
    bool isOpen() const { return fd_ >= 0; }
    // Bytes of the part. Every write but the last is a whole block, so each
    // lands on page boundaries of the file (a copy into the page cache at an
    // odd offset runs slower).
    bool write(const char* p, size_t n)
    {
        while (n > 0) {
            if (used_ == 0 && n >= kBlock) {
                const size_t whole = n - n % kBlock;
                if (!writeAll(p, whole)) return false;
                p += whole;
                n -= whole;
                continue;
            }
            const size_t k = std::min(n, kBlock - used_);
            std::memcpy(buf_.data + used_, p, k);
            used_ += k;
            p += k;
            n -= k;
            if (used_ == kBlock && !flush()) return false;
        }
        return true;
    }
    bool write(const QByteArray& b) { return write(b.constData(), size_t(b.size())); }
    // One line's bytes and its CR LF.
    bool line(const char* p, size_t n)
    {
        if (n + 2 < kBlock - used_) {
            char* out = buf_.data + used_;
            std::memcpy(out, p, n);
            out[n] = '\r';
            out[n + 1] = '\n';
            used_ += n + 2;
            return true;
        }
        return write(p, n) && write("\r\n", 2);
    }
    // Empties the part to write it again from its start.
    bool restart()
    {
        used_ = 0;
        written_ = kicked_ = 0;
        return fail(::ftruncate(fd_, 0) == 0) && fail(::lseek(fd_, 0, SEEK_SET) == 0);
    }
    // The part is complete: the committer makes it durable and renames it.
    bool finish()
    {
        if (!flush()) {
            discard();
            return false;
        }
        const int fd = std::exchange(fd_, -1);
        const QByteArray temp = std::exchange(temp_, QByteArray());
        return committer_.submit(fd, temp, QFile::encodeName(name_), name_);
    }
    QString error() const { return error_; }
    QString name() const { return name_; }

private:
    // Big enough for few system calls, small enough to stay in the
    // processor's cache between the copy and the write.
    static constexpr size_t kBlock = 256 << 10;
    static constexpr off_t kKick = 1 << 20;
    bool fail(bool ok)
    {
        if (!ok && error_.isEmpty()) error_ = errnoText(errno);
        return ok;
    }
    bool writeAll(const char* p, size_t n)
    {
        const size_t total = n;
        while (n > 0) {
            const ssize_t w = ::write(fd_, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = ENOSPC;
                return fail(false);
            }
            p += w;
            n -= size_t(w);
        }
        // Start the disk writing now rather than at the end, a megabyte at a
        // time: started block by block, the same bytes took it longer.
        written_ += off_t(total);
        if (written_ - kicked_ >= kKick) {
            ::sync_file_range(fd_, kicked_, written_ - kicked_, SYNC_FILE_RANGE_WRITE);
            kicked_ = written_;
        }
        return true;
    }
    bool flush()
    {
        if (used_ == 0) return true;
        const bool ok = writeAll(buf_.data, used_);
        used_ = 0;
        return ok;
    }
    void discard()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!temp_.isEmpty()) ::unlink(temp_.constData());
        temp_.clear();
    }
    String saveName_;
    PartCommitter& committer_;
    QString name_, error_;
    QByteArray temp_;
    int fd_ = -1;
    off_t written_ = 0, kicked_ = 0;
    FileBlock buf_;
    size_t used_ = 0;
};

SplitResult finished(SplitResult r)
{
    r.ok = true;
    r.message = String("拆分完成，共生成 ") + IntToStr(r.parts) + " 个文件。";
    return r;
}

// The outcome once every part handed in is renamed or removed: an earlier
// part's failure to become durable comes before a later part's failure to be
// written, as it would have stopped the split there.
SplitResult settle(SplitResult r, PartCommitter& committer, PartWriter& w, bool failed)
{
    r.parts = committer.drain();
    if (committer.failed()) {
        r.ok = false;
        r.message = writeFailure(committer.failedName(), committer.error());
        return r;
    }
    if (failed) {
        r.ok = false;
        r.message = writeFailure(w.name(), w.error());
        return r;
    }
    return finished(r);
}

// Streams the file record by record through the program's reader of
// delimited text, the one the data source and the jobs read it with, so a
// part ends where they see a record end: a quoted field with a line break
// stays whole in its part. Each record is copied as it stands in the file
// (its quotes kept), in the file's encoding; only its line end becomes
// CR LF. `cap(part)` is the number of records a part holds after its header
// (0: no limit).
SplitResult splitText(const String& path, const String& saveName, int percnt, bool header)
{
    SplitResult r;
    vcl::TextRecordOptions options;
    options.blanks = true;    // an empty line is a record too
    options.keepText = true;
    std::unique_ptr<vcl::TextRecords> rd;
    try {
        rd = std::make_unique<vcl::TextRecords>(UnixPath(path), options);
    } catch (const vcl::ETextRecords&) {
        r.message = String("无法打开文件：") + path;
        return r;
    }
    auto cap = [&](int part) -> long long {
        if (header) return percnt > 0 ? percnt : 0;
        if (part == 0) return (long long)percnt + 1;
        return percnt > 0 ? percnt : 0;
    };
    // A byte-order mark belongs to the file, not to its first record: every
    // part starts with it, so each reads in the same encoding. Where the
    // reader gives the text as UTF-8 rather than the file's own bytes
    // (UTF-16), it is written back in the file's encoding.
    const std::string_view mark = rd->bom();
    const QByteArray bom(mark.data(), qsizetype(mark.size()));
    const char* codec = nullptr;
    if (rd->textUtf8() && rd->encoding() != vcl::TextEncoding::utf8)
        codec = rd->encoding() == vcl::TextEncoding::utf16le   ? "UTF-16LE"
                : rd->encoding() == vcl::TextEncoding::utf16be ? "UTF-16BE"
                                                               : "GB18030";
    const QByteArray eol = codec ? vcl::encode(QStringLiteral("\r\n"), codec) : QByteArray("\r\n");
    QByteArray recoded;
    auto bytesOf = [&](std::string_view t) -> std::string_view {
        if (!codec) return t;
        recoded = vcl::encode(QString::fromUtf8(t.data(), qsizetype(t.size())), codec);
        return std::string_view(recoded.constData(), size_t(recoded.size()));
    };

    PartCommitter committer;
    PartWriter w(saveName, committer);
    QByteArray headerLine;
    bool headerDone = !header, failed = false;
    int index = 0;
    long long inPart = 0, partCap = cap(0), records = 0;
    auto openPart = [&]() -> bool {
        return w.open(index) && w.write(bom) && (!header || (w.write(headerLine) && w.write(eol)));
    };
    try {
        while (!failed && rd->next()) {
            const std::string_view t = bytesOf(rd->text());
            if (!headerDone) {
                // A header longer than that is no row of column names: the
                // file is refused rather than held for every part.
                if (qsizetype(t.size()) > maxHeaderBytes) {
                    committer.drain();
                    r.message = String("首行过长，不是列名称：") + path;
                    return r;
                }
                headerLine = QByteArray(t.data(), qsizetype(t.size()));
                headerDone = true;
                continue;
            }
            if (!w.isOpen() && !openPart()) {
                failed = true;
                break;
            }
            if (!(codec ? w.write(t.data(), t.size()) && w.write(eol) : w.line(t.data(), t.size()))) {
                failed = true;
                break;
            }
            if (partCap > 0 && ++inPart >= partCap) {
                if (!w.finish()) failed = true;
                partCap = cap(++index);
                inPart = 0;
            }
            // A part that could not be made durable stops the split soon.
            if ((++records & 1023) == 0 && committer.failed()) failed = true;
        }
    } catch (const vcl::ETextRecords& e) {
        // The part being written is removed with its writer.
        r.parts = committer.drain();
        r.message = String("读取文件失败：") + path + "\n" + e.Message;
        return r;
    }
    if (!failed && w.isOpen() && !w.finish()) failed = true;
    return settle(r, committer, w, failed);
}

bool isAscii(const QByteArray& b)
{
    for (char c : b)
        if (uchar(c) >= 0x80) return false;
    return true;
}

// A line of a workbook part, built in UTF-8, in the bytes the part is written
// in: the system code page (`ansi`) or UTF-8. False when the line has a
// character the code page cannot give back as it was.
bool encodeLine(const QByteArray& utf8, bool ansi, QByteArray& out)
{
    if (isAscii(utf8)) {
        out = utf8;
        return true;
    }
    const QString text = QString::fromUtf8(utf8);
    if (!ansi) {
        out = text.toUtf8();
        return true;
    }
    // 0xFF is no byte of any GBK character, so it marks a character the code
    // page lacks; the way back catches a character it would give back changed.
    out = vcl::encode(text, "GBK", '\xFF');
    return !out.contains('\xFF') && vcl::fromAnsi(out) == text;
}

// A number cell's text as FloatToStr gives it, whole numbers below 10^15
// (which it writes as plain digits) without going through it.
void appendNumber(QByteArray& line, double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        char digits[24];
        const auto res = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(v));
        line.append(digits, res.ptr - digits);
        return;
    }
    line += FloatToStr(v).qt().toUtf8();
}

SplitResult splitWorkbook(const String& path, const String& saveName, int percnt, bool header)
{
    SplitResult r;
    const bool xml = QFileInfo(UnixPath(path).qt()).suffix().toLower() == "xlsx";
    std::unique_ptr<libxl::Book, void (*)(libxl::Book*)> book(xml ? xlCreateXMLBookW() : xlCreateBookW(),
                                                             [](libxl::Book* b) { b->release(); });
    if (!book->load(UnixPath(path).toStdString().c_str())) {
        r.message = String("无法读取工作簿：") + path + "\n" + String(book->errorMessage());
        return r;
    }
    libxl::Sheet* sheet = book->getSheet(0);
    if (!sheet) {
        r.message = String("工作簿中没有工作表：") + path;
        return r;
    }
    const int firstRow = sheet->firstRow(), lastRow = sheet->lastRow();
    const int firstCol = sheet->firstCol(), lastCol = sheet->lastCol();
    // A row as quoted CSV fields in UTF-8.
    auto rowText = [&](int row, QByteArray& line) {
        line.clear();
        for (int c = firstCol; c < lastCol; ++c) {
            if (c > firstCol) line += ',';
            line += '"';
            const char* s = sheet->readStr(row, c);
            if (s && *s) {
                // Standard CSV: a quote inside a field is doubled.
                for (const char* q; (q = std::strchr(s, '"')); s = q + 1) line.append(s, q - s + 1).append('"');
                line += s;
            } else if (sheet->cellType(row, c) == libxl::CELLTYPE_NUMBER) {
                appendNumber(line, sheet->readNum(row, c));
            }
            line += '"';
        }
    };

    PartCommitter committer;
    PartWriter w(saveName, committer);
    QByteArray line, bytes;
    // Rows [from, to) as part `index`, headed by the first row in header
    // mode. Written in the system code page while every line has its
    // characters there; a line that has not starts the part again in UTF-8
    // with a byte-order mark, so that nothing turns into "?".
    auto writePart = [&](int index, int from, int to) -> bool {
        if (!w.open(index)) return false;
        for (const bool ansi : {true, false}) {
            if (!ansi && !(w.restart() && w.write(utf8Bom))) return false;
            bool fits = true;
            for (int row = header ? firstRow : from; row < to && fits; row = row == firstRow && header ? from : row + 1) {
                rowText(row, line);
                fits = encodeLine(line, ansi, bytes);
                if (fits && !(w.write(bytes) && w.write("\r\n", 2))) return false;
            }
            if (fits) return w.finish();
        }
        return false;
    };
    const int firstRecord = header && firstRow < lastRow ? firstRow + 1 : firstRow;
    const int perPart = percnt > 0 ? percnt : std::max(lastRow - firstRecord, 1);
    bool failed = false;
    int index = 0;
    for (int from = firstRecord; from < lastRow && !failed; from += std::min(perPart, lastRow - from))
        failed = !writePart(index++, from, from + std::min(perPart, lastRow - from));
    return settle(r, committer, w, failed);
}

}  // namespace

SplitResult splitdatafile(const String& path, const String& saveName, int percnt, bool header)
{
    switch (splitkind(path)) {
    case SplitKind::Workbook: return splitWorkbook(path, saveName, percnt, header);
    case SplitKind::Text: return splitText(path, saveName, percnt, header);
    case SplitKind::Unknown: break;
    }
    SplitResult r;
    r.message = "只能拆分 .xls、.xlsx、.csv、.txt 或 .dat 文件。";
    return r;
}
