// Subsets made from a text's characters are the font programs the glyph
// ids give, byte for byte; where they would not be, the glyph ids are used.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "font_embed.h"
#include "font_face.h"
#include "testsupport/tool_run.h"

using namespace pdflib;

namespace {

struct FaceFile {
    std::string path;
    int index = 0;
};

// The file and face index fontconfig gives for a family.
FaceFile faceOf(const char* family)
{
    const std::string out = testsupport::runTool({"fc-match", "-f", "%{file}\n%{index}", family}).output;
    const size_t nl = out.find('\n');
    if (nl == std::string::npos) return {};
    return {out.substr(0, nl), std::stoi(out.substr(nl + 1))};
}

FontUsage usageOf(const FontFace& face, const std::u32string& text)
{
    FontUsage u;
    for (char32_t c : text) {
        const uint32_t g = face.glyph(c);
        u.glyphs[g ? g : face.missingCode(c)] = std::u32string(1, c);
    }
    return u;
}

void expectSameSubset(const FontFace& face, const FontUsage& usage, const std::string& what)
{
    const FontSubset best = makeSubset(face, usage), byGlyph = makeSubset(face, usage, SubsetInput::GlyphIds);
    EXPECT_EQ(best.data.size(), byGlyph.data.size()) << what;
    EXPECT_TRUE(best.data == byGlyph.data) << what;
    EXPECT_EQ(best.oldToNew, byGlyph.oldToNew) << what;
}

}  // namespace

TEST(FontSubset, CharactersMakeTheFontProgramTheGlyphIdsMake)
{
    // 产品 批号 and digits; a Kangxi radical drawn with the glyph of the
    // ideograph it looks like (one glyph, two characters); a character the
    // face lacks.
    const std::u32string label = U"产品123 批号 B000456";
    const std::u32string shared = U"\u2F00\u4E00\u2F08\u4EBA";
    struct Case {
        const char* family;
        std::u32string text;
    } cases[] = {
        {"Noto Serif CJK SC", label},
        {"Noto Serif CJK SC", shared},
        {"Noto Serif CJK SC", U"产品\U0001F600"},
        {"Noto Sans CJK SC", label},
        {"AR PL UMing CN", label},
        {"Liberation Sans", U"B000123 Tavik (label) \u00E9\u00DF"},
    };
    for (const Case& c : cases) {
        const FaceFile file = faceOf(c.family);
        ASSERT_FALSE(file.path.empty()) << c.family;
        const FontFace face(file.path, file.index);
        const FontUsage usage = usageOf(face, c.text);
        EXPECT_TRUE(subsetByCodePoints(face, usage)) << c.family;
        expectSameSubset(face, usage, c.family);
    }
    // Glyphs drawn from all of each face's characters, a few hundred at a time.
    std::mt19937 pick(49);
    for (const char* family : {"Noto Serif CJK SC", "AR PL UMing CN", "Liberation Sans"}) {
        const FaceFile file = faceOf(family);
        const FontFace face(file.path, file.index);
        const auto& pairs = face.cmapByGlyph().pairs;
        ASSERT_FALSE(pairs.empty()) << family;
        for (int round = 0; round < 3; ++round) {
            FontUsage usage;
            for (int i = 0; i < 300; ++i) {
                const auto& [g, cp] = pairs[pick() % pairs.size()];
                if (!face.cmapByGlyph().variant[g]) usage.glyphs[g] = std::u32string(1, cp);
            }
            EXPECT_TRUE(subsetByCodePoints(face, usage)) << family;
            expectSameSubset(face, usage, std::string(family) + " round " + std::to_string(round));
        }
    }
}

TEST(FontSubset, GlyphsNoCharacterStandsForAloneAreGivenByTheirIds)
{
    const FaceFile file = faceOf("Noto Serif CJK SC");
    const FontFace face(file.path, file.index);
    // Vertical forms: the brackets' are the glyphs of their vertical
    // presentation forms (U+FE35, U+FE36), characters of their own; the
    // prolonged sound mark's has no character.
    for (const std::u32string text : {U"（产品）", U"产品ー"}) {
        FontUsage vertical;
        vertical.vertical = true;
        const auto shaped = face.shape(text, false, true);
        for (size_t i = 0; i < shaped.size(); ++i) vertical.glyphs[shaped[i].gid] = text.substr(i, 1);
        EXPECT_EQ(subsetByCodePoints(face, vertical), text[0] == U'（');
        expectSameSubset(face, vertical, "vertical forms");
    }

    // A glyph that a character maps to and that a variation sequence of
    // another character maps to as well: given the glyph, the subset keeps
    // the sequence; given the character alone, it would not.
    const FontFace::CmapByGlyph& cmap = face.cmapByGlyph();
    const auto variant = std::find_if(cmap.pairs.begin(), cmap.pairs.end(),
                                      [&](const auto& p) { return cmap.variant[p.first]; });
    ASSERT_NE(variant, cmap.pairs.end()) << "the face has ideographic variation sequences";
    FontUsage withVariant = usageOf(face, U"产品");
    withVariant.glyphs[variant->first] = std::u32string(1, variant->second);
    EXPECT_FALSE(subsetByCodePoints(face, withVariant));
    expectSameSubset(face, withVariant, "a variation sequence's glyph");

    // Only characters the face lacks: nothing but .notdef to keep.
    FontUsage missing = usageOf(face, U"\U0001F600");
    EXPECT_FALSE(subsetByCodePoints(face, missing));
    expectSameSubset(face, missing, "missing characters");
}

// The writers of a process share the subsets they keep: the workers of a job
// end their first documents together, and each making its own subset of a
// CJK face at once was the largest part of the job's peak memory.
TEST(FontSubset, WritersOfTheProcessShareTheSubsetsTheyKeep)
{
    const FaceFile file = faceOf("Noto Serif CJK SC");
    // Each writer has a face object and a keeper of its own.
    const FontFace faceA(file.path, file.index), faceB(file.path, file.index);
    SubsetKeeper keeperA, keeperB;
    const FontUsage label = usageOf(faceA, U"产品批次0123456789");
    const FontSubset alone = makeSubset(faceA, label);

    const FontSubset& a = keeperA.subset(faceA, label);
    const FontSubset& b = keeperB.subset(faceB, label);
    EXPECT_EQ(&a, &b) << "one subset for both writers";
    EXPECT_TRUE(a.data == alone.data);
    EXPECT_EQ(a.oldToNew, alone.oldToNew);

    // Other glyphs in one writer: its own subset, the other keeps its own.
    const FontUsage other = usageOf(faceB, U"产品批次");
    const FontSubset& b2 = keeperB.subset(faceB, other);
    EXPECT_NE(&b2, &a);
    EXPECT_TRUE(b2.data == makeSubset(faceB, other).data);
    EXPECT_EQ(&keeperA.subset(faceA, label), &a);
    // The vertical forms are kept apart from the horizontal ones.
    FontUsage vertical = label;
    vertical.vertical = true;
    EXPECT_NE(&keeperA.subset(faceA, vertical), &a);

    // A character the face lacks is .notdef whatever it is, so two writers
    // whose first missing characters differ share the subset too.
    const FontFace faceC(file.path, file.index), faceD(file.path, file.index);
    SubsetKeeper keeperC, keeperD;
    const FontUsage missingC = usageOf(faceC, U"产\U0001F600"), missingD = usageOf(faceD, U"产\U0001F601");
    const FontSubset& c = keeperC.subset(faceC, missingC);
    EXPECT_EQ(&keeperD.subset(faceD, missingD), &c);
    EXPECT_TRUE(c.data == makeSubset(faceD, missingD).data);
}

TEST(FontSubset, WritersAskingAtOnceGetOneSubsetMadeOnce)
{
    const FaceFile file = faceOf("Noto Serif CJK SC");
    const FontFace first(file.path, file.index);
    const FontUsage label = usageOf(first, U"产品批号年月日0123456789");
    const FontSubset alone = makeSubset(first, label);
    constexpr int writers = 8;
    std::vector<std::unique_ptr<FontFace>> faces;
    std::vector<SubsetKeeper> keepers(writers);
    for (int i = 0; i < writers; ++i) faces.push_back(std::make_unique<FontFace>(file.path, file.index));
    std::vector<const FontSubset*> got(writers, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i)
        threads.emplace_back([&, i] { got[size_t(i)] = &keepers[size_t(i)].subset(*faces[size_t(i)], label); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < writers; ++i) {
        EXPECT_EQ(got[size_t(i)], got[0]) << "writer " << i;
        EXPECT_TRUE(got[size_t(i)]->data == alone.data) << "writer " << i;
    }
}
