// A face's kept answers (cmap look-ups, shaped texts) give what a face that
// has kept nothing gives, in every order of asking.
#include <gtest/gtest.h>

#include <hb.h>

#include <string>

#include "font_face.h"
#include "testsupport/tool_run.h"

using pdflib::FontFace;

namespace {

std::string fontFile(const char* family)
{
    return testsupport::runTool({"fc-match", "-f", "%{file}", family}).output;
}

bool same(const std::vector<FontFace::Shaped>& a, const std::vector<FontFace::Shaped>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].gid != b[i].gid || a[i].advance != b[i].advance) return false;
    return true;
}

TEST(FontFace, KeptAnswersAreTheFreshOnes)
{
    for (const char* family : {"DejaVu Sans", "Droid Sans Fallback"}) {
        const std::string path = fontFile(family);
        ASSERT_FALSE(path.empty()) << family;
        FontFace kept(path, 0);
        // Code points that share a slot of the cmap's memory, and one the
        // face lacks, asked in turn.
        const char32_t cps[] = {U'A', U'A' + 512, U'A' + 1024, U'产', U'产' + 512, U'\U0001F600', U'A', U'产'};
        for (int round = 0; round < 3; ++round)
            for (char32_t cp : cps) EXPECT_EQ(kept.glyph(cp), FontFace(path, 0).glyph(cp)) << family << " U+" << std::hex << unsigned(cp);

        // Texts shaped once, twice and more (kept from the second time on),
        // with kerning pairs, vertical forms and characters the face lacks.
        const std::u32string texts[] = {U"AVAV", U"产品123", U"批次 B000123", U"To.Wa", U"A\U0001F600V", U"（产品）"};
        for (bool vertical : {false, true})
            for (int round = 0; round < 3; ++round)
                for (const std::u32string& t : texts) {
                    FontFace fresh(path, 0);
                    EXPECT_TRUE(same(kept.shape(t, true, vertical), fresh.shape(t, true, vertical)))
                        << family << " round " << round << (vertical ? " vertical" : "");
                }
    }
}

TEST(FontFace, KerningStillAppliesToAKeptText)
{
    FontFace face(fontFile("DejaVu Sans"), 0);
    double plain = 0;
    for (const auto& s : face.shape(U"AV", false, false)) plain += s.advance;
    for (int round = 0; round < 3; ++round) {
        double kerned = 0;
        for (const auto& s : face.shape(U"AV", true, false)) kerned += s.advance;
        EXPECT_LT(kerned, plain) << "round " << round;
    }
}


// What HarfBuzz itself makes of a horizontal kerned text, in the face's terms:
// glyph and advance per character, nominal where it does not map one to one
// or lacks the character.
std::vector<FontFace::Shaped> harfbuzz(const FontFace& face, std::u32string_view text, bool kerning)
{
    hb_font_t* font = hb_font_create(face.hbFace());
    const double k = 1000.0 / hb_face_get_upem(face.hbFace());
    std::vector<FontFace::Shaped> out;
    for (char32_t c : text) {
        hb_codepoint_t g = 0;
        if (!hb_font_get_nominal_glyph(font, c, &g)) g = 0;
        out.push_back({g, hb_font_get_glyph_h_advance(font, g) * k});
    }
    // Without kerning, and for one character, the face shapes nothing.
    if (!kerning || text.size() == 1) {
        hb_font_destroy(font);
        return out;
    }
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()), 0, int(text.size()));
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
    hb_feature_t f[8];
    const char* names[] = {"liga", "clig", "calt", "dlig", "rlig", "ccmp", "locl", "kern"};
    for (int i = 0; i < 8; ++i) {
        hb_feature_from_string(names[i], -1, &f[i]);
        f[i].value = i == 7 && kerning;
    }
    hb_shape(font, buf, f, 8);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    bool oneToOne = n == text.size();
    for (unsigned i = 0; oneToOne && i < n; ++i) oneToOne = info[i].cluster == i;
    if (oneToOne)
        for (unsigned i = 0; i < n; ++i)
            if (out[i].gid != 0) out[i] = {info[i].codepoint, pos[i].x_advance * k};
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    return out;
}

// Texts HarfBuzz is not asked about (no lookup of the font touches their
// glyphs) come out as HarfBuzz makes them, and so do those it is asked about.
TEST(FontFace, LinesShapeAsHarfBuzzShapesThem)
{
    std::vector<std::u32string> texts = {U"产品123", U"批次 B000123", U"AVAV To.Wa", U"123456", U"（产品）、。",
                                         U"ＡＢＣ１２３", U"fi ffl", U"Wo Ty", U"B000123", U"㐀㐁", U"e\u0301a", U"a\u00ADb"};
    // Random lines of the characters the shortcut takes, with a few others.
    const char32_t pool[] = {U'A', U'V', U'T', U'o', U'.', U'1', U'7', U' ', U'产', U'品', U'批', U'次', U'、',
                             U'（', U'）', U'Ｗ', U'\u3000', U'f', U'i', U'l', U'\u302A', U'\u00E9', U'\u200D'};
    unsigned seed = 12345;
    for (int i = 0; i < 300; ++i) {
        std::u32string t;
        for (int n = 2 + int(seed % 9); n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            t += pool[(seed >> 16) % (sizeof pool / sizeof pool[0])];
        }
        texts.push_back(t);
    }
    for (const char* family : {"DejaVu Sans", "Droid Sans Fallback", "WenQuanYi Micro Hei"}) {
        FontFace face(fontFile(family), 0);
        for (const std::u32string& t : texts)
            for (bool kerning : {true, false}) {
                auto want = harfbuzz(face, t, kerning);
                // Twice: shaped, then kept.
                for (int round = 0; round < 2; ++round) {
                    auto got = face.shape(t, kerning, false);
                    ASSERT_EQ(got.size(), want.size());
                    for (size_t i = 0; i < got.size(); ++i) {
                        EXPECT_EQ(got[i].gid, want[i].gid) << family << " character " << i;
                        EXPECT_EQ(got[i].advance, want[i].advance) << family << " character " << i;
                    }
                }
            }
    }
}

}  // namespace
