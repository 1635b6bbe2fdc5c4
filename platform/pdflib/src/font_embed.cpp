/*
 * Turns the glyphs a document used into the PDF objects of one embedded Type0 font.
 * buildEmbeddedFont drives it: it gets a subset from makeSubset, either directly or through a
 * SubsetKeeper, then writes font file, descriptor, widths, code maps and the Type0 dictionary
 * around it. The codes of FontUsage, glyph ids of the original face, key all the tables, and
 * oldToNew leads from them to the subset's own ids. Keepers of several writers meet at the face's
 * SubsetShelf, whose mutex guards its entries but is not held while a subset is cut.
 */
#include "font_embed.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace pdflib {

namespace {

// Rounds to a whole number. A value such as -0.4 rounds to negative zero, which would print as
// "-0", so zero is replaced by a plain 0.0.
std::string num(double v)
{
    char buf[32];
    double r = std::round(v);
    std::snprintf(buf, sizeof buf, "%.0f", r == 0 ? 0.0 : r);
    return buf;
}

// Keeps the low 16 bits only, so the result has exactly four digits; larger characters must be
// split into surrogates first, as utf16beHex does.
std::string hex4(uint32_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

// Characters from U+10000 up become a surrogate pair: U+1F600 leaves 0xF600, whose top bits 0x3D
// give D83D and low ten bits 0x200 give DE00. An empty text yields the replacement character, so
// an entry still has a destination.
std::string utf16beHex(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c >= 0x10000) {
            char32_t v = c - 0x10000;
            out += hex4(0xD800 + (v >> 10));
            out += hex4(0xDC00 + (v & 0x3FF));
        } else {
            out += hex4(c);
        }
    }
    return out.empty() ? "FFFD" : out;
}

}  // namespace

// On false, codePoints is left untouched and the caller must fall back to glyph ids. Usage with no
// glyph besides .notdef also ends in false, as there is no character to hand over.
bool subsetByCodePoints(const FontFace& face, const FontUsage& usage, std::vector<uint32_t>* codePoints)
{
    const FontFace::CmapByGlyph& cmap = face.cmapByGlyph();
    std::vector<uint32_t> found;
    for (const auto& [code, text] : usage.glyphs) {
        // Codes past the face's glyphs are characters it lacks, drawn as .notdef.
        if (code == 0 || code >= face.numGlyphs()) continue;
        if (cmap.variant[code]) return false;
        // The pairs must be sorted by glyph, then character: pairing the code with character 0
        // lands on the glyph's first entry, and the loop below then collects all its characters.
        auto at = std::lower_bound(cmap.pairs.begin(), cmap.pairs.end(), std::make_pair(code, char32_t(0)));
        if (at == cmap.pairs.end() || at->first != code) return false;
        for (; at != cmap.pairs.end() && at->first == code; ++at) found.push_back(at->second);
    }
    if (found.empty()) return false;
    if (codePoints) *codePoints = std::move(found);
    return true;
}

FontSubset makeSubset(const FontFace& face, const FontUsage& usage, SubsetInput how)
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) throw std::runtime_error("font subsetting failed");
    std::vector<uint32_t> codePoints;
    if (how == SubsetInput::Best && subsetByCodePoints(face, usage, &codePoints)) {
        hb_set_t* unicodes = hb_subset_input_unicode_set(input);
        for (uint32_t cp : codePoints) hb_set_add(unicodes, cp);
    } else {
        hb_set_t* gids = hb_subset_input_glyph_set(input);
        hb_set_add(gids, 0);
        for (const auto& [gid, text] : usage.glyphs)
            if (gid < face.numGlyphs()) hb_set_add(gids, gid);
    }
    // Layout tables are of no use to a PDF reader and pull in glyphs of their own.
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx", "feat", "DSIG",
                            "vhea", "vmtx", "VORG", "hdmx", "LTSH", "VDMX", "COLR", "CPAL", "SVG ", "sbix",
                            "CBDT", "CBLC", "EBDT", "EBLC", "EBSC"})
        hb_set_add(drop, hb_tag_from_string(tag, 4));
    unsigned flags = HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_NOTDEF_OUTLINE;
    // CFF fonts get no /CIDToGIDMap in buildEmbeddedFont, so their glyph ids must survive
    // subsetting for the codes to find the right outlines.
    if (face.isCff()) flags |= HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_DESUBROUTINIZE;
    hb_subset_input_set_flags(input, flags);

    hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face.hbFace(), input);
    hb_subset_input_destroy(input);
    if (!plan) throw std::runtime_error("font subsetting failed for '" + face.path() + "'");
    FontSubset out;
    const hb_map_t* map = hb_subset_plan_old_to_new_glyph_mapping(plan);
    for (const auto& [gid, text] : usage.glyphs) {
        // Looked up by the glyph the face gives for the code, but stored under the code itself,
        // which is what the content streams contain. A glyph missing from the plan gets no entry.
        hb_codepoint_t n = hb_map_get(map, face.glyphOfCode(gid));
        if (n != HB_MAP_VALUE_INVALID) out.oldToNew[gid] = n;
    }
    hb_face_t* sub = hb_subset_plan_execute_or_fail(plan);
    hb_subset_plan_destroy(plan);
    if (!sub) throw std::runtime_error("font subsetting failed for '" + face.path() + "'");
    hb_blob_t* blob = hb_face_reference_blob(sub);
    unsigned len = 0;
    const char* data = hb_blob_get_data(blob, &len);
    // Copies the bytes, since the data belongs to the blob released next.
    out.data.assign(data, len);
    hb_blob_destroy(blob);
    hb_face_destroy(sub);
    if (out.data.empty()) throw std::runtime_error("font subsetting failed for '" + face.path() + "'");
    return out;
}

// The reference stays valid until this keeper is asked for other codes of the same face and
// direction, or is destroyed. Faces are told apart by address, so a face must outlive its entry
// here.
const FontSubset& SubsetKeeper::subset(const FontFace& face, const FontUsage& usage)
{
    Kept& k = kept_[{&face, usage.vertical}];
    auto sameCodes = [&usage](const std::vector<uint32_t>& codes) {
        return codes.size() == usage.glyphs.size() &&
               std::equal(codes.begin(), codes.end(), usage.glyphs.begin(),
                          [](uint32_t code, const auto& used) { return code == used.first; });
    };
    // The quick path takes no lock, as it touches only this keeper's own state. Texts are not
    // compared, since they don't alter the font program.
    if (k.subset && sameCodes(k.codes)) return *k.subset;
    // Let go of the last one first: a subset that fails keeps nothing.
    k = Kept{};
    std::vector<uint32_t> codes;
    codes.reserve(usage.glyphs.size());
    for (const auto& [code, text] : usage.glyphs) codes.push_back(code);
    // The subset is the face's and the codes' alone (a code past the face's
    // glyphs is .notdef whichever character it stands for in this writer),
    // so one made for another writer is the same font program.
    SubsetShelf& shelf = face.subsetShelf();
    std::unique_lock<std::mutex> hold(shelf.lock);
    for (;;) {
        auto found = shelf.entries.end();
        for (auto e = shelf.entries.begin(); e != shelf.entries.end();) {
            // An entry in the making has an empty weak pointer, which also counts as expired; the
            // making test keeps it from being erased under its maker.
            if (!e->making && e->made.expired()) {
                e = shelf.entries.erase(e);
                continue;
            }
            if (e->vertical == usage.vertical && e->codes == codes) found = e;
            ++e;
        }
        if (found == shelf.entries.end()) break;
        if (!found->making) {
            // Can still come back null: a keeper drops its subset without holding the shelf's
            // lock, so the last owner may have let go since the scan. A new one is then made.
            k.subset = found->made.lock();
            if (k.subset) {
                k.codes = std::move(codes);
                return *k.subset;
            }
            break;
        }
        // Another writer is making it: it is ready in milliseconds.
        shelf.done.wait(hold);
    }
    // Added under the same lock as the scan, so no second writer starts on the same codes. The
    // list iterator stays valid while others add or erase entries.
    auto mine = shelf.entries.insert(shelf.entries.end(), SubsetShelf::Entry{usage.vertical, codes, {}, true});
    hold.unlock();
    std::shared_ptr<const FontSubset> made;
    try {
        made = std::make_shared<const FontSubset>(makeSubset(face, usage));
    } catch (...) {
        // Waiters must be woken on failure too. They scan again, find no entry, and one of them
        // tries the subset itself.
        hold.lock();
        shelf.entries.erase(mine);
        shelf.done.notify_all();
        throw;
    }
    hold.lock();
    // The local shared pointer keeps the subset alive until it moves into the keeper, so a woken
    // waiter can lock the weak one.
    mine->made = made;
    mine->making = false;
    shelf.done.notify_all();
    hold.unlock();
    k.codes = std::move(codes);
    k.subset = std::move(made);
    return *k.subset;
}

// A run continues while the code equals next. Widths 5:500, 6:250, 9:600 give "[5 [500 250] 9
// [600]]": 6 follows 5, but 9 is not 7, so the bracket closes and a new run opens. An empty map
// gives "[]".
std::string cidWidths(const std::map<uint32_t, double>& widths)
{
    std::string out = "[";
    uint32_t next = 0;
    bool open = false;
    for (const auto& [cid, w] : widths) {
        if (!open || cid != next) {
            if (open) out += "]";
            out += (out.size() > 1 ? " " : "") + std::to_string(cid) + " [";
            open = true;
        } else {
            out += " ";
        }
        out += num(w);
        next = cid + 1;
    }
    if (open) out += "]";
    return out + "]";
}

std::string toUnicodeCMap(const std::map<uint32_t, std::u32string>& glyphs)
{
    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<uint32_t, const std::u32string*>> entries;
    for (const auto& [gid, text] : glyphs) entries.emplace_back(gid, &text);
    // A bfchar section may hold at most 100 entries, so 250 glyphs are written as sections of 100,
    // 100 and 50.
    for (size_t i = 0; i < entries.size(); i += 100) {
        size_t n = std::min<size_t>(100, entries.size() - i);
        out += std::to_string(n) + " beginbfchar\n";
        for (size_t j = i; j < i + n; ++j)
            out += "<" + hex4(entries[j].first) + "> <" + utf16beHex(*entries[j].second) + ">\n";
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// Hashes path, face index, direction and the codes in ascending order, so equal input gives an
// equal tag. The texts don't take part.
std::string subsetTag(const FontFace& face, const FontUsage& usage)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (char c : face.path()) mix(static_cast<unsigned char>(c));
    mix(static_cast<uint64_t>(face.faceIndex()));
    mix(usage.vertical ? 1 : 0);
    for (const auto& [gid, text] : usage.glyphs) mix(gid);
    std::string tag;
    // Takes base-26 digits, lowest first: a hash of 28 would give C, B, then four As.
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + h % 26);
        h /= 26;
    }
    return tag;
}

std::vector<PdfObjectText> buildEmbeddedFont(const FontFace& face, const FontUsage& usage,
                                             const FontObjectNumbers& nums, SubsetKeeper* keeper)
{
    FontSubset own;
    if (!keeper) own = makeSubset(face, usage);
    // Binds without copying, to the keeper's subset or to own, which is declared outside the
    // condition so that it lives to the end of the function.
    const FontSubset& subset = keeper ? keeper->subset(face, usage) : own;
    const FontMetrics& m = face.metrics();
    const std::string baseFont = subsetTag(face, usage) + "+" + face.postscriptName();
    const bool cff = face.isCff();
    std::vector<PdfObjectText> objs;

    PdfObjectText file;
    file.num = nums.fontFile;
    file.isStream = true;
    file.dict = cff ? "/Subtype /OpenType" : "/Length1 " + std::to_string(subset.data.size());
    file.data = subset.data;
    objs.push_back(std::move(file));

    int flags = 4;  // symbolic: glyphs are addressed by id, not by a standard encoding
    if (m.fixedPitch) flags |= 1;
    if (m.italic || m.italicAngle != 0) flags |= 64;
    PdfObjectText desc;
    desc.num = nums.descriptor;
    desc.dict = "<< /Type /FontDescriptor /FontName /" + baseFont + " /Flags " + std::to_string(flags) +
                " /FontBBox [" + num(m.bbox[0]) + " " + num(m.bbox[1]) + " " + num(m.bbox[2]) + " " +
                num(m.bbox[3]) + "] /ItalicAngle " + num(m.italicAngle) + " /Ascent " + num(m.ascender) +
                " /Descent " + num(m.descender) + " /CapHeight " + num(m.capHeight) + " /XHeight " +
                num(m.xHeight) + " /StemV " + (m.bold ? "120" : "80") + (cff ? " /FontFile3 " : " /FontFile2 ") +
                std::to_string(nums.fontFile) + " 0 R >>";
    objs.push_back(std::move(desc));

    std::map<uint32_t, double> widths;
    // Keyed by the original codes, which are the CIDs here, not by the subset's glyph ids.
    for (const auto& [gid, text] : usage.glyphs) widths[gid] = face.advance(gid);
    std::string cid = "<< /Type /Font /Subtype /" + std::string(cff ? "CIDFontType0" : "CIDFontType2") +
                      " /BaseFont /" + baseFont +
                      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                      " /FontDescriptor " + std::to_string(nums.descriptor) + " 0 R /DW 1000 /W " +
                      cidWidths(widths);
    if (usage.vertical) {
        // Each code gets its downward advance, negated, then the x and y of its vertical origin, x
        // being half the width. Advance 1000, width 500 and origin 880 for code 7 give "7 [-1000
        // 250 880]".
        std::string w2 = "[";
        for (const auto& [gid, text] : usage.glyphs)
            w2 += std::to_string(gid) + " [" + num(-face.verticalAdvance(gid)) + " " + num(face.advance(gid) / 2) +
                  " " + num(face.verticalOriginY(gid)) + "] ";
        cid += " /DW2 [" + num(m.ascender) + " -1000] /W2 " + w2 + "]";
    }
    if (!cff) cid += " /CIDToGIDMap " + std::to_string(nums.cidToGid) + " 0 R";
    cid += " >>";
    objs.push_back({nums.cidFont, false, std::move(cid), {}});

    if (!cff) {
        PdfObjectText map;
        map.num = nums.cidToGid;
        map.isStream = true;
        uint32_t maxCid = usage.glyphs.empty() ? 0 : usage.glyphs.rbegin()->first;
        // Two bytes per CID up to the highest used. Codes without an entry in oldToNew stay zero
        // and so show .notdef.
        map.data.assign(2 * (static_cast<size_t>(maxCid) + 1), '\0');
        for (const auto& [oldGid, newGid] : subset.oldToNew) {
            // High byte first: code 5 with new id 258 puts 1 at offset 10 and 2 at offset 11. The
            // keys come from the same codes as maxCid, so writes stay inside the map.
            map.data[2 * oldGid] = static_cast<char>(newGid >> 8);
            map.data[2 * oldGid + 1] = static_cast<char>(newGid & 0xFF);
        }
        objs.push_back(std::move(map));
    }

    PdfObjectText uni;
    uni.num = nums.toUnicode;
    uni.isStream = true;
    uni.data = toUnicodeCMap(usage.glyphs);
    objs.push_back(std::move(uni));

    objs.push_back({nums.type0, false,
                    "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseFont + " /Encoding /" +
                        (usage.vertical ? "Identity-V" : "Identity-H") + " /DescendantFonts [" +
                        std::to_string(nums.cidFont) + " 0 R] /ToUnicode " + std::to_string(nums.toUnicode) +
                        " 0 R >>",
                    {}});
    return objs;
}

}  // namespace pdflib
