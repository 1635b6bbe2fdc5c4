#pragma once
// One face of one font file (TrueType, OpenType with TrueType or CFF
// outlines, or a face of a collection), loaded once per writer object and
// shared by every document it writes; the file's mapping, its tables and
// metrics are the process's, shared by every writer. Metrics are in thousandths of an em,
// the unit of PDF font dictionaries.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

typedef struct hb_face_t hb_face_t;
typedef struct hb_font_t hb_font_t;
typedef struct hb_buffer_t hb_buffer_t;

namespace pdflib {

struct SubsetShelf;

struct FontMetrics {
    double ascender = 800, descender = -200;  // hhea/typo, descender negative
    double capHeight = 700, xHeight = 500;
    double italicAngle = 0;                     // degrees, negative leans right
    double underlinePosition = -100, underlineThickness = 50;
    double bbox[4] = {0, -200, 1000, 800};
    bool bold = false, italic = false, fixedPitch = false;
};

class FontFace {
public:
    // Throws std::runtime_error("Couldn't open font file '<path>'") when the
    // file is missing, unreadable, not a font, or has no face `faceIndex`.
    FontFace(const std::string& path, int faceIndex);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    int faceIndex() const { return faceIndex_; }
    const std::string& postscriptName() const { return psName_; }
    bool isCff() const { return cff_; }
    const FontMetrics& metrics() const { return metrics_; }

    // Glyph of a code point through the font's Unicode cmap; 0 when missing.
    uint32_t glyph(char32_t cp) const;
    // A code for a character the face lacks: beyond the face's glyphs, drawn
    // as .notdef (the CIDToGIDMap sends it to glyph 0) but with its own
    // ToUnicode entry, so text extraction still gives the character. CFF
    // faces, whose codes are glyph ids, give 0.
    uint32_t missingCode(char32_t cp) const;
    // The glyph a code stands for (0 for a missing-character code).
    uint32_t glyphOfCode(uint32_t code) const { return code < numGlyphs_ ? code : 0; }
    uint32_t numGlyphs() const { return numGlyphs_; }
    // Whether glyph `gid`, standing for `cp`, can be drawn: FreeType loads
    // its outline, or it has none and `cp` is a character shown as blank. A
    // glyph of a damaged glyf or CFF table (an offset past the table's end,
    // zeroed data, components that contain themselves) cannot: a reader
    // draws nothing for it. Faces of bitmaps alone are not judged.
    bool drawable(uint32_t gid, char32_t cp) const;
    // Advances and the vertical origin, in thousandths of an em.
    double advance(uint32_t gid) const;
    double verticalAdvance(uint32_t gid) const;   // positive, downwards
    double verticalOriginY(uint32_t gid) const;   // above the baseline
    // Glyphs and advances of a text in this face, one entry per code point
    // (ligatures and other many-to-one forms are never made, so each glyph
    // stays tied to its character for the ToUnicode map). `kerning` applies
    // the font's GPOS/kern pairs; `vertical` takes the 'vert' forms and the
    // vertical advances. Code points the face lacks get glyph 0.
    struct Shaped { uint32_t gid; double advance; };
    std::vector<Shaped> shape(std::u32string_view text, bool kerning, bool vertical) const;

    hb_face_t* hbFace() const { return hbFace_; }

    // The Unicode cmap read backwards, for the subsetter: every (glyph,
    // code point) pair it maps, ordered by glyph, and by glyph id whether a
    // variation sequence maps to the glyph in place of its base character's
    // own glyph (an ideographic variant). Read when first asked, once for
    // the process.
    struct CmapByGlyph {
        std::vector<std::pair<uint32_t, char32_t>> pairs;
        std::vector<bool> variant;
    };
    const CmapByGlyph& cmapByGlyph() const;

    // The subsets of the face being made or last made for any writer of the
    // process (see SubsetKeeper), under the shelf's lock. Opaque here.
    SubsetShelf& subsetShelf() const;

private:
    std::string path_;
    int faceIndex_ = 0;
    std::string psName_;
    bool cff_ = false;
    unsigned unitsPerEm_ = 1000;
    double unitsToThousandths_ = 1;
    FontMetrics metrics_;
    // The file's mapping and HarfBuzz's face of it, one for every writer of
    // the process that uses the face: several workers of a job read the same
    // pages and share the tables HarfBuzz builds on first use.
    std::shared_ptr<const struct SharedFace> shared_;
    hb_face_t* hbFace_ = nullptr;
    hb_font_t* hbFont_ = nullptr;
    uint32_t numGlyphs_ = 0;
    mutable std::vector<char32_t> missing_;      // code numGlyphs_ + i stands for missing_[i]
    // Shaped short texts (labels repeat theirs record after record), keyed by
    // the text behind a character holding the kerning and vertical flags.
    mutable std::unordered_map<std::u32string, std::vector<Shaped>> shaped_;
    // A text is kept the second time it is shaped: texts that change with
    // every record (a name, a number) are shaped and let go. Hashes of texts
    // seen once, by their low bits.
    mutable std::vector<size_t> seenOnce_;
    mutable std::u32string key_;                 // the look-up key, reused
    // The cmap's answers for recent code points, by their low bits (a line
    // asks twice per character: for its font, then when shaping).
    struct CmapEntry { char32_t cp; uint32_t gid; };
    mutable std::array<CmapEntry, 512> cmap_;
    mutable hb_buffer_t* buffer_ = nullptr;      // reused by every shaping call
    // Per shaping plan of a horizontal text (script, language, kerning): the
    // glyphs any of its GSUB or GPOS lookups can touch. A text none of whose
    // glyphs is among them, of characters HarfBuzz changes by no rule of its
    // own, comes out of HarfBuzz as its nominal glyphs and advances, so it
    // is not handed to HarfBuzz. The glyphs of a 'kern' table's pairs count
    // as touched; a face with other tables that shape outside the lookups
    // (kerx, morx, trak, a 'kern' table of another form) takes no shortcut.
    struct PlanGlyphs;
    mutable std::vector<std::unique_ptr<PlanGlyphs>> plans_;
    mutable std::vector<uint32_t> kernGlyphs_;
    mutable int outsideTables_ = -1;             // -1: not looked at yet; 1: no shortcut
    bool kernPairGlyphs() const;
    bool untouched(hb_buffer_t* buf, bool kerning, const std::vector<Shaped>& nominal, std::u32string_view text) const;
    std::vector<Shaped> shapeNow(std::u32string_view text, bool kerning, bool vertical) const;
};

}  // namespace pdflib
