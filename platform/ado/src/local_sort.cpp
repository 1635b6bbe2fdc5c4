// The order of the local providers' rows: runs of a bounded size sorted in
// memory, spilled to one unnamed file in the program's temp/ folder and merged.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QChar>
#include <QDir>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <queue>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "provider.h"

namespace ado::impl {

// ---- rows as bytes ----

void appendField(std::string& row, std::string_view v)
{
    // A field is a four-byte length in the machine's own byte order, then the bytes without a
    // terminator: "ab" takes 4 + 2 = 6 bytes.
    const auto n = std::uint32_t(v.size());
    row.append(reinterpret_cast<const char*>(&n), sizeof n);
    row.append(v.data(), v.size());
}

void appendNull(std::string& row)
{
    // NULL is a length mark with no bytes after it, which keeps it apart from an empty value,
    // whose length is 0.
    const std::uint32_t n = kNullField;
    row.append(reinterpret_cast<const char*>(&n), sizeof n);
}

void fieldSpans(std::string_view row, std::vector<FieldSpan>& out)
{
    // Offsets count from the start of the row and point past the length. A row of "ab", NULL and
    // "c" gives offsets 4, 10 and 14; the NULL's span carries the mark instead of a length.
    out.clear();
    size_t at = 0;
    while (at + sizeof(std::uint32_t) <= row.size()) {
        std::uint32_t n;
        std::memcpy(&n, row.data() + at, sizeof n);
        at += sizeof n;
        if (n == kNullField) {
            out.push_back({std::uint32_t(at), kNullField});
            continue;
        }
        out.push_back({std::uint32_t(at), n});
        at += n;
    }
}

void decodeInto(std::string_view v, QString& into)
{
    // UTF-16 never needs more code units than UTF-8 has bytes, so the string
    // is sized once and shrunk at the end (its storage stays for the next
    // value). Valid UTF-8 is decoded here; anything else goes to Qt's decoder,
    // whose replacement characters the values have always had.
    const size_t n = v.size();
    const auto* b = reinterpret_cast<const unsigned char*>(v.data());
    // This test has to come before the loop, whose three-byte branch would keep these bytes as the
    // character U+FEFF.
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        into = QString::fromUtf8(v.data(), qsizetype(n));  // Qt drops a leading byte-order mark
        return;
    }
    if (into.size() != qsizetype(n))  // values of a column often keep their length
        into.resize(qsizetype(n));
    // data() detaches the string from any copy sharing its storage, so writing through o changes
    // no other QString.
    char16_t* const o = reinterpret_cast<char16_t*>(into.data());
    // i counts bytes read and w units written. No branch writes more units than it reads bytes, so
    // w never passes i and a chunk that fits the input also fits the output.
    size_t i = 0, w = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (i + 16 <= n) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            // The mask gathers the top bit of each of the 16 bytes; zero means all are ASCII.
            // Interleaving them with zero bytes then widens each to one UTF-16 unit.
            if (_mm_movemask_epi8(x) == 0) {
                const __m128i z = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + w), _mm_unpacklo_epi8(x, z));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + w + 8), _mm_unpackhi_epi8(x, z));
                i += 16;
                w += 16;
                continue;
            }
        }
#endif
        if (i + 8 <= n) {
            std::uint64_t x;
            std::memcpy(&x, b + i, 8);
            if ((x & 0x8080808080808080ull) == 0) {
                for (int k = 0; k < 8; ++k)
                    o[w + size_t(k)] = b[i + size_t(k)];
                i += 8;
                w += 8;
                continue;
            }
        }
        const unsigned char c = b[i];
        if (c < 0x80) {
            if (n - i < 8) {  // a short tail: no chunk fits, so byte by byte
                while (i < n && b[i] < 0x80)
                    o[w++] = b[i++];
            } else {
                // A non-ASCII byte lies within the next eight, so one character is taken and the
                // chunks are tried again from the following byte.
                o[w++] = c;
                ++i;
            }
            continue;
        }
        auto cont = [&](size_t k) { return i + k < n && (b[i + k] & 0xC0) == 0x80; };
        // Leads C0 and C1 are left out because they could only encode ASCII in two bytes. C3 A9
        // gives 3 << 6 | 0x29 = U+00E9.
        if (c >= 0xC2 && c <= 0xDF && cont(1)) {
            o[w++] = char16_t((c & 0x1F) << 6 | (b[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        // After E0 a second byte below A0 would be an overlong form, and after ED one from A0 up
        // would encode a surrogate; both are invalid UTF-8. E4 B8 AD gives U+4E2D.
        if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2) && (c != 0xE0 || b[i + 1] >= 0xA0) &&
            (c != 0xED || b[i + 1] < 0xA0)) {
            o[w++] = char16_t((c & 0x0F) << 12 | (b[i + 1] & 0x3F) << 6 | (b[i + 2] & 0x3F));
            i += 3;
            continue;
        }
        // The limits on the second byte shut out overlong forms after F0 and values above U+10FFFF
        // after F4.
        if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3) && (c != 0xF0 || b[i + 1] >= 0x90) &&
            (c != 0xF4 || b[i + 1] < 0x90)) {
            const char32_t u = char32_t(c & 0x07) << 18 | char32_t(b[i + 1] & 0x3F) << 12 |
                               char32_t(b[i + 2] & 0x3F) << 6 | (b[i + 3] & 0x3F);
            // The value less 0x10000 has 20 bits, split into two halves of ten. U+1F600 leaves
            // 0xF600, which becomes D83D and DE00.
            o[w++] = char16_t(0xD800 + ((u - 0x10000) >> 10));
            o[w++] = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
            i += 4;
            continue;
        }
        // What was decoded so far is dropped and the whole value is decoded again, so the
        // replacement characters come from one decoder.
        into = QString::fromUtf8(v.data(), qsizetype(n));
        return;
    }
    if (w != n)
        into.resize(qsizetype(w));
}

// ---- keys ----

namespace {

// The first code point of UTF-8 bytes (0 when cut off).
char32_t firstCodePoint(const unsigned char* b, size_t n)
{
    // The continuation bytes are not checked. A stray continuation byte as the first byte ends at
    // the 0 below, which is no white space, so numberOf takes such a value as text.
    if (n >= 2 && b[0] >= 0xC0 && b[0] < 0xE0)
        return char32_t(b[0] & 0x1F) << 6 | (b[1] & 0x3F);
    if (n >= 3 && b[0] >= 0xE0 && b[0] < 0xF0)
        return char32_t(b[0] & 0x0F) << 12 | char32_t(b[1] & 0x3F) << 6 | (b[2] & 0x3F);
    if (n >= 4 && b[0] >= 0xF0)
        return char32_t(b[0] & 0x07) << 18 | char32_t(b[1] & 0x3F) << 12 | char32_t(b[2] & 0x3F) << 6 | (b[3] & 0x3F);
    return 0;
}

}  // namespace

// On false, d may have been overwritten and means nothing; sortKeyOf then ignores it.
bool numberOf(std::string_view v, double& d)
{
    if (v.empty())
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(v.data());
    // Plain decimals, by far the most common numbers, without a copy.
    size_t i = b[0] == '-' ? 1 : 0;
    // The quick path takes an optional minus, digits and at most one point with digits on both
    // sides, such as "-12.5". Forms like ".5", "5.", "+1" or "1e3" are left to Qt below.
    size_t digits = 0, dots = 0;
    bool plain = i < v.size();
    for (size_t k = i; k < v.size() && plain; ++k) {
        if (b[k] >= '0' && b[k] <= '9')
            ++digits;
        else if (b[k] == '.' && dots == 0 && digits > 0)
            ++dots;
        else
            plain = false;
    }
    if (plain && digits > 0 && b[v.size() - 1] != '.') {
        const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
        if (r.ec == std::errc() && r.ptr == v.data() + v.size())
            return true;
    }
    // Text that cannot start a number (after white space) is text at once.
    const unsigned char c = b[0];
    if (c < 0x80) {
        if (!std::strchr("0123456789+-.iInN \t\n\v\f\r", c) || c == 0)
            return false;
    } else if (!QChar::isSpace(firstCodePoint(b, v.size()))) {
        return false;
    }
    bool ok = false;
    // trimmed() also removes Unicode white space, so a no-break space before 42 still yields the
    // number 42.
    d = QString::fromUtf8(v.data(), qsizetype(v.size())).trimmed().toDouble(&ok);
    return ok;
}

// The kind decides first: empty or NULL is 0, a number 1, other text 2. Ascending, the values
// "abc", "10", "" and "9" come out as "", "9", "10", "abc". The offset is relative to the row, so
// a key needs its row's address to be compared.
SortKey sortKeyOf(std::string_view row, const FieldSpan& f)
{
    if (f.len == kNullField || f.len == 0)
        return {0, 0, f.off, 0};
    double d;
    if (numberOf(row.substr(f.off, f.len), d))
        return {1, d, f.off, f.len};
    return {2, 0, f.off, f.len};
}

namespace {

// UTF-8 bytes in the order of their UTF-16 code units (the order texts had as
// QStrings): byte order except that characters beyond U+FFFF (surrogates in
// UTF-16) come before U+E000..U+FFFF.
int compareText(const char* a, size_t na, const char* b, size_t nb)
{
    const size_t n = std::min(na, nb);
    size_t i = 0;
    // With the common part equal, the shorter text comes first.
    if (const int r = std::memcmp(a, b, n); r == 0)
        return na < nb ? -1 : na > nb ? 1 : 0;
    // memcmp found a difference within the common length, so this loop ends without a bound check.
    while (a[i] == b[i])
        ++i;
    // The difference may lie inside a character; its lead byte is what tells the range the
    // character belongs to.
    while (i > 0 && (static_cast<unsigned char>(a[i]) & 0xC0) == 0x80)
        --i;
    const auto la = static_cast<unsigned char>(a[i]), lb = static_cast<unsigned char>(b[i]);
    // Leads from F0 up start characters beyond U+FFFF, and EE and EF start U+E000..U+FFFF. U+1F600
    // begins with F0 and U+FF21 with EF, yet the first must sort lower, as its UTF-16 form begins
    // with D83D.
    const bool supA = la >= 0xF0, supB = lb >= 0xF0;
    const bool highA = la == 0xEE || la == 0xEF, highB = lb == 0xEE || lb == 0xEF;
    if (supA && highB)
        return -1;
    if (highA && supB)
        return 1;
    // The search goes on from the lead byte and must meet the difference again. The casts matter
    // because plain char may be signed.
    for (;; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
}

}  // namespace

int compareSortKeys(const SortKey& a, const char* rowA, const SortKey& b, const char* rowB)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    if (a.kind == 2)
        return compareText(rowA + a.off, a.len, rowB + b.off, b.len);
    return 0;
}

// ---- the sorter ----

int openSpillFile(const char* purpose)
{
    const QString dir = ProgramDir().qt() + QStringLiteral("temp");
    QDir().mkpath(dir);
    const QByteArray d = dir.toLocal8Bit();
    // O_TMPFILE makes a file without a name, which disappears when its descriptor is closed, even
    // if the program dies.
    int fd = ::open(d.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These errors can mean that the kernel or file system lacks O_TMPFILE. A named file is then
    // made and unlinked at once; mkostemp writes the chosen name into pattern, which unlink needs.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QByteArray pattern = d + "/spill-XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(pattern.constData());
    }
    if (fd < 0)
        throw EADOError(String("cannot make a temporary file for ") + purpose + " in " + String(dir) + ": " +
                        String(std::strerror(errno)));
    // The caller owns the descriptor; RowSorter closes its own in the destructor.
    return fd;
}

void writeSpill(int fd, const char* p, size_t n, off_t at)
{
    // pwrite may take fewer bytes than asked, so the loop goes on after what was written. A write
    // of zero bytes is reported as a full disk rather than tried forever.
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, at);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            throw EADOError("writing a temporary file in temp/ failed: " +
                            String(std::strerror(w < 0 ? errno : ENOSPC)));
        p += w;
        n -= size_t(w);
        at += w;
    }
}

size_t readSpill(int fd, char* p, size_t n, off_t at)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, p + got, n - got, at + off_t(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw EADOError("reading a temporary file in temp/ failed: " + String(std::strerror(errno)));
        // The end of the file is not an error here: the caller sees it as a count smaller than n.
        if (r == 0)
            break;
        got += size_t(r);
    }
    return got;
}

namespace {

constexpr size_t kMaxRuns = 64;          // merged at once; more are merged into one first
constexpr size_t kReadBuffer = 128 << 10;  // per run while merging

}  // namespace

// Reads one spilled run row by row.
struct RowSorter::Reader {
    int fd = -1;
    // at is the file offset of the next byte to load and end is where the run stops; pos and len
    // bound the unread bytes in buf. The descriptor is shared by all readers, which works because
    // pread leaves the file position alone.
    off_t at = 0, end = 0;
    std::string buf;
    size_t pos = 0, len = 0;
    std::string_view row;
    std::vector<FieldSpan> spans;
    std::vector<SortKey> keys;
    size_t index = 0;  // the run's place in the input: ties keep it

    // Makes at least need bytes available at pos. It may move or reallocate the buffer, which
    // invalidates a row view taken earlier.
    void fill(size_t need)
    {
        if (len - pos >= need)
            return;
        std::memmove(buf.data(), buf.data() + pos, len - pos);
        len -= pos;
        pos = 0;
        if (buf.size() < need)
            buf.resize(need);
        // Reads as much as the buffer holds, not just what is needed, but stops at the run's end
        // so that bytes of the next run are never taken for rows.
        while (len < buf.size() && at < end) {
            const ssize_t r = ::pread(fd, buf.data() + len, std::min<off_t>(off_t(buf.size() - len), end - at), at);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                throw EADOError("reading the sort's temporary file failed: " + String(std::strerror(r < 0 ? errno : EIO)));
            len += size_t(r);
            at += r;
        }
        if (len - pos < need)
            throw EADOError("the sort's temporary file ends early");
    }
    bool advance(const std::vector<size_t>& columns)
    {
        if (pos == len && at == end)
            return false;
        fill(sizeof(std::uint32_t));
        std::uint32_t n;
        std::memcpy(&n, buf.data() + pos, sizeof n);
        pos += sizeof n;
        fill(n);
        // The view is taken only after both fills, since either may move the bytes.
        row = std::string_view(buf.data() + pos, n);
        pos += n;
        fieldSpans(row, spans);
        keys.clear();
        for (size_t c : columns)
            keys.push_back(c < spans.size() ? sortKeyOf(row, spans[c]) : SortKey{});
        return true;
    }
};

RowSorter::RowSorter(std::vector<size_t> columns, bool desc, long long runBytes)
    : columns_(std::move(columns)), desc_(desc), runBytes_(std::max<long long>(runBytes, 4096))
{
    arena_.reserve(size_t(std::min<long long>(runBytes_, 64ll << 20)));
}

RowSorter::~RowSorter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int RowSorter::compare(const SortKey* a, const char* rowA, const SortKey* b, const char* rowB) const
{
    // The first column that differs decides. Descending order flips the sign but leaves 0 alone,
    // so equal rows keep their input order in both directions.
    for (size_t c = 0; c < columns_.size(); ++c)
        if (const int r = compareSortKeys(a[c], rowA, b[c], rowB); r != 0)
            return desc_ ? -r : r;
    return 0;
}

void RowSorter::add(std::string_view row)
{
    const size_t k = columns_.size();
    const size_t perRow = sizeof(Entry) + k * sizeof(SortKey) + sizeof(std::uint32_t);
    // The estimate counts the new row together with its entry, keys and order index. A row larger
    // than the whole limit still goes in, as a run of its own, because an empty run is never
    // spilled.
    if (!entries_.empty() && arena_.size() + row.size() + (entries_.size() + 1) * perRow > size_t(runBytes_))
        spill();
    const auto off = arena_.size();
    arena_.append(row);
    entries_.push_back({off, std::uint32_t(row.size())});
    fieldSpans(row, spans_);
    for (size_t c : columns_)
        keys_.push_back(c < spans_.size() ? sortKeyOf(row, spans_[c]) : SortKey{});
}

void RowSorter::sortRun()
{
    const size_t k = columns_.size();
    // Only indexes are sorted; rows and keys stay in place. The keys lie flat, k per row: with two
    // columns, row 3 has keys 6 and 7.
    order_.resize(entries_.size());
    for (size_t i = 0; i < order_.size(); ++i)
        order_[i] = std::uint32_t(i);
    const char* base = arena_.data();
    std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compare(&keys_[a * k], base + entries_[a].off, &keys_[b * k], base + entries_[b].off) < 0;
    });
}

void RowSorter::spill()
{
    sortRun();
    if (fd_ < 0)
        fd_ = openSpillFile("sorting");
    // A run is the half-open range from begin to end in the file, and it starts empty where the
    // last one stopped.
    Run run{fileEnd_, fileEnd_};
    std::string out;
    out.reserve(1 << 20);
    auto flush = [&] {
        writeSpill(fd_, out.data(), out.size(), run.end);
        run.end += off_t(out.size());
        out.clear();
    };
    for (std::uint32_t i : order_) {
        const Entry& e = entries_[i];
        out.append(reinterpret_cast<const char*>(&e.len), sizeof e.len);
        out.append(arena_.data() + e.off, e.len);
        if (out.size() >= (1 << 20))
            flush();
    }
    flush();
    fileEnd_ = run.end;
    runs_.push_back(run);
    arena_.clear();
    entries_.clear();
    keys_.clear();
    order_.clear();
    if (runs_.size() >= kMaxRuns) {
        // Too many runs to read at once: they become one.
        startMerge();
        // The merged run is written behind the old ones, which are still being read while it
        // grows.
        Run merged{fileEnd_, fileEnd_};
        std::string_view r;
        while (nextMerged(r)) {
            const auto n = std::uint32_t(r.size());
            out.append(reinterpret_cast<const char*>(&n), sizeof n);
            out.append(r);
            if (out.size() >= (1 << 20)) {
                writeSpill(fd_, out.data(), out.size(), merged.end);
                merged.end += off_t(out.size());
                out.clear();
            }
        }
        writeSpill(fd_, out.data(), out.size(), merged.end);
        merged.end += off_t(out.size());
        // The merged runs' space goes back to the file system.
        ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, runs_.front().begin,
                    runs_.back().end - runs_.front().begin);
        // The punched hole moves no offsets, so the merged run stays where it was written and
        // later runs are appended behind it.
        fileEnd_ = merged.end;
        readers_.clear();
        // The merged run holds the oldest rows and becomes run 0. Runs spilled later get higher
        // indexes, so ties still come out in input order.
        runs_.assign(1, merged);
    }
}

void RowSorter::startMerge()
{
    readers_.clear();
    readers_.resize(runs_.size());
    heap_.clear();
    for (size_t i = 0; i < runs_.size(); ++i) {
        Reader& r = readers_[i];
        r.fd = fd_;
        r.at = runs_[i].begin;
        r.end = runs_[i].end;
        r.buf.resize(kReadBuffer);
        r.index = i;
        if (r.advance(columns_))
            pushHeap(i);
    }
    pending_ = size_t(-1);
}

bool RowSorter::before(size_t a, size_t b) const
{
    const Reader& x = readers_[a];
    const Reader& y = readers_[b];
    const int r = compare(x.keys.data(), x.row.data(), y.keys.data(), y.row.data());
    // Equal keys go to the earlier run, which makes the merge as stable as the sort within a run.
    return r != 0 ? r < 0 : x.index < y.index;
}

void RowSorter::pushHeap(size_t reader)
{
    heap_.push_back(reader);
    // The standard heap keeps its largest element on top; swapping the arguments puts the smallest
    // row there instead.
    std::push_heap(heap_.begin(), heap_.end(), [this](size_t a, size_t b) { return before(b, a); });
}

bool RowSorter::nextMerged(std::string_view& row)
{
    // The reader of the row handed out last is advanced only now, because advancing may overwrite
    // the buffer that row points into. A row is therefore valid until the next call.
    if (pending_ != size_t(-1)) {
        if (readers_[pending_].advance(columns_))
            pushHeap(pending_);
        pending_ = size_t(-1);
    }
    if (heap_.empty())
        return false;
    std::pop_heap(heap_.begin(), heap_.end(), [this](size_t a, size_t b) { return before(b, a); });
    pending_ = heap_.back();
    heap_.pop_back();
    row = readers_[pending_].row;
    return true;
}

void RowSorter::finish()
{
    // No more rows may be added after this point, and next() relies on the choice made here.
    if (runs_.empty()) {
        sortRun();  // everything fitted: no file at all
        inMemory_ = true;
        at_ = 0;
        return;
    }
    // The rows still in memory become the last run, so the merge has the file as its single
    // source. If this reaches the run limit, spill() has already merged everything into one run.
    if (!entries_.empty())
        spill();
    arena_ = std::string();
    entries_ = {};
    keys_ = {};
    order_ = {};
    startMerge();
}

bool RowSorter::next(std::string_view& row)
{
    if (!inMemory_)
        return nextMerged(row);
    if (at_ >= order_.size())
        return false;
    const Entry& e = entries_[order_[at_++]];
    row = std::string_view(arena_.data() + e.off, e.len);
    return true;
}

}  // namespace ado::impl
