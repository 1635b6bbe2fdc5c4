#include "vcl/textrecords.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vcl {

namespace {

// True when b is valid UTF-8 (no overlong forms, no surrogates); a sequence
// cut off by the end of b counts as valid, as b may be a prefix of the file.
bool validUtf8(const unsigned char* b, size_t n)
{
    size_t i = 0;
    while (i < n) {
        const unsigned c = b[i++];
        if (c < 0x80)
            continue;
        int more;
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c == 0xE0) more = 2, lo = 0xA0;
        else if (c == 0xED) more = 2, hi = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) more = 2;
        else if (c == 0xF0) more = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) more = 3;
        else if (c == 0xF4) more = 3, hi = 0x8F;
        else return false;
        for (int k = 0; k < more; ++k, ++i) {
            if (i >= n)
                return true;
            if (b[i] < lo || b[i] > hi)
                return false;
            lo = 0x80, hi = 0xBF;
        }
    }
    return true;
}

bool ascii(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

// GB18030 bytes appended to `out` as UTF-8 through `cd`: a byte that starts
// no character is "?", and so is a character cut off by the end.
void gbToUtf8(iconv_t cd, const char* p, size_t n, std::string& out)
{
    if (ascii(p, n)) {
        out.append(p, n);
        return;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t at = out.size();
    out.resize(at + 2 * n + 16);
    char* in = const_cast<char*>(p);
    size_t inLeft = n;
    char* o = out.data() + at;
    size_t oLeft = out.size() - at;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &oLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {  // not reached: 2 bytes out for every byte in is enough
            const size_t used = size_t(o - out.data());
            out.resize(out.size() * 2);
            o = out.data() + used;
            oLeft = out.size() - used;
            continue;
        }
        *o++ = '?';
        --oLeft;
        if (errno == EINVAL)
            break;
        ++in;
        --inLeft;
    }
    out.resize(size_t(o - out.data()));
}

}  // namespace

struct TextRecords::Impl {
    ~Impl()
    {
        if (cd != iconv_t(-1))
            iconv_close(cd);
        if (gb != iconv_t(-1))
            iconv_close(gb);
        if (fd >= 0)
            ::close(fd);
    }

    // ---- the bytes, in the form the records are parsed in: the file's own
    // (UTF-8, or GB18030 when no delimiter can be a trailing byte of a GB
    // character) or converted to UTF-8 as they stream.
    int fd = -1;
    std::string raw, out;
    size_t rawLen = 0, rawPos = 0;
    bool pendingShort = false;
    unsigned long long chunks = 0;  // runs handed out so far
    iconv_t cd = iconv_t(-1);  // the stream's conversion to UTF-8
    iconv_t gb = iconv_t(-1);  // GB18030 fields to UTF-8
    TextEncoding enc = TextEncoding::utf8;
    size_t bomLen = 0;
    bool utf8Domain = true;
    String path, fileName;

    bool fillRaw(size_t at = 0)
    {
        if (fd < 0) {
            rawLen = at;
            return false;
        }
        for (;;) {
            const ssize_t n = ::read(fd, raw.data() + at, raw.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw ETextRecords(ETextRecords::readfailed,
                                   "reading the data file " + path + " failed: " + String(std::strerror(errno)));
            rawLen = at + size_t(n);
            return n > 0;
        }
    }

    void detect(char delimiter)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(raw.data());
        const char* from = nullptr;
        if (rawLen >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            bomLen = 3;
        } else if (rawLen >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
            bomLen = 2;
            enc = TextEncoding::utf16le;
            from = "UTF-16LE";
        } else if (rawLen >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
            bomLen = 2;
            enc = TextEncoding::utf16be;
            from = "UTF-16BE";
        } else if (!validUtf8(b, std::min<size_t>(rawLen, 65536))) {
            enc = TextEncoding::gb18030;
            // The bytes of a quote, a line end and the usual delimiters never
            // occur inside a GB character; "|" and letters can.
            if (static_cast<unsigned char>(delimiter) >= 0x40)
                from = "GB18030";
            else
                utf8Domain = false;
        }
        rawPos = bomLen;
        if (!utf8Domain) {
            gb = iconv_open("UTF-8", "GB18030");
            if (gb == iconv_t(-1))
                throw ETextRecords(ETextRecords::readfailed, "no converter from GB18030 is available");
        }
        if (from) {
            cd = iconv_open("UTF-8", from);
            if (cd == iconv_t(-1))
                throw ETextRecords(ETextRecords::readfailed, String("no converter from ") + from + " is available");
            out.resize(3 * raw.size());
        }
    }

    // The next run of bytes to parse; false at the end.
    bool chunk(const char** p, const char** end)
    {
        ++chunks;
        if (cd == iconv_t(-1)) {
            if (rawPos >= rawLen) {
                if (!fillRaw())
                    return false;
                rawPos = 0;
            }
            *p = raw.data() + rawPos;
            *end = raw.data() + rawLen;
            rawPos = rawLen;
            return true;
        }
        for (;;) {
            if (rawPos >= rawLen || pendingShort) {
                const size_t keep = rawLen - rawPos;
                std::memmove(raw.data(), raw.data() + rawPos, keep);
                rawLen = keep;
                rawPos = 0;
                const bool more = fillRaw(keep);
                if (!more && keep == 0)
                    return false;
                if (!more && pendingShort) {
                    // A character cut off by the end of the file.
                    rawPos = rawLen;
                    pendingShort = false;
                    out[0] = '?';
                    *p = out.data();
                    *end = out.data() + 1;
                    return true;
                }
                pendingShort = false;
            }
            char* in = raw.data() + rawPos;
            size_t inLeft = rawLen - rawPos;
            char* o = out.data();
            size_t oLeft = out.size();
            const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
            const int e = errno;
            rawPos = rawLen - inLeft;
            if (r == size_t(-1) && e == EILSEQ) {
                // A byte that starts no character (in UTF-16 a unit, such as a
                // lone surrogate, so that the rest stays in step): "?" and on.
                const bool wide = enc == TextEncoding::utf16le || enc == TextEncoding::utf16be;
                rawPos = std::min(rawLen, rawPos + (wide ? 2 : 1));
                *o++ = '?';
            } else if (r == size_t(-1) && e == EINVAL) {
                pendingShort = true;
            }
            if (o > out.data()) {
                *p = out.data();
                *end = o;
                return true;
            }
        }
    }

    // ---- the parser
    TextRecordOptions opt;

    void setOptions(const TextRecordOptions& o)
    {
        opt = o;
        // Offsets inside a record are 32-bit.
        opt.maxRecordBytes = std::clamp<long long>(opt.maxRecordBytes, 0, 0x7FFFFFFF);
        opt.maxFields = std::clamp(opt.maxFields, 1, 0x3FFFFFFF);
        // The bytes that end a run of ordinary bytes, outside and inside quotes.
        plainEnds[static_cast<unsigned char>(o.delimiter)] = plainEnds[unsigned('\n')] = plainEnds[unsigned('\r')] = true;
        quotedEnds[unsigned('"')] = quotedEnds[unsigned('\n')] = true;
    }
    const char* p = nullptr;
    const char* end = nullptr;
    const char* nlAt = nullptr;  // the next LF at or after p, or end: none
    unsigned long long nlChunk = 0;
    bool plainEnds[256] = {};
    bool quotedEnds[256] = {};
    std::string rec;                  // the fields' bytes, one after another
    std::vector<std::uint32_t> bounds;  // start and end of each field in rec
    std::uint32_t fieldStart = 0;
    long long recLine = 1, nextLine = 1;
    bool emptyLine = true;
    long long taken = 0;              // bytes of the record read by the full parser
    std::string_view textView;
    std::string textBuf;
    // GB18030 records, converted once when a field is asked for.
    bool converted = true;
    std::string urec;
    std::vector<std::uint32_t> ubounds;

    bool get(char* c)
    {
        if (p == end && !chunk(&p, &end))
            return false;
        *c = *p++;
        return true;
    }
    void endField()
    {
        bounds.push_back(fieldStart);
        bounds.push_back(std::uint32_t(rec.size()));
        fieldStart = std::uint32_t(rec.size());
    }
    // After a CR: takes the LF of a CR LF.
    void crlf()
    {
        if (p == end && !chunk(&p, &end))
            return;
        if (*p == '\n')
            ++p;
    }
    [[noreturn]] void tooLong()
    {
        throw ETextRecords(ETextRecords::toolong,
                           fileName + " line " + String(QString::number(recLine)) +
                               " is longer than the limit of " + String(QString::number(opt.maxRecordBytes)) +
                               " bytes or " + String(QString::number(opt.maxFields)) + " fields");
    }

    // The common case: a whole record on one line that lies in the buffer,
    // read with local pointers only. false (nothing consumed) leaves the line
    // to the full parser: a quoted field that goes on past the line end, a
    // lone CR, a line beyond the limits or one the buffer cuts.
    bool bufferedLine()
    {
        if (p == end)
            return false;
        // The next LF is looked for once per buffer and stretch: in a file of
        // lone CRs a search per record would go to the buffer's end each time.
        if (nlChunk != chunks || nlAt < p) {
            nlAt = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            if (!nlAt)
                nlAt = end;
            nlChunk = chunks;
        }
        const char* nl = nlAt == end ? nullptr : nlAt;
        if (!nl || (long long)(nl - p) > opt.maxRecordBytes)
            return false;
        const char* q = p;
        const char* e = nl > p && nl[-1] == '\r' ? nl - 1 : nl;
        rec.resize(size_t(e - q));
        char* const base = rec.data();
        char* o = base;
        const char d = opt.delimiter;
        bool quoteSeen = false;
        // Field by field; runs of ordinary bytes are copied whole.
        for (;;) {
            const size_t start = size_t(o - base);
            if (q < e && *q == '"') {
                quoteSeen = true;
                ++q;
                for (;;) {
                    const char* close = static_cast<const char*>(std::memchr(q, '"', size_t(e - q)));
                    if (!close) {
                        bounds.clear();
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
                bounds.clear();
                return false;  // a lone CR
            }
            bounds.push_back(std::uint32_t(start));
            bounds.push_back(std::uint32_t(o - base));
            if (bounds.size() > size_t(2) * size_t(opt.maxFields)) {
                bounds.clear();
                return false;
            }
            if (q == e)
                break;
            ++q;  // the delimiter
        }
        rec.resize(size_t(o - base));
        emptyLine = e == p && !quoteSeen;
        if (opt.keepText)
            textView = std::string_view(p, size_t(e - p));
        ++nextLine;
        p = nl + 1;
        return true;
    }

    bool readOne()
    {
        rec.clear();
        bounds.clear();
        fieldStart = 0;
        recLine = nextLine;
        emptyLine = true;
        converted = utf8Domain;
        textView = {};
        if (bufferedLine())
            return true;
        rec.clear();
        bounds.clear();
        textBuf.clear();
        taken = 0;
        const bool keep = opt.keepText;
        enum { Start, Plain, Quoted, QuoteInQuoted } st = Start;
        char c;
        bool any = false;
        auto finish = [&] {
            endField();
            if (taken > opt.maxRecordBytes || bounds.size() > size_t(2) * size_t(opt.maxFields))
                tooLong();
            if (keep)
                textView = textBuf;
            return true;
        };
        for (;;) {
            if (taken > opt.maxRecordBytes || bounds.size() > size_t(2) * size_t(opt.maxFields))
                tooLong();
            // Inside a field, ordinary bytes are taken a run at a time.
            if (st == Plain || st == Quoted) {
                if (p == end && !chunk(&p, &end))
                    break;
                const long long room = opt.maxRecordBytes + 1 - taken;
                const char* stop = end - p > room ? p + room : end;
                const bool* ends = st == Plain ? plainEnds : quotedEnds;
                const char* q = p;
                while (q < stop && !ends[static_cast<unsigned char>(*q)])
                    ++q;
                if (q > p) {
                    rec.append(p, size_t(q - p));
                    if (keep)
                        textBuf.append(p, size_t(q - p));
                    taken += q - p;
                    p = q;
                    any = true;
                    continue;
                }
            }
            if (!get(&c))
                break;
            any = true;
            const bool lineEnd = c == '\n' || c == '\r';
            if (st != Quoted && lineEnd) {
                if (c == '\r')
                    crlf();
                ++nextLine;
                return finish();
            }
            ++taken;
            if (keep)
                textBuf += c;
            switch (st) {
            case Start:
                emptyLine = false;
                if (c == '"') {
                    st = Quoted;
                } else if (c == opt.delimiter) {
                    endField();
                } else {
                    rec += c;
                    st = Plain;
                }
                break;
            case Plain:
                if (c == opt.delimiter) {
                    endField();
                    st = Start;
                } else {
                    rec += c;
                }
                break;
            case Quoted:
                if (c == '"') {
                    st = QuoteInQuoted;
                } else {
                    if (c == '\n')
                        ++nextLine;
                    rec += c;
                }
                break;
            case QuoteInQuoted:
                if (c == '"') {
                    rec += '"';
                    st = Quoted;
                } else if (c == opt.delimiter) {
                    endField();
                    st = Start;
                } else {
                    rec += c;  // text after the closing quote belongs to the field
                    st = Plain;
                }
                break;
            }
        }
        if (!any)
            return false;
        return finish();
    }

    void convert()
    {
        if (converted)
            return;
        converted = true;
        urec.clear();
        ubounds.clear();
        for (size_t i = 0; i + 1 < bounds.size(); i += 2) {
            ubounds.push_back(std::uint32_t(urec.size()));
            gbToUtf8(gb, rec.data() + bounds[i], bounds[i + 1] - bounds[i], urec);
            ubounds.push_back(std::uint32_t(urec.size()));
        }
    }
};

TextRecords::TextRecords() : d_(std::make_unique<Impl>()) {}

TextRecords::TextRecords(const String& path, const TextRecordOptions& options) : TextRecords()
{
    Impl& d = *d_;
    d.path = path;
    d.fileName = String(QFileInfo(path.qt()).fileName());
    d.setOptions(options);
    const std::string p = path.toStdString();
    // Opened without waiting and taken only when it is a regular file: a
    // FIFO would block the open, a device (/dev/zero) would never end.
    d.fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (d.fd < 0)
        throw ETextRecords(ETextRecords::cannotopen,
                           "cannot open the data file " + path + ": " + String(std::strerror(errno)));
    struct stat st {};
    if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ETextRecords(ETextRecords::notregular, "the data file " + path +
                                                         " is not a regular file (a pipe, device or folder is not read)");
    ::fcntl(d.fd, F_SETFL, ::fcntl(d.fd, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(d.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // A read buffer of 1 MiB, or the whole of a smaller file.
    d.raw.resize(size_t(std::clamp<long long>((long long)st.st_size + 1, 4096, 1 << 20)));
    d.fillRaw();
    d.detect(options.delimiter);
}

std::unique_ptr<TextRecords> TextRecords::fromUtf8(std::string text, const TextRecordOptions& options)
{
    std::unique_ptr<TextRecords> r(new TextRecords());
    Impl& d = *r->d_;
    d.setOptions(options);
    d.raw = std::move(text);
    d.rawLen = d.raw.size();
    return r;
}

TextRecords::~TextRecords() = default;

TextEncoding TextRecords::encoding() const { return d_->enc; }

std::string_view TextRecords::bom() const
{
    switch (d_->bomLen ? d_->enc : TextEncoding::gb18030) {
    case TextEncoding::utf8: return "\xEF\xBB\xBF";
    case TextEncoding::utf16le: return "\xFF\xFE";
    case TextEncoding::utf16be: return "\xFE\xFF";
    case TextEncoding::gb18030: break;
    }
    return {};
}

bool TextRecords::next()
{
    Impl& d = *d_;
    for (;;) {
        if (!d.readOne()) {
            count_ = 0;
            return false;
        }
        if (d.opt.blanks || !blank())
            break;
    }
    data_ = d.rec.data();
    bounds_ = d.bounds.data();
    count_ = int(d.bounds.size() / 2);
    utf8_ = d.utf8Domain;
    return true;
}

bool TextRecords::blank() const { return d_->bounds.size() == 2 && d_->bounds[0] == d_->bounds[1] && d_->emptyLine; }

std::string_view TextRecords::converted(int i)
{
    Impl& d = *d_;
    const size_t k = size_t(2 * i);
    d.convert();
    return std::string_view(d.urec).substr(d.ubounds[k], d.ubounds[k + 1] - d.ubounds[k]);
}

QString TextRecords::field(int i)
{
    const std::string_view v = utf8(i);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

std::string_view TextRecords::text() const { return d_->textView; }

bool TextRecords::textUtf8() const { return d_->utf8Domain; }

QString TextRecords::decode(std::string_view bytes) const
{
    if (d_->utf8Domain)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    std::string u;
    gbToUtf8(d_->gb, bytes.data(), bytes.size(), u);
    return QString::fromUtf8(u.data(), qsizetype(u.size()));
}

long long TextRecords::line() const { return d_->recLine; }

const String& TextRecords::name() const { return d_->fileName; }

}  // namespace vcl
