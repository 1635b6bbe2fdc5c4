#include "model/csv_thread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace {

// True when b is valid UTF-8; a sequence cut off by the end of b counts as
// valid (b may be a prefix of the file).
bool isutf8(const char* b, size_t n)
{
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        int more = 0;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        ++i;
        for (int k = 0; k < more; ++k, ++i) {
            if (i >= n)
                return true;
            if ((static_cast<unsigned char>(b[i]) & 0xC0) != 0x80)
                return false;
        }
    }
    return true;
}

// A file descriptor closed on every path.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

String firstcsvline(const String& path, size_t limit)
{
    Fd f;
    f.fd = ::open(path.toStdString().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return String();
    std::string b(limit, '\0');
    size_t have = 0;
    while (have < limit) {
        const ssize_t n = ::read(f.fd, b.data() + have, limit - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += size_t(n);
    }
    b.resize(have);
    QString text;
    if (b.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text = QString::fromUtf8(b.data() + 3, qsizetype(have - 3));
    else if (b.compare(0, 2, "\xFF\xFE") == 0 || b.compare(0, 2, "\xFE\xFF") == 0)
        text = QStringDecoder(b[0] == '\xFF' ? QStringConverter::Utf16LE : QStringConverter::Utf16BE)(
            QByteArrayView(b.data() + 2, qsizetype(have - 2)));
    else if (isutf8(b.data(), have))
        text = QString::fromUtf8(b.data(), qsizetype(have));
    else
        text = vcl::fromAnsi(QByteArray(b.data(), qsizetype(have)));
    const qsizetype nl = text.indexOf(u'\n');
    if (nl >= 0)
        text.truncate(nl);
    if (text.endsWith(u'\r'))
        text.chop(1);
    return String(text);
}

void splitcsvline(const String& line, std::vector<String>& fields)
{
    fields.clear();
    const QString& s = line.qt();
    const qsizetype n = s.size();
    if (n == 0)
        return;
    QString field;
    qsizetype i = 0;
    for (;;) {
        field.clear();
        if (i < n && s[i] == u'"') {
            // Quoted: up to the closing quote; "" is one quote.
            ++i;
            while (i < n) {
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += s[i++];
            }
        }
        while (i < n && s[i] != u',')
            field += s[i++];
        fields.push_back(String(field));
        if (i >= n)
            break;
        ++i;  // the comma
        if (i == n) {
            fields.push_back(String());
            break;
        }
    }
}

CsvThread::CsvThread(bool createSuspended) : TThread(true), list(new TStringList())
{
    if (!createSuspended)
        Resume();
}

CsvThread::~CsvThread()
{
    Stop();
    if (started_)
        WaitFor();
    delete list;
    list = nullptr;
}

CsvThread::State CsvThread::WaitBlock(unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state_ != csvrunning; });
    if (state_ != csvrunning)
        seen_ = true;
    return state_;
}

CsvThread::State CsvThread::CurrentState() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return state_;
}

void CsvThread::Resume()
{
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (started_) {
            if (seen_ && (state_ == csvblockfull || state_ == csvfileend)) {
                seen_ = false;
                state_ = csvrunning;
                cv_.notify_all();
            }
            return;
        }
        started_ = true;
    }
    TThread::Resume();
}

void CsvThread::Stop()
{
    Terminate();
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    cv_.notify_all();
}

bool CsvThread::handover(State s)
{
    std::unique_lock<std::mutex> lock(mu_);
    state_ = s;
    seen_ = false;
    cv_.notify_all();
    cv_.wait(lock, [this] { return state_ == csvrunning || stop_; });
    return !stop_;
}


void CsvThread::Execute()
{
    auto finish = [this](State s, const String& why) {
        std::lock_guard<std::mutex> lock(mu_);
        errortext = why;
        state_ = s;
        cv_.notify_all();
    };
    // Opened without waiting and taken only when it is a regular file: a FIFO
    // or a device (/dev/zero) would block the open or never end.
    Fd f;
    f.fd = ::open(filename.toStdString().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        finish(csvcannotopen, f.fd < 0 ? String("cannot open " + filename)
                                       : String(filename + " is not a regular file"));
        return;
    }

    const size_t chunk = 65536;
    std::string buf(chunk, '\0');
    size_t have = 0, at = 0;  // bytes in buf, next byte to look at
    bool eof = false, readfailed = false;
    // A UTF-16 file (with its byte-order mark) is turned into UTF-8 as it is
    // read, so that lines and fields split as in any other file.
    QStringDecoder wide;
    std::string raw16;
    auto fill = [&] {
        if (at < have || eof)
            return;
        for (;;) {
            ssize_t n;
            do
                n = ::read(f.fd, wide.isValid() ? raw16.data() : buf.data(), chunk);
            while (n < 0 && errno == EINTR);
            if (n < 0)
                readfailed = true;
            at = 0;
            if (n <= 0) {
                eof = true;
                have = 0;
                return;
            }
            if (!wide.isValid()) {
                have = size_t(n);
                return;
            }
            const QByteArray u = QString(wide(QByteArrayView(raw16.data(), n))).toUtf8();
            buf.assign(u.constData(), size_t(u.size()));
            have = buf.size();
            if (have > 0)
                return;  // else a lone byte of a pair: read on
        }
    };

    // The encoding, from the byte-order mark or the first 64 KiB.
    bool utf8 = false;
    fill();
    if (have >= 3 && buf.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        utf8 = true;
        at = 3;
    } else if (have >= 2 && (buf.compare(0, 2, "\xFF\xFE") == 0 || buf.compare(0, 2, "\xFE\xFF") == 0)) {
        utf8 = true;
        wide = QStringDecoder(buf[0] == '\xFF' ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        raw16.resize(chunk);
        const QByteArray u = QString(wide(QByteArrayView(buf.data() + 2, qsizetype(have - 2)))).toUtf8();
        buf.assign(u.constData(), size_t(u.size()));
        have = buf.size();
        at = 0;
    } else {
        utf8 = isutf8(buf.data(), have);
    }

    std::string raw;
    std::vector<String> fields;
    bool go = true;
    const size_t limit = maxlinebytes > 0 ? size_t(maxlinebytes) : size_t(-1);
    while (go && !Terminated()) {
        // One line, read a block at a time so that a stop is seen within a
        // block and no line grows past the limit.
        raw.clear();
        bool gotline = false, toolong = false;
        while (!Terminated()) {
            fill();
            if (at >= have)
                break;
            const char* start = buf.data() + at;
            const void* nl = std::memchr(start, '\n', have - at);
            const size_t take = nl ? size_t(static_cast<const char*>(nl) - start) : have - at;
            gotline = true;
            if (raw.size() + take > limit)
                toolong = true;
            else
                raw.append(start, take);
            at += take;
            if (nl) {
                ++at;
                break;
            }
            if (toolong)
                break;
        }
        if (!gotline || Terminated())
            break;
        ++rowno;
        if (toolong) {
            finish(csvreaderror, "line " + IntToStr(rowno) + " of " + filename + " is longer than " +
                                     String(std::to_string(limit).c_str()) + " bytes");
            return;
        }
        if (rowno <= maxsize)
            continue;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const QByteArray bytes(raw.data(), qsizetype(raw.size()));
        const String line = utf8 ? String(QString::fromUtf8(bytes)) : String(vcl::fromAnsi(bytes));
        splitcsvline(line, fields);
        if (int(fields.size()) != colnum)
            continue;
        // The fields as splitcsvline gives them: a doubled quote inside a
        // quoted field is one quote, a quote inside an unquoted field stays.
        for (const String& fld : fields)
            list->Add(fld);
        ++step;
        if (step >= maxsize) {
            flag = 1;
            go = handover(csvblockfull);
            step = 0;
        }
    }
    if (go && !Terminated() && readfailed) {
        finish(csvreaderror, "reading " + filename + " failed");
        return;
    }
    if (!go || Terminated())
        return;
    if (handover(csvfileend)) {
        std::lock_guard<std::mutex> lock(mu_);
        delete list;
        list = nullptr;
        state_ = csvfinished;
        cv_.notify_all();
    }
}
