// Single lines of text: fitting into a box, and text along a path.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "text_encoding.h"
#include "text_path.h"
#include "text_run.h"

using namespace pdflib;

namespace {

// `st` and `opts` refer into the object held by `options`, so that member has to be declared
// before them and keeps them valid. Placed glyphs point into `glyphs`, so a PreparedLine must
// outlive the drawing and its glyphs must not change once they are placed.
struct PreparedLine {
    std::shared_ptr<const LineOptions> options;
    const TextStyle& st;
    const OptList& opts;
    explicit PreparedLine(std::shared_ptr<const LineOptions> o) : options(std::move(o)), st(options->st), opts(options->opts) {}
    std::vector<GlyphItem> glyphs;
    MissingGlyphs missing;
    RunExtent ext;                 // of the line's fonts, thousandths of an em
    bool vertical = false;
    double width = 0, height = 0;  // object box
    double baselineY = 0;          // baseline height in the object box (horizontal)
};

// Reads the options, shapes the text and measures its object box, the unscaled rectangle from
// which fitting and stamping work. An empty text passes through with no glyphs; the callers test
// for that themselves.
PreparedLine prepareLine(PDF* p, const char* text, int len, const char* optlist)
{
    PreparedLine pl(lineOptions(p, optlist));
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(pl.st.fontsize > 0)) fail(ErrOption, "No font size given: the option list needs fontsize");
    TextState& ts = textState(p);
    pl.vertical = ts.fonts[static_cast<size_t>(pl.st.font)].vertical;
    std::u32string t = decodeText(text, len);
    pl.glyphs = shapeRun(ts, t, pl.st, &pl.missing);
    const double size = pl.st.fontsize;
    pl.ext = runExtent(ts, pl.st, pl.glyphs);
    if (pl.vertical) {
        double maxW = 0;
        for (const GlyphItem& g : pl.glyphs) {
            pl.height += glyphAdvance(g, pl.st, size, true);
            maxW = std::max(maxW, ts.fonts[static_cast<size_t>(g.font)].face->advance(g.gid) / 1000 * size);
        }
        // The advances include the character spacing, but none belongs after the last glyph: three
        // glyphs of 10 with spacing 2 add up to 36 and measure 34.
        if (!pl.glyphs.empty()) pl.height -= pl.st.charspacing.of(size);
        // A vertical column is at least as wide as the font size, however narrow its glyphs are.
        pl.width = std::max(maxW, size);
    } else {
        for (const GlyphItem& g : pl.glyphs) pl.width += glyphAdvance(g, pl.st, size, false);
        if (!pl.glyphs.empty()) pl.width -= pl.st.charspacing.of(size);
        // Uses the fonts' extent, not the glyph shapes. With ascender 880, descender -120 and size
        // 10 the box is 10 high and its baseline lies 1.2 above the bottom.
        pl.height = (pl.ext.ascender - pl.ext.descender) / 1000 * size;
        pl.baselineY = -pl.ext.descender / 1000 * size;
    }
    return pl;
}

bool fitNeedsBox(const PreparedLine& pl)
{
    const std::string& m = pl.options->fitmethod;
    return m != "nofit" && m != "clip";
}

// The boxsize numbers; a boxsize that does not read as numbers fails here.
const std::vector<double>& boxOf(const PreparedLine& pl)
{
    if (!pl.options->boxRead) pl.opts.getNumbers("boxsize");  // raises the reading's error
    return pl.options->box;
}

// A fitted or stamped text needs a box with room on both sides.
void checkBoxRoom(const std::vector<double>& box)
{
    // Reads two numbers without checking the count; callers make sure of that first. The negated
    // test catches NaN too.
    if (!(box[0] > 0 && box[1] > 0))
        fail(ErrValue, "The box {" + fmtNum(box[0]) + " " + fmtNum(box[1]) + "} is too small to fit text into");
}

void checkBox(const PreparedLine& pl)
{
    // boxOf comes before the method test, so an unreadable boxsize fails even with nofit or clip.
    // A boxsize that is absent or has fewer than two numbers is let through.
    const std::vector<double>& box = boxOf(pl);
    if (fitNeedsBox(pl) && box.size() >= 2) checkBoxRoom(box);
}

// stamp=ll2ur / ul2lr: the text turned to run along the box's diagonal (from
// the lower left or the upper left corner), as large as its turned box fits
// into boxsize, centred; fitmethod, position and orientate do not apply.
// Returns false when no stamp is asked for; *scale is the size factor.
bool stampFit(const PreparedLine& pl, double x, double y, Matrix& m, double* scale)
{
    // When it returns false, `m` and `scale` are untouched, so the caller can go on with
    // computeFit.
    const OptValue* v = pl.options->stamp;
    if (!v) return false;
    const std::string s = lower(v->str());
    if (s == "none") return false;
    const std::vector<double>& box = boxOf(pl);
    if (box.size() < 2) fail(ErrOption, "Option 'stamp' needs a boxsize to run across");
    checkBoxRoom(box);
    const double angle = std::atan2(box[1], box[0]) * (s == "ll2ur" ? 1 : -1);
    // Absolute values, because the extent of the turned box is the same for both directions of the
    // diagonal.
    const double ca = std::fabs(std::cos(angle)), sa = std::fabs(std::sin(angle));
    const double turnedW = pl.width * ca + pl.height * sa, turnedH = pl.width * sa + pl.height * ca;
    // Example: text 100 by 10 in a box of 300 by 400. Cosine 0.6 and sine 0.8 give a turned box of
    // 68 by 86, so k = min(300/68, 400/86), about 4.41. A box without extent keeps scale 1.
    const double k = turnedW > 0 && turnedH > 0 ? std::min(box[0] / turnedW, box[1] / turnedH) : 1;
    // The text's centre is moved to the origin first, so that scaling and turning leave it in
    // place; the last step takes it to the centre of the box.
    m = Matrix::translate(-pl.width / 2, -pl.height / 2)
            .then(Matrix::scale(k, k))
            .then(Matrix::rotate(angle * 180 / std::numbers::pi))
            .then(Matrix::translate(x + box[0] / 2, y + box[1] / 2));
    if (scale) *scale = k;
    return true;
}

void reportMissing(const PreparedLine& pl)
{
    if (!pl.missing.empty())
        fail(ErrText, "Text drawn with .notdef: " + pl.missing.describe("font '" + pl.st.fontname + "' or its fallback fonts"));
}

// Glyph origins of a horizontal or vertical line in the object box.
std::vector<PlacedGlyph> placeLine(const PreparedLine& pl, double size, double* endX)
{
    std::vector<PlacedGlyph> out;
    out.reserve(pl.glyphs.size());
    double pos = 0;
    for (const GlyphItem& g : pl.glyphs) {
        // Vertical text starts at the top of the object box and runs down its centre line,
        // horizontal text runs right along the baseline.
        if (pl.vertical) out.push_back({&g, pl.width / 2, pl.height - pos, 0});
        else out.push_back({&g, pos, pl.baselineY, 0});
        pos += glyphAdvance(g, pl.st, size, pl.vertical);
    }
    // The end leaves out the spacing after the last glyph, as prepareLine does, so an underline
    // stops with the text.
    if (endX) *endX = pos - (pl.glyphs.empty() ? 0 : pl.st.charspacing.of(size));
    return out;
}

// Walks along the flattened path by arc length and sets each glyph upright on the tangent at its
// middle. Size and start are settled first, since both depend on the length of the path against
// that of the text.
void drawOnPath(PDF* p, Document& doc, const PreparedLine& pl, const std::vector<PathPoint>& points, double x, double y)
{
    PathGeometry geo = flattenPath(points);
    if (geo.length <= 0) fail(ErrValue, "The text path has no length");
    const RunExtent& ext = pl.ext;
    double size = pl.st.fontsize;
    double textLen = pl.width;
    const std::string& method = pl.options->fitmethod;
    double scale = 1;
    if (textLen > 0 && (method == "meet" || method == "auto" || method == "entire")) {
        scale = geo.length / textLen;
        // On a path 200 long, a text of 250 is scaled to 0.8 by all three methods; a text of 100
        // grows to twice its size with "entire" but keeps its size with the others.
        if (method != "entire") scale = std::min(scale, 1.0);
        const std::vector<double>& box = boxOf(pl);
        // Here boxsize acts through its height alone: it caps the text height, whatever the path
        // would allow.
        if (box.size() >= 2 && box[1] > 0 && pl.height > 0) scale = std::min(scale, box[1] / pl.height);
    }
    size *= scale;
    textLen *= scale;
    std::string hpos = "left", vpos = "bottom";
    if (const OptValue* v = pl.opts.find("position")) {
        auto items = v->list();
        if (!items.empty()) hpos = items[0].str();
        // A single keyword serves both directions, and the one it does not suit becomes "center":
        // "top" is centred along the path, "left" is centred across it.
        vpos = items.size() > 1 ? items[1].str() : hpos;
        if (items.size() == 1 && (hpos == "top" || hpos == "bottom")) hpos = "center";
        if (items.size() == 1 && (vpos == "left" || vpos == "right")) vpos = "center";
    }
    double start = 0;
    // A text longer than the path gives a negative start: with length 100 and text 120, centring
    // starts at -10 and lets both ends overhang equally.
    if (hpos == "center") start = (geo.length - textLen) / 2;
    else if (hpos == "right") start = geo.length - textLen;
    double offset = 0;  // baseline relative to the path, along the left normal
    // With ascender 800, descender -200 and size 10, "top" moves the baseline 8 below the path so
    // that the text hangs from it; "center" moves it by 3.
    if (vpos == "top") offset = -ext.ascender / 1000 * size;
    else if (vpos == "center") offset = -(ext.ascender + ext.descender) / 2000 * size;

    DrawRequest rq;
    rq.st = &pl.st;
    rq.size = size;
    rq.base = Matrix::translate(x, y);
    rq.eachGlyph = true;
    double s = start;
    for (const GlyphItem& g : pl.glyphs) {
        double adv = glyphAdvance(g, pl.st, size, false);
        // The glyph's own width without character spacing, so that its middle is found correctly;
        // the step to the next glyph uses the full advance.
        double w = g.adv / 1000 * size * pl.st.horizscaling;
        PathPoint2 at = pointAt(geo, s + w / 2);
        double ca = std::cos(at.angle), sa = std::sin(at.angle);
        // glyph origin: back half the glyph along the tangent, then the offset along the normal
        double gx = at.x - ca * w / 2 - sa * offset;
        // The tangent is (ca, sa) and the left normal (-sa, ca). Where the path runs straight up,
        // an offset of -3 therefore puts the origin 3 to the right of it.
        double gy = at.y - sa * w / 2 + ca * offset;
        rq.glyphs.push_back({&g, gx, gy, at.angle * 180 / std::numbers::pi});
        s += adv;
    }
    // Works on a copy because the style belongs to the shared, constant options; the copy must
    // live until drawGlyphs returns.
    TextStyle st = pl.st;
    st.underline = false;  // an underline along a curve is not drawn
    rq.st = &st;
    drawGlyphs(p, doc, rq);
}

}  // namespace

// Prepares the line, then takes one of two routes: along a path, where stamp and clipping play no
// part, or into the box through a matrix from stampFit or, failing that, computeFit.
void PDF_fit_textline(PDF* p, const char* text, int len, double x, double y, const char* optlist)
{
    static const char* fn = "PDF_fit_textline";
    guardVoid(p, fn, [&] {
        Document& doc = requireDoc(p, fn);
        doc.requireScope({Scope::Page, Scope::Pattern}, fn);
        PreparedLine pl = prepareLine(p, text, len, optlist);
        // Nothing to draw, but the option list and font size have been checked by now; path handle
        // and box have not.
        if (pl.glyphs.empty()) return;
        if (const OptValue* tp = pl.options->textpath) {
            OptList t = tp->optlist();
            int path = handleNumber(t.getNumber("path", -1), "Path");
            TextState& ts = textState(p);
            auto it = ts.paths.find(path);
            if (it == ts.paths.end()) fail(ErrHandle, "Path handle " + std::to_string(path) + " is unknown");
            drawOnPath(p, doc, pl, it->second, x, y);
            reportMissing(pl);
            return;
        }
        checkBox(pl);
        FitResult fr;
        if (!stampFit(pl, x, y, fr.m, nullptr)) fr = computeFit(pl.opts, pl.width, pl.height, x, y);
        DrawRequest rq;
        rq.st = &pl.st;
        rq.size = pl.st.fontsize;
        rq.base = fr.m;
        double endX = 0;
        rq.glyphs = placeLine(pl, pl.st.fontsize, &endX);
        rq.underlineTo = pl.vertical ? 0 : endX;
        if (fr.clip) {
            // The clip box may be turned by the matrix, so its corners are transformed one by one
            // and joined as a polygon instead of a PDF rectangle.
            const Matrix& b = fr.box;
            auto corner = [&b](double u, double v) {
                return fmtNum(b.a * u + b.c * v + b.e) + " " + fmtNum(b.b * u + b.d * v + b.f);
            };
            doc.content() += "q\n" + corner(0, 0) + " m " + corner(fr.boxWidth, 0) + " l " +
                             corner(fr.boxWidth, fr.boxHeight) + " l " + corner(0, fr.boxHeight) + " l h W n\n";
        }
        drawGlyphs(p, doc, rq);
        // Closes the "q" written above. Missing glyphs are reported after it, so the text is
        // already drawn and the graphics state restored when that error is raised.
        if (fr.clip) doc.content() += "Q\n";
        reportMissing(pl);
    });
}

// Measures with the same steps as PDF_fit_textline, at position 0, 0 and without drawing, so both
// agree on the scale. Missing glyphs are not reported here.
double PDF_info_textline(PDF* p, const char* text, int len, const char* keyword, const char* optlist)
{
    static const char* fn = "PDF_info_textline";
    return guard(p, fn, 0.0, [&] {
        std::string kw = keyword ? keyword : "";
        if (kw != "textwidth" && kw != "descender") fail(ErrValue, "Unknown keyword '" + kw + "'");
        PreparedLine pl = prepareLine(p, text, len, optlist);
        if (pl.glyphs.empty()) return 0.0;
        // The descender: how far the baseline lies above the bottom of the
        // placed line, negative as the fonts give it (0 for vertical text).
        const double extent = kw == "textwidth" ? pl.width : (pl.vertical ? 0.0 : -pl.baselineY);
        if (pl.options->textpath || !pl.opts.has("boxsize")) return extent;
        checkBox(pl);
        Matrix stamp;
        double k = 1;
        // A stamp scales both directions alike: a text width of 100 at k = 4.41 is reported as
        // 441. The width is measured along the text, not along the page.
        if (stampFit(pl, 0, 0, stamp, &k)) return extent * k;
        FitResult fr = computeFit(pl.opts, pl.width, pl.height, 0, 0);
        return extent * (kw == "textwidth" ? fr.scaleX : fr.scaleY);
    });
}

int PDF_add_path_point(PDF* p, int path, double x, double y, const char* type, const char* optlist)
{
    static const char* fn = "PDF_add_path_point";
    return guard(p, fn, -1, [&] {
        OptList opts = parseOptList(utf8Text(optlist));
        checkKeys(opts, {}, fn);
        std::string t = type ? type : "";
        PathPoint pt{x, y, PathPoint::Move};
        if (t == "move") pt.type = PathPoint::Move;
        else if (t == "control") pt.type = PathPoint::Control;
        else if (t == "circular") pt.type = PathPoint::Circular;
        else fail(ErrValue, "Unknown path point type '" + t + "'");
        // Type and coordinates are checked before a handle is given out, so a refused point leaves
        // no empty path behind.
        if (!std::isfinite(x) || !std::isfinite(y)) fail(ErrValue, "Path point is not a finite number");
        TextState& ts = textState(p);
        if (path == -1) {
            // Path -1 asks for a new path. The entry is created at once so that the lookup below
            // finds it, and its handle is returned for adding further points.
            path = ts.nextPath++;
            ts.paths[path];
            // Renderers build a path per record and never delete it.
            if (p->doc && p->doc->hasFrame()) ts.pagePaths.push_back(path);
        }
        auto it = ts.paths.find(path);
        if (it == ts.paths.end()) fail(ErrHandle, "Path handle " + std::to_string(path) + " is unknown");
        it->second.push_back(pt);
        return path;
    });
}
