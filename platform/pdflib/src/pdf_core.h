// The writer's inside: errors, option lists, colours, the streaming document
// and the fitting arithmetic shared by images, imported pages and text lines.
#pragma once

#include "pdflib.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

struct iovec;  // <sys/uio.h>

namespace pdflib {

// ---------------------------------------------------------------- errors

// Error numbers recorded on the writer (always > 0).
enum ErrNum : int {
    ErrOption = 1100,   // malformed option list, unknown key, bad value
    ErrValue = 1200,    // bad argument value
    ErrHandle = 1300,   // handle unknown or of another document
    ErrScope = 2100,    // call not allowed here (page begun twice, no page open...)
    ErrFile = 2200,     // file cannot be opened, read or written
    ErrImage = 2400,    // image format unknown or damaged
    ErrPdi = 2500,      // document cannot be imported
    ErrFont = 2600,     // font cannot be loaded (the text calls)
    ErrText = 2700,     // text, text flow
    ErrInternal = 9000, // anything else that escaped
};

class PdfError : public std::runtime_error {
public:
    PdfError(int num, const std::string& msg) : std::runtime_error(msg), errnum(num) {}
    int errnum;
};

[[noreturn]] inline void fail(int num, const std::string& msg) { throw PdfError(num, msg); }

// ---------------------------------------------------------------- option lists

struct OptList;

// One value: an atom ("1E-6", "true", "{a b}" inner text for a braced value)
// and, for braced values, its items.
struct OptValue {
    std::string raw;              // atom text, or the inner text of {...}
    bool braced = false;
    std::vector<OptValue> items;  // braced: the whitespace/comma separated items

    // Accessors throw PdfError(ErrOption) naming `what` (the key) on a bad value.
    const std::string& str() const { return raw; }  // braced: inner text
    double number(std::string_view what = "") const;
    bool boolean(std::string_view what = "") const;
    // The value as a list: a braced value's items, or the atom itself alone.
    std::vector<OptValue> list() const;
    // The same items without copying them; valid while this value lives.
    struct Items {
        const OptValue* first;
        size_t count;
        const OptValue* begin() const { return first; }
        const OptValue* end() const { return first + count; }
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        const OptValue& operator[](size_t i) const { return first[i]; }
    };
    Items view() const { return braced ? Items{items.data(), items.size()} : Items{this, 1}; }
    std::vector<double> numbers(std::string_view what = "") const;
    // A braced value read as an option list of its own ("{filename={x.log}}").
    OptList optlist() const;
    bool isNumber() const;
};

struct OptList {
    std::vector<std::pair<std::string, OptValue>> entries;  // keys lower-cased, in order

    // The last entry with this key (later of two equal keys wins), or null.
    const OptValue* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }
    std::string getString(std::string_view key, std::string def = {}) const;
    double getNumber(std::string_view key, double def) const;
    bool getBool(std::string_view key, bool def) const;
    std::vector<double> getNumbers(std::string_view key) const;  // empty when absent
};

// key=value pairs separated by blanks; values are atoms or {...} (nested);
// "key value" is taken as "key=value". Keys are case-insensitive. Throws
// PdfError(ErrOption) naming the bad text. Each thread keeps the lists it
// parsed (an OptListCache): sharedOptList hands out the kept tree,
// parseOptList a copy of it.
std::shared_ptr<const OptList> sharedOptList(std::string_view text);
OptList parseOptList(std::string_view text);
// Throws PdfError(ErrOption) "Unknown option 'x'" for a key not in `allowed`.
void checkKeys(const OptList& opts, std::initializer_list<std::string_view> allowed, const char* fn);
// Locale-free number parsing ("1E-6", "0.300000011920929", "-.5"); false when
// the whole text is not a number.
bool parseNumber(std::string_view s, double& out);
// ASCII letters lower-cased (keys and keyword values).
std::string lower(std::string_view s);
// Equal but for the case of ASCII letters; no copy is made.
bool iequal(std::string_view a, std::string_view b);

// Option lists parsed once by their text. A list that parses is kept (at
// most `maxEntries` of them, texts up to `maxText` bytes; a full cache starts
// afresh) and handed out as the same tree each time; a list that fails is
// not kept, so it fails again with the same error. The tree stays valid for
// as long as the caller holds it, even if the cache starts afresh meanwhile.
class OptListCache {
public:
    static constexpr size_t maxEntries = 256;
    static constexpr size_t maxText = 4096;
    std::shared_ptr<const OptList> get(std::string_view text);
    size_t size() const { return map_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::shared_ptr<const OptList>, Hash, std::equal_to<>> map_;
};

// ---------------------------------------------------------------- colours

struct Color {
    enum Space { Gray, RGB, CMYK, Spot, Pattern };
    Space space = Gray;
    double c[4] = {0, 0, 0, 0};  // gray: c[0]; rgb: c[0..2]; cmyk: c[0..3]; spot: c[0] = tint
    int handle = -1;             // spot or pattern handle
};

// A handle passed as a number: PdfError(ErrHandle) naming `what` unless it
// is finite and within int's range.
int handleNumber(double v, const char* what);

// "{gray g}", "{rgb r g b}", "{cmyk c m y k}", "{spot N tint}", "{pattern N}".
Color parseColor(const OptValue& v);

// ---------------------------------------------------------------- geometry

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // this * o: apply this first, then o (row-vector convention of PDF).
    Matrix then(const Matrix& o) const;
    static Matrix translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static Matrix scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Matrix rotate(double degrees);
    std::string ops() const;  // "a b c d e f cm\n"
    void appendOps(std::string& out) const;  // the same, appended
};

struct FitResult {
    Matrix m;                    // object space (0..objWidth, 0..objHeight) -> user space
    double scaleX = 1, scaleY = 1;  // fitting scale (without orientate/rotate/mirror)
    double width = 0, height = 0;   // extent of the placed object in box space
    bool clip = false;           // clip to the box (fitmethod clip or slice)
    double boxWidth = 0, boxHeight = 0;
    Matrix box;                  // box space (0..boxWidth, 0..boxHeight) -> user space
};

// boxsize, fitmethod (nofit clip meet slice entire auto; shrinklimit for auto,
// which first shrinks the width only), position ({h v} in percent or the
// keywords left/center/right, bottom/center/top), orientate
// (north/east/south/west), rotate (degrees, about the reference point) and
// scale ({sx sy} or one value; negative mirrors inside the object's own box).
// The keys are read, not checked: the caller checks its own key set.
FitResult computeFit(const OptList& opts, double objWidth, double objHeight, double x, double y);

// ---------------------------------------------------------------- numbers and strings

// Fewest digits that keep the value to 1/1000 point in millimetre user space
// (five decimals, trailing zeros dropped); tiny non-zero values keep three
// significant digits. Never exponent form, never locale dependent.
std::string fmtNum(double v);
// The same text appended to `out`, without a string of its own.
void appendNum(std::string& out, double v);
// The same text written at `out`, which has room for numFieldSize bytes;
// returns the end of the text.
constexpr size_t numFieldSize = 400;  // the largest double in fixed notation
char* formatNum(char* out, double v);
// A whole number as formatNum writes it, without its floating-point steps;
// at most 11 bytes.
char* formatInt(char* out, int v);
// PdfError(ErrValue) unless every coordinate is a finite number.
[[noreturn]] void failNotFinite();
inline void requireFinite(std::initializer_list<double> coordinates) {
    for (double v : coordinates)
        if (__builtin_expect(!std::isfinite(v), 0)) failNotFinite();
}
std::string pdfName(std::string_view name);  // "/Name" with #xx escapes
// Flate (zlib) compression of a stream's data.
std::string deflate(std::string_view data);
// The same into `out`, whose buffer is reused.
void deflateInto(std::string& out, std::string_view data);

// ---------------------------------------------------------------- the document

enum class Scope { Document, Page, Pattern };
const char* scopeName(Scope s);

// Graphics state the writer tracks (what the content stream says is current).
struct GState {
    Color fill;  // DeviceGray 0 at the start of a page; a new spot colour's alternate
    Matrix ctm;  // relative to the frame's start; a new pattern's matrix
};

struct Document;

// Text hooks: made lazily by the text calls; called before a page
// or document is closed. The writer outlives documents, so endDocument resets
// per-document state.
struct Extension {
    virtual ~Extension() = default;
    virtual void endPage(Document&) {}
    virtual void endDocument(Document&) {}
};

// A resource dictionary being collected for a page, pattern or template.
struct Resources {
    // kind ("Font", "XObject", ...) -> objNum -> resource name
    std::map<std::string, std::map<int, std::string>, std::less<>> byKind;
    std::string dict() const;  // "<< /Font << /F3 3 0 R >> ... >>"
    void appendDict(std::string& out) const;  // the same, appended
};

// An open content stream: the page, or a pattern or template being defined.
struct ContentFrame {
    Scope scope = Scope::Page;
    std::string data;
    Resources res;
    std::vector<GState> gstates{GState{}};  // back() is current; q/Q push/pop
    int userSaves = 0;                      // PDF_save depth inside this frame
    bool inPath = false;                    // a path is being built
    // pattern or template under construction
    int handle = -1;
    double width = 0, height = 0, xstep = 0, ystep = 0;
    Matrix matrix;  // pattern matrix: the transform in force when it was begun
};


struct ImageInfo {
    int objNum = 0;
    double width = 0, height = 0;  // in pixels
    int docSerial = 0;             // document the image was written to
};

struct Document {
    Document(PDF* owner, const std::string& path, const OptList& opts);
    ~Document();  // closes and removes an unfinished file (path itself is untouched)
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    PDF* owner;
    int serial;          // unique per writer, tells handles of documents apart
    std::string path;
    std::string version = "1.7";

    // Writing objects: each goes to the file as soon as it is complete.
    int newObject();
    void writeObject(int num, std::string_view body);  // body without "N 0 obj"/"endobj"
    // dictEntries without "<<" ">>"; adds /Length (and /Filter /FlateDecode).
    void writeStream(int num, std::string_view dictEntries, std::string_view data, bool flate);
    void finish();  // pages tree, catalog, xref, trailer; closes the file

    // Content and resources of the open frame (page, pattern or template).
    std::string& content();  // throws PdfError(ErrScope) when no frame is open
    ContentFrame& frame();   // ditto
    bool hasFrame() const { return !frames_.empty(); }
    std::string useResource(std::string_view kind, int objNum);
    Scope scope() const { return frames_.empty() ? Scope::Document : frames_.back().scope; }
    void requireScope(std::initializer_list<Scope> allowed, const char* fn) const;
    GState& gstate() { return frame().gstates.back(); }

    // Colours: operators for the content ("1 0 0 rg"), registering the colour
    // space or pattern in the frame's resources.
    std::string colorOps(const Color& c, bool stroke);
    void appendColorOps(std::string& out, const Color& c, bool stroke);  // the same, appended
    // The Separation colour space object of a spot handle (written at first use).
    int spotColorSpace(int handle);

    // Pages
    void beginPage(double w, double h);
    void endPage();
    // A page whose content stream `contents` is written already: its media
    // box ("llx lly urx ury"), its resources dictionary and further entries
    // of the page dictionary (each with its leading space).
    void addPage(int contents, std::string_view box, std::string_view resources, std::string_view extra);
    void pushFrame(ContentFrame f);
    ContentFrame popFrame();

    // Per-document tables (objects written once per document)
    std::unordered_map<std::string, int> gstateByDict;       // ExtGState dict -> objNum
    std::unordered_map<std::string, int> colorSpaceByDict;   // colour space -> objNum
    std::unordered_map<std::string, int> patternByContent;   // pattern dict+content -> objNum
    std::map<std::pair<int, int>, int> pdiForms;            // (import doc, page index) -> form objNum
    std::unordered_map<std::string, int> imageByDigest;     // identical image files share one handle
    std::map<std::tuple<int, int, int>, int> pdiObjects;    // (import doc, obj, gen) -> objNum
    // Pages appended as pages of their own: their content stream and the
    // page dictionary's resources and further entries, for a page appended again.
    struct AppendedPage {
        int contents = 0;
        std::string resources, extra;
    };
    std::map<std::pair<int, int>, AppendedPage> pdiAppended;  // (import doc, page index) -> its copy

private:
    // The file is written in blocks of outSize through a buffer of its own:
    // stdio would copy every stream once more into its buffer. Every worker
    // of a job has a document open, and the merge its output: 64 KiB is a
    // write for every forty-odd label pages, and a large stream goes out
    // without a copy whatever the size.
    int fd_ = -1;
    static constexpr size_t outSize = size_t(1) << 16;
    std::unique_ptr<char[]> out_;
    size_t outUsed_ = 0;
    void writeAll(::iovec (&parts)[2]);  // all of both parts, or PdfError(ErrFile)
    void flushOut();
    std::string tempPath_;  // written here, renamed to path when finished
    uint64_t offset_ = 0;
    // Object offsets in blocks; a block whose objects are all written moves
    // to a scratch file, so that memory stays flat however long the document.
    struct XrefBlock {
        std::vector<uint64_t> off;  // 0 = not written yet
        int written = 0;
        bool spilled = false;
    };
    static constexpr int xrefBlockSize = 4096;
    std::vector<XrefBlock> xrefBlocks_;
    int objCount_ = 1;  // next object number
    FILE* scratch_ = nullptr;
    void setOffset(int num);
    // Page tree: leaves of up to 256 pages under one root.
    int pagesObj_ = 0;
    int leafObj_ = 0, leafCount_ = 0, pageCount_ = 0;
    std::string leafKids_, rootKids_;
    void flushLeaf();
    double pageW_ = 0, pageH_ = 0;
    std::vector<ContentFrame> frames_;
    bool finished_ = false;
    void put(std::string_view s);
    // Buffers kept from page to page: the last page's content, the
    // compressed stream, a stream's head, the page's resources and the page object.
    std::string spare_, packed_, head_, pageRes_, pageObj_;
};

} // namespace pdflib

// The writer object.
struct PDF_s {
    PDF_s();
    ~PDF_s();

    // Last error (cleared at the start of every call but the two readers).
    int errnum = 0;
    std::string errmsg;

    // PDF_set_option state, readable by the text calls.
    std::vector<std::string> searchPath;  // folders, most recent setting first
    std::map<std::string, std::map<std::string, std::string>, std::less<>> resources;  // "FontOutline" -> name -> file
    std::string compatibility;  // default PDF version for new documents ("" = 1.7)
    // Pictures above this many pixels are refused before they are decoded.
    static constexpr uint64_t defaultMaxImagePixels = 400'000'000;
    uint64_t maxImagePixels = defaultMaxImagePixels;

    std::unique_ptr<pdflib::Document> doc;      // open output document, or null
    std::unique_ptr<pdflib::Extension> text;    // text state (made by the text calls)
    int docSerial = 0;

    // Handles of this writer (never reused, so a stale handle is recognised).
    int nextHandle = 1;
    std::map<int, std::string> gstates;  // handle -> ExtGState dictionary
    // Spot colours: one handle per name for the writer's life; the alternate
    // is taken again at the first make in each document.
    struct SpotDef { std::string name; pdflib::Color alt; int docSerial; };
    std::map<int, SpotDef> spots;
    std::map<std::string, int> spotByName;
    std::map<std::string, int> gstateByDict;  // identical graphics states share a handle
    struct PatternDef { int objNum; int docSerial; };
    std::map<int, PatternDef> patterns;
    std::map<int, pdflib::ImageInfo> images;
    // Import documents and pages this writer opened (closed with it). Their
    // handles are unique in the process and usable from any writer, since a
    // job keeps one import document for its documents and its two writers.
    std::set<int> pdiDocs, pdiPages;

    // The option lists of this writer's calls, parsed once per text.

    // Resolves a file name against the search path (a name that exists as
    // given wins); returns the name unchanged when nothing matches.
    std::string findFile(const std::string& name) const;
};

namespace pdflib {

// Draws an XObject resource: `pre` maps its own space to an object space of
// w x h units, which is then fitted with the options (see computeFit).
void placeXObject(Document& d, const std::string& resName, const Matrix& pre, double w, double h, double x,
                  double y, const OptList& opts);

// Closes the import documents and pages a writer opened (its destructor).
void closeAllPdi(PDF* p);

// Records a failure on the writer: errnum and "fn: message".
void recordError(PDF* p, int num, const char* fn, const std::string& msg);

// The exception firewall every PDF_* function goes through: clears the last
// error, runs body, and on any exception records it and returns onError.
template <class Ret, class F>
Ret guard(PDF* p, const char* fn, Ret onError, F&& body) {
    if (!p) return onError;
    p->errnum = 0;
    p->errmsg.clear();
    try {
        return body();
    } catch (const PdfError& e) {
        recordError(p, e.errnum, fn, e.what());
    } catch (const std::bad_alloc&) {
        recordError(p, ErrInternal, fn, "out of memory");
    } catch (const std::exception& e) {
        recordError(p, ErrInternal, fn, e.what());
    } catch (...) {
        recordError(p, ErrInternal, fn, "unknown failure");
    }
    return onError;
}

// For functions without a result.
template <class F>
void guardVoid(PDF* p, const char* fn, F&& body) {
    guard(p, fn, 0, [&] { body(); return 0; });
}

// The option list of a call (null is the empty list), parsed once per
// thread; throws as parseOptList does.
inline std::shared_ptr<const OptList> options(PDF*, const char* optlist) {
    return sharedOptList(optlist ? std::string_view(optlist) : std::string_view());
}

// The open document, or PdfError(ErrScope) naming fn.
Document& requireDoc(PDF* p, const char* fn);
// Drops a leading UTF-8 byte-order mark; len > 0 takes len bytes.
std::string cleanName(const char* s, int len = 0);

} // namespace pdflib
