// A face's kept answers (cmap look-ups, shaped texts) give what a face that
// has kept nothing gives, in every order of asking.
#include <gtest/gtest.h>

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

}  // namespace
