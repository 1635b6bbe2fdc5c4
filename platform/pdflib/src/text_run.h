#pragma once
// Glyphs of a text run and their drawing into the open content stream.
#include <string>
#include <vector>

#include "text_state.h"

namespace pdflib {

struct GlyphItem {
    int font = -1;        // font handle (the run's font or one of its fallbacks)
    uint32_t gid = 0;
    char32_t cp = 0;
    double adv = 0;       // thousandths of an em, kerned; vertical advance for vertical fonts
    bool missing = false; // no font of the run can draw the character: .notdef is shown
};

// The characters of a text no font of its runs can draw: those none of them
// has, and those whose glyph is damaged in the font file (FontFace::drawable)
// where no fallback font has a sound one.
struct MissingGlyphs {
    std::u32string lacking, damaged;
    bool empty() const { return lacking.empty() && damaged.empty(); }
    // "no glyph for U+0F00 in <fonts>", and the same for the damaged ones
    // with why; fonts names the fonts and their fallbacks.
    std::string describe(const std::string& fonts) const;
};

// Chooses for every character the run's font or the first fallback font that
// can draw it, and shapes. Control characters are dropped. Characters no
// font can draw are added to *missing (when given).
std::vector<GlyphItem> shapeRun(TextState& ts, std::u32string_view text, const TextStyle& st,
                                MissingGlyphs* missing = nullptr);

// Vertical extent of a run's fonts in thousandths of an em.
struct RunExtent {
    double ascender = 0, descender = 0;
};
RunExtent runExtent(const TextState& ts, const TextStyle& st, const std::vector<GlyphItem>& glyphs);

// Advance of glyph i in user units, character spacing included.
inline double glyphAdvance(const GlyphItem& g, const TextStyle& st, double size, bool vertical)
{
    return g.adv / 1000 * size * (vertical ? 1 : st.horizscaling) + st.charspacing.of(size);
}

struct PlacedGlyph {
    const GlyphItem* g;
    double x, y;       // glyph origin in line space (baseline y = 0; vertical: the vertical origin)
    double angle = 0;  // degrees, for text on a path
};

struct DrawRequest {
    const TextStyle* st = nullptr;
    double size = 0;       // font size in user units (fontscale applied)
    Matrix base;           // line space -> user space
    std::vector<PlacedGlyph> glyphs;
    bool eachGlyph = false;  // every glyph has its own text matrix (text on a path)
    double underlineFrom = 0, underlineTo = 0;  // line space x range (horizontal text)
};

// Writes the glyphs with the run's colours, rendering mode, synthetic bold
// and italic, and underline; records the glyphs for embedding.
void drawGlyphs(PDF* p, Document& doc, const DrawRequest& rq);

// "U+4E2D U+6587" for messages.
std::string codePointList(std::u32string_view cps);

}  // namespace pdflib
