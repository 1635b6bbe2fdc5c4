#include "font_face.h"

#include "font_embed.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include <hb-ot.h>
#include <hb.h>
#include <sys/stat.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace pdflib {

namespace {

std::runtime_error openError(const std::string& path)
{
    return std::runtime_error("Couldn't open font file '" + path + "'");
}

// PostScript names go into /BaseFont: printable ASCII without delimiters.
std::string psClean(const char* name)
{
    std::string out;
    if (name)
        for (const char* c = name; *c; ++c) {
            unsigned char u = static_cast<unsigned char>(*c);
            if (u > 32 && u < 127 && !std::strchr("()<>[]{}/%#", u)) out += char(u);
        }
    return out;
}

// One mapping per font file, whatever faces of it are used, while any writer
// uses it; a file changed since it was mapped is mapped afresh.
struct Blob {
    hb_blob_t* blob = nullptr;
    std::pair<long long, long long> stamp;  // size and modification time when mapped
    ~Blob() { hb_blob_destroy(blob); }
};

std::mutex sharedLock;  // guards both maps below

std::pair<long long, long long> fileStamp(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return {-1, -1};
    return {(long long)st.st_size, (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

std::shared_ptr<Blob> fileBlob(const std::string& path, std::pair<long long, long long> stamp)
{
    static std::map<std::string, std::weak_ptr<Blob>> known;
    auto& slot = known[path];
    if (auto b = slot.lock(); b && b->stamp == stamp) return b;
    auto b = std::make_shared<Blob>();
    b->blob = hb_blob_create_from_file_or_fail(path.c_str());
    b->stamp = stamp;
    if (!b->blob) return nullptr;
    slot = b;
    return b;
}

}  // namespace

struct SharedFace {
    std::shared_ptr<Blob> file;
    hb_face_t* face = nullptr;
    // What FreeType tells of the face, read once for the process: a CJK
    // face costs FreeType megabytes of tables, which no writer needs after.
    std::string psName;
    bool cff = false;
    unsigned unitsPerEm = 1000;
    uint32_t numGlyphs = 0;
    FontMetrics metrics;
    // Advances in font units by glyph, -1 until first asked: the same
    // number whichever writer reads it first, so every writer fills and
    // reads one table.
    std::unique_ptr<std::atomic<int32_t>[]> hAdvance, vAdvance;
    // What FreeType makes of each glyph's outline, 0 until first asked (see
    // Outline), and the FreeType face that asks, opened at the first
    // question and used under its lock.
    enum Outline : uint8_t { Unread, Ink, Blank, Unloadable };
    bool outlines = false;  // the face has glyf or CFF outlines to judge
    std::unique_ptr<std::atomic<uint8_t>[]> outline;
    mutable std::mutex ftLock;
    mutable FT_Library ft = nullptr;
    mutable FT_Face ftFace = nullptr;
    Outline outlineOf(uint32_t gid) const;
    mutable std::once_flag cmapRead;
    mutable FontFace::CmapByGlyph cmapByGlyph;
    mutable SubsetShelf subsets;
    ~SharedFace()
    {
        if (ftFace) FT_Done_Face(ftFace);
        if (ft) FT_Done_FreeType(ft);
        hb_face_destroy(face);
    }
};

SharedFace::Outline SharedFace::outlineOf(uint32_t gid) const
{
    std::atomic<uint8_t>& slot = outline[gid];
    if (const uint8_t known = slot.load(std::memory_order_relaxed)) return Outline(known);
    std::lock_guard<std::mutex> hold(ftLock);
    if (!ftFace) {
        unsigned size = 0;
        const char* data = hb_blob_get_data(file->blob, &size);
        const unsigned index = hb_face_get_index(face);
        if (FT_Init_FreeType(&ft) != 0 ||
            FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(data), FT_Long(size), FT_Long(index), &ftFace) != 0) {
            ftFace = nullptr;
            return Ink;  // read once already when the face was made: not to be judged now
        }
    }
    // In font units, unhinted: the outline as the file holds it, as a
    // reader of the embedded font finds it.
    Outline o = Unloadable;
    if (FT_Load_Glyph(ftFace, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        ftFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        o = ftFace->glyph->outline.n_points > 0 ? Ink : Blank;
    slot.store(o, std::memory_order_relaxed);
    return o;
}

namespace {

// The face's names, format and metrics through FreeType; false when the
// data is no usable sfnt face `faceIndex`.
bool readFaceInfo(SharedFace& s, const char* data, unsigned size, int faceIndex)
{
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0) return false;
    FT_Face face = nullptr;
    const bool ok = FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(data), FT_Long(size), faceIndex, &face) == 0 &&
                    FT_IS_SFNT(face) && face->units_per_EM != 0;
    if (ok) {
        const char* fmt = FT_Get_Font_Format(face);
        s.cff = fmt && std::strcmp(fmt, "CFF") == 0;
        s.psName = psClean(FT_Get_Postscript_Name(face));
        if (s.psName.empty()) s.psName = psClean(face->family_name);
        if (s.psName.empty()) s.psName = "Font";
        s.unitsPerEm = face->units_per_EM;
        s.numGlyphs = static_cast<uint32_t>(std::max<FT_Long>(face->num_glyphs, 0));
        const double k = 1000.0 / face->units_per_EM;
        FontMetrics& m = s.metrics;
        m.ascender = face->ascender * k;
        m.descender = face->descender * k;
        if (m.ascender <= 0) m.ascender = 800;
        if (m.descender > 0) m.descender = -m.descender;
        m.bbox[0] = face->bbox.xMin * k;
        m.bbox[1] = face->bbox.yMin * k;
        m.bbox[2] = face->bbox.xMax * k;
        m.bbox[3] = face->bbox.yMax * k;
        m.capHeight = m.ascender * 0.9;
        m.xHeight = m.ascender * 0.6;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
            if (os2->version >= 2 && os2->sCapHeight > 0) m.capHeight = os2->sCapHeight * k;
            if (os2->version >= 2 && os2->sxHeight > 0) m.xHeight = os2->sxHeight * k;
        }
        if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
            m.italicAngle = post->italicAngle / 65536.0;
        if (face->underline_thickness > 0) {
            m.underlinePosition = face->underline_position * k;
            m.underlineThickness = face->underline_thickness * k;
        }
        m.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        m.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        m.fixedPitch = FT_IS_FIXED_WIDTH(face);
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(ft);
    return ok;
}

std::unique_ptr<std::atomic<int32_t>[]> unreadAdvances(uint32_t n)
{
    std::unique_ptr<std::atomic<int32_t>[]> t(new std::atomic<int32_t>[n]);
    for (uint32_t i = 0; i < n; ++i) t[i].store(-1, std::memory_order_relaxed);
    return t;
}

std::shared_ptr<const SharedFace> sharedFace(const std::string& path, int faceIndex)
{
    static std::map<std::pair<std::string, int>, std::weak_ptr<const SharedFace>> known;
    std::lock_guard<std::mutex> hold(sharedLock);
    const auto stamp = fileStamp(path);
    auto& slot = known[{path, faceIndex}];
    if (auto s = slot.lock(); s && s->file->stamp == stamp) return s;
    auto file = fileBlob(path, stamp);
    if (!file) return nullptr;
    auto s = std::make_shared<SharedFace>();
    s->file = std::move(file);
    unsigned int size = 0;
    const char* data = hb_blob_get_data(s->file->blob, &size);
    if (!readFaceInfo(*s, data, size, faceIndex)) return nullptr;
    s->face = hb_face_create(s->file->blob, static_cast<unsigned>(faceIndex));
    // HarfBuzz builds its tables on first use, safely for several threads.
    hb_face_make_immutable(s->face);
    s->hAdvance = unreadAdvances(s->numGlyphs);
    s->vAdvance = unreadAdvances(s->numGlyphs);
    for (const char* tag : {"glyf", "CFF ", "CFF2"}) {
        hb_blob_t* t = hb_face_reference_table(s->face, hb_tag_from_string(tag, 4));
        if (hb_blob_get_length(t) > 0) s->outlines = true;
        hb_blob_destroy(t);
    }
    s->outline.reset(new std::atomic<uint8_t>[s->numGlyphs]);
    for (uint32_t i = 0; i < s->numGlyphs; ++i) s->outline[i].store(SharedFace::Unread, std::memory_order_relaxed);
    slot = s;
    return s;
}

}  // namespace

FontFace::FontFace(const std::string& path, int faceIndex) : path_(path), faceIndex_(faceIndex)
{
    if (faceIndex < 0) throw openError(path);
    shared_ = sharedFace(path, faceIndex);
    if (!shared_) throw openError(path);
    cff_ = shared_->cff;
    psName_ = shared_->psName;
    unitsPerEm_ = shared_->unitsPerEm;
    unitsToThousandths_ = 1000.0 / unitsPerEm_;
    metrics_ = shared_->metrics;
    numGlyphs_ = shared_->numGlyphs;
    hbFace_ = shared_->face;
    hbFont_ = hb_font_create(hbFace_);
    // No code point is U+FFFFFFFF: every entry starts empty.
    cmap_.fill({char32_t(0xFFFFFFFF), 0});
}

FontFace::~FontFace()
{
    if (buffer_) hb_buffer_destroy(buffer_);
    if (hbFont_) hb_font_destroy(hbFont_);
}

SubsetShelf& FontFace::subsetShelf() const { return shared_->subsets; }

const FontFace::CmapByGlyph& FontFace::cmapByGlyph() const
{
    const SharedFace& s = *shared_;
    std::call_once(s.cmapRead, [&] {
        CmapByGlyph& out = s.cmapByGlyph;
        out.variant.assign(numGlyphs_, false);
        hb_font_t* font = hb_font_create(hbFace_);
        hb_set_t* codes = hb_set_create();
        hb_face_collect_unicodes(hbFace_, codes);
        out.pairs.reserve(hb_set_get_population(codes));
        for (hb_codepoint_t cp = HB_SET_VALUE_INVALID; hb_set_next(codes, &cp);) {
            hb_codepoint_t g = 0;
            if (hb_font_get_nominal_glyph(font, cp, &g) && g != 0 && g < numGlyphs_) out.pairs.emplace_back(g, cp);
        }
        std::sort(out.pairs.begin(), out.pairs.end());
        hb_set_t* selectors = hb_set_create();
        hb_face_collect_variation_selectors(hbFace_, selectors);
        for (hb_codepoint_t vs = HB_SET_VALUE_INVALID; hb_set_next(selectors, &vs);) {
            hb_set_clear(codes);
            hb_face_collect_variation_unicodes(hbFace_, vs, codes);
            for (hb_codepoint_t cp = HB_SET_VALUE_INVALID; hb_set_next(codes, &cp);) {
                hb_codepoint_t g = 0, base = 0;
                hb_font_get_nominal_glyph(font, cp, &base);
                if (hb_font_get_variation_glyph(font, cp, vs, &g) && g != base && g < numGlyphs_) out.variant[g] = true;
            }
        }
        hb_set_destroy(selectors);
        hb_set_destroy(codes);
        hb_font_destroy(font);
    });
    return s.cmapByGlyph;
}

uint32_t FontFace::glyph(char32_t cp) const
{
    CmapEntry& e = cmap_[cp % cmap_.size()];
    if (e.cp == cp) return e.gid;
    hb_codepoint_t g = 0;
    e = {cp, hb_font_get_nominal_glyph(hbFont_, cp, &g) ? g : 0};
    return e.gid;
}

namespace {

// Characters a font rightly draws as nothing: spaces, controls, format
// characters and the other default ignorables.
bool blankCharacter(char32_t cp)
{
    const UChar32 c = UChar32(cp);
    if (u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return true;
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return cp == 0x2800;  // the blank Braille pattern
    }
}

}  // namespace

bool FontFace::drawable(uint32_t gid, char32_t cp) const
{
    if (!shared_->outlines || gid >= numGlyphs_) return true;
    switch (shared_->outlineOf(gid)) {
    case SharedFace::Blank: return blankCharacter(cp);
    case SharedFace::Unloadable: return false;
    default: return true;
    }
}

uint32_t FontFace::missingCode(char32_t cp) const
{
    if (cff_) return 0;
    for (size_t i = 0; i < missing_.size(); ++i)
        if (missing_[i] == cp) return numGlyphs_ + static_cast<uint32_t>(i);
    if (numGlyphs_ + missing_.size() >= 0xFFFF) return 0;
    missing_.push_back(cp);
    return numGlyphs_ + static_cast<uint32_t>(missing_.size() - 1);
}

double FontFace::advance(uint32_t gid) const
{
    gid = glyphOfCode(gid);
    if (gid < numGlyphs_) {
        std::atomic<int32_t>& c = shared_->hAdvance[gid];
        int32_t v = c.load(std::memory_order_relaxed);
        if (v < 0) {
            v = hb_font_get_glyph_h_advance(hbFont_, gid);
            c.store(v, std::memory_order_relaxed);
        }
        return v * unitsToThousandths_;
    }
    return hb_font_get_glyph_h_advance(hbFont_, gid) * unitsToThousandths_;
}

double FontFace::verticalAdvance(uint32_t gid) const
{
    gid = glyphOfCode(gid);
    int32_t v = gid < numGlyphs_ ? shared_->vAdvance[gid].load(std::memory_order_relaxed) : -1;
    if (v < 0) {
        v = -hb_font_get_glyph_v_advance(hbFont_, gid);  // HarfBuzz: negative downwards
        if (v <= 0) v = static_cast<int32_t>(unitsPerEm_);
        if (gid < numGlyphs_) shared_->vAdvance[gid].store(v, std::memory_order_relaxed);
    }
    return v * unitsToThousandths_;
}

double FontFace::verticalOriginY(uint32_t gid) const
{
    // The top of an em square centred between ascender and descender: glyph
    // tables' own vertical origins vary too much between fonts (and are often
    // derived from a glyph's bounding box), so every glyph shares this one.
    (void)gid;
    return (metrics_.ascender + metrics_.descender) / 2 + 500;
}

std::vector<FontFace::Shaped> FontFace::shape(std::u32string_view text, bool kerning, bool vertical) const
{
    // Only short texts are kept: they are the ones labels repeat, and the
    // bound keeps texts that change with every record from piling up.
    constexpr size_t longest = 32, keep = 4096;
    if (text.size() > longest || (!kerning && !vertical) || (!vertical && text.size() == 1))
        return shapeNow(text, kerning, vertical);
    key_.clear();
    key_ += char32_t((kerning ? 1 : 0) | (vertical ? 2 : 0));
    key_ += text;
    if (auto it = shaped_.find(key_); it != shaped_.end()) return it->second;
    std::vector<Shaped> out = shapeNow(text, kerning, vertical);
    const size_t h = std::hash<std::u32string>{}(key_);
    if (seenOnce_.empty()) seenOnce_.assign(keep, 0);
    size_t& seen = seenOnce_[h % keep];
    if (seen != h) {
        seen = h;
        return out;
    }
    if (shaped_.size() >= keep) shaped_.clear();
    shaped_.emplace(key_, out);
    return out;
}

struct FontFace::PlanGlyphs {
    hb_script_t script = HB_SCRIPT_INVALID;
    hb_language_t language = HB_LANGUAGE_INVALID;
    bool kerning = false;
    hb_set_t* glyphs = hb_set_create();
    PlanGlyphs() = default;
    PlanGlyphs(const PlanGlyphs&) = delete;
    PlanGlyphs& operator=(const PlanGlyphs&) = delete;
    ~PlanGlyphs() { hb_set_destroy(glyphs); }
};

namespace {

// Ligatures and contextual forms off, so that glyphs stay one per
// character; kerning as asked.
void shapingFeatures(hb_feature_t* f, bool kerning)
{
    static const std::array<hb_feature_t, 8> off = [] {
        std::array<hb_feature_t, 8> o{};
        const char* names[] = {"liga", "clig", "calt", "dlig", "rlig", "ccmp", "locl", "kern"};
        for (int i = 0; i < 8; ++i) {
            hb_feature_from_string(names[i], -1, &o[i]);
            o[i].value = 0;
        }
        return o;
    }();
    std::copy(off.begin(), off.end(), f);
    f[7].value = kerning ? 1 : 0;
}

// Characters HarfBuzz passes through unchanged apart from the font's
// lookups: printable ASCII, CJK punctuation (not the tone marks from
// U+302A), the unified ideographs with extension A, and the full-width
// forms. None of them decomposes, is a mark, a default ignorable or a
// space HarfBuzz would widen.
bool plainCharacter(char32_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0x3001 && c <= 0x3029) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF5E);
}

}  // namespace

bool FontFace::kernPairGlyphs() const
{
    // The glyphs of the pairs of a 'kern' table (which HarfBuzz applies when
    // the GPOS table does not kern): only the plain form of it, version 0
    // with pair lists (format 0), is read; any other form is no shortcut.
    hb_blob_t* blob = hb_face_reference_table(hbFace_, HB_TAG('k', 'e', 'r', 'n'));
    unsigned len = 0;
    const auto* d = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, &len));
    auto u16 = [d](size_t at) { return unsigned(d[at] << 8 | d[at + 1]); };
    bool ok = true;
    if (len > 0) {
        ok = len >= 4 && u16(0) == 0;
        size_t at = 4;
        for (unsigned t = 0, n = ok ? u16(2) : 0; ok && t < n; ++t) {
            if (at + 14 > len || (u16(at + 4) >> 8) != 0) {
                ok = false;
                break;
            }
            const size_t pairs = u16(at + 6), end = at + 14 + pairs * 6;
            // The subtable's own length is 16 bits: a long pair list is
            // measured by its count.
            if (end > len || (n > 1 && u16(at + 2) != ((end - at) & 0xFFFF))) {
                ok = false;
                break;
            }
            for (size_t q = at + 14; q < end; q += 6) {
                kernGlyphs_.push_back(u16(q));
                kernGlyphs_.push_back(u16(q + 2));
            }
            at = end;
        }
    }
    hb_blob_destroy(blob);
    return ok;
}

bool FontFace::untouched(hb_buffer_t* buf, bool kerning, const std::vector<Shaped>& nominal, std::u32string_view text) const
{
    if (outsideTables_ < 0) {
        outsideTables_ = 0;
        for (const char* tag : {"kerx", "morx", "mort", "trak"}) {
            hb_blob_t* t = hb_face_reference_table(hbFace_, hb_tag_from_string(tag, 4));
            if (hb_blob_get_length(t) > 0) outsideTables_ = 1;
            hb_blob_destroy(t);
        }
        if (outsideTables_ == 0 && !kernPairGlyphs()) outsideTables_ = 1;
    }
    if (outsideTables_ == 1) return false;
    for (char32_t c : text)
        if (!plainCharacter(c)) return false;
    hb_segment_properties_t props;
    hb_buffer_get_segment_properties(buf, &props);
    PlanGlyphs* plan = nullptr;
    for (const auto& p : plans_)
        if (p->script == props.script && p->language == props.language && p->kerning == kerning) plan = p.get();
    if (!plan) {
        if (plans_.size() >= 64) return false;  // a text of many scripts and languages: HarfBuzz decides
        hb_feature_t features[8];
        shapingFeatures(features, kerning);
        hb_shape_plan_t* sp = hb_shape_plan_create_cached(hbFace_, &props, features, 8, nullptr);
        auto made = std::make_unique<PlanGlyphs>();
        made->script = props.script;
        made->language = props.language;
        made->kerning = kerning;
        for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
            hb_set_t* lookups = hb_set_create();
            hb_ot_shape_plan_collect_lookups(sp, table, lookups);
            hb_codepoint_t l = HB_SET_VALUE_INVALID;
            while (hb_set_next(lookups, &l)) {
                hb_set_t* before = hb_set_create();
                hb_set_t* input = hb_set_create();
                hb_set_t* after = hb_set_create();
                hb_set_t* output = hb_set_create();
                hb_ot_layout_lookup_collect_glyphs(hbFace_, table, l, before, input, after, output);
                for (hb_set_t* s : {before, input, after, output}) {
                    hb_set_union(made->glyphs, s);
                    hb_set_destroy(s);
                }
            }
            hb_set_destroy(lookups);
        }
        hb_shape_plan_destroy(sp);
        for (uint32_t g : kernGlyphs_) hb_set_add(made->glyphs, g);
        plans_.push_back(std::move(made));
        plan = plans_.back().get();
    }
    for (const Shaped& g : nominal)
        if (g.gid != 0 && hb_set_has(plan->glyphs, g.gid)) return false;
    return true;
}

std::vector<FontFace::Shaped> FontFace::shapeNow(std::u32string_view text, bool kerning, bool vertical) const
{
    std::vector<Shaped> out(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out[i].gid = glyph(text[i]);
        out[i].advance = vertical ? verticalAdvance(out[i].gid) : advance(out[i].gid);
    }
    // Kerning works on pairs: a single horizontal character (the barcode
    // digits are drawn one run each) needs no shaping.
    if ((!kerning && !vertical) || text.empty() || (!vertical && text.size() == 1)) return out;

    // HarfBuzz applies the pairs and the vertical forms; ligatures and
    // contextual forms are switched off so that glyphs stay one per character.
    if (!buffer_) buffer_ = hb_buffer_create();
    hb_buffer_t* buf = buffer_;
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_set_direction(buf, vertical ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
    if (!vertical && untouched(buf, kerning, out, text)) return out;
    std::array<hb_feature_t, 8> features;
    shapingFeatures(features.data(), kerning);
    hb_shape(hbFont_, buf, features.data(), 8);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    bool oneToOne = n == text.size();
    for (unsigned i = 0; oneToOne && i < n; ++i) oneToOne = info[i].cluster == i;
    if (oneToOne)
        for (unsigned i = 0; i < n; ++i) {
            if (out[i].gid == 0) continue;  // keep missing characters visible as such
            out[i].gid = info[i].codepoint;
            out[i].advance = (vertical ? -pos[i].y_advance : pos[i].x_advance) * unitsToThousandths_;
            if (vertical && out[i].advance <= 0) out[i].advance = verticalAdvance(out[i].gid);
        }
    return out;
}

}  // namespace pdflib
