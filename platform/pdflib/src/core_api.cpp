// The writer object, documents, pages, graphics, colours and patterns.
#include "pdf_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

using namespace pdflib;

// Implements the entry points through which a caller builds PDF files: open a document, open a
// page or a tiling pattern, draw, then close in reverse order. Apart from creation, deletion and
// the error getters, each entry point runs its body inside guard or guardVoid, so that an error
// raised by fail ends up as a stored error and not as an exception. Drawing calls get the
// innermost content frame from drawFrame and append PDF operators to its text; inPath, userSaves
// and gstates in that frame mirror what the text has done so far. Graphics state and spot colour
// handles belong to the writer and outlast a document, while image and pattern handles are dropped
// with theirs.
PDF_s::PDF_s() = default;
// The imported documents are closed in the destructor body, because the members of the writer are
// still alive there; they are destroyed only after the body ends.
PDF_s::~PDF_s() { closeAllPdi(this); }

namespace {

std::string slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// Blanks go first and trailing separators second, so " /fonts/ " becomes "/fonts". The size test
// keeps a lone "/" as the root folder instead of trimming it to nothing.
std::string trimFolder(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
    while (s.size() > 1 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
}

bool isFile(const std::string& p) {
    // The overload with an error code reports a path that cannot be examined as false instead of
    // throwing. A folder gives false too.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

} // namespace

// Tries the name as given, then with forward slashes, then below each search folder in order; the
// first regular file wins. With the folder "res", "fonts\a.ttf" is tried as it stands, as
// "fonts/a.ttf" and as "res/fonts/a.ttf". A name that is found nowhere comes back unchanged, so
// the result is no proof that the file exists.
std::string PDF_s::findFile(const std::string& name) const {
    if (name.empty()) return name;
    if (isFile(name)) return name;
    std::string n = slashes(name);
    if (isFile(n)) return n;
    // A path that starts at the root is not looked up below the search folders.
    if (!n.empty() && n[0] != '/') {
        for (const std::string& dir : searchPath) {
            std::string cand = slashes(dir) + "/" + n;
            if (isFile(cand)) return cand;
        }
    }
    return name;
}

// ---------------------------------------------------------------- object and document

PDF* PDF_new(void) {
    // Both a failed allocation and a throwing constructor end as a null pointer, so the caller has
    // to test the result.
    try {
        return new PDF_s();
    } catch (...) {
        return nullptr;
    }
}

void PDF_delete(PDF* p) { delete p; }

// The pointer leads into the writer's own string: it goes stale when the message changes or the
// writer is deleted, so a caller that keeps the text must copy it.
const char* PDF_get_errmsg(PDF* p) { return p ? p->errmsg.c_str() : "no writer object"; }
int PDF_get_errnum(PDF* p) { return p ? p->errnum : -1; }

// Options take effect one by one in the order of the list. When a later one is refused, the
// earlier ones stay set.
void PDF_set_option(PDF* p, const char* optlist) {
    guardVoid(p, "PDF_set_option", [&] {
        OptList o = parseOptList(optlist ? optlist : "");
        // option key -> resource category
        static const std::pair<std::string_view, const char*> resourceKeys[] = {
            {"fontoutline", "FontOutline"}, {"fontafm", "FontAFM"}, {"fontpfm", "FontPFM"}, {"encoding", "Encoding"},
            {"hostfont", "HostFont"},       {"cmap", "CMap"},       {"iccprofile", "ICCProfile"}};
        for (const auto& [key, v] : o.entries) {
            // The lookup runs before the chain of comparisons because its result is the condition
            // of a later branch. The key is captured through an initialiser, since some compilers
            // refuse to capture a structured binding directly.
            auto resource = std::find_if(std::begin(resourceKeys), std::end(resourceKeys),
                                         [&key = key](const auto& r) { return r.first == key; });
            if (key == "searchpath") {
                std::vector<std::string> dirs;
                for (const OptValue& it : v.list()) {
                    std::string d = trimFolder(it.raw);
                    // Empty names and repeats within this one list are dropped, and the first
                    // mention keeps its place.
                    if (!d.empty() && std::find(dirs.begin(), dirs.end(), d) == dirs.end()) dirs.push_back(d);
                }
                // A folder set again moves to the front instead of being added
                // once more: the job sets the same folders after every picture.
                std::erase_if(p->searchPath, [&](const std::string& old) {
                    return std::find(dirs.begin(), dirs.end(), old) != dirs.end();
                });
                // The new folders go in front in the order given. With A and B already set, a list
                // of C and B leaves C, B, A.
                p->searchPath.insert(p->searchPath.begin(), dirs.begin(), dirs.end());
            } else if (key == "errorpolicy") {
                if (v.raw != "return" && v.raw != "exception" && v.raw != "legacy")
                    fail(ErrOption, "Bad value '" + v.raw + "' for option 'errorpolicy'");
                // whatever the policy, every call returns its error; nothing is thrown
            } else if (key == "compatibility") {
                p->compatibility = v.raw;
            } else if (key == "maximagepixels") {
                double n = v.number(key);
                // The range test is negated so that NaN, which fails every comparison, is refused
                // as well. The upper bound lies below 2 to the power 53, so each whole number in
                // the range is exact as a double and the cast below loses nothing.
                if (!(n >= 1 && n <= 1e15) || n != std::floor(n))
                    fail(ErrOption, "Bad value '" + v.raw + "' for option 'maximagepixels' (a whole number above 0)");
                p->maxImagePixels = uint64_t(n);
            } else if (resource != std::end(resourceKeys)) {
                // "{name=file}" or "{{name=file} {name=file}}"
                const std::string cat = resource->second;
                std::vector<std::string> defs;
                // The value counts as a list of definitions only if each of its items is braced
                // itself; otherwise the whole raw text is taken as one definition.
                bool nested = v.braced && !v.items.empty() &&
                              std::all_of(v.items.begin(), v.items.end(), [](const OptValue& x) { return x.braced; });
                if (nested) for (const OptValue& x : v.items) defs.push_back(x.raw);
                else defs.push_back(v.raw);
                for (const std::string& d : defs) {
                    // The split is at the first equals sign, so a file name may hold more of them:
                    // "F=x=y.ttf" gives the name "F" and the file "x=y.ttf".
                    size_t eq = d.find('=');
                    if (eq == std::string::npos || eq == 0)
                        fail(ErrOption, "Resource '" + d + "' for option '" + cat + "' needs name=value");
                    std::string name = d.substr(0, eq), file = d.substr(eq + 1);
                    while (!name.empty() && name.back() == ' ') name.pop_back();
                    while (!file.empty() && file.front() == ' ') file.erase(0, 1);
                    while (!file.empty() && file.back() == ' ') file.pop_back();
                    // A name defined again in the same category replaces the earlier file.
                    p->resources[cat][name] = file;
                }
            } else if (key == "logging" || key == "fontwarning" || key == "textformat" || key == "charref" ||
                       key == "escapesequence" || key == "glyphcheck" || key == "autospace" ||
                       key == "license" || key == "licensefile") {
                // accepted; nothing here depends on them
            } else {
                // An unknown key is an error here, so an option that should be tolerated has to be
                // named in the branch above.
                fail(ErrOption, "Unknown option '" + key + "'");
            }
        }
    });
}

// Returns 1 on success and -1 on failure. A writer holds one document at a time, and a second
// begin fails without touching the open one.
int PDF_begin_document(PDF* p, const char* filename, int len, const char* optlist) {
    return guard(p, "PDF_begin_document", -1, [&] {
        if (p->doc) fail(ErrScope, "A document is already open ('" + p->doc->path + "')");
        OptList o = parseOptList(optlist ? optlist : "");
        // The values of linearize and optimize are read below and then dropped: reading them only
        // lets a value that is not a boolean be reported.
        checkKeys(o, {"linearize", "optimize", "compatibility", "tempdirname", "inmemory"}, "PDF_begin_document");
        (void)o.getBool("linearize", false);
        (void)o.getBool("optimize", false);
        std::string name = slashes(cleanName(filename, len));
        // The document is stored only once its constructor has returned, so a failure there leaves
        // the writer without an open document.
        p->doc = std::make_unique<Document>(p, name, o);
        return 1;
    });
}

void PDF_end_document(PDF* p, const char* optlist) {
    guardVoid(p, "PDF_end_document", [&] {
        Document& d = requireDoc(p, "PDF_end_document");
        parseOptList(optlist ? optlist : "");
        // Only the document scope is accepted, so pages and patterns must have been closed before.
        // An error up to this point leaves the document open.
        d.requireScope({Scope::Document}, "PDF_end_document");
        // The document is taken out of the writer first. Whatever fails from here on, the local
        // pointer destroys it and the writer can begin another one.
        std::unique_ptr<Document> doc = std::move(p->doc);
        // The text side gets its turn while the document can still take objects, that is before
        // finish closes it.
        if (p->text) p->text->endDocument(*doc);
        // images and patterns live in their document
        std::erase_if(p->images, [&](const auto& e) { return e.second.docSerial == doc->serial; });
        // Entries are matched by document serial, so handles that carry another serial survive.
        // Graphics states and spot colours are not erased: they are tied to the writer and are
        // written again for the next document that uses them.
        std::erase_if(p->patterns, [&](const auto& e) { return e.second.docSerial == doc->serial; });
        doc->finish();
    });
}

void PDF_begin_page_ext(PDF* p, double width, double height, const char* optlist) {
    guardVoid(p, "PDF_begin_page_ext", [&] {
        Document& d = requireDoc(p, "PDF_begin_page_ext");
        // Tested apart from the scope check below so that this common mistake gets a message of
        // its own. An open pattern is refused by that check.
        if (d.scope() == Scope::Page) fail(ErrScope, "A page is already open (page begun twice)");
        d.requireScope({Scope::Document}, "PDF_begin_page_ext");
        // The list of permitted keys is empty, so any option given here is refused.
        checkKeys(*options(p, optlist), {}, "PDF_begin_page_ext");
        d.beginPage(width, height);
    });
}

void PDF_end_page_ext(PDF* p, const char* optlist) {
    guardVoid(p, "PDF_end_page_ext", [&] {
        Document& d = requireDoc(p, "PDF_end_page_ext");
        d.requireScope({Scope::Page}, "PDF_end_page_ext");
        checkKeys(*options(p, optlist), {}, "PDF_end_page_ext");
        // The text side must end its page first, because it may still need the page that endPage
        // closes.
        if (p->text) p->text->endPage(d);
        d.endPage();
    });
}

// ---------------------------------------------------------------- graphics

namespace {

// The open content frame for a drawing call.
ContentFrame& drawFrame(PDF* p, const char* fn) {
    // Every path operator comes here: an open page or pattern is taken
    // straight, the checks that name the fault run only without one.
    if (Document* d = p->doc.get(); d && d->hasFrame()) return d->frame();
    // Reached only without an open frame. requireDoc reports a missing document, and requireScope
    // reports a document with no page or pattern open, both under the name of the calling
    // function.
    Document& d = requireDoc(p, fn);
    d.requireScope({Scope::Page, Scope::Pattern}, fn);
    return d.frame();
}

void num(std::string& s, double v) {
    appendNum(s, v);
    s += ' ';
}

// "v1 v2 ... op\n" appended whole: one append per operator instead of one
// per number and separator.
template <size_t N>
void appendOp(std::string& s, const double (&v)[N], std::string_view op) {
    // Room for N numbers with a space after each, plus an operator of at most four characters
    // including its line break. A longer operator would need a larger buffer, as nothing checks
    // the length here.
    char buf[N * (numFieldSize + 1) + 4];
    char* q = buf;
    for (double x : v) {
        q = formatNum(q, x);
        *q++ = ' ';
    }
    std::memcpy(q, op.data(), op.size());
    q += op.size();
    s.append(buf, size_t(q - buf));
}

// Changes the coordinate system in two places that must stay in step: the operators in the
// content, and the ctm of the current graphics state, which PDF_begin_pattern reads later.
void transform(PDF* p, const char* fn, const Matrix& m) {
    ContentFrame& f = drawFrame(p, fn);
    // PDF allows no change of the matrix between the construction of a path and its painting, so
    // the path has to be painted first.
    if (f.inPath) fail(ErrScope, std::string(fn) + " is not allowed while a path is being built");
    m.appendOps(f.data);
    GState& g = f.gstates.back();
    // The new matrix applies to a point before the one already in force. After a translation by
    // (100, 50), a scale by 2 sends the point (1, 1) first to (2, 2) and then to (102, 52).
    g.ctm = m.then(g.ctm);
}

} // namespace

void PDF_save(PDF* p) {
    guardVoid(p, "PDF_save", [&] {
        ContentFrame& f = drawFrame(p, "PDF_save");
        // Checked before anything is written: the 28th nested save still works, the 29th fails and
        // leaves the content and the counter as they were.
        if (f.userSaves >= 28) fail(ErrScope, "Too many nested PDF_save calls");
        f.data += "q\n";
        // The copy mirrors the "q" just written. The stack thus holds one entry more than there
        // are open saves, and its last entry is the state in force.
        f.gstates.push_back(f.gstates.back());
        ++f.userSaves;
    });
}

void PDF_restore(PDF* p) {
    guardVoid(p, "PDF_restore", [&] {
        ContentFrame& f = drawFrame(p, "PDF_restore");
        // This guard keeps the base state on the stack, which the other calls read through back().
        // It also keeps a caller from closing a "q" that PDF_save did not write.
        if (f.userSaves == 0) fail(ErrScope, "PDF_restore without a matching PDF_save");
        f.data += "Q\n";
        f.gstates.pop_back();
        --f.userSaves;
    });
}

void PDF_translate(PDF* p, double tx, double ty) {
    guardVoid(p, "PDF_translate", [&] {
        requireFinite({tx, ty});
        transform(p, "PDF_translate", Matrix::translate(tx, ty));
    });
}

void PDF_scale(PDF* p, double sx, double sy) {
    guardVoid(p, "PDF_scale", [&] {
        requireFinite({sx, sy});
        // A factor of 0 would flatten the coordinate system to a line or a point and leave a
        // matrix that cannot be inverted.
        if (sx == 0 || sy == 0) fail(ErrValue, "Scale factor 0");
        transform(p, "PDF_scale", Matrix::scale(sx, sy));
    });
}

void PDF_rotate(PDF* p, double phi) {
    guardVoid(p, "PDF_rotate", [&] {
        requireFinite({phi});
        transform(p, "PDF_rotate", Matrix::rotate(phi));
    });
}

void PDF_setlinewidth(PDF* p, double width) {
    guardVoid(p, "PDF_setlinewidth", [&] {
        ContentFrame& f = drawFrame(p, "PDF_setlinewidth");
        // The comparison is negated so that NaN is refused too, and the second test stops
        // infinity, which has no form as a PDF number.
        if (!(width >= 0) || !std::isfinite(width)) fail(ErrValue, "Line width " + std::to_string(width) + " is negative");
        appendNum(f.data, width);
        f.data += " w\n";
    });
}

void PDF_set_graphics_option(PDF* p, const char* optlist) {
    guardVoid(p, "PDF_set_graphics_option", [&] {
        ContentFrame& f = drawFrame(p, "PDF_set_graphics_option");
        // The shared pointer has to live as long as the reference taken from it below, since that
        // reference does not keep the list alive.
        const std::shared_ptr<const OptList> held = options(p, optlist);
        const OptList& o = *held;
        checkKeys(o, {"dasharray", "dashphase", "linewidth", "linecap", "linejoin", "miterlimit", "initgraphicsstate"},
                  "PDF_set_graphics_option");
        // Written straight into the content: a failure below leaves the
        // page without the operators of this call.
        const size_t mark = f.data.size();
        std::string& out = f.data;
        try {
            if (o.getBool("initgraphicsstate", false)) {
                // Each open save is closed, and on a page the outermost state is closed and opened
                // again as well. With two saves open, a page gets three "Q" and then one "q".
                for (int i = 0; i < f.userSaves; ++i) out += "Q\n";
                out += (f.scope == Scope::Page ? "Q\nq\n" : "");
                f.userSaves = 0;
                // One default state remains, to match a save counter of 0; a PDF_restore after
                // this needs a new PDF_save.
                f.gstates.assign(1, GState{});
            }
            if (const OptValue* v = o.find("dasharray")) {
                std::string arr;
                // The bare word none leaves the array empty, which writes "[] 0 d" when no phase
                // is given and means a solid line. A list of 3 and 2 writes "[3 2] 0 d".
                if (!(v->raw == "none" && !v->braced)) {
                    std::vector<double> d = v->numbers("dasharray");
                    bool any = false;
                    for (double x : d) {
                        if (x < 0) fail(ErrOption, "Negative value in option 'dasharray'");
                        any = any || x > 0;
                    }
                    // PDF does not allow a dash array made up of zeros only, whereas an empty one
                    // is valid.
                    if (!d.empty() && !any) fail(ErrOption, "Option 'dasharray' needs a value above 0");
                    for (size_t i = 0; i < d.size(); ++i) arr += (i ? " " : "") + fmtNum(d[i]);
                }
                // The phase is read only here, so dashphase has an effect only together with
                // dasharray.
                out += "[" + arr + "] " + fmtNum(o.getNumber("dashphase", 0)) + " d\n";
            }
            if (const OptValue* v = o.find("linewidth")) {
                double w = v->number("linewidth");
                if (w < 0) fail(ErrOption, "Negative value for option 'linewidth'");
                out += fmtNum(w) + " w\n";
            }
            // Accepts the name of a choice or its position in the list, since the position is the
            // number PDF expects: both "round" and "1" for linecap write "1 J". The order of the
            // names must therefore stay as it is.
            auto pick = [&](const char* key, std::initializer_list<const char*> names, const char* op) {
                const OptValue* v = o.find(key);
                if (!v) return;
                int i = 0;
                for (const char* n : names) {
                    if (v->raw == n || v->raw == std::to_string(i)) {
                        out += std::to_string(i) + " " + op + "\n";
                        return;
                    }
                    ++i;
                }
                fail(ErrOption, "Bad value '" + v->raw + "' for option '" + key + "'");
            };
            pick("linecap", {"butt", "round", "projecting"}, "J");
            pick("linejoin", {"miter", "round", "bevel"}, "j");
            if (const OptValue* v = o.find("miterlimit")) {
                double m = v->number("miterlimit");
                if (m < 1) fail(ErrOption, "Option 'miterlimit' must be at least 1");
                out += fmtNum(m) + " M\n";
            }
        } catch (...) {
            f.data.resize(mark);
            throw;
        }
    });
}

// Paths

void PDF_moveto(PDF* p, double x, double y) {
    guardVoid(p, "PDF_moveto", [&] {
        requireFinite({x, y});
        ContentFrame& f = drawFrame(p, "PDF_moveto");
        appendOp(f.data, {x, y}, "m\n");
        // From here until the path is painted, lines and curves may follow, while translate, scale
        // and rotate are refused.
        f.inPath = true;
    });
}

void PDF_lineto(PDF* p, double x, double y) {
    guardVoid(p, "PDF_lineto", [&] {
        requireFinite({x, y});
        ContentFrame& f = drawFrame(p, "PDF_lineto");
        // PDF starts a line at the current point, so without an open path the operator would be
        // invalid.
        if (!f.inPath) fail(ErrScope, "PDF_lineto needs a current point (call PDF_moveto first)");
        appendOp(f.data, {x, y}, "l\n");
    });
}

void PDF_curveto(PDF* p, double x1, double y1, double x2, double y2, double x3, double y3) {
    guardVoid(p, "PDF_curveto", [&] {
        requireFinite({x1, y1, x2, y2, x3, y3});
        ContentFrame& f = drawFrame(p, "PDF_curveto");
        if (!f.inPath) fail(ErrScope, "PDF_curveto needs a current point (call PDF_moveto first)");
        appendOp(f.data, {x1, y1, x2, y2, x3, y3}, "c\n");
    });
}

void PDF_rect(PDF* p, double x, double y, double width, double height) {
    guardVoid(p, "PDF_rect", [&] {
        requireFinite({x, y, width, height});
        ContentFrame& f = drawFrame(p, "PDF_rect");
        appendOp(f.data, {x, y, width, height}, "re\n");
        // A rectangle is a complete subpath and needs no moveto before it. It counts as an open
        // path, so it can be painted at once or extended with further pieces.
        f.inPath = true;
    });
}

// Takes four integers for each rectangle, in the order x, y, width, height, and adds all of them
// to one path that a single paint call then covers.
void PDF_rects(PDF* p, const int* xywh, int count) {
    guardVoid(p, "PDF_rects", [&] {
        if (count < 0 || (count > 0 && !xywh)) fail(ErrValue, "Rectangle count " + std::to_string(count) + " is not valid");
        ContentFrame& f = drawFrame(p, "PDF_rects");
        // The scope has been checked by now, but no path is begun, so a paint call after an empty
        // list fails unless a path was already open.
        if (count == 0) return;
        // Up to 4 x 11 digits and signs, 4 spaces and "re\n" a rectangle,
        // written a few dozen at a time.
        constexpr int chunk = 64;
        char buf[chunk * (4 * 12 + 3)];
        for (int from = 0; from < count; from += chunk) {
            char* q = buf;
            // The source pointer moves on with each rectangle and carries over from one chunk to
            // the next. A hundred rectangles are written as 64 and then 36.
            for (int k = from; k < std::min(count, from + chunk); ++k, xywh += 4) {
                for (int i = 0; i < 4; ++i) {
                    q = formatInt(q, xywh[i]);
                    *q++ = ' ';
                }
                std::memcpy(q, "re\n", 3);
                q += 3;
            }
            f.data.append(buf, size_t(q - buf));
        }
        f.inPath = true;
    });
}

namespace {

// Counter-clockwise arc from a1 to a2 (degrees, a2 > a1) in Bezier segments of at most 90 degrees.
void arcSegments(std::string& s, double x, double y, double r, double a1, double a2) {
    double total = a2 - a1;
    // The small allowance keeps rounding noise from adding a segment: a total a hair above 90
    // degrees still gives one. A full circle gives 360 / 90 = 4.
    int n = std::max(1, int(std::ceil(total / 90.0 - 1e-9)));
    double step = total / n * std::numbers::pi / 180;
    // Distance of the control points from the ends of a segment, as a fraction of the radius,
    // along the tangents. For a quarter circle it is about 0.5523, so with radius 10 around the
    // origin the first segment runs from (10, 0) by (10, 5.523) and (5.523, 10) to (10, 0) turned
    // by 90 degrees, which is (0, 10).
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double t = a1 * std::numbers::pi / 180;
    for (int i = 0; i < n; ++i) {
        double c0 = std::cos(t), s0 = std::sin(t), c1 = std::cos(t + step), s1 = std::sin(t + step);
        // Only the two control points and the end point are written. The start is the current
        // point, which the caller must already have placed at angle a1.
        appendOp(s, {x + r * (c0 - k * s0), y + r * (s0 + k * c0), x + r * (c1 + k * s1), y + r * (s1 - k * c1),
                     x + r * c1, y + r * s1},
                 "c\n");
        t += step;
    }
}

} // namespace

void PDF_circle(PDF* p, double x, double y, double r) {
    guardVoid(p, "PDF_circle", [&] {
        requireFinite({x, y, r});
        if (r < 0) fail(ErrValue, "Negative radius");
        ContentFrame& f = drawFrame(p, "PDF_circle");
        // A circle begins its own subpath at angle 0 even if a path is open, unlike PDF_arc, which
        // joins on to it. The final "h" closes the outline so that a stroke has a proper join
        // there.
        appendOp(f.data, {x + r, y}, "m\n");
        arcSegments(f.data, x, y, r, 0, 360);
        f.data += "h\n";
        f.inPath = true;
    });
}

void PDF_arc(PDF* p, double x, double y, double r, double alpha, double beta) {
    guardVoid(p, "PDF_arc", [&] {
        requireFinite({x, y, r, alpha, beta});
        if (r < 0) fail(ErrValue, "Negative radius");
        ContentFrame& f = drawFrame(p, "PDF_arc");
        // The sweep from alpha up to beta, a beta below alpha wrapped by 360
        // and a sweep above 360 taken modulo 360; computed from the angles
        // modulo 360 (fmod is exact), so that huge angles cost nothing.
        const double a = std::fmod(alpha, 360.0), diff = beta - alpha;
        double sweep = diff;
        // A difference from 0 to 360 is used as it is, so 0 to 360 stays a full circle. From 350
        // to 10 the difference is -340, which becomes a sweep of 20. From 0 to 720 the remainder
        // is 0, and only the start point is written.
        if (!(diff >= 0 && diff <= 360)) {
            sweep = std::fmod(std::fmod(beta, 360.0) - a, 360.0);
            if (sweep < 0) sweep += 360;
        }
        double t = a * std::numbers::pi / 180;
        num(f.data, x + r * std::cos(t)), num(f.data, y + r * std::sin(t));
        f.data += f.inPath ? "l\n" : "m\n";  // joined to the current point, as a path continues
        if (sweep > 0) arcSegments(f.data, x, y, r, a, a + sweep);
        f.inPath = true;
    });
}

void PDF_closepath(PDF* p) {
    guardVoid(p, "PDF_closepath", [&] {
        ContentFrame& f = drawFrame(p, "PDF_closepath");
        if (!f.inPath) fail(ErrScope, "PDF_closepath without a path");
        // The path stays open for painting: closing a subpath does not end the path, and a stroke
        // or fill still has to follow.
        f.data += "h\n";
    });
}

namespace {
// Shared end of the stroke and fill calls. Painting uses up the path in PDF, so clearing inPath
// makes the next lineto ask for a new start and lets the matrix change again.
void paint(PDF* p, const char* fn, const char* op) {
    ContentFrame& f = drawFrame(p, fn);
    if (!f.inPath) fail(ErrScope, std::string(fn) + " without a path");
    f.data += op;
    f.inPath = false;
}
} // namespace

void PDF_stroke(PDF* p) { guardVoid(p, "PDF_stroke", [&] { paint(p, "PDF_stroke", "S\n"); }); }
void PDF_fill(PDF* p) { guardVoid(p, "PDF_fill", [&] { paint(p, "PDF_fill", "f\n"); }); }
void PDF_fill_stroke(PDF* p) { guardVoid(p, "PDF_fill_stroke", [&] { paint(p, "PDF_fill_stroke", "B\n"); }); }

// ---------------------------------------------------------------- graphics states

int PDF_create_gstate(PDF* p, const char* optlist) {
    // Only builds and registers the dictionary text; the object is written when PDF_set_gstate
    // first uses it in a document.
    return guard(p, "PDF_create_gstate", -1, [&] {
        requireDoc(p, "PDF_create_gstate");
        const std::shared_ptr<const OptList> held = options(p, optlist);
        const OptList& o = *held;
        checkKeys(o, {"opacityfill", "opacitystroke", "overprintfill", "overprintstroke", "overprintmode", "linewidth",
                      "blendmode"},
                  "PDF_create_gstate");
        std::string dict = "<< /Type /ExtGState";
        // Writes nothing for an option that is not given, so that setting keeps its value in the
        // content when the state is applied.
        auto opacity = [&](const char* key, const char* name) {
            if (!o.has(key)) return;
            double v = o.getNumber(key, 1);
            if (v < 0 || v > 1) fail(ErrOption, std::string("Option '") + key + "' must lie between 0 and 1");
            dict += std::string(" /") + name + " " + fmtNum(v);
        };
        opacity("opacitystroke", "CA");
        opacity("opacityfill", "ca");
        if (o.has("overprintstroke")) dict += std::string(" /OP ") + (o.getBool("overprintstroke", false) ? "true" : "false");
        if (o.has("overprintfill")) dict += std::string(" /op ") + (o.getBool("overprintfill", false) ? "true" : "false");
        if (o.has("overprintmode")) {
            double m = o.getNumber("overprintmode", 0);
            if (m != 0 && m != 1) fail(ErrOption, "Option 'overprintmode' must be 0 or 1");
            dict += " /OPM " + fmtNum(m);
        }
        if (o.has("linewidth")) {
            double w = o.getNumber("linewidth", 1);
            if (w < 0) fail(ErrOption, "Negative value for option 'linewidth'");
            dict += " /LW " + fmtNum(w);
        }
        if (const OptValue* v = o.find("blendmode")) {
            static const char* modes[] = {"Normal", "Multiply", "Screen", "Overlay", "Darken", "Lighten",
                                          "ColorDodge", "ColorBurn", "HardLight", "SoftLight", "Difference",
                                          "Exclusion", "Hue", "Saturation", "Color", "Luminosity"};
            std::string want;
            if (strcasecmp(v->raw.c_str(), "none") == 0) want = "Normal";
            // The match ignores case, but the spelling from the table is written because PDF names
            // are case-sensitive: "multiply" gives /Multiply.
            for (const char* m : modes)
                if (strcasecmp(v->raw.c_str(), m) == 0) want = m;
            if (want.empty()) fail(ErrOption, "Bad value '" + v->raw + "' for option 'blendmode'");
            dict += " /BM /" + want;
        }
        dict += " >>";
        // The entries are appended in a fixed order, so the text does not depend on the order of
        // the options. Equal settings therefore find the same text and return the same handle.
        auto it = p->gstateByDict.find(dict);
        if (it != p->gstateByDict.end()) return it->second;
        int h = p->nextHandle++;
        p->gstates[h] = dict;
        p->gstateByDict[dict] = h;
        return h;
    });
}

void PDF_set_gstate(PDF* p, int gstate) {
    guardVoid(p, "PDF_set_gstate", [&] {
        ContentFrame& f = drawFrame(p, "PDF_set_gstate");
        auto it = p->gstates.find(gstate);
        if (it == p->gstates.end()) fail(ErrHandle, "Graphics state handle " + std::to_string(gstate) + " is unknown");
        // drawFrame has returned a frame, so a document is open here.
        Document& d = *p->doc;
        auto w = d.gstateByDict.find(it->second);
        int obj;
        // Each document gets its own object for a dictionary, written at the first use and shared
        // by later ones. This is what lets a handle from an earlier document go on working.
        if (w == d.gstateByDict.end()) {
            obj = d.newObject();
            d.writeObject(obj, it->second);
            d.gstateByDict.emplace(it->second, obj);
        } else {
            obj = w->second;
        }
        f.data += "/" + d.useResource("ExtGState", obj) + " gs\n";
    });
}

// ---------------------------------------------------------------- colour

void PDF_setcolor(PDF* p, const char* fstype, const char* colorspace, double c1, double c2, double c3, double c4) {
    guardVoid(p, "PDF_setcolor", [&] {
        ContentFrame& f = drawFrame(p, "PDF_setcolor");
        const std::string_view t = fstype ? fstype : "", sp = colorspace ? colorspace : "";
        bool fill = iequal(t, "fill") || iequal(t, "fillstroke") || iequal(t, "both");
        bool stroke = iequal(t, "stroke") || iequal(t, "fillstroke") || iequal(t, "both");
        if (!fill && !stroke) fail(ErrValue, "Bad type '" + lower(t) + "' (fill, stroke or fillstroke)");
        requireFinite({c1, c2, c3, c4});
        Color c;
        // Components outside 0 to 1 are clamped and not refused: 1.5 becomes 1. The handles of
        // spot colours and patterns do not pass through this.
        auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
        if (iequal(sp, "gray")) {
            c.space = Color::Gray, c.c[0] = unit(c1);
        } else if (iequal(sp, "rgb")) {
            c.space = Color::RGB, c.c[0] = unit(c1), c.c[1] = unit(c2), c.c[2] = unit(c3);
        } else if (iequal(sp, "cmyk")) {
            c.space = Color::CMYK, c.c[0] = unit(c1), c.c[1] = unit(c2), c.c[2] = unit(c3), c.c[3] = unit(c4);
        } else if (iequal(sp, "spot")) {
            // For a spot colour the first number is the handle and the second the tint; the other
            // two are ignored.
            c.space = Color::Spot, c.handle = handleNumber(c1, "Spot colour"), c.c[0] = unit(c2);
        } else if (iequal(sp, "pattern")) {
            c.space = Color::Pattern, c.handle = handleNumber(c1, "Pattern");
        } else {
            fail(ErrValue, "Bad colour space '" + lower(sp) + "' (gray, rgb, cmyk, spot or pattern)");
        }
        Document& d = *p->doc;
        // A colour that cannot be used (a pattern of another document) adds nothing.
        const size_t mark = f.data.size();
        try {
            if (fill) d.appendColorOps(f.data, c, false);
            if (stroke) d.appendColorOps(f.data, c, true);
        } catch (...) {
            f.data.resize(mark);
            throw;
        }
        // Recorded only after the operators were written, and only for the fill, which is what
        // PDF_makespotcolor reads as its alternate. The entry goes with the state stack, so
        // PDF_restore brings the earlier colour back.
        if (fill) f.gstates.back().fill = c;
    });
}

// The alternate colour comes from the fill in force, so the caller sets that fill before making
// the spot colour. The returned handle is tied to the name.
int PDF_makespotcolor(PDF* p, const char* spotname, int reserved) {
    return guard(p, "PDF_makespotcolor", -1, [&] {
        Document& d = requireDoc(p, "PDF_makespotcolor");
        std::string name = cleanName(spotname, reserved > 0 ? reserved : 0);
        if (name.empty()) fail(ErrValue, "Empty spot colour name");
        static const char* reservedNames[] = {"All", "None", "Cyan", "Magenta", "Yellow", "Black"};
        // The comparison is exact, including case.
        for (const char* r : reservedNames)
            if (name == r) fail(ErrValue, "Spot colour name '" + name + "' is reserved");
        Color alt = d.hasFrame() ? d.gstate().fill : Color{};
        if (alt.space == Color::Spot) {
            // a spot over a spot: the first one's alternate at the tint in force
            auto s = p->spots.find(alt.handle);
            // The tint has to be saved before alt is overwritten. Gray and RGB are lightened
            // towards 1: a component of 0.2 at tint 0.5 becomes 1 - 0.8 * 0.5 = 0.6. CMYK
            // components are amounts of ink and shrink towards 0: 0.8 becomes 0.4.
            double tint = alt.c[0];
            alt = s != p->spots.end() ? s->second.alt : Color{};
            if (alt.space == Color::Gray) alt.c[0] = 1 - (1 - alt.c[0]) * tint;
            else if (alt.space == Color::RGB) for (int k = 0; k < 3; ++k) alt.c[k] = 1 - (1 - alt.c[k]) * tint;
            else for (double& v : alt.c) v *= tint;
        } else if (alt.space == Color::Pattern) {
            fail(ErrValue, "The current fill colour is a pattern; a spot colour needs a process alternate");
        }
        auto it = p->spotByName.find(name);
        if (it != p->spotByName.end()) {
            PDF_s::SpotDef& s = p->spots[it->second];
            // Within one document the first alternate stays, whatever the fill is at later calls.
            // In a new document the same handle takes the fill of that moment.
            if (s.docSerial != d.serial) s.alt = alt, s.docSerial = d.serial;  // first make in this document
            return it->second;
        }
        int h = p->nextHandle++;
        p->spots[h] = PDF_s::SpotDef{name, alt, d.serial};
        p->spotByName[name] = h;
        return h;
    });
}

// ---------------------------------------------------------------- patterns

int PDF_begin_pattern(PDF* p, double width, double height, double xstep, double ystep, int painttype) {
    // Opens a tile as a new innermost frame, so drawing calls go into the tile until
    // PDF_end_pattern. It may start in the middle of a page, whose content waits beneath it, but
    // not inside another pattern.
    return guard(p, "PDF_begin_pattern", -1, [&] {
        Document& d = requireDoc(p, "PDF_begin_pattern");
        d.requireScope({Scope::Document, Scope::Page}, "PDF_begin_pattern");
        requireFinite({width, height, xstep, ystep});
        if (painttype != 1) fail(ErrValue, "Only coloured patterns (painttype 1) are supported");
        if (!(width > 0 && height > 0)) fail(ErrValue, "Pattern size must be above 0");
        // A step of 0 means tiles that touch without a gap, as a step of zero is not valid in PDF.
        if (xstep == 0) xstep = width;
        if (ystep == 0) ystep = height;
        ContentFrame f;
        f.scope = Scope::Pattern;
        // The number is reserved now, but it enters the table of patterns only in PDF_end_pattern,
        // once the tile has an object.
        f.handle = p->nextHandle++;
        f.width = width, f.height = height, f.xstep = xstep, f.ystep = ystep;
        // Pattern space is the page's default space: the tile takes the
        // transform in force now, so that its cell is measured in the units
        // the caller draws in.
        f.matrix = d.hasFrame() ? d.gstate().ctm : Matrix{};
        d.pushFrame(std::move(f));
        return d.frame().handle;
    });
}

void PDF_end_pattern(PDF* p) {
    guardVoid(p, "PDF_end_pattern", [&] {
        Document& d = requireDoc(p, "PDF_end_pattern");
        d.requireScope({Scope::Pattern}, "PDF_end_pattern");
        ContentFrame f = d.popFrame();
        // Saves left open are closed here, so that the stream of the tile ends with its "q" and
        // "Q" in balance.
        for (int i = 0; i < f.userSaves; ++i) f.data += "Q\n";
        const Matrix& m = f.matrix;
        std::string dict = " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " +
                           fmtNum(f.width) + " " + fmtNum(f.height) + "] /XStep " + fmtNum(f.xstep) + " /YStep " +
                           fmtNum(f.ystep) + " /Matrix [" + fmtNum(m.a) + " " + fmtNum(m.b) + " " + fmtNum(m.c) + " " +
                           fmtNum(m.d) + " " + fmtNum(m.e) + " " + fmtNum(m.f) + "] /Resources " + f.res.dict();
        // The key joins the dictionary and the content, so two tiles share an object only if size,
        // steps, matrix, resources and drawing all agree. The same drawing made under another
        // transform gets its own object.
        std::string key = dict + "\n" + f.data;
        int obj;
        auto it = d.patternByContent.find(key);
        if (it != d.patternByContent.end()) {
            obj = it->second;
        } else {
            obj = d.newObject();
            d.writeStream(obj, dict, f.data, true);
            d.patternByContent.emplace(std::move(key), obj);
        }
        // Each begin and end pair yields a handle of its own, even when the object is shared. The
        // serial ties the handle to this document and lets PDF_end_document remove it.
        p->patterns[f.handle] = PDF_s::PatternDef{obj, d.serial};
    });
}
