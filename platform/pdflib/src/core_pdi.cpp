// Page import: qpdf reads the document; a page becomes a form XObject whose
// objects are copied into the output with new numbers, once per output
// document however often the page is placed.
#include "pdf_core.h"
#include "pdi_pagecount.h"

#define POINTERHOLDER_TRANSITION 4
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/Buffer.hh>
#include <qpdf/InputSource.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <deque>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

namespace pdflib {

namespace {

// A page's crop box (falling back to the media box) in page space and its
// rotation, read once per document.
struct PageBox {
    bool known = false;
    double llx = 0, lly = 0, width = 0, height = 0;
    int rotate = 0;  // /Rotate, 0 90 180 270
};

// An import document's file as it was when opened, and whether a read has
// found it changed since: another program may shorten or rewrite it while a
// job reads it, and what is read after that is no longer this document.
struct FileWatch {
    struct stat opened {};
    std::atomic<bool> changed{false};
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Marks the file changed unless fd's file is still as it was opened.
bool stillSame(FileWatch& w, int fd) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !sameFile(now, w.opened)) w.changed = true;
    return !w.changed;
}

// A page of a document this writer made, found in the document's own bytes.
struct OwnPage {
    int contents = 0;   // object number of its one content stream
    int resources = 0;  // index of its resources dictionary in PdiDoc::ownResources
};

} // namespace

// An import document. A job keeps one for all its output documents and both
// of its writers, so it is reached through a process-wide table and each use
// holds its lock (qpdf objects are not safe for concurrent use).
struct PdiDoc {
    int handle = 0;
    std::string path;
    QPDF pdf;
    std::vector<QPDFPageObjectHelper> pages;
    std::vector<PageBox> boxes;  // one per page, filled as pages are asked for
    // The pages of a document this writer made (a job's temporary document)
    // as read from its bytes; empty when qpdf's own page tree serves it.
    std::vector<OwnPage> own;
    std::vector<std::string> ownResources;  // distinct resources dictionaries as written
    // Each of them as last copied into an output: the text and the objects
    // it names, with their numbers there (what tells that output apart).
    struct Copied {
        std::string text;
        std::vector<std::pair<int, int>> refs;
    };
    std::vector<Copied> ownCopies;
    std::string xref;                       // the cross-reference entries, 20 bytes each
    int fd = -1;
    uint64_t size = 0;
    std::shared_ptr<FileWatch> watch;  // null when qpdf opened the file itself
    std::string scratch;  // the last content stream read
    // the document's bytes read ahead: pages and their contents lie in order
    std::vector<char> window;
    uint64_t windowAt = 0;
    std::mutex lock;

    PdiDoc() = default;
    PdiDoc(const PdiDoc&) = delete;
    PdiDoc& operator=(const PdiDoc&) = delete;
    ~PdiDoc() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {

// The most cross-reference sections and entries a document may state: far
// above what any document has (a job's temporary document of 100,000 pages
// lists some 200,000 objects in one section), and what keeps qpdf's reading
// of it within a few seconds and 200 MB.
constexpr int64_t kMostXrefSections = 10000;
constexpr int64_t kMostXrefEntries = 2000000;

struct PdiPage {
    std::shared_ptr<PdiDoc> doc;
    int index = 0;
    PageBox box;
};

std::string changedText(const std::string& name) { return name + ": the file changed while it was read"; }

// A regular file read through a window of its own with pread: qpdf's own
// file source seeks before every read, a system call each and its buffer
// lost, which made reading back a job's temporary documents cost more than
// writing them. Memory stays bounded by the window whatever the file's size.
// The file must stay as it was opened: a read that finds it shorter, or
// rewritten, throws, and so does every read after it. qpdf takes the size
// at the open for the end, so a file read short would have it look for the
// rest of its lines for ever; where qpdf turns the exception into a warning
// (an object then reads as null), the watch tells the caller.
class WindowSource : public InputSource {
public:
    WindowSource(int fd, std::string name, std::shared_ptr<FileWatch> watch)
        : fd_(fd), name_(std::move(name)), size_(qpdf_offset_t(watch->opened.st_size)), watch_(std::move(watch)) {}
    ~WindowSource() override { ::close(fd_); }
    WindowSource(const WindowSource&) = delete;
    WindowSource& operator=(const WindowSource&) = delete;

    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return pos_; }
    void rewind() override { pos_ = 0; }
    void unreadCh(char) override {
        if (pos_ > 0) --pos_;
    }
    void seek(qpdf_offset_t offset, int whence) override {
        qpdf_offset_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? pos_ + offset : size_ + offset;
        if (to < 0) throw std::runtime_error(name_ + ": seek before the start of the file");
        pos_ = to;
    }
    size_t read(char* buffer, size_t length) override {
        if (watch_->changed) throw std::runtime_error(changedText(name_));
        setLastOffset(pos_);
        size_t done = 0;
        while (done < length && pos_ < size_) {
            if (pos_ < start_ || pos_ >= start_ + qpdf_offset_t(fill_)) refill();
            if (fill_ == 0) break;
            const size_t at = size_t(pos_ - start_);
            const size_t n = std::min(length - done, fill_ - at);
            std::memcpy(buffer + done, window_.data() + at, n);
            done += n;
            pos_ += qpdf_offset_t(n);
        }
        return done;
    }
    // As qpdf's file source: the offset of the next end of line, the source
    // left after every CR and LF that follow it (at the end: the end).
    qpdf_offset_t findAndSkipNextEOL() override {
        char buf[4096];
        for (;;) {
            const qpdf_offset_t at = tell();
            const size_t n = read(buf, sizeof buf);
            if (n == 0) return tell();
            for (size_t k = 0; k < n; ++k)
                if (buf[k] == '\r' || buf[k] == '\n') {
                    const qpdf_offset_t eol = at + qpdf_offset_t(k);
                    seek(eol + 1, SEEK_SET);
                    char ch;
                    while (read(&ch, 1) == 1)
                        if (ch != '\r' && ch != '\n') {
                            unreadCh(ch);
                            break;
                        }
                    return eol;
                }
        }
    }

private:
    void refill() {
        start_ = pos_;
        fill_ = 0;
        for (;;) {
            const ssize_t n = ::pread(fd_, window_.data(), window_.size(), off_t(start_));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw std::runtime_error(name_ + ": " + std::strerror(errno));
            fill_ = size_t(n);
            const size_t left = size_t(std::min<qpdf_offset_t>(qpdf_offset_t(window_.size()), size_ - start_));
            if (fill_ < left) watch_->changed = true;
            if (!stillSame(*watch_, fd_)) throw std::runtime_error(changedText(name_));
            return;
        }
    }
    int fd_;
    std::string name_;
    qpdf_offset_t size_, pos_ = 0, start_ = 0;
    std::shared_ptr<FileWatch> watch_;
    std::vector<char> window_ = std::vector<char>(size_t(1) << 16);
    size_t fill_ = 0;
};

// The source for a regular file, or null when it cannot be opened (qpdf
// then tries and says why). Anything else (a FIFO, a device, a folder) is
// refused at once: reading it could wait for ever or never end.
std::shared_ptr<InputSource> windowSource(const std::string& path, std::shared_ptr<FileWatch>& watch) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    auto w = std::make_shared<FileWatch>();
    if (::fstat(fd, &w->opened) != 0 || !S_ISREG(w->opened.st_mode)) {
        ::close(fd);
        throw std::runtime_error("not a regular file");
    }
    watch = w;
    return std::make_shared<WindowSource>(fd, path, std::move(w));
}

// Fails when a read of the document found its file changed: what qpdf read
// after that point may be nothing of the document.
void checkUnchanged(const PdiDoc& d) {
    if (d.watch && d.watch->changed) fail(ErrPdi, "Cannot read '" + d.path + "': the file changed while it was read");
}

std::mutex tableLock;
std::map<int, std::shared_ptr<PdiDoc>> docTable;
std::map<int, PdiPage> pageTable;
std::atomic<int> nextPdiHandle{1};

std::shared_ptr<PdiDoc> findDoc(int h) {
    std::lock_guard<std::mutex> g(tableLock);
    auto it = docTable.find(h);
    if (it == docTable.end()) fail(ErrHandle, "Import document handle " + std::to_string(h) + " is not open");
    return it->second;
}

PdiPage findPage(int h) {
    std::lock_guard<std::mutex> g(tableLock);
    auto it = pageTable.find(h);
    if (it == pageTable.end()) fail(ErrHandle, "Import page handle " + std::to_string(h) + " is not open");
    return it->second;
}

// Crop box (falling back to the media box) and rotation of page i, read
// from the document at the first question and kept.
const PageBox& pageGeometry(PdiDoc& d, int i) {
    PageBox& pg = d.boxes[size_t(i)];
    if (pg.known) return pg;
    QPDFPageObjectHelper& ph = d.pages[size_t(i)];
    QPDFObjectHandle box = ph.getCropBox(false, false);
    if (!box.isRectangle()) box = ph.getMediaBox(false);
    if (!box.isRectangle()) fail(ErrPdi, "Page " + std::to_string(i + 1) + " of '" + d.path + "' has no page box");
    QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    pg.llx = std::min(r.llx, r.urx);
    pg.lly = std::min(r.lly, r.ury);
    pg.width = std::fabs(r.urx - r.llx);
    pg.height = std::fabs(r.ury - r.lly);
    QPDFObjectHandle rot = ph.getObjectHandle().getKey("/Rotate");
    int rv = rot.isInteger() ? int(rot.getIntValue()) : 0;
    pg.rotate = ((rv % 360) + 360) % 360;
    if (pg.rotate % 90 != 0) pg.rotate = 0;
    checkUnchanged(d);
    pg.known = true;
    return pg;
}

// ------------------------------------------------------------------------
// A job's temporary documents are written by this writer and read back at
// once, thousands of pages each: qpdf's page-tree walk and its parse of every
// page object cost more than the merge's own work. When a document has this
// writer's shape exactly (its producer, one cross-reference section, a page
// tree of one level of leaves without inherited attributes, pages of a
// media box, a resources dictionary and one Flate content stream), the
// pages are read from the bytes themselves; anything else, or any doubt on
// the way, leaves the document to qpdf with every check it makes.

bool preadAll(int fd, char* buf, size_t n, uint64_t off) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, buf + done, n - done, off_t(off + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += size_t(r);
    }
    return true;
}

// preadAll of the document's own file descriptor: a read that stops short
// of the size at the open, or finds the file changed, marks it changed.
bool ownPread(PdiDoc& d, char* buf, size_t n, uint64_t off) {
    if (!preadAll(d.fd, buf, n, off)) d.watch->changed = true;
    return stillSame(*d.watch, d.fd);
}

// Bytes [off, off + n) of the document into `out`, from the read-ahead
// window where it holds them.
bool ownRead(PdiDoc& d, uint64_t off, size_t n, std::string& out) {
    constexpr size_t ahead = size_t(1) << 18;
    if (off > d.size || n > d.size - off) return false;
    out.resize(n);
    if (n > ahead / 2) return ownPread(d, out.data(), n, off);
    if (off < d.windowAt || off + n > d.windowAt + d.window.size()) {
        d.window.resize(size_t(std::min<uint64_t>(ahead, d.size - off)));
        d.windowAt = off;
        if (!ownPread(d, d.window.data(), d.window.size(), off)) {
            d.window.clear();
            return false;
        }
    }
    std::memcpy(out.data(), d.window.data() + (off - d.windowAt), n);
    return true;
}

// Reads the text of the writer's syntax: literals, whole numbers, reals.
struct Scan {
    std::string_view s;
    size_t i = 0;
    bool lit(std::string_view t) {
        if (s.substr(i, t.size()) != t) return false;
        i += t.size();
        return true;
    }
    bool whole(uint64_t& v) {
        const char* b = s.data() + i;
        const char* e = s.data() + s.size();
        if (b == e || *b < '0' || *b > '9') return false;
        auto [q, ec] = std::from_chars(b, e, v);
        if (ec != std::errc()) return false;
        i += size_t(q - b);
        return true;
    }
    bool real(double& v) {
        const char* b = s.data() + i;
        const char* e = s.data() + s.size();
        auto [q, ec] = std::from_chars(b, e, v, std::chars_format::fixed);
        if (ec != std::errc() || q == b || !std::isfinite(v)) return false;
        i += size_t(q - b);
        return true;
    }
    bool ref(uint64_t& num) { return whole(num) && num > 0 && lit(" 0 R"); }
    bool name() {
        const size_t at = i;
        if (!lit("/")) return false;
        while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
        return i > at + 1;
    }
};

// A resources dictionary as the writer makes it: "<< /Font << /F3 3 0 R >> >>".
// With `copy`, the dictionary with each reference replaced by `copy`'s text.
template <class F>
bool ownDict(Scan& sc, int depth, std::string* out, F&& copy) {
    if (!sc.lit("<<")) return false;
    if (out) *out += "<<";
    for (;;) {
        if (sc.lit(" >>")) {
            if (out) *out += " >>";
            return true;
        }
        const size_t at = sc.i;
        if (!sc.lit(" ") || !sc.name() || !sc.lit(" ")) return false;
        if (out) out->append(sc.s.substr(at, sc.i - at));
        if (sc.s.substr(sc.i, 2) == "<<") {
            if (depth >= 3 || !ownDict(sc, depth + 1, out, copy)) return false;
            continue;
        }
        uint64_t num = 0;
        if (!sc.ref(num) || num > uint64_t(INT_MAX)) return false;
        if (out) *out += copy(int(num));
    }
}

// Object `num`'s bytes from its offset: at most `want` of them, at least the
// header "num 0 obj\n", which is checked and skipped.
bool ownObject(PdiDoc& d, uint64_t num, size_t want, std::string& text, uint64_t& at, bool* cut = nullptr) {
    if (num == 0 || num >= d.xref.size() / 20) return false;
    Scan e{std::string_view(d.xref).substr(size_t(num) * 20, 20)};
    uint64_t off = 0;
    if (!e.whole(off) || e.i != 10 || !e.lit(" 00000 n \n") || off >= d.size) return false;
    const std::string head = std::to_string(num) + " 0 obj\n";
    const size_t n = size_t(std::min<uint64_t>(want, d.size - off));
    if (n < head.size() || !ownRead(d, off, n, text) || text.compare(0, head.size(), head) != 0) return false;
    text.erase(0, head.size());
    at = off + head.size();
    if (cut) *cut = n == want;
    return true;
}

// Reads page object `num` (under the leaf `parent`) into `pg` and its box.
bool ownPage(PdiDoc& d, uint64_t num, uint64_t parent, OwnPage& pg, PageBox& box,
             std::unordered_map<std::string, int>& resources) {
    std::string text;
    uint64_t at = 0;
    auto parse = [&] {
        Scan sc{text};
        uint64_t p = 0, contents = 0;
        double v[4];
        if (!sc.lit("<< /Type /Page /Parent ") || !sc.ref(p) || p != parent || !sc.lit(" /MediaBox [")) return false;
        for (int k = 0; k < 4; ++k)
            if ((k > 0 && !sc.lit(" ")) || !sc.real(v[k])) return false;
        if (!sc.lit("] /Resources ")) return false;
        const size_t res = sc.i;
        if (!ownDict(sc, 0, nullptr, [](int) { return std::string(); })) return false;
        std::string dict = text.substr(res, sc.i - res);
        if (!sc.lit(" /Contents ") || !sc.ref(contents) || contents > uint64_t(INT_MAX) || !sc.lit(" >>\nendobj"))
            return false;
        pg.contents = int(contents);
        auto [it, added] = resources.try_emplace(std::move(dict), int(d.ownResources.size()));
        if (added) d.ownResources.push_back(it->first);
        pg.resources = it->second;
        box.llx = std::min(v[0], v[2]);
        box.lly = std::min(v[1], v[3]);
        box.width = std::fabs(v[2] - v[0]);
        box.height = std::fabs(v[3] - v[1]);
        box.rotate = 0;
        box.known = true;
        return true;
    };
    // most pages end within the first read; a long resources list is read again whole
    for (size_t want : {size_t(1024), size_t(1) << 16}) {
        bool cut = false;
        if (!ownObject(d, num, want, text, at, &cut)) return false;
        if (parse()) return true;
        if (!cut) return false;
    }
    return false;
}

// The cross-reference entries as the writer ends a document: "startxref"
// at the end, then one section "xref\n0 N\n" of N entries.
bool ownXref(PdiDoc& d) {
    char tail[256];
    const size_t n = size_t(std::min<uint64_t>(sizeof tail, d.size));
    if (n == 0 || !ownPread(d, tail, n, d.size - n)) return false;
    std::string_view t(tail, n);
    const size_t sx = t.rfind("startxref\n");
    if (sx == std::string_view::npos) return false;
    Scan sc{t, sx + 10};
    uint64_t at = 0;
    if (!sc.whole(at) || !sc.lit("\n%%EOF\n") || sc.i != n || at >= d.size) return false;
    char head[64];
    const size_t hn = size_t(std::min<uint64_t>(sizeof head, d.size - at));
    if (!ownPread(d, head, hn, at)) return false;
    Scan h{std::string_view(head, hn)};
    uint64_t count = 0;
    if (!h.lit("xref\n0 ") || !h.whole(count) || !h.lit("\n") || count == 0 || count > uint64_t(INT_MAX) ||
        at + h.i + count * 20 > d.size)
        return false;
    d.xref.resize(size_t(count) * 20);
    return ownPread(d, d.xref.data(), d.xref.size(), at + h.i);
}

bool hasInherited(QPDFObjectHandle node) {
    for (const char* k : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"})
        if (node.hasKey(k)) return true;
    return false;
}

// The pages of a document of this writer's shape, read from its bytes; false
// for any other document.
bool readOwn(PdiDoc& d, const std::string& path) {
    try {
        if (d.pdf.isEncrypted()) return false;
        QPDFObjectHandle info = d.pdf.getTrailer().getKey("/Info");
        if (!info.isDictionary()) return false;
        QPDFObjectHandle producer = info.getKey("/Producer");
        if (!producer.isString() || producer.getStringValue() != "Tavik") return false;
        QPDFObjectHandle tree = d.pdf.getRoot().getKey("/Pages");
        if (!tree.isIndirect() || !tree.isDictionary() || !tree.getKey("/Type").isNameAndEquals("/Pages") ||
            hasInherited(tree))
            return false;
        QPDFObjectHandle kids = tree.getKey("/Kids");
        if (!kids.isArray() || !d.watch) return false;
        d.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        // the file qpdf has read, as it was then
        if (d.fd < 0 || !stillSame(*d.watch, d.fd)) return false;
        d.size = uint64_t(d.watch->opened.st_size);
        if (!ownXref(d)) return false;
        std::vector<bool> seen(d.xref.size() / 20);
        std::unordered_map<std::string, int> resources;
        std::vector<QPDFPageObjectHelper> pages;
        std::vector<PageBox> boxes;
        std::vector<OwnPage> own;
        const int nleaves = kids.getArrayNItems();
        std::string text;
        for (int l = 0; l < nleaves; ++l) {
            QPDFObjectHandle leaf = kids.getArrayItem(l);
            const QPDFObjGen lg = leaf.getObjGen();
            if (!leaf.isIndirect() || lg.getGen() != 0) return false;
            // "<< /Type /Pages /Parent P 0 R /Kids [a 0 R b 0 R ...] /Count n >>": a leaf
            // of at most 256 pages as the writer makes it, nothing inherited
            uint64_t at = 0, parent = 0;
            if (!ownObject(d, uint64_t(lg.getObj()), 8192, text, at)) return false;
            Scan sc{text};
            if (!sc.lit("<< /Type /Pages /Parent ") || !sc.ref(parent) || parent != uint64_t(tree.getObjectID()) ||
                !sc.lit(" /Kids ["))
                return false;
            size_t n = 0;
            while (!sc.lit("] /Count ")) {
                uint64_t num = 0;
                if (!sc.ref(num) || !sc.lit(" ") || num >= seen.size() || seen[size_t(num)]) return false;
                seen[size_t(num)] = true;
                OwnPage pg;
                PageBox box;
                if (!ownPage(d, num, uint64_t(lg.getObj()), pg, box, resources)) return false;
                pages.emplace_back(d.pdf.getObject(int(num), 0));
                boxes.push_back(box);
                own.push_back(pg);
                ++n;
            }
            uint64_t count = 0;
            if (!sc.whole(count) || count != n || !sc.lit(" >>\nendobj")) return false;
        }
        if (own.empty()) return false;
        d.pages = std::move(pages);
        d.boxes = std::move(boxes);
        d.own = std::move(own);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// As readOwn, keeping nothing of a document that is not of the writer's shape.
bool openOwn(PdiDoc& d, const std::string& path) {
    if (readOwn(d, path)) return true;
    d.ownResources.clear();
    d.xref = std::string();
    d.window = std::vector<char>();
    if (d.fd >= 0) ::close(d.fd);
    d.fd = -1;
    return false;
}

// The raw (Flate) bytes of an own page's content stream into d.scratch;
// false when the stream is not as the writer makes it.
bool ownContents(PdiDoc& d, int num) {
    std::string& text = d.scratch;
    uint64_t at = 0;
    if (!ownObject(d, uint64_t(num), 128, text, at)) return false;
    Scan sc{text};
    uint64_t length = 0;
    if (!sc.lit("<< /Filter /FlateDecode /Length ") || !sc.whole(length) || !sc.lit(" >>\nstream\n")) return false;
    const std::string_view end = "\nendstream\nendobj";
    const uint64_t from = at + sc.i;
    if (from > d.size || length > d.size - from || end.size() > d.size - from - length) return false;
    if (!ownRead(d, from, size_t(length) + end.size(), text)) return false;
    if (std::string_view(text).substr(size_t(length)) != end) return false;
    text.resize(size_t(length));
    return true;
}

// Copies qpdf objects into the output document with new numbers.
class Copier {
public:
    Copier(Document& out, PdiDoc& src) : out_(out), src_(src) {}

    std::string direct(QPDFObjectHandle o) {
        if (o.isIndirect()) return ref(o);
        if (o.isArray()) {
            std::string s = "[";
            for (QPDFObjectHandle& it : o.getArrayAsVector()) s += direct(it) + " ";
            return s + "]";
        }
        if (o.isDictionary()) return dict(o, false);
        if (o.isNull() || o.isDestroyed()) return "null";
        return o.unparse();  // numbers, names, strings, booleans
    }

    std::string dict(QPDFObjectHandle o, bool skipLength) {
        std::string s = "<<";
        for (auto& [k, v] : o.getDictAsMap()) {
            if (skipLength && k == "/Length") continue;
            if (v.isNull()) continue;
            s += " " + QPDFObjectHandle::newName(k).unparse() + " " + direct(v);
        }
        return s + " >>";
    }

    std::string ref(QPDFObjectHandle o) {
        QPDFObjGen og = o.getObjGen();
        auto key = std::make_tuple(src_.handle, og.getObj(), og.getGen());
        auto it = out_.pdiObjects.find(key);
        if (it != out_.pdiObjects.end()) return std::to_string(it->second) + " 0 R";
        // A page or the page tree is never copied: the form stands alone.
        // The page tree was walked when the document was opened (qpdf's walk
        // mends a missing /Type, the own reading found every /Type), so the
        // type tells; qpdf's isPageObject would walk the whole tree again.
        if (o.isDictionaryOfType("/Page") || o.isDictionaryOfType("/Pages")) return "null";
        int num = out_.newObject();
        out_.pdiObjects.emplace(key, num);
        queue_.emplace_back(num, o);
        return std::to_string(num) + " 0 R";
    }

    void flush() {
        while (!queue_.empty()) {
            auto [num, o] = queue_.front();
            queue_.pop_front();
            if (o.isStream()) {
                std::shared_ptr<Buffer> raw = o.getRawStreamData();
                std::string d = dict(o.getDict(), true);
                d = d.substr(2, d.size() - 4);  // without << >>
                out_.writeStream(num, d,
                                 std::string_view(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()),
                                 false);
            } else {
                out_.writeObject(num, direct(o.isIndirect() ? QPDFObjectHandle(o).shallowCopy() : o));
            }
        }
    }

private:
    Document& out_;
    PdiDoc& src_;
    std::deque<std::pair<int, QPDFObjectHandle>> queue_;
};

// The page's content when it is one stream compressed by Flate alone (no
// predictor, no other filter, no parameters); else null.
QPDFObjectHandle flateContents(QPDFPageObjectHelper& ph) {
    QPDFObjectHandle c = ph.getObjectHandle().getKey("/Contents");
    if (c.isArray() && c.getArrayNItems() == 1) c = c.getArrayItem(0);
    if (!c.isStream()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle dict = c.getDict();
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
    if (!filter.isName() || filter.getName() != "/FlateDecode") return QPDFObjectHandle::newNull();
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    if (parms.isArray() && parms.getArrayNItems() == 1) parms = parms.getArrayItem(0);
    if (!parms.isNull()) return QPDFObjectHandle::newNull();
    if (dict.hasKey("/F")) return QPDFObjectHandle::newNull();  // an outside file
    return c;
}

// The form XObject dictionary's entries of a page, its resources `resText`.
std::string formDict(const PdiPage& pg, const std::string& resText) {
    const PageBox& b = pg.box;
    return " /Type /XObject /Subtype /Form /BBox [" + fmtNum(b.llx) + " " + fmtNum(b.lly) + " " +
           fmtNum(b.llx + b.width) + " " + fmtNum(b.lly + b.height) + "] /Resources " + resText;
}

// A page's content and resources as they go into an output document.
struct PageCopy {
    std::string resources;  // its resources dictionary, references renumbered
    std::string group;      // " /Group <<...>>" of a page that has one
    std::string_view bytes; // its content stream's data
    bool flate = false;     // bytes are Flate data as stored (else to be compressed)
    std::shared_ptr<Buffer> raw;
    std::unique_ptr<Buffer> data;
};

// An own page's copy: its content stream as stored (in doc.scratch), its
// resources dictionary as written with the references renumbered (the
// objects they name copied once per output document, by `cp`). False, with
// nothing copied, when its content stream is not as the writer makes it.
bool ownCopy(Document& d, PdiDoc& doc, const PdiPage& pg, Copier& cp, PageCopy& c) {
    const OwnPage& own = doc.own[size_t(pg.index)];
    if (!ownContents(doc, own.contents)) return false;
    // Pages share their resources: the copy made for an earlier page serves
    // while every object it names has that number in this output.
    doc.ownCopies.resize(doc.ownResources.size());
    PdiDoc::Copied& copied = doc.ownCopies[size_t(own.resources)];
    bool valid = !copied.text.empty();
    for (const auto& [obj, to] : copied.refs) {
        if (!valid) break;
        auto it = d.pdiObjects.find(std::make_tuple(doc.handle, obj, 0));
        valid = it != d.pdiObjects.end() && it->second == to;
    }
    if (!valid) {
        copied.text.clear();
        copied.refs.clear();
        std::string resText;
        std::vector<int> objs;
        Scan sc{doc.ownResources[size_t(own.resources)]};
        ownDict(sc, 0, &resText, [&](int obj) {
            objs.push_back(obj);
            return cp.ref(doc.pdf.getObject(obj, 0));
        });
        bool keep = true;
        for (int obj : objs) {
            auto it = d.pdiObjects.find(std::make_tuple(doc.handle, obj, 0));
            keep = keep && it != d.pdiObjects.end();
            if (keep) copied.refs.emplace_back(obj, it->second);
        }
        if (keep) copied.text = resText;
        else copied.refs.clear();
        c.resources = std::move(resText);
    } else {
        c.resources = copied.text;
    }
    c.bytes = doc.scratch;
    c.flate = true;
    return true;
}

// The copy of a page of the import document into `c` (the objects its
// resources name go to `cp`, written at its flush). Under doc.lock.
void copyPage(Document& d, PdiDoc& doc, const PdiPage& pg, Copier& cp, PageCopy& c) {
    if (!doc.own.empty() && ownCopy(d, doc, pg, cp, c)) {
        checkUnchanged(doc);
        return;
    }
    checkUnchanged(doc);
    QPDFPageObjectHelper& ph = doc.pages[size_t(pg.index)];
    // A page drawn by one Flate stream (as every page this writer makes) is
    // copied as it is stored: inflating and deflating it again would give the
    // same content at a cost that dominates merging.
    try {
        if (QPDFObjectHandle stream = flateContents(ph); !stream.isNull()) c.raw = stream.getRawStreamData();
    } catch (const std::exception&) {
        c.raw.reset();
    }
    // No bytes are no Flate data: the empty content is compressed afresh.
    if (c.raw && c.raw->getSize() == 0) c.raw.reset();
    if (!c.raw) {
        Pl_Buffer buf("pdi page contents");
        try {
            ph.pipeContents(&buf);
        } catch (const std::exception& e) {
            checkUnchanged(doc);
            fail(ErrPdi, "Cannot read page " + std::to_string(pg.index + 1) + " of '" + doc.path + "': " + e.what());
        }
        checkUnchanged(doc);
        c.data.reset(buf.getBuffer());
    }
    const Buffer& bytes = c.raw ? *c.raw : *c.data;
    c.bytes = std::string_view(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getSize());
    c.flate = bool(c.raw);
    QPDFObjectHandle page = ph.getObjectHandle();
    QPDFObjectHandle res = page.getKey("/Resources");
    c.resources = res.isDictionary() ? cp.direct(res) : "<< >>";
    QPDFObjectHandle grp = page.getKey("/Group");
    if (grp.isDictionary()) c.group = " /Group " + cp.direct(grp);
}

// The form XObject of a page in the open document (written at first use).
int formFor(Document& d, PdiDoc& doc, const PdiPage& pg) {
    auto key = std::make_pair(doc.handle, pg.index);
    auto it = d.pdiForms.find(key);
    if (it != d.pdiForms.end()) return it->second;
    std::lock_guard<std::mutex> g(doc.lock);
    Copier cp(d, doc);
    PageCopy c;
    copyPage(d, doc, pg, cp, c);
    const int num = d.newObject();
    d.writeStream(num, formDict(pg, c.resources + c.group) + (c.flate ? " /Filter /FlateDecode" : ""), c.bytes,
                  !c.flate);
    cp.flush();
    checkUnchanged(doc);
    d.pdiForms.emplace(key, num);
    return num;
}

// The content stream, resources and further entries of a page appended as
// a page of its own (written at its first append).
const Document::AppendedPage& appendedFor(Document& d, PdiDoc& doc, const PdiPage& pg) {
    auto key = std::make_pair(doc.handle, pg.index);
    auto it = d.pdiAppended.find(key);
    if (it != d.pdiAppended.end()) return it->second;
    std::lock_guard<std::mutex> g(doc.lock);
    Copier cp(d, doc);
    PageCopy c;
    copyPage(d, doc, pg, cp, c);
    Document::AppendedPage a;
    a.contents = d.newObject();
    d.writeStream(a.contents, c.flate ? " /Filter /FlateDecode" : "", c.bytes, !c.flate);
    cp.flush();
    checkUnchanged(doc);
    a.resources = std::move(c.resources);
    a.extra = std::move(c.group);
    if (pg.box.rotate != 0) a.extra += " /Rotate " + std::to_string(pg.box.rotate);
    return d.pdiAppended.emplace(key, std::move(a)).first->second;
}

} // namespace

void closeAllPdi(PDF* p) {
    std::lock_guard<std::mutex> g(tableLock);
    for (int h : p->pdiPages) pageTable.erase(h);
    for (int h : p->pdiDocs) docTable.erase(h);
    p->pdiPages.clear();
    p->pdiDocs.clear();
}

// With a page limit, the page tree is walked before anything else reads it,
// stopping at the first node past the limit, so a document of a million
// pages costs no more than one of `most` pages; a tree whose kids lead back
// to a node already met is refused as damaged.
[[noreturn]] void tooManyPages(const std::string& name, const std::string& count, uint64_t most) {
    fail(ErrPdi, "Cannot import '" + name + "': the document has " + count + " pages, more than the limit of " +
                     std::to_string(most));
}

void checkPageTree(QPDF& pdf, const std::string& name, uint64_t most) {
    auto toomany = [&](const std::string& count) { tooManyPages(name, count, most); };
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    QPDFObjectHandle count = root.getKey("/Count");
    if (count.isInteger() && count.getIntValue() > 0 && uint64_t(count.getIntValue()) > most)
        toomany(std::to_string(count.getIntValue()));
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> todo{root};
    uint64_t leaves = 0;
    while (!todo.empty()) {
        QPDFObjectHandle node = todo.back();
        todo.pop_back();
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second)
            fail(ErrPdi, "Cannot import '" + name + "': its page tree is damaged (a node is reached twice: the tree loops)");
        if (seen.size() > 2 * most + 2) toomany("more than " + std::to_string(most));
        QPDFObjectHandle kids = node.isDictionary() ? node.getKey("/Kids") : QPDFObjectHandle::newNull();
        if (!kids.isArray()) {
            if (++leaves > most) toomany("more than " + std::to_string(most));
            continue;
        }
        const int n = kids.getArrayNItems();
        if (uint64_t(n) > 2 * most + 2) toomany("more than " + std::to_string(most));
        for (int i = n - 1; i >= 0; --i) todo.push_back(kids.getArrayItem(i));
    }
}

} // namespace pdflib

using namespace pdflib;

int PDF_open_pdi_document(PDF* p, const char* filename, int len, const char* optlist) {
    return guard(p, "PDF_open_pdi_document", -1, [&] {
        OptList o = parseOptList(optlist ? optlist : "");
        checkKeys(o, {"password", "repair", "maxpages"}, "PDF_open_pdi_document");
        const double maxpages = o.getNumber("maxpages", 0);
        if (o.has("maxpages") && !(maxpages >= 1))
            fail(ErrOption, "Bad value for option 'maxpages' (a whole number above 0)");
        std::string name = cleanName(filename, len);
        if (name.empty()) fail(ErrValue, "Empty file name");
        std::string path = p->findFile(name);
        // qpdf reads every cross-reference section and keeps every entry
        // before it answers anything, a microsecond and some 90 bytes an
        // entry: what the file states is weighed first.
        const XrefLoad load = xrefLoad(path, kMostXrefSections, kMostXrefEntries);
        if (load.sections > kMostXrefSections)
            fail(ErrPdi, "Cannot import '" + name + "': its cross-reference runs through more than " +
                             std::to_string(kMostXrefSections) + " sections");
        if (load.entries > kMostXrefEntries)
            fail(ErrPdi, "Cannot import '" + name + "': its cross-reference lists more than " +
                             std::to_string(kMostXrefEntries) + " objects");
        // The count the file states is read first from its own bytes: qpdf
        // would read every cross-reference entry and the root's kids first.
        if (maxpages >= 1) {
            const std::optional<int64_t> stated = statedPageCount(path);
            if (stated && *stated > 0 && uint64_t(*stated) > uint64_t(maxpages))
                tooManyPages(name, std::to_string(*stated), uint64_t(maxpages));
        }
        auto doc = std::make_shared<PdiDoc>();
        doc->path = name;
        try {
            doc->pdf.setSuppressWarnings(true);
            std::string pw = o.getString("password");
            if (std::shared_ptr<InputSource> source = windowSource(path, doc->watch))
                doc->pdf.processInputSource(source, pw.empty() ? nullptr : pw.c_str());
            else
                doc->pdf.processFile(path.c_str(), pw.empty() ? nullptr : pw.c_str());
            checkUnchanged(*doc);
            if (doc->pdf.isEncrypted() && !doc->pdf.allowExtractAll())
                fail(ErrPdi, "Cannot import '" + name + "': the document is protected against copying");
            if (maxpages >= 1) checkPageTree(doc->pdf, name, uint64_t(maxpages));
            if (!openOwn(*doc, path)) {
                checkUnchanged(*doc);
                QPDFPageDocumentHelper helper(doc->pdf);
                helper.pushInheritedAttributesToPage();
                doc->pages = helper.getAllPages();
                doc->boxes.assign(doc->pages.size(), PageBox{});
            }
            checkUnchanged(*doc);
        } catch (const PdfError&) {
            throw;
        } catch (const std::exception& e) {
            checkUnchanged(*doc);
            fail(ErrPdi, "Cannot import '" + name + "': " + e.what());
        }
        if (doc->pages.empty()) fail(ErrPdi, "Cannot import '" + name + "': the document has no pages");
        doc->handle = nextPdiHandle++;
        std::lock_guard<std::mutex> g(tableLock);
        docTable[doc->handle] = doc;
        p->pdiDocs.insert(doc->handle);
        return doc->handle;
    });
}

int PDF_open_pdi_page(PDF* p, int doc, int pagenumber, const char* optlist) {
    return guard(p, "PDF_open_pdi_page", -1, [&] {
        OptList o = parseOptList(optlist ? optlist : "");
        checkKeys(o, {}, "PDF_open_pdi_page");
        std::shared_ptr<PdiDoc> d = findDoc(doc);
        if (pagenumber < 1 || size_t(pagenumber) > d->pages.size())
            fail(ErrValue, "Page " + std::to_string(pagenumber) + " does not exist in '" + d->path + "' (" +
                               std::to_string(d->pages.size()) + " pages)");
        PdiPage pg;
        pg.doc = d;
        pg.index = pagenumber - 1;
        {
            std::lock_guard<std::mutex> g(d->lock);
            pg.box = pageGeometry(*d, pg.index);
        }
        int h = nextPdiHandle++;
        std::lock_guard<std::mutex> g(tableLock);
        pageTable[h] = pg;
        p->pdiPages.insert(h);
        return h;
    });
}

void PDF_fit_pdi_page(PDF* p, int page, double x, double y, const char* optlist) {
    guardVoid(p, "PDF_fit_pdi_page", [&] {
        Document& d = requireDoc(p, "PDF_fit_pdi_page");
        d.requireScope({Scope::Page, Scope::Pattern}, "PDF_fit_pdi_page");
        const std::shared_ptr<const OptList> held = options(p, optlist);
        const OptList& o = *held;
        checkKeys(o, {"boxsize", "fitmethod", "position", "orientate", "rotate", "scale", "shrinklimit"},
                  "PDF_fit_pdi_page");
        requireFinite({x, y});
        PdiPage pg = findPage(page);
        int form = formFor(d, *pg.doc, pg);
        std::string res = d.useResource("XObject", form);
        // the page as a viewer shows it: crop box at the origin, /Rotate applied (clockwise)
        const PageBox& b = pg.box;
        Matrix pre = Matrix::translate(-b.llx, -b.lly);
        double w = b.width, h = b.height;
        if (b.rotate == 90) pre = pre.then(Matrix::rotate(-90)).then(Matrix::translate(0, w)), std::swap(w, h);
        else if (b.rotate == 180) pre = pre.then(Matrix::rotate(180)).then(Matrix::translate(w, h));
        else if (b.rotate == 270) pre = pre.then(Matrix::rotate(90)).then(Matrix::translate(h, 0)), std::swap(w, h);
        placeXObject(d, res, pre, w, h, x, y, o);
    });
}

void PDF_append_pdi_page(PDF* p, int page, const char* optlist) {
    guardVoid(p, "PDF_append_pdi_page", [&] {
        Document& d = requireDoc(p, "PDF_append_pdi_page");
        d.requireScope({Scope::Document}, "PDF_append_pdi_page");
        checkKeys(*options(p, optlist), {}, "PDF_append_pdi_page");
        PdiPage pg = findPage(page);
        // The page's box as the merge's own pages may be: a page the writer
        // could not begin is not appended either.
        const PageBox& b = pg.box;
        if (!(b.width > 0 && b.height > 0) || b.width > 14400 || b.height > 14400)
            fail(ErrValue, "Page size " + fmtNum(b.width) + " x " + fmtNum(b.height) +
                               " is outside 0 .. 14400 points");
        const Document::AppendedPage& a = appendedFor(d, *pg.doc, pg);
        char box[4 * numFieldSize + 4];
        char* q = box;
        for (double v : {b.llx, b.lly, b.llx + b.width, b.lly + b.height}) {
            if (q != box) *q++ = ' ';
            q = formatNum(q, v);
        }
        d.addPage(a.contents, std::string_view(box, size_t(q - box)), a.resources, a.extra);
    });
}

void PDF_close_pdi_page(PDF* p, int page) {
    guardVoid(p, "PDF_close_pdi_page", [&] {
        std::lock_guard<std::mutex> g(tableLock);
        if (!pageTable.erase(page)) fail(ErrHandle, "Import page handle " + std::to_string(page) + " is not open");
        p->pdiPages.erase(page);
    });
}

void PDF_close_pdi_document(PDF* p, int doc) {
    guardVoid(p, "PDF_close_pdi_document", [&] {
        std::lock_guard<std::mutex> g(tableLock);
        if (!docTable.erase(doc)) fail(ErrHandle, "Import document handle " + std::to_string(doc) + " is not open");
        p->pdiDocs.erase(doc);
        // Handles are never reused, so the open output's forms and copied
        // objects of this document can never be asked for again: a merge of
        // many documents keeps no entry per page it imported.
        if (Document* d = p->doc.get()) {
            d->pdiForms.erase(d->pdiForms.lower_bound({doc, INT_MIN}), d->pdiForms.lower_bound({doc + 1, INT_MIN}));
            d->pdiObjects.erase(d->pdiObjects.lower_bound({doc, INT_MIN, INT_MIN}),
                                d->pdiObjects.lower_bound({doc + 1, INT_MIN, INT_MIN}));
            d->pdiAppended.erase(d->pdiAppended.lower_bound({doc, INT_MIN}),
                                 d->pdiAppended.lower_bound({doc + 1, INT_MIN}));
        }
    });
}

namespace {

// The pCOS path with its "%d" and "%%" filled in; false for any other
// conversion, which vsnprintf then serves.
bool formatPath(std::string& out, const char* path, va_list ap) {
    for (const char* c = path; *c; ++c) {
        if (*c != '%') {
            out += *c;
            continue;
        }
        if (c[1] == '%') {
            out += '%';
        } else if (c[1] == 'd') {
            char num[16];
            auto r = std::to_chars(num, num + sizeof num, va_arg(ap, int));
            out.append(num, r.ptr);
        } else {
            return false;
        }
        ++c;
    }
    return out.size() < 1024;
}

} // namespace

double PDF_pcos_get_number(PDF* p, int doc, const char* path, ...) {
    std::string q;
    va_list ap;
    va_start(ap, path);
    va_list again;
    va_copy(again, ap);
    if (!formatPath(q, path ? path : "", ap)) {
        char buf[1024];
        std::vsnprintf(buf, sizeof buf, path ? path : "", again);
        q = buf;
    }
    va_end(again);
    va_end(ap);
    return guard(p, "PDF_pcos_get_number", 0.0, [&] {
        std::shared_ptr<PdiDoc> d = findDoc(doc);
        if (q == "length:pages") return double(d->pages.size());
        // "pages[N]/what": N a whole number (a sign allowed), what up to the first space
        std::string_view v(q);
        if (v.substr(0, 6) == "pages[") {
            size_t i = 6;
            while (i < v.size() && v[i] == ' ') ++i;
            long long n = 0;
            auto [end, ec] = std::from_chars(v.data() + i + (i < v.size() && v[i] == '+'), v.data() + v.size(), n);
            i = size_t(end - v.data());
            if (ec == std::errc() && v.substr(i, 2) == "]/" && i + 2 < v.size() && v[i + 2] != ' ') {
                std::string_view w = v.substr(i + 2, 31);
                w = w.substr(0, w.find_first_of(" \t\n"));
                if (n < 0 || size_t(n) >= d->pages.size())
                    fail(ErrValue, "pCOS path '" + q + "': page " + std::to_string(n) + " does not exist");
                PageBox pg;
                {
                    std::lock_guard<std::mutex> g(d->lock);
                    pg = pageGeometry(*d, int(n));
                }
                bool turned = pg.rotate == 90 || pg.rotate == 270;
                if (w == "width") return turned ? pg.height : pg.width;
                if (w == "height") return turned ? pg.width : pg.height;
                if (w == "rotate") return double(pg.rotate);
            }
        }
        fail(ErrValue, "Unknown pCOS path '" + q + "' (length:pages, pages[N]/width, pages[N]/height)");
    });
}
