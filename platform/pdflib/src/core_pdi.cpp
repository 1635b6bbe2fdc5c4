// Page import: qpdf reads the document; a page becomes a form XObject whose
// objects are copied into the output with new numbers, once per output
// document however often the page is placed.
#include "pdf_core.h"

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
#include <climits>
#include <cmath>
#include <cstdarg>
#include <deque>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace pdflib {

// An import document. A job keeps one for all its output documents and both
// of its writers, so it is reached through a process-wide table and each use
// holds its lock (qpdf objects are not safe for concurrent use).
struct PdiDoc {
    int handle = 0;
    std::string path;
    QPDF pdf;
    std::vector<QPDFPageObjectHelper> pages;
    std::mutex lock;
};

namespace {

struct PdiPage {
    std::shared_ptr<PdiDoc> doc;
    int index = 0;
    double llx = 0, lly = 0, width = 0, height = 0;  // crop box in page space
    int rotate = 0;                                 // /Rotate, 0 90 180 270
};

// A regular file read through a window of its own with pread: qpdf's own
// file source seeks before every read, a system call each and its buffer
// lost, which made reading back a job's temporary documents cost more than
// writing them. Memory stays bounded by the window whatever the file's size.
class WindowSource : public InputSource {
public:
    WindowSource(int fd, std::string name, qpdf_offset_t size) : fd_(fd), name_(std::move(name)), size_(size) {}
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
            return;
        }
    }
    int fd_;
    std::string name_;
    qpdf_offset_t size_, pos_ = 0, start_ = 0;
    std::vector<char> window_ = std::vector<char>(size_t(1) << 16);
    size_t fill_ = 0;
};

// The source for a regular file, or null (qpdf then opens it itself).
std::shared_ptr<InputSource> windowSource(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<WindowSource>(fd, path, qpdf_offset_t(st.st_size));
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

// Crop box (falling back to the media box) and rotation of page i.
void pageGeometry(PdiDoc& d, int i, PdiPage& pg) {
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
        // a page or the page tree is never copied: the form stands alone
        if (o.isDictionary() && (o.isPageObject() || o.isPagesObject())) return "null";
        QPDFObjGen og = o.getObjGen();
        auto key = std::make_tuple(src_.handle, og.getObj(), og.getGen());
        auto it = out_.pdiObjects.find(key);
        if (it != out_.pdiObjects.end()) return std::to_string(it->second) + " 0 R";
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

// The form XObject of a page in the open document (written at first use).
int formFor(Document& d, PdiDoc& doc, const PdiPage& pg) {
    auto key = std::make_pair(doc.handle, pg.index);
    auto it = d.pdiForms.find(key);
    if (it != d.pdiForms.end()) return it->second;
    std::lock_guard<std::mutex> g(doc.lock);
    QPDFPageObjectHelper& ph = doc.pages[size_t(pg.index)];
    // A page drawn by one Flate stream (as every page this writer makes) is
    // copied as it is stored: inflating and deflating it again would give the
    // same content at a cost that dominates merging.
    std::shared_ptr<Buffer> raw;
    std::unique_ptr<Buffer> data;
    try {
        if (QPDFObjectHandle stream = flateContents(ph); !stream.isNull()) raw = stream.getRawStreamData();
    } catch (const std::exception&) {
        raw.reset();
    }
    if (!raw) {
        Pl_Buffer buf("pdi page contents");
        try {
            ph.pipeContents(&buf);
        } catch (const std::exception& e) {
            fail(ErrPdi, "Cannot read page " + std::to_string(pg.index + 1) + " of '" + doc.path + "': " + e.what());
        }
        data.reset(buf.getBuffer());
    }
    const Buffer& bytes = raw ? *raw : *data;
    Copier cp(d, doc);
    QPDFObjectHandle page = ph.getObjectHandle();
    QPDFObjectHandle res = page.getKey("/Resources");
    std::string resText = res.isDictionary() ? cp.direct(res) : "<< >>";
    std::string group;
    QPDFObjectHandle grp = page.getKey("/Group");
    if (grp.isDictionary()) group = " /Group " + cp.direct(grp);
    int num = d.newObject();
    d.writeStream(num,
                  " /Type /XObject /Subtype /Form /BBox [" + fmtNum(pg.llx) + " " + fmtNum(pg.lly) + " " +
                      fmtNum(pg.llx + pg.width) + " " + fmtNum(pg.lly + pg.height) + "] /Resources " + resText + group +
                      (raw ? " /Filter /FlateDecode" : ""),
                  std::string_view(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getSize()), !raw);
    cp.flush();
    d.pdiForms.emplace(key, num);
    return num;
}

} // namespace

void closeAllPdi(PDF* p) {
    std::lock_guard<std::mutex> g(tableLock);
    for (int h : p->pdiPages) pageTable.erase(h);
    for (int h : p->pdiDocs) docTable.erase(h);
    p->pdiPages.clear();
    p->pdiDocs.clear();
}

} // namespace pdflib

using namespace pdflib;

int PDF_open_pdi_document(PDF* p, const char* filename, int len, const char* optlist) {
    return guard(p, "PDF_open_pdi_document", -1, [&] {
        OptList o = parseOptList(optlist ? optlist : "");
        checkKeys(o, {"password", "repair"}, "PDF_open_pdi_document");
        std::string name = cleanName(filename, len);
        if (name.empty()) fail(ErrValue, "Empty file name");
        std::string path = p->findFile(name);
        auto doc = std::make_shared<PdiDoc>();
        doc->path = name;
        try {
            doc->pdf.setSuppressWarnings(true);
            std::string pw = o.getString("password");
            if (std::shared_ptr<InputSource> source = windowSource(path))
                doc->pdf.processInputSource(source, pw.empty() ? nullptr : pw.c_str());
            else
                doc->pdf.processFile(path.c_str(), pw.empty() ? nullptr : pw.c_str());
            if (doc->pdf.isEncrypted() && !doc->pdf.allowExtractAll())
                fail(ErrPdi, "Cannot import '" + name + "': the document is protected against copying");
            QPDFPageDocumentHelper helper(doc->pdf);
            helper.pushInheritedAttributesToPage();
            doc->pages = helper.getAllPages();
        } catch (const PdfError&) {
            throw;
        } catch (const std::exception& e) {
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
            pageGeometry(*d, pg.index, pg);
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
        Matrix pre = Matrix::translate(-pg.llx, -pg.lly);
        double w = pg.width, h = pg.height;
        if (pg.rotate == 90) pre = pre.then(Matrix::rotate(-90)).then(Matrix::translate(0, w)), std::swap(w, h);
        else if (pg.rotate == 180) pre = pre.then(Matrix::rotate(180)).then(Matrix::translate(w, h));
        else if (pg.rotate == 270) pre = pre.then(Matrix::rotate(90)).then(Matrix::translate(h, 0)), std::swap(w, h);
        placeXObject(d, res, pre, w, h, x, y, o);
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
        }
    });
}

double PDF_pcos_get_number(PDF* p, int doc, const char* path, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, path);
    std::vsnprintf(buf, sizeof buf, path ? path : "", ap);
    va_end(ap);
    std::string q = buf;
    return guard(p, "PDF_pcos_get_number", 0.0, [&] {
        std::shared_ptr<PdiDoc> d = findDoc(doc);
        if (q == "length:pages") return double(d->pages.size());
        int n = -1;
        char what[32] = {0};
        if (std::sscanf(q.c_str(), "pages[%d]/%31s", &n, what) == 2) {
            std::string w = what;
            if (n < 0 || size_t(n) >= d->pages.size())
                fail(ErrValue, "pCOS path '" + q + "': page " + std::to_string(n) + " does not exist");
            PdiPage pg;
            {
                std::lock_guard<std::mutex> g(d->lock);
                pageGeometry(*d, n, pg);
            }
            bool turned = pg.rotate == 90 || pg.rotate == 270;
            if (w == "width") return turned ? pg.height : pg.width;
            if (w == "height") return turned ? pg.width : pg.height;
            if (w == "rotate") return double(pg.rotate);
        }
        fail(ErrValue, "Unknown pCOS path '" + q + "' (length:pages, pages[N]/width, pages[N]/height)");
    });
}
