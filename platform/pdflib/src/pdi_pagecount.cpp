// The stated page count, read from the file by pread a window at a time:
// only the tail, the cross-reference entries asked for and the two objects
// (the catalog and the page tree's root) are read, so a document of a
// million pages costs what its cross-reference stream inflates to at most.
// A file another program shortens while it is read gives a short read and
// no count (a mapping of it would take SIGBUS past the new end).
#include "pdi_pagecount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string_view>
#include <vector>

namespace pdflib {

namespace {

constexpr size_t kMaxInflated = size_t(64) << 20;  // all the streams one reading decodes
constexpr int kMaxSections = 64;                    // sections reached by /Prev
constexpr int kMaxDepth = 256;                      // nesting of a skipped value
constexpr size_t kFirstWindow = 512;                // bytes read at first from an offset
constexpr size_t kMaxWindow = size_t(16) << 20;     // the most one object's window grows to
constexpr size_t kMaxHeld = size_t(64) << 20;       // all the windows one reading keeps

struct Unknown {};  // thrown where the bytes are not as expected

bool isWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool isDelim(char c) { return std::strchr("()<>[]{}/%", c) != nullptr; }

// The file as it was when opened, read with pread. Every read gets all the
// bytes asked for or fails: fewer mean the file was shortened meanwhile.
class FileBytes {
public:
    FileBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const { return size_; }

    // Bytes [at, at + n), n cut at the end of the file.
    std::string bytes(uint64_t at, size_t n) const
    {
        std::string out(clip(at, n), '\0');
        readExact(out.data(), out.size(), at);
        return out;
    }
    // The same, kept as long as this object: cursors point into it.
    std::string_view window(uint64_t at, size_t n)
    {
        n = clip(at, n);
        if (n > kMaxHeld - held_) throw Unknown{};
        held_ += n;
        std::string& b = kept_.emplace_back(n, '\0');
        readExact(b.data(), n, at);
        return b;
    }
    void readExact(char* buf, size_t n, uint64_t at) const
    {
        size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd_, buf + done, n - done, off_t(at + done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) throw Unknown{};
            done += size_t(r);
        }
    }

private:
    size_t clip(uint64_t at, size_t n) const
    {
        if (at > size_) throw Unknown{};
        return size_t(std::min<uint64_t>(n, size_ - at));
    }
    int fd_;
    uint64_t size_;
    std::deque<std::string> kept_;
    size_t held_ = 0;
};

// A cursor over bytes that knows just enough PDF syntax to find one key of a
// dictionary and step over any other value. Over a window of the file it
// reads more of the file when it reaches the window's end short of the
// file's, so a value is never taken as ending where the window does.
struct Lex {
    std::string_view s;
    size_t at = 0;
    FileBytes* file = nullptr;  // the file s is a window of, from offset base
    uint64_t base = 0;

    // Whether i is past the bytes: a window that ends before the file
    // grows first.
    bool end(size_t i)
    {
        while (i >= s.size()) {
            if (!file || base + s.size() >= file->size()) return true;
            const size_t want = size_t(std::min<uint64_t>(std::max(s.size() * 4, kFirstWindow), file->size() - base));
            if (want > kMaxWindow) throw Unknown{};
            s = file->window(base, want);
        }
        return false;
    }
    uint64_t offset() const { return base + at; }

    void white()
    {
        while (!end(at)) {
            if (isWhite(s[at])) ++at;
            else if (s[at] == '%') while (!end(at) && s[at] != '\n' && s[at] != '\r') ++at;
            else break;
        }
    }
    bool take(std::string_view word)
    {
        white();
        if (end(at + word.size() - 1) || s.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }
    void need(std::string_view word) { if (!take(word)) throw Unknown{}; }
    std::string_view token()
    {
        white();
        const size_t from = at;
        if (!end(at) && s[at] == '/') ++at;
        while (!end(at) && !isWhite(s[at]) && !isDelim(s[at])) ++at;
        if (at == from) throw Unknown{};
        return s.substr(from, at - from);
    }
    int64_t integer()
    {
        const std::string_view t = token();
        int64_t v = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc() || end != t.data() + t.size()) throw Unknown{};
        return v;
    }
    bool isInteger()
    {
        white();
        size_t i = at;
        if (!end(i) && (s[i] == '+' || s[i] == '-')) ++i;
        const size_t digits = i;
        while (!end(i) && s[i] >= '0' && s[i] <= '9') ++i;
        return i > digits && (end(i) || isWhite(s[i]) || isDelim(s[i]));
    }
    // "n g R" after a value's first integer, else the integer alone.
    void skipNumberOrRef()
    {
        integer();
        const size_t keep = at;
        if (isInteger()) {
            integer();
            if (take("R") && (end(at) || isWhite(s[at]) || isDelim(s[at]))) return;
        }
        at = keep;
    }
    void skipString()
    {
        int depth = 0;
        for (; !end(at); ++at) {
            if (s[at] == '\\') ++at;
            else if (s[at] == '(') ++depth;
            else if (s[at] == ')' && --depth == 0) { ++at; return; }
        }
        throw Unknown{};
    }
    void skipValue(int depth = 0)
    {
        if (depth > kMaxDepth) throw Unknown{};
        white();
        if (end(at)) throw Unknown{};
        if (take("<<")) {
            while (!take(">>")) {
                token();
                skipValue(depth + 1);
            }
        } else if (take("[")) {
            while (!take("]")) skipValue(depth + 1);
        } else if (s[at] == '(') {
            skipString();
        } else if (s[at] == '<') {
            while (!end(at) && s[at] != '>') ++at;
            if (end(at)) throw Unknown{};
            ++at;
        } else if (isInteger()) {
            skipNumberOrRef();
        } else {
            token();
        }
    }
    // At a dictionary: the cursor moved to the value of key, false when the
    // dictionary has no such key.
    bool find(std::string_view key)
    {
        need("<<");
        while (!take(">>")) {
            if (token() == key) return true;
            skipValue();
        }
        return false;
    }
    // The same for the dictionary that starts at dict.
    bool findFrom(size_t dict, std::string_view key)
    {
        at = dict;
        return find(key);
    }
    std::pair<int64_t, int64_t> ref()
    {
        const int64_t n = integer(), g = integer();
        need("R");
        return {n, g};
    }
};

// A cursor at offset `at` of the file.
Lex lexAt(FileBytes& f, uint64_t at)
{
    if (at >= f.size()) throw Unknown{};
    return Lex{f.window(at, kFirstWindow), 0, &f, at};
}

// Flate data [from, from + length) of the file, inflated to at most `most`
// bytes, read a chunk at a time.
std::string inflated(const FileBytes& f, uint64_t from, uint64_t length, size_t most)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw Unknown{};
    std::string out;
    std::vector<char> in(65536);
    uint64_t left = length;
    int rc = Z_OK;
    char chunk[65536];
    try {
        while (rc == Z_OK) {
            if (z.avail_in == 0 && left > 0) {
                const size_t n = size_t(std::min<uint64_t>(left, in.size()));
                f.readExact(in.data(), n, from + (length - left));
                left -= n;
                z.next_in = reinterpret_cast<Bytef*>(in.data());
                z.avail_in = uInt(n);
            }
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(chunk, sizeof chunk - z.avail_out);
            if (out.size() > most) break;
        }
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END || out.size() > most) throw Unknown{};
    return out;
}

// PNG row predictors, as cross-reference streams often use them.
std::string unpredicted(const std::string& data, int64_t columns)
{
    if (columns < 1 || columns > 64) throw Unknown{};
    const size_t row = size_t(columns) + 1;
    if (data.size() % row) throw Unknown{};
    std::string out;
    out.reserve(data.size() / row * size_t(columns));
    std::vector<unsigned char> prev(size_t(columns), 0), cur(size_t(columns), 0);
    for (size_t r = 0; r < data.size(); r += row) {
        const int type = static_cast<unsigned char>(data[r]);
        for (size_t i = 0; i < size_t(columns); ++i) {
            const int x = static_cast<unsigned char>(data[r + 1 + i]);
            const int a = i ? cur[i - 1] : 0, b = prev[i], c = i ? prev[i - 1] : 0;
            int pred = 0;
            switch (type) {
            case 0: break;
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = (a + b) / 2; break;
            case 4: {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: throw Unknown{};
            }
            cur[i] = static_cast<unsigned char>(x + pred);
        }
        out.append(reinterpret_cast<const char*>(cur.data()), cur.size());
        prev = cur;
    }
    return out;
}

struct Entry {
    int type = -1;  // 0 free, 1 at an offset, 2 in an object stream; -1 not in the section
    int64_t a = 0, b = 0;
};

class Reader {
public:
    explicit Reader(FileBytes& file) : file_(file) {}

    int64_t pageCount()
    {
        const uint64_t size = file_.size();
        const uint64_t tail = size > 2048 ? size - 2048 : 0;
        const std::string_view end = file_.window(tail, size_t(size - tail));
        const size_t sx = end.rfind("startxref");
        if (sx == std::string_view::npos) throw Unknown{};
        Lex l{end, sx + 9};
        int64_t offset = l.integer();
        std::set<int64_t> seen;
        while (offset >= 0) {
            if (int(sections_.size()) >= kMaxSections || !seen.insert(offset).second) throw Unknown{};
            offset = section(offset);
        }
        if (root_.first <= 0) throw Unknown{};
        Lex catalog = object(root_.first);
        if (!catalog.find("/Pages")) throw Unknown{};
        Lex pages = object(catalog.ref().first);
        if (!pages.find("/Count")) throw Unknown{};
        return pages.integer();
    }

private:
    struct Section {
        // A table: (first object, count, offset of its first entry) per part.
        std::vector<std::array<int64_t, 3>> parts;
        // A stream: its decoded rows, field widths and (first, count) parts.
        std::string rows;
        int w[3] = {0, 0, 0};
        std::vector<std::pair<int64_t, int64_t>> index;
        bool stream = false;
    };

    FileBytes& file_;
    std::vector<Section> sections_;
    std::pair<int64_t, int64_t> root_{0, 0};
    std::deque<std::string> held_;  // inflated object streams the cursors point into
    // Left of kMaxInflated: a chain of sections by /Prev, each decoding to
    // the limit, would otherwise hold all of them at once.
    size_t budget_ = kMaxInflated;

    // Reads the section at offset; the offset of the one before it, or -1.
    int64_t section(int64_t offset)
    {
        if (offset < 0) throw Unknown{};
        Lex l = lexAt(file_, uint64_t(offset));
        Section sec;
        Lex trailer;
        if (l.take("xref")) {
            const uint64_t size = file_.size();
            while (l.isInteger()) {
                const int64_t first = l.integer(), count = l.integer();
                l.white();
                if (first < 0 || count < 0 || count > int64_t(size / 18)) throw Unknown{};
                sec.parts.push_back({first, count, int64_t(l.offset())});
                const uint64_t next = l.offset() + uint64_t(count) * 20;
                if (next > size) throw Unknown{};
                l = lexAt(file_, next);
            }
            l.need("trailer");
            trailer = l;
            if (Lex(trailer).find("/XRefStm")) throw Unknown{};  // a hybrid file: left to qpdf
        } else {
            header(l);
            trailer = l;
            const size_t trailerAt = l.at;
            sec.stream = true;
            Lex t = trailer;
            if (!t.find("/Type") || t.token() != "/XRef") throw Unknown{};
            if (!t.findFrom(trailerAt, "/W")) throw Unknown{};
            t.need("[");
            for (int& w : sec.w) {
                const int64_t v = t.integer();
                if (v < 0 || v > 8) throw Unknown{};
                w = int(v);
            }
            if (t.findFrom(trailerAt, "/Index")) {
                t.need("[");
                while (!t.take("]")) {
                    const int64_t first = t.integer(), count = t.integer();
                    if (first < 0 || count < 0) throw Unknown{};
                    sec.index.emplace_back(first, count);
                }
            } else {
                if (!t.findFrom(trailerAt, "/Size")) throw Unknown{};
                sec.index.emplace_back(0, t.integer());
            }
            sec.rows = streamData(trailer);
        }
        Lex t = trailer;
        const size_t trailerAt = t.at;
        if (root_.first == 0 && t.find("/Root")) root_ = t.ref();
        const int64_t prev = t.findFrom(trailerAt, "/Prev") ? t.integer() : -1;
        sections_.push_back(std::move(sec));
        return prev;
    }

    // "n g obj" at the cursor; the object number.
    static int64_t header(Lex& l)
    {
        const int64_t n = l.integer();
        l.integer();
        l.need("obj");
        return n;
    }

    // The decoded data of the stream whose dictionary is at the cursor.
    std::string streamData(Lex d)
    {
        const size_t dict = d.at;
        if (!d.find("/Length") || !d.isInteger()) throw Unknown{};
        const int64_t length = d.integer();
        bool flate = false;
        if (d.findFrom(dict, "/Filter")) {
            if (d.token() != "/FlateDecode") throw Unknown{};
            flate = true;
        }
        int64_t predictor = 1, columns = 1;
        if (d.findFrom(dict, "/DecodeParms")) {
            const size_t parms = d.at;
            if (d.find("/Predictor")) predictor = d.integer();
            if (d.findFrom(parms, "/Columns")) columns = d.integer();
        }
        d.at = dict;
        d.skipValue();
        d.need("stream");
        if (!d.end(d.at) && d.s[d.at] == '\r') ++d.at;
        if (!d.end(d.at) && d.s[d.at] == '\n') ++d.at;
        const uint64_t from = d.offset();
        if (length < 0 || from > file_.size() || uint64_t(length) > file_.size() - from) throw Unknown{};
        if (!flate && uint64_t(length) > budget_) throw Unknown{};
        std::string data = flate ? inflated(file_, from, uint64_t(length), budget_) : file_.bytes(from, size_t(length));
        budget_ -= data.size();
        if (predictor >= 10) data = unpredicted(data, columns);
        else if (predictor != 1) throw Unknown{};
        return data;
    }

    static int64_t field(const std::string& rows, size_t at, int width, int64_t none)
    {
        if (width == 0) return none;
        int64_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(rows[at + size_t(i)]);
        return v;
    }

    Entry lookup(const Section& sec, int64_t n) const
    {
        Entry e;
        if (!sec.stream) {
            for (const auto& [first, count, at] : sec.parts) {
                if (n < first || n >= first + count) continue;
                const std::string line = file_.bytes(uint64_t(at + (n - first) * 20), 20);
                Lex l{line, 0};
                e.a = l.integer();
                e.b = l.integer();
                const std::string_view kind = l.token();
                if (kind != "n" && kind != "f") throw Unknown{};
                e.type = kind == "n" ? 1 : 0;
                return e;
            }
            return e;
        }
        // Unsigned, and the rows passed kept short of wrapping: a hostile
        // /Index must not lead the row's offset round to before the data.
        const size_t width = size_t(sec.w[0] + sec.w[1] + sec.w[2]);
        uint64_t row = 0;
        for (const auto& [first, count] : sec.index) {
            if (n >= first && n - first < count) {
                row += uint64_t(n - first);
                if (row > sec.rows.size() || (row + 1) * width > sec.rows.size()) throw Unknown{};
                const size_t at = size_t(row) * width;
                e.type = int(field(sec.rows, at, sec.w[0], 1));
                e.a = field(sec.rows, at + size_t(sec.w[0]), sec.w[1], 0);
                e.b = field(sec.rows, at + size_t(sec.w[0] + sec.w[1]), sec.w[2], 0);
                return e;
            }
            row = std::min<uint64_t>(row + uint64_t(count), sec.rows.size() + 1);
        }
        return e;
    }

    Entry entry(int64_t n) const
    {
        for (const Section& sec : sections_) {
            const Entry e = lookup(sec, n);
            if (e.type >= 0) return e;
        }
        throw Unknown{};
    }

    // A cursor at the value of object n.
    Lex object(int64_t n)
    {
        const Entry e = entry(n);
        if (e.type == 1) {
            if (e.a < 0) throw Unknown{};
            Lex l = lexAt(file_, uint64_t(e.a));
            if (header(l) != n) throw Unknown{};
            return l;
        }
        if (e.type != 2) throw Unknown{};
        // In an object stream: its header pairs name each object's place.
        const Entry s = entry(e.a);
        if (s.type != 1 || s.a < 0) throw Unknown{};
        Lex l = lexAt(file_, uint64_t(s.a));
        if (header(l) != e.a) throw Unknown{};
        const size_t dict = l.at;
        if (!l.find("/First")) throw Unknown{};
        const int64_t first = l.integer();
        if (!l.findFrom(dict, "/N")) throw Unknown{};
        const int64_t count = l.integer();
        l.at = dict;
        held_.push_back(streamData(l));
        const std::string& data = held_.back();
        Lex h{data, 0};
        for (int64_t i = 0; i < count; ++i) {
            const int64_t num = h.integer(), off = h.integer();
            if (num != n) continue;
            if (first < 0 || off < 0 || uint64_t(first) + uint64_t(off) >= data.size()) throw Unknown{};
            return Lex{data, size_t(first + off)};
        }
        throw Unknown{};
    }
};

// The file open for reading, closed when done.
struct OpenFile {
    int fd = -1;
    uint64_t size = 0;
    explicit OpenFile(const std::string& path)
    {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)) {
            ::close(fd);
            fd = -1;
        }
        if (fd >= 0) size = uint64_t(st.st_size);
    }
    ~OpenFile()
    {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

} // namespace

std::optional<int64_t> statedPageCount(const std::string& path)
{
    OpenFile f(path);
    if (f.fd < 0) return std::nullopt;
    try {
        FileBytes bytes(f.fd, f.size);
        return Reader(bytes).pageCount();
    } catch (const Unknown&) {
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

XrefLoad xrefLoad(const std::string& path, int64_t mostSections, int64_t mostEntries)
{
    XrefLoad load;
    OpenFile f(path);
    if (f.fd < 0) return load;
    auto add = [&](int64_t count) {
        if (count < 0) throw Unknown{};
        load.entries = count > INT64_MAX - load.entries ? INT64_MAX : load.entries + count;
    };
    auto over = [&] { return load.sections > mostSections || load.entries > mostEntries; };
    try {
        FileBytes bytes(f.fd, f.size);
        const uint64_t tail = f.size > 2048 ? f.size - 2048 : 0;
        const std::string_view end = bytes.window(tail, size_t(f.size - tail));
        const size_t sx = end.rfind("startxref");
        if (sx == std::string_view::npos) return load;
        Lex l{end, sx + 9};
        std::vector<int64_t> todo{l.integer()};
        std::set<int64_t> seen;
        while (!todo.empty() && !over()) {
            const int64_t at = todo.back();
            todo.pop_back();
            // A section met twice is a loop, which the full reader refuses.
            if (at < 0 || !seen.insert(at).second) continue;
            ++load.sections;
            Lex c = lexAt(bytes, uint64_t(at));
            if (c.take("xref")) {
                while (c.isInteger() && !over()) {
                    c.integer();
                    const int64_t count = c.integer();
                    c.white();
                    // Entries the file cannot hold are no load: the full
                    // reader stops at them and repairs the file.
                    if (count < 0 || uint64_t(count) > f.size / 20) throw Unknown{};
                    const uint64_t next = c.offset() + uint64_t(count) * 20;
                    if (next > f.size) throw Unknown{};
                    add(count);
                    c = lexAt(bytes, next);
                }
                if (over()) break;
                c.need("trailer");
                Lex t = c;
                // A hybrid file's cross-reference stream is read as well.
                if (t.find("/XRefStm") && t.isInteger()) todo.push_back(t.integer());
            } else {
                c.integer();
                c.integer();
                c.need("obj");
                Lex t = c;
                if (t.find("/Index")) {
                    t.need("[");
                    while (!t.take("]") && !over()) {
                        t.integer();
                        add(t.integer());
                    }
                } else if (t.findFrom(c.at, "/Size")) {
                    add(t.integer());
                }
            }
            Lex t = c;
            if (t.find("/Prev") && t.isInteger()) todo.push_back(t.integer());
        }
    } catch (const Unknown&) {
    } catch (const std::exception&) {
    }
    return load;
}

} // namespace pdflib
