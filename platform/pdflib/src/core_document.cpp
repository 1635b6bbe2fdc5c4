// The streaming document: objects go to the file as soon as they are
// complete, pages at their end; only the cross-reference offsets and the page
// list stay in memory.
#include "pdf_core.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <filesystem>
#include <mutex>
#include <sys/uio.h>
#include <unistd.h>

namespace pdflib {

const char* scopeName(Scope s) {
    switch (s) {
    case Scope::Document: return "document";
    case Scope::Page: return "page";
    case Scope::Pattern: return "pattern";
    }
    return "?";
}

// Codes of zero or below are stored as ErrInternal, so an error recorded here always leaves a
// positive errnum.
void recordError(PDF* p, int num, const char* fn, const std::string& msg) {
    p->errnum = num > 0 ? num : ErrInternal;
    p->errmsg = std::string(fn) + ": " + msg;
}

Document& requireDoc(PDF* p, const char* fn) {
    if (!p->doc) fail(ErrScope, std::string("No document is open (") + fn + " needs one)");
    return *p->doc;
}

// A positive len takes exactly that many bytes, embedded zero bytes included; zero or less reads
// up to the terminator. A leading UTF-8 byte order mark is dropped, and null gives an empty
// string.
std::string cleanName(const char* s, int len) {
    if (!s) return {};
    std::string r = len > 0 ? std::string(s, size_t(len)) : std::string(s);
    if (r.compare(0, 3, "\xEF\xBB\xBF") == 0) r.erase(0, 3);
    return r;
}

std::string Resources::dict() const {
    std::string r;
    appendDict(r);
    return r;
}

// Appends to the caller's buffer, so endPage can reuse one string for all its pages. One font with
// object number 12 gives "<< /Font << /F12 12 0 R >> >>"; with no resources the result is "<< >>",
// still a valid dictionary.
void Resources::appendDict(std::string& r) const {
    r += "<<";
    char num[24];
    for (const auto& [kind, objs] : byKind) {
        if (objs.empty()) continue;
        r += " /";
        r += kind;
        r += " <<";
        for (const auto& [n, name] : objs) {
            r += " /";
            r += name;
            r += ' ';
            r.append(num, size_t(std::to_chars(num, num + sizeof num, n).ptr - num));
            r += " 0 R";
        }
        r += " >>";
    }
    r += " >>";
}

namespace {
// Write blocks kept for the next document: a job opens and closes a
// temporary document every few sheets, and a block of this size taken from
// and given back to the heap each time makes the allocator consolidate its
// free lists. At most a few are kept, for the whole process (never freed,
// so that a writer closed late at exit still finds the pool).
class BlockPool {
public:
    static BlockPool& get() {
        static BlockPool* pool = new BlockPool;
        return *pool;
    }
    // A pooled block comes back whatever size is asked for, so all callers must ask for the same
    // size. The contents are whatever the last user left. The heap allocation happens outside the
    // lock.
    std::unique_ptr<char[]> take(size_t size) {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (!free_.empty()) {
                std::unique_ptr<char[]> b = std::move(free_.back());
                free_.pop_back();
                return b;
            }
        }
        return std::unique_ptr<char[]>(new char[size]);
    }
    void give(std::unique_ptr<char[]> b) {
        std::lock_guard<std::mutex> lock(m_);
        // With four blocks already kept, this one is freed with the parameter.
        if (free_.size() < 4) free_.push_back(std::move(b));
    }

private:
    std::mutex m_;
    std::vector<std::unique_ptr<char[]>> free_;
};
} // namespace

namespace {

// The documents a killed process was writing for `path`: exactly
// "<path>.part<pid>-<n>" where no process <pid> runs any more (not this
// process, not one still alive), regular files only. Anything else beside
// the file stays.
void removeStaleParts(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string head = target.filename().string() + ".part";
    // The error code overloads keep this from throwing: a folder that cannot be read ends the
    // loop, and the new document is still attempted.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "out.pdf" the head is "out.pdf.part", so "out.pdf.part123-4" passes with "123-4"
        // left to parse.
        if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) continue;
        const char* p = name.c_str() + head.size();
        const char* e = name.c_str() + name.size();
        long pid = 0;
        auto [q, r] = std::from_chars(p, e, pid);
        // from_chars accepts a minus sign for a signed type, so the test for pid <= 0 is needed:
        // kill gives zero and negative numbers a meaning of their own, as process groups.
        if (r != std::errc() || q == p || q == e || *q != '-' || pid <= 0 || pid == long(getpid())) continue;
        unsigned long n = 0;
        auto [q2, r2] = std::from_chars(q + 1, e, n);
        // The second number must reach the end of the name, so "out.pdf.part123-4.bak" is kept.
        if (r2 != std::errc() || q2 == q + 1 || q2 != e) continue;
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means it is
        // gone; EPERM, for instance, means it runs under another user, and its file must stay.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code fe;
        // symlink_status looks at the entry itself, so a symbolic link is left alone even if it
        // points to a regular file.
        if (!fs::is_regular_file(fs::symlink_status(it->path(), fe))) continue;
        fs::remove(it->path(), fe);
    }
}

} // namespace

Document::Document(PDF* o, const std::string& p, const OptList& opts) : owner(o), path(p) {
    // Pattern handles outlive a document in the owner's table; appendColorOps compares this number
    // to refuse a pattern made in another document.
    serial = ++owner->docSerial;
    std::string compat = opts.getString("compatibility", owner->compatibility);
    if (!compat.empty()) {
        static const char* known[] = {"1.3", "1.4", "1.5", "1.6", "1.7", "2.0"};
        bool ok = false;
        for (const char* k : known) ok = ok || compat == k;
        if (!ok) fail(ErrOption, "Bad value '" + compat + "' for option 'compatibility'");
        version = compat;
    }
    if (path.empty()) fail(ErrValue, "Empty file name");
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) fail(ErrFile, "Cannot write to '" + path + "': it is a folder");
    // The document is written under a name of its own beside the file and
    // takes the file's name when it is complete, so that a document that
    // fails or is never ended leaves an older file of that name as it was.
    removeStaleParts(path);
    // Shared by all documents of the process, so two documents open at once for the same path get
    // different names.
    static std::atomic<unsigned> counter{0};
    // O_EXCL refuses a file that already exists, and only that case (EEXIST) is worth another
    // number. Any other error would repeat, so it ends the loop with errno still set for the
    // message.
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        tempPath_ = path + ".part" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) fail(ErrFile, "Cannot open file '" + path + "' for writing: " + std::strerror(errno));
    out_ = BlockPool::get().take(outSize);
    // The four bytes above 127 in the comment line mark the file as binary for programs that look
    // at its start. These bytes also put every object at an offset above 0, which setOffset relies
    // on.
    put("%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n");
    // Reserved now because each leaf of the page tree names it as parent, but written only in
    // finish, when all leaves are known.
    pagesObj_ = newObject();
}

// Closes without flushing: whatever is still in the block of an unfinished document is dropped
// along with its temporary file. The scratch file comes from tmpfile and disappears when closed.
Document::~Document() {
    if (scratch_) std::fclose(scratch_);
    if (fd_ >= 0) ::close(fd_);
    if (out_) BlockPool::get().give(std::move(out_));
    if (!finished_ && !tempPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(tempPath_, ec);
    }
}

void Document::put(std::string_view s) {
    // An empty piece may have no data at all (qpdf's buffer of an empty
    // stream), which memcpy must not be handed even for no bytes.
    if (s.empty()) return;
    if (s.size() <= outSize - outUsed_) {
        std::memcpy(out_.get() + outUsed_, s.data(), s.size());
        outUsed_ += s.size();
    } else {
        // The block and what does not fit in it, in one call and without
        // copying the large part.
        iovec parts[2] = {{out_.get(), outUsed_}, {const_cast<char*>(s.data()), s.size()}};
        writeAll(parts);
        outUsed_ = 0;
    }
    // offset_ counts buffered bytes as well as written ones, so it is the file position of the
    // next byte whether or not the block has gone out. The cross-reference offsets depend on this.
    offset_ += s.size();
}

// Writes both parts completely and changes the array while doing so. writev may stop early: with
// parts of 100 and 50 bytes and a result of 120, the first part is used up and the second goes on
// 20 bytes in, with 30 left.
void Document::writeAll(::iovec (&parts)[2]) {
    size_t left = parts[0].iov_len + parts[1].iov_len;
    iovec* at = parts;
    int count = 2;
    while (left > 0) {
        const ssize_t n = ::writev(fd_, at, count);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 with bytes still to write counts as an I/O error, since retrying could
        // loop forever; errno is not set in that case, hence EIO.
        if (n <= 0) fail(ErrFile, "Cannot write to '" + path + "': " + std::strerror(n < 0 ? errno : EIO));
        left -= size_t(n);
        for (size_t done = size_t(n); done > 0 && count > 0;) {
            const size_t take = std::min(done, at->iov_len);
            at->iov_base = static_cast<char*>(at->iov_base) + take;
            at->iov_len -= take;
            done -= take;
            if (at->iov_len == 0) ++at, --count;
        }
        while (count > 0 && at->iov_len == 0) ++at, --count;
    }
}

void Document::flushOut() {
    iovec parts[2] = {{out_.get(), outUsed_}, {nullptr, 0}};
    writeAll(parts);
    outUsed_ = 0;
}

// Only reserves a number, so that other objects can refer to it before it is written. Its offset
// stays 0 until setOffset, and finish lists a number never written as a free entry.
int Document::newObject() {
    int num = objCount_++;
    size_t b = size_t(num) / xrefBlockSize;
    if (b >= xrefBlocks_.size()) {
        xrefBlocks_.emplace_back();
        xrefBlocks_.back().off.assign(xrefBlockSize, 0);
        if (b == 0) xrefBlocks_[0].written = 1;  // object 0 heads the free list
    }
    return num;
}

// Must be called just before the first byte of the object is put, since it records the current
// offset_. Each number can be written once.
void Document::setOffset(int num) {
    if (num <= 0 || num >= objCount_) fail(ErrInternal, "Object number out of range");
    XrefBlock& blk = xrefBlocks_[size_t(num) / xrefBlockSize];
    // An offset of 0 means not written yet. The spilled test has to come first: the vector of a
    // spilled block is empty and must not be indexed.
    if (blk.spilled || blk.off[size_t(num) % xrefBlockSize] != 0)
        fail(ErrInternal, "Object " + std::to_string(num) + " written twice");
    blk.off[size_t(num) % xrefBlockSize] = offset_;
    // Once every number of the block is written its offsets can no longer change, so they move to
    // the scratch file and the memory is released. The first block holds the page tree root, so it
    // fills up only in finish.
    if (++blk.written == xrefBlockSize) {
        if (!scratch_) scratch_ = std::tmpfile();
        size_t b = size_t(&blk - xrefBlocks_.data());
        size_t bytes = sizeof(uint64_t) * xrefBlockSize;
        // Block b lies at b * bytes, where finish reads it back, so blocks may fill up in any
        // order. If there is no scratch file or the write falls short, the block simply stays in
        // memory.
        if (scratch_ && pwrite(fileno(scratch_), blk.off.data(), bytes, off_t(b * bytes)) == ssize_t(bytes)) {
            blk.spilled = true;
            std::vector<uint64_t>().swap(blk.off);
        }
    }
}

// The body is written as given, so it must be a complete PDF object. The number has room for 16
// characters, more than an int can need.
void Document::writeObject(int num, std::string_view body) {
    setOffset(num);
    char head[32];
    char* q = std::to_chars(head, head + 16, num).ptr;
    std::memcpy(q, " 0 obj\n", 7);
    put(std::string_view(head, size_t(q + 7 - head)));
    put(body);
    put("\nendobj\n");
}

// dictEntries go into the dictionary unchanged; the filter and length are added here and must not
// be among them.
void Document::writeStream(int num, std::string_view dictEntries, std::string_view data, bool flate) {
    if (flate) {
        // Compressing comes before setOffset, so a failure here does not leave the number marked
        // as written. From here on data points into packed_, which must stay untouched until it
        // has been put.
        deflateInto(packed_, data);
        data = packed_;
    }
    setOffset(num);
    std::string& head = head_;
    char n[24];
    head.assign(n, size_t(std::to_chars(n, n + sizeof n, num).ptr - n));
    head += " 0 obj\n<<";
    head += dictEntries;
    if (flate) head += " /Filter /FlateDecode";
    head += " /Length ";
    // The length is that of the bytes actually written, after compression; the newline before
    // "endstream" is not part of it.
    head.append(n, size_t(std::to_chars(n, n + sizeof n, data.size()).ptr - n));
    head += " >>\nstream\n";
    put(head);
    put(data);
    put("\nendstream\nendobj\n");
}

std::string& Document::content() { return frame().data; }

ContentFrame& Document::frame() {
    if (frames_.empty()) fail(ErrScope, "No page, pattern or template is open");
    return frames_.back();
}

// Names come from the object number, so font object 12 is "F12" in every frame, and asking again
// returns the same name. The entry goes to the innermost open frame, whose content must be the one
// that uses the name.
std::string Document::useResource(std::string_view kind, int objNum) {
    static const std::map<std::string, std::string, std::less<>> prefix = {
        {"Font", "F"}, {"XObject", "X"}, {"ExtGState", "GS"}, {"ColorSpace", "CS"}, {"Pattern", "P"},
        {"Shading", "SH"}};
    auto it = prefix.find(kind);
    if (it == prefix.end()) fail(ErrInternal, "Unknown resource kind " + std::string(kind));
    auto& kinds = frame().res.byKind;
    auto k = kinds.find(kind);
    if (k == kinds.end()) k = kinds.emplace(std::string(kind), std::map<int, std::string>{}).first;
    auto [entry, added] = k->second.try_emplace(objNum);
    if (added) entry->second = it->second + std::to_string(objNum);
    return entry->second;
}

void Document::requireScope(std::initializer_list<Scope> allowed, const char* fn) const {
    Scope s = scope();
    for (Scope a : allowed)
        if (a == s) return;
    std::string names;
    for (Scope a : allowed) names += (names.empty() ? "" : " or ") + std::string(scopeName(a));
    fail(ErrScope, std::string(fn) + " is not allowed in " + scopeName(s) + " scope (only in " + names + ")");
}

std::string Document::colorOps(const Color& c, bool stroke) {
    std::string s;
    appendColorOps(s, c, stroke);
    return s;
}

// Upper-case operators set the stroke colour, lower-case ones the fill: RGB 1 0 0 gives "1 0 0 RG"
// or "1 0 0 rg". Spot and pattern colours also register a resource, so they need an open frame.
void Document::appendColorOps(std::string& out, const Color& c, bool stroke) {
    auto nums = [&](int n) {
        char buf[4 * numFieldSize + 4];
        char* q = buf;
        for (int i = 0; i < n; ++i) {
            q = formatNum(q, c.c[i]);
            *q++ = ' ';
        }
        out.append(buf, size_t(q - buf));
    };
    switch (c.space) {
    case Color::Gray:
        nums(1);
        out += stroke ? "G\n" : "g\n";
        return;
    case Color::RGB:
        nums(3);
        out += stroke ? "RG\n" : "rg\n";
        return;
    case Color::CMYK:
        nums(4);
        out += stroke ? "K\n" : "k\n";
        return;
    case Color::Spot: {
        // This may write a new object to the file in the middle of a page. That does no harm,
        // because page content gathers in the frame and reaches the file only in endPage.
        std::string name = useResource("ColorSpace", spotColorSpace(c.handle));
        out += '/';
        out += name;
        out += stroke ? " CS " : " cs ";
        nums(1);
        out += stroke ? "SCN\n" : "scn\n";
        return;
    }
    case Color::Pattern: {
        auto it = owner->patterns.find(c.handle);
        // The object number stored with a pattern means something only in the document that made
        // it.
        if (it == owner->patterns.end() || it->second.docSerial != serial)
            fail(ErrHandle, "Pattern handle " + std::to_string(c.handle) + " is not valid in this document");
        if (!frames_.empty() && frames_.back().scope == Scope::Pattern && frames_.back().handle == c.handle)
            fail(ErrScope, "A pattern cannot paint with itself");
        std::string name = useResource("Pattern", it->second.objNum);
        out += stroke ? "/Pattern CS /" : "/Pattern cs /";
        out += name;
        out += stroke ? " SCN\n" : " scn\n";
        return;
    }
    }
}

// Tint 0 maps to C0, the white of the alternate space, and tint 1 to C1, the alternate colour,
// linearly between them. With the RGB alternate 1 0 0, a tint of 0.5 shows as 1 0.5 0.5.
int Document::spotColorSpace(int handle) {
    auto it = owner->spots.find(handle);
    if (it == owner->spots.end()) fail(ErrHandle, "Spot colour handle " + std::to_string(handle) + " is unknown");
    const Color& a = it->second.alt;
    std::string alt, c0, c1;
    switch (a.space) {
    case Color::Gray: alt = "/DeviceGray"; c0 = "1"; c1 = fmtNum(a.c[0]); break;
    case Color::RGB:
        alt = "/DeviceRGB"; c0 = "1 1 1";
        c1 = fmtNum(a.c[0]) + " " + fmtNum(a.c[1]) + " " + fmtNum(a.c[2]);
        break;
    default:  // CMYK; spot and pattern alternates were resolved when the colour was made
        alt = "/DeviceCMYK"; c0 = "0 0 0 0";
        c1 = fmtNum(a.c[0]) + " " + fmtNum(a.c[1]) + " " + fmtNum(a.c[2]) + " " + fmtNum(a.c[3]);
    }
    std::string dict = "[/Separation " + pdfName(it->second.name) + " " + alt +
                       " << /FunctionType 2 /Domain [0 1] /C0 [" + c0 + "] /C1 [" + c1 + "] /N 1 >>]";
    // The whole text is the key: handles with the same name and alternate share one object, while
    // the same name with another alternate gets its own.
    auto found = colorSpaceByDict.find(dict);
    if (found != colorSpaceByDict.end()) return found->second;
    int num = newObject();
    writeObject(num, dict);
    colorSpaceByDict.emplace(dict, num);
    return num;
}

void Document::pushFrame(ContentFrame f) { frames_.push_back(std::move(f)); }

// Needs an open frame; frame() is the accessor that checks for one.
ContentFrame Document::popFrame() {
    ContentFrame f = std::move(frames_.back());
    frames_.pop_back();
    return f;
}

void Document::beginPage(double w, double h) {
    // Written as a negation so that NaN, which fails every comparison, is refused as well. 14400
    // points are 200 inches.
    if (!(w > 0 && h > 0) || w > 14400 || h > 14400)
        fail(ErrValue, "Page size " + fmtNum(w) + " x " + fmtNum(h) + " is outside 0 .. 14400 points");
    pageW_ = w;
    pageH_ = h;
    ContentFrame f;
    f.scope = Scope::Page;
    // The last page's buffer, so that a page's content does not grow anew.
    f.data = std::move(spare_);
    f.data.assign("q\n");  // base level, so that initgraphicsstate can return to the default space
    f.data.reserve(4096);
    pushFrame(std::move(f));
}

void Document::endPage() {
    ContentFrame f = popFrame();
    // Closes the saves still open on the page, then the base level from beginPage: two open saves
    // give three "Q" lines, which keeps the stream balanced.
    for (int i = 0; i < f.userSaves; ++i) f.data += "Q\n";
    f.data += "Q\n";
    int contents = newObject();
    writeStream(contents, "", f.data, true);
    // Only after writeStream has read it may the buffer be handed on; beginPage takes it up again
    // with its capacity.
    spare_ = std::move(f.data);
    std::string& res = pageRes_;
    res.clear();
    f.res.appendDict(res);
    char box[2 * numFieldSize + 8] = "0 0 ";
    char* q = formatNum(box + 4, pageW_);
    *q++ = ' ';
    q = formatNum(q, pageH_);
    addPage(contents, std::string_view(box, size_t(q - box)), res, "");
}

// box is the four numbers without brackets. resources must be a complete dictionary, and extra
// goes in unchanged behind it, so it brings its own leading space. None of them may point into
// pageObj_, which is overwritten here.
void Document::addPage(int contents, std::string_view box, std::string_view resources, std::string_view extra) {
    // The page names its parent before the leaf is written, so the leaf's number is reserved with
    // its first page.
    if (leafObj_ == 0) leafObj_ = newObject();
    int page = newObject();
    // Built in a buffer kept from page to page.
    std::string& o = pageObj_;
    char num[24];
    auto whole = [&](std::string& to, int n) { to.append(num, size_t(std::to_chars(num, num + sizeof num, n).ptr - num)); };
    o.assign("<< /Type /Page /Parent ");
    whole(o, leafObj_);
    o += " 0 R /MediaBox [";
    o += box;
    o += "] /Resources ";
    o += resources;
    o += extra;
    o += " /Contents ";
    whole(o, contents);
    o += " 0 R >>";
    writeObject(page, o);
    whole(leafKids_, page);
    leafKids_ += " 0 R ";
    ++pageCount_;
    // The page tree has two levels with up to 256 pages in a leaf: 600 pages make leaves of 256,
    // 256 and 88, and a root with three kids and a count of 600.
    if (++leafCount_ == 256) flushLeaf();
}

void Document::flushLeaf() {
    // Nothing is pending after exactly 256 pages or in a document without pages, and no empty leaf
    // is written.
    if (leafCount_ == 0) return;
    writeObject(leafObj_, "<< /Type /Pages /Parent " + std::to_string(pagesObj_) + " 0 R /Kids [" + leafKids_ +
                              "] /Count " + std::to_string(leafCount_) + " >>");
    rootKids_ += std::to_string(leafObj_) + " 0 R ";
    // Zero makes the next addPage reserve a new leaf.
    leafObj_ = 0;
    leafCount_ = 0;
    leafKids_.clear();
}

// The order matters: the last leaf before the root that lists it, all objects before the table
// that holds their offsets, and the rename last. No number may be reserved once the table's size
// has been written.
void Document::finish() {
    flushLeaf();
    writeObject(pagesObj_, "<< /Type /Pages /Kids [" + rootKids_ + "] /Count " + std::to_string(pageCount_) + " >>");
    int catalog = newObject();
    writeObject(catalog, "<< /Type /Catalog /Pages " + std::to_string(pagesObj_) + " 0 R >>");
    int info = newObject();
    writeObject(info, "<< /Producer (Tavik) >>");
    // Taken before the keyword is put, because startxref must give the position of "xref" itself.
    uint64_t xrefAt = offset_;
    put("xref\n0 " + std::to_string(objCount_) + "\n");
    char line[32];
    std::string chunk;
    chunk.reserve(20 * xrefBlockSize + 32);
    std::vector<uint64_t> back;
    for (size_t b = 0; b < xrefBlocks_.size(); ++b) {
        const std::vector<uint64_t>* offs = &xrefBlocks_[b].off;
        if (xrefBlocks_[b].spilled) {
            size_t bytes = sizeof(uint64_t) * xrefBlockSize;
            back.resize(xrefBlockSize);
            // Without these offsets the table would be wrong, so a short read ends the document
            // with an error.
            if (pread(fileno(scratch_), back.data(), bytes, off_t(b * bytes)) != ssize_t(bytes))
                fail(ErrFile, "Cannot read back the cross-reference scratch file");
            offs = &back;
        }
        for (size_t i = 0; i < size_t(xrefBlockSize); ++i) {
            size_t num = b * xrefBlockSize + i;
            if (num >= size_t(objCount_)) break;
            uint64_t o = (*offs)[i];
            // Entries are 20 bytes, the space before the newline included, because readers find an
            // entry by multiplying its number. Object 0 is the head of the free list, with
            // generation 65535.
            if (num == 0) chunk += "0000000000 65535 f \n";
            else if (o == 0) chunk += "0000000000 00001 f \n";  // allocated, never written
            else if (o < 10000000000ULL) {
                // "%010llu 00000 n \n", without printf for every object
                std::memcpy(line, "0000000000 00000 n \n", 20);
                // Digits are filled in from the right over the zeros: 1234 sets positions 9 down
                // to 6 and gives "0000001234".
                for (int d = 9; o > 0; --d, o /= 10) line[d] = char('0' + o % 10);
                chunk.append(line, 20);
            } else {
                std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(o));
                chunk += line;
            }
        }
        put(chunk);
        chunk.clear();
    }
    put("trailer\n<< /Size " + std::to_string(objCount_) + " /Root " + std::to_string(catalog) +
        " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n");
    // The trailer, and often much more, is still in the block and must reach the file before it is
    // closed.
    flushOut();
    int rc = ::close(fd_);
    // Cleared before the result is checked, so that the destructor does not close the same number
    // again after a failure; by then it could belong to another file.
    fd_ = -1;
    if (rc != 0) fail(ErrFile, "Cannot close '" + path + "': " + std::strerror(errno));
    // The temporary file lies in the same folder, so the rename replaces an older file in one
    // step, and a reader finds either the old document or the complete new one.
    if (std::rename(tempPath_.c_str(), path.c_str()) != 0)
        fail(ErrFile, "Cannot write '" + path + "': " + std::strerror(errno));
    // Set only after the rename. A failure at any earlier step leaves it false, and the destructor
    // then deletes the temporary file.
    finished_ = true;
}

} // namespace pdflib
