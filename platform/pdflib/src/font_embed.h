#pragma once
// Embedding the glyphs a document used: a subset of the face made with
// HarfBuzz's subsetter and the dictionaries of a Type0 font with Identity-H
// (or Identity-V) codes. Codes are the glyph ids of the original face, so the
// content streams can be written before the subset is made: TrueType subsets
// carry a /CIDToGIDMap from those codes to the subset's glyph ids; CFF
// subsets keep the original glyph ids (a non-CID-keyed CFF takes CIDs as
// glyph ids).
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "font_face.h"

namespace pdflib {

struct FontUsage {
    std::map<uint32_t, std::u32string> glyphs;  // glyph id -> the text it stands for
    bool vertical = false;
};

// Object numbers of one embedded font; type0 is handed out when the font is
// first used in a document, the rest when the document ends.
struct FontObjectNumbers {
    int type0 = 0, cidFont = 0, descriptor = 0, fontFile = 0, toUnicode = 0, cidToGid = 0;
};

// One object to write: a plain dictionary (isStream false) or a stream's
// dictionary entries and data.
struct PdfObjectText {
    int num = 0;
    bool isStream = false;
    std::string dict;   // whole body, or the stream dictionary's own entries
    std::string data;   // stream data (unfiltered)
};

// A subset font program and the glyph id each used code has in it.
struct FontSubset {
    std::string data;
    std::map<uint32_t, uint32_t> oldToNew;
};

// The glyphs of `usage` (and .notdef) cut out of `face` by HarfBuzz's
// subsetter. Throws std::runtime_error when the subsetter fails.
// Given glyph ids, the subsetter reads the face's whole cmap for every
// subset, to keep the characters of those glyphs (7 of the 10 ms of a
// subset of a CJK face); given their characters it reads only theirs, and
// makes the same font program, byte for byte, where that holds (see
// subsetByCodePoints). `GlyphIds` always hands it glyph ids.
enum class SubsetInput { Best, GlyphIds };
FontSubset makeSubset(const FontFace& face, const FontUsage& usage, SubsetInput how = SubsetInput::Best);
// Whether the characters stand in for the glyph ids of `usage`: every
// glyph is the cmap's glyph of a character and none is a variation
// sequence's (the subsetter keeps a sequence for a glyph it was given, but
// not for a character it was not); the characters are then all those the
// cmap maps to the glyphs, which the subsetter keeps for them either way.
bool subsetByCodePoints(const FontFace& face, const FontUsage& usage, std::vector<uint32_t>* codePoints = nullptr);

// The last subset a writer made of each face, in each direction, for its
// next document: the documents of one job mostly use the same glyphs of a
// face (a label's fixed texts, its digits), and cutting a subset out of a
// large face takes milliseconds. Only the same codes of the same face find a
// kept subset; a document with other glyphs gets a subset of its own, which
// is kept in place of the last. The writers of a process that use the same
// face share what they keep (the face's SubsetShelf): a subset another
// writer holds is taken, and one another writer is making is waited for, so
// the workers of a job that end their first documents together make one
// subset between them, not one each at once. Lives with the writer's faces.
class SubsetKeeper {
public:
    const FontSubset& subset(const FontFace& face, const FontUsage& usage);

private:
    struct Kept {
        std::vector<uint32_t> codes;
        std::shared_ptr<const FontSubset> subset;
    };
    std::map<std::pair<const FontFace*, bool>, Kept> kept_;
};

// The subsets of one face that writers hold or are making: each entry is a
// writer's kept subset (alive while a writer keeps it) or one in the making.
struct SubsetShelf {
    struct Entry {
        bool vertical = false;
        std::vector<uint32_t> codes;
        std::weak_ptr<const FontSubset> made;
        bool making = false;
    };
    std::mutex lock;
    std::condition_variable done;  // an entry stopped making
    std::list<Entry> entries;
};

// The subset font program and the object texts for `usage`, the subset
// taken from `keeper` when one is given. Throws std::runtime_error when the
// subsetter fails.
std::vector<PdfObjectText> buildEmbeddedFont(const FontFace& face, const FontUsage& usage,
                                             const FontObjectNumbers& nums, SubsetKeeper* keeper = nullptr);

// "/W" array entries for glyph widths in thousandths of an em, runs of
// consecutive codes grouped: "[3 [278 556] 10 [600]]".
std::string cidWidths(const std::map<uint32_t, double>& widths);
// A ToUnicode CMap mapping 2-byte codes to UTF-16BE.
std::string toUnicodeCMap(const std::map<uint32_t, std::u32string>& glyphs);
// Six capital letters for the subset's name, from the glyph set.
std::string subsetTag(const FontFace& face, const FontUsage& usage);

}  // namespace pdflib
