/*
 * Turns text into glyphs and glyphs into content stream operators. shapeRun picks a font per
 * character and shapes each stretch of one font; the caller places the items, and drawGlyphs
 * writes them and notes which glyphs each font needs. Fonts travel as handles that index
 * TextState::fonts, so the style's font must be resolved before any of this runs. PlacedGlyph only
 * points at its GlyphItem, so the shaped items have to outlive the drawing.
 */
#include "text_run.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace pdflib {

namespace {

// "<XXXX>" of a glyph code, appended without a string of its own.
void appendGlyph(std::string& out, uint32_t gid)
{
    // Filled from the right with the low 16 bits: 0x2F3 becomes <02F3>.
    static const char digits[] = "0123456789ABCDEF";
    char s[6] = {'<', '0', '0', '0', '0', '>'};
    for (int i = 4; i >= 1; --i, gid >>= 4) s[i] = digits[gid & 0xF];
    out.append(s, sizeof s);
}

// Besides the C0 and C1 controls this covers the byte order mark and the soft hyphen. Tabs and
// line breaks are among them, so they leave no item and no advance.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF || c == 0xAD; }

}  // namespace

std::string codePointList(std::u32string_view cps)
{
    std::string out;
    for (char32_t c : cps) {
        char buf[16];
        // Four digits are a minimum: U+0041 is padded, U+1F600 takes five.
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

std::string MissingGlyphs::describe(const std::string& fonts) const
{
    std::string out;
    if (!lacking.empty()) out = "no glyph for " + codePointList(lacking) + " in " + fonts;
    if (!damaged.empty())
        out += (out.empty() ? "" : "; ") + std::string("no glyph for ") + codePointList(damaged) + " in " + fonts +
               " that can be drawn (damaged in the font file)";
    return out;
}

std::vector<GlyphItem> shapeRun(TextState& ts, std::u32string_view text, const TextStyle& st, MissingGlyphs* missing)
{
    std::vector<GlyphItem> out;
    out.reserve(text.size());
    // Font per character, then shape each stretch of one font (in buffers
    // the thread keeps: a job shapes a few lines per record).
    thread_local std::u32string chars;
    thread_local std::vector<int> fontOf;
    chars.clear();
    fontOf.clear();
    // clear() leaves the capacity as it was, so it still tells how long the longest recent text
    // was.
    if (chars.capacity() > 65536) {  // a long flow is not kept for the short lines after it
        chars.shrink_to_fit();
        fontOf.shrink_to_fit();
    }
    // Glyph 0 is .notdef, so a font counts only if it maps the character to another glyph that is
    // also drawable.
    auto drawn = [&](int f, char32_t c) {
        const FontFace& face = *ts.fonts[static_cast<size_t>(f)].face;
        const uint32_t g = face.glyph(c);
        return g != 0 && face.drawable(g, c);
    };
    for (char32_t c : text) {
        if (isControl(c)) continue;
        int f = st.font;
        if (!drawn(f, c)) {
            f = -1;
            for (int fb : st.fallbacks)
                if (drawn(fb, c)) {
                    f = fb;
                    break;
                }
            // A damaged glyph of the run's font is told once shaped.
            if (f < 0) {
                // The character stays with the run's font, so it is still shaped and keeps its
                // place in the line.
                f = st.font;
                if (missing && ts.fonts[static_cast<size_t>(f)].face->glyph(c) == 0 &&
                    missing->lacking.find(c) == std::u32string::npos)
                    missing->lacking += c;
            }
        }
        chars += c;
        fontOf.push_back(f);
    }
    // Handles 0 0 3 0 make three stretches, and kerning does not reach across their borders.
    for (size_t i = 0; i < chars.size();) {
        size_t j = i;
        while (j < chars.size() && fontOf[j] == fontOf[i]) ++j;
        const LoadedFont& lf = ts.fonts[static_cast<size_t>(fontOf[i])];
        auto shaped = lf.face->shape(std::u32string_view(chars).substr(i, j - i), st.kerning, lf.vertical);
        for (size_t k = 0; k < shaped.size(); ++k) {
            GlyphItem g;
            g.font = fontOf[i];
            g.gid = shaped[k].gid;
            // This pairing relies on shape giving one glyph per character, in order.
            g.cp = chars[i + k];
            g.adv = shaped[k].advance;
            // Judged on the shaped glyph, before missingCode replaces the gid below; after that, a
            // damaged glyph could not be told from a lacking one.
            g.missing = g.gid == 0 || !lf.face->drawable(g.gid, g.cp);
            if (g.missing && g.gid != 0 && missing && missing->damaged.find(g.cp) == std::u32string::npos)
                missing->damaged += g.cp;
            if (g.missing) g.gid = lf.face->missingCode(g.cp);
            out.push_back(g);
        }
        i = j;
    }
    return out;
}

RunExtent runExtent(const TextState& ts, const TextStyle& st, const std::vector<GlyphItem>& glyphs)
{
    // Starting from the run's own font gives a run without glyphs a height too. Fonts at 900/-200
    // and 1050/-150 together give 1050/-200.
    const FontMetrics& m = ts.fonts[static_cast<size_t>(st.font)].face->metrics();
    RunExtent e{m.ascender, m.descender};
    int last = st.font;
    for (const GlyphItem& g : glyphs) {
        if (g.font == last) continue;
        last = g.font;
        const FontMetrics& fm = ts.fonts[static_cast<size_t>(g.font)].face->metrics();
        e.ascender = std::max(e.ascender, fm.ascender);
        e.descender = std::min(e.descender, fm.descender);
    }
    return e;
}

void drawGlyphs(PDF* p, Document& doc, const DrawRequest& rq)
{
    TextState& ts = textState(p);
    const TextStyle& st = *rq.st;
    if (rq.glyphs.empty() || !(rq.size > 0)) return;
    std::string& out = doc.content();
    // Modes 4 to 7 add the glyphs to the clipping path. A closing Q would undo that clip, so q and
    // Q are left out and the colours set here stay in force as well.
    const bool clipMode = st.textrendering >= 4;
    const LoadedFont& mainFont = ts.fonts[static_cast<size_t>(st.font)];

    if (!clipMode) out += "q\n";
    if (st.fill) out += doc.colorOps(*st.fill, false);
    if (st.stroke) out += doc.colorOps(*st.stroke, true);
    // A negative width means none was given.
    if (st.strokewidth >= 0) {
        appendNum(out, st.strokewidth);
        out += " w\n";
    }

    // PDF italic angles are negative for a forward slant, so -12 gives a skew of about 0.21. An
    // explicit angle takes precedence over the synthetic 12 degrees.
    double skewDeg = -st.italicangle;
    if (st.italicangle == 0 && mainFont.fakeItalic) skewDeg = 12;
    const double skew = std::tan(skewDeg * std::numbers::pi / 180);
    const double hs = st.horizscaling;
    const int passes = (st.fakebold || mainFont.fakeBold) ? 2 : 1;
    const double rise = st.textrise.of(rq.size);

    out += "BT\n";
    if (st.textrendering != 0) {
        out += std::to_string(st.textrendering);
        out += " Tr\n";
    }
    for (int pass = 0; pass < passes; ++pass) {
        const double dx = pass * rq.size * 0.025;  // synthetic bold: a second, slightly shifted copy
        // No handle is -1, so the first glyph of each pass selects its font and sets used before
        // it is read.
        int curFont = -1;
        std::map<uint32_t, std::u32string>* used = nullptr;
        bool inArray = false;
        const PlacedGlyph* prev = nullptr;
        for (const PlacedGlyph& pg : rq.glyphs) {
            const LoadedFont& lf = ts.fonts[static_cast<size_t>(pg.g->font)];
            const bool single = lf.vertical || rq.eachGlyph;
            bool fontChange = pg.g->font != curFont;
            if (fontChange) {
                // An operator cannot stand inside a TJ array, so the array is closed before Tf.
                if (inArray) out += "] TJ\n";
                inArray = false;
                TextState::UsedFont uf = ts.useFont(doc, lf);
                out += '/';
                out += uf.resource;
                out += ' ';
                appendNum(out, rq.size);
                out += " Tf\n";
                used = uf.glyphs;
                curFont = pg.g->font;
            }
            // The first character seen for a glyph is kept; the bold pass adds nothing new.
            used->try_emplace(pg.g->gid, 1, pg.g->cp);
            if (!inArray || single) {
                if (inArray) out += "] TJ\n";
                Matrix tm = Matrix{hs, 0, skew, 1, 0, 0};
                // Rotation comes before the move, so the glyph turns about its own origin.
                if (pg.angle != 0) tm = tm.then(Matrix::rotate(pg.angle));
                tm = tm.then(Matrix::translate(pg.x + dx, pg.y + rise)).then(rq.base);
                for (double v : {tm.a, tm.b, tm.c, tm.d, tm.e, tm.f}) {
                    appendNum(out, v);
                    out += ' ';
                }
                out += "Tm\n";
                if (single) {
                    appendGlyph(out, pg.g->gid);
                    out += " Tj\n";
                    prev = nullptr;
                    continue;
                }
                out += '[';
                appendGlyph(out, pg.g->gid);
                inArray = true;
                prev = &pg;
                continue;
            }
            // Same font, horizontal: adjust from the advance the reader takes (/W) to ours.
            const double natural = std::round(lf.face->advance(prev->g->gid)) / 1000 * rq.size * hs;
            // With advance 500, size 10 and no scaling, natural is 5. If the next glyph is 5.2
            // away, adj is -20, and as TJ subtracts its numbers, the gap widens.
            const double wanted = pg.x - prev->x;
            const double adj = -(wanted - natural) / hs * 1000 / rq.size;
            if (std::fabs(adj) >= 0.005) appendNum(out, adj);
            appendGlyph(out, pg.g->gid);
            prev = &pg;
        }
        if (inArray) out += "] TJ\n";
    }
    out += "ET\n";

    // Drawn after ET, because path operators are not allowed inside a text object, and within its
    // own q and Q so that the base matrix ends with it. Position -100 and thickness 50 at size 10
    // give a bar from -1.25 to -0.75, moved by the rise.
    if (st.underline && !clipMode && rq.underlineTo > rq.underlineFrom) {
        const FontMetrics& m = mainFont.face->metrics();
        const double thick = m.underlineThickness / 1000 * rq.size;
        const double y = m.underlinePosition / 1000 * rq.size + rise;
        Matrix b = rq.base;
        std::string rect = fmtNum(rq.underlineFrom) + " " + fmtNum(y - thick / 2) + " " +
                           fmtNum(rq.underlineTo - rq.underlineFrom) + " " + fmtNum(thick) + " re f\n";
        out += "q\n" + b.ops() + rect + "Q\n";
    }
    if (!clipMode) out += "Q\n";
}

}  // namespace pdflib
