#include "datatools/splitter.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "libxl.h"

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
const QByteArray utf16leBom("\xFF\xFE");
const QByteArray utf16beBom("\xFE\xFF");
// A header longer than this is no row of column names: the file is refused
// rather than held in memory for every part.
constexpr qsizetype maxHeaderBytes = 1 << 20;

String writeFailure(const QString& name, const QString& why)
{
    return String("无法写入文件：") + String(name) + "\n" + String(why);
}

// One part being written: to a new file beside its name, renamed over it by
// finish(), removed when the part fails. Lines are gathered in a buffer of its
// own and written in large blocks; each block is handed to the disk as it is
// written, so that making the part durable at the end waits for little.
class PartWriter {
public:
    PartWriter(const String& saveName) : saveName_(saveName) { buf_.reserve(kBlock); }
    ~PartWriter() { discard(); }
    bool open(int index)
    {
        name_ = UnixPath(splitpartname(saveName_, index)).qt();
        buf_.clear();
        error_.clear();
        written_ = 0;
        const QByteArray base = QFile::encodeName(name_);
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temp_ = base + ".part" + QByteArray::number(::getpid()) + "-" + QByteArray::number(attempt);
            fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            temp_.clear();
            return false;
        }
        return true;
    }
    bool isOpen() const { return fd_ >= 0; }
    bool write(const char* p, qint64 n)
    {
        if (buf_.size() + size_t(n) > kBlock && !flush()) return false;
        if (size_t(n) >= kBlock) return writeAll(p, size_t(n));
        buf_.append(p, size_t(n));
        return true;
    }
    bool write(const QByteArray& b) { return write(b.constData(), b.size()); }
    bool finish()
    {
        bool ok = flush() && fail(::fdatasync(fd_) == 0);
        ok = fail(::close(fd_) == 0) && ok;
        fd_ = -1;
        ok = ok && fail(::rename(temp_.constData(), QFile::encodeName(name_).constData()) == 0);
        if (ok) temp_.clear();
        discard();
        return ok;
    }
    QString error() const { return error_; }
    QString name() const { return name_; }

private:
    static constexpr size_t kBlock = 1 << 20;
    bool fail(bool ok)
    {
        if (!ok && error_.isEmpty()) error_ = QString::fromLocal8Bit(std::strerror(errno));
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
        // Start the disk writing the block now rather than at the end.
        ::sync_file_range(fd_, written_, off_t(total), SYNC_FILE_RANGE_WRITE);
        written_ += off_t(total);
        return true;
    }
    bool flush()
    {
        if (buf_.empty()) return true;
        const bool ok = writeAll(buf_.data(), buf_.size());
        buf_.clear();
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
    QString name_, error_;
    QByteArray temp_;
    int fd_ = -1;
    off_t written_ = 0;
    std::string buf_;
};

SplitResult failedPart(SplitResult r, PartWriter& w)
{
    r.ok = false;
    r.message = writeFailure(w.name(), w.error());
    return r;
}

SplitResult finished(SplitResult r)
{
    r.ok = true;
    r.message = String("拆分完成，共生成 ") + IntToStr(r.parts) + " 个文件。";
    return r;
}

// Streams the file in blocks: a line is copied to its part piece by piece, so
// no line is cut and none has to fit in memory. `cap(part)` is the number of
// lines a part holds after its header (0: no limit).
SplitResult splitText(const String& path, const String& saveName, int percnt, bool header)
{
    SplitResult r;
    std::FILE* f = std::fopen(UnixPath(path).toStdString().c_str(), "rb");
    if (!f) {
        r.message = String("无法打开文件：") + path;
        return r;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
    auto cap = [&](int part) -> long long {
        if (header) return percnt > 0 ? percnt : 0;
        if (part == 0) return (long long)percnt + 1;
        return percnt > 0 ? percnt : 0;
    };

    PartWriter w(saveName);
    QByteArray bom, headerLine;
    bool headerDone = !header, atStart = true, inLine = false, pendingCR = false;
    long long linesInPart = 0;
    std::vector<char> buf(1 << 20);

    // Ends the current line in its part (CR LF) and the part when full.
    auto endLine = [&]() -> bool {
        if (!w.write("\r\n", 2)) return false;
        ++linesInPart;
        inLine = false;
        const long long c = cap(r.parts);
        if (c > 0 && linesInPart >= c) {
            if (!w.finish()) return false;
            ++r.parts;
            linesInPart = 0;
        }
        return true;
    };
    // Bytes of the current line (no LF; a CR is held back until the next
    // byte tells whether it ended the line).
    auto content = [&](const char* p, qint64 n) -> bool {
        if (n == 0) return true;
        if (!headerDone) {
            headerLine.append(p, n);
            return headerLine.size() <= maxHeaderBytes;
        }
        if (!w.isOpen()) {
            if (!w.open(r.parts) || !w.write(bom) || (header && !w.write(headerLine + "\r\n"))) return false;
        }
        inLine = true;
        return w.write(p, n);
    };
    auto lineEnd = [&]() -> bool {
        if (!headerDone) {
            headerDone = true;
            return true;
        }
        if (!inLine && !w.isOpen()) {
            // An empty line is a record too.
            if (!w.open(r.parts) || !w.write(bom) || (header && !w.write(headerLine + "\r\n"))) return false;
        }
        return endLine();
    };

    bool failed = false;
    size_t n;
    while (!failed && (n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
        const char* p = buf.data();
        const char* end = p + n;
        if (atStart) {
            atStart = false;
            // A byte-order mark belongs to the file, not to its first line:
            // every part starts with it, so each reads in the same encoding.
            for (const QByteArray* m : {&utf8Bom, &utf16leBom, &utf16beBom})
                if (qsizetype(n) >= m->size() && QByteArray(p, m->size()) == *m) {
                    bom = *m;
                    p += m->size();
                    break;
                }
        }
        while (p < end) {
            if (pendingCR) {
                pendingCR = false;
                if (*p != '\n' && !content("\r", 1)) { failed = true; break; }
            }
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* stop = lf ? lf : end;
            qint64 len = stop - p;
            if (len > 0 && stop[-1] == '\r') {
                --len;
                if (!lf) pendingCR = true;
            }
            if (!content(p, len)) { failed = true; break; }
            if (lf) {
                if (!lineEnd()) { failed = true; break; }
                p = lf + 1;
            } else {
                p = end;
            }
        }
    }
    if (!failed && std::ferror(f)) {
        r.message = String("读取文件失败：") + path;
        return r;
    }
    if (!failed && pendingCR && !content("\r", 1)) failed = true;
    if (!failed && !headerDone && !headerLine.isEmpty()) headerDone = true;   // a header alone: no records
    if (!failed && inLine && !endLine()) failed = true;
    if (!failed && w.isOpen()) {
        if (!w.finish()) failed = true;
        else ++r.parts;
    }
    if (failed) {
        if (!headerDone && headerLine.size() > maxHeaderBytes) {
            r.message = String("首行过长，不是列名称：") + path;
            return r;
        }
        return failedPart(r, w);
    }
    return finished(r);
}

bool fitsAnsi(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80) return vcl::fromAnsi(vcl::toAnsi(s)) == s;
    return true;
}

// A workbook part: in the system code page when every cell has its
// characters there, otherwise UTF-8 with a byte-order mark, so that nothing
// turns into "?".
bool writeWorkbookPart(PartWriter& w, int index, const QStringList& lines)
{
    bool ansi = true;
    for (const QString& l : lines)
        if (!fitsAnsi(l)) {
            ansi = false;
            break;
        }
    if (!w.open(index)) return false;
    QByteArray bytes = ansi ? QByteArray() : utf8Bom;
    for (const QString& l : lines) {
        bytes += ansi ? vcl::toAnsi(l) : l.toUtf8();
        bytes += "\r\n";
    }
    return w.write(bytes) && w.finish();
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
    auto rowText = [&](int row) {
        QString line;
        for (int c = firstCol; c < lastCol; ++c) {
            const char* s = sheet->readStr(row, c);
            QString text = s ? QString::fromUtf8(s) : QString();
            if (text.isEmpty() && sheet->cellType(row, c) == libxl::CELLTYPE_NUMBER)
                text = FloatToStr(sheet->readNum(row, c)).qt();
            // Standard CSV: a quote inside a field is doubled.
            text.replace('"', "\"\"");
            if (c > firstCol) line += ',';
            line += '"' + text + '"';
        }
        return line;
    };

    PartWriter w(saveName);
    QString headerLine;
    int row = firstRow;
    if (header && row < lastRow) headerLine = rowText(row++);
    QStringList lines;
    for (; row < lastRow; ++row) {
        if (lines.isEmpty() && header) lines << headerLine;
        lines << rowText(row);
        const int records = int(lines.size()) - (header ? 1 : 0);
        if (records == percnt || row == lastRow - 1) {
            if (!writeWorkbookPart(w, r.parts, lines)) return failedPart(r, w);
            ++r.parts;
            lines.clear();
        }
    }
    return finished(r);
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
