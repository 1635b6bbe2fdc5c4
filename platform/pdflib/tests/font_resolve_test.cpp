// Finding font files: resources, search paths, platform folders, families;
// and the font dictionaries' pieces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "testsupport/scratch.h"
#include "font_embed.h"
#include "font_face.h"
#include "font_resolve.h"

using namespace pdflib;
namespace fs = std::filesystem;

namespace {

std::string baseName(const std::string& p) { return fs::path(p).filename().string(); }

}  // namespace

TEST(FontResolve, NamesCarryVerticalWritingAndCollectionFaces)
{
    struct Row {
        const char* text;
        const char* name;
        bool vertical;
        int face;
    } rows[] = {
        {"font0", "font0", false, 0},
        {"font3:1", "font3", false, 1},
        {"@font2:0", "font2", true, 0},
        {" @SimSun ", "SimSun", true, 0},
        {"C:\\WINDOWS\\Fonts\\simsun.ttc", "C:\\WINDOWS\\Fonts\\simsun.ttc", false, 0},  // a drive colon is no face
        {"a:b", "a:b", false, 0},
    };
    for (const Row& r : rows) {
        FontRequest q = parseFontName(r.text);
        EXPECT_EQ(q.name, r.name) << r.text;
        EXPECT_EQ(q.vertical, r.vertical) << r.text;
        EXPECT_EQ(q.face, r.face) << r.text;
    }
}

TEST(FontResolve, ResourcesFilesAndFamiliesFindTheirFiles)
{
    std::map<std::string, std::string> outlines = {{"font0", "wqy-microhei.ttc"},
                                                   {"Font1", "D:\\fonts\\DejaVuSans.ttf"},
                                                   {"font2", "nowhere.ttf"}};
    FontEnvironment env{&outlines, {}};
    // A resource by a base name, found in the platform folders; names ignore case.
    FontLocation a = locateFont(parseFontName("FONT0:1"), env, false, false);
    EXPECT_EQ(baseName(a.path), "wqy-microhei.ttc");
    EXPECT_EQ(a.face, 1);
    // A Windows path finds the installed file of that name.
    EXPECT_EQ(baseName(locateFont(parseFontName("font1"), env, false, false).path), "DejaVuSans.ttf");
    // A registered file that is not there.
    try {
        locateFont(parseFontName("font2"), env, false, false);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Couldn't open font file"), std::string::npos) << e.what();
    }
    // Families through fontconfig, with their own bold face where there is one.
    EXPECT_EQ(baseName(locateFont(parseFontName("DejaVu Sans"), env, false, false).path), "DejaVuSans.ttf");
    EXPECT_EQ(baseName(locateFont(parseFontName("DejaVu Sans"), env, true, false).path), "DejaVuSans-Bold.ttf");
    // Chinese family names that are not installed take a font that has Chinese.
    for (const char* fam : {"SimSun", "\xE5\xAE\x8B\xE4\xBD\x93" /* 宋体 */, "Microsoft YaHei"}) {
        FontLocation z = locateFont(parseFontName(fam), env, false, false);
        FontFace f(z.path, z.face);
        EXPECT_NE(f.glyph(U'\u4E2D'), 0u) << fam << " -> " << z.path;
    }
}

TEST(FontResolve, SearchPathFoldersComeBeforeThePlatformFolders)
{
    fs::path dir = testsupport::scratchFolder() / "fontdir";
    fs::create_directories(dir);
    FontLocation sys = locateFont(parseFontName("DejaVu Sans"), FontEnvironment{}, false, false);
    fs::copy_file(sys.path, dir / "Mine.ttf", fs::copy_options::overwrite_existing);
    std::string folder = dir.string() + "\\ ";  // as the job writes it: a trailing backslash and blank
    std::map<std::string, std::string> outlines = {{"font0", "Mine.ttf"}};
    FontEnvironment env{&outlines, {"/no/such/folder", folder}};
    EXPECT_EQ(locateFont(parseFontName("font0"), env, false, false).path, (dir / "Mine.ttf").string());
    EXPECT_EQ(findFontFile("Mine.ttf", {}), "");
}

TEST(FontFaces, LoadFailuresAndCollections)
{
    std::string wqy = findFontFile("wqy-microhei.ttc", {});
    ASSERT_FALSE(wqy.empty());
    FontFace f0(wqy, 0), f1(wqy, 1);
    EXPECT_NE(f0.postscriptName(), f1.postscriptName());  // two faces of one file
    EXPECT_FALSE(f0.isCff());
    FontFace cff(findFontFile("Cantarell-Regular.otf", {}), 0);
    EXPECT_TRUE(cff.isCff());
    for (auto [path, face] : {std::pair<std::string, int>{wqy, 7}, {"/no/such.ttf", 0}, {"/etc/hostname", 0}}) {
        try {
            FontFace bad(path, face);
            FAIL() << path << " loaded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("Couldn't open font file"), std::string::npos) << e.what();
        }
    }
}

TEST(FontDictionaries, WidthsAndUnicodeMap)
{
    EXPECT_EQ(cidWidths({{3, 278}, {4, 556.4}, {10, 600}}), "[3 [278 556] 10 [600]]");
    EXPECT_EQ(cidWidths({}), "[]");
    std::string cmap = toUnicodeCMap({{0x0102, U"A"}, {0x07AF, U"\u4E2D"}, {0x0200, U"\U0001F600"}});
    EXPECT_NE(cmap.find("3 beginbfchar"), std::string::npos);
    EXPECT_NE(cmap.find("<0102> <0041>"), std::string::npos);
    EXPECT_NE(cmap.find("<07AF> <4E2D>"), std::string::npos);
    EXPECT_NE(cmap.find("<0200> <D83DDE00>"), std::string::npos);  // beyond the BMP: a surrogate pair
    // More than 100 entries go into several blocks, as CMap readers require.
    std::map<uint32_t, std::u32string> many;
    for (uint32_t i = 0; i < 150; ++i) many[i] = std::u32string(1, U'a');
    std::string big = toUnicodeCMap(many);
    EXPECT_NE(big.find("100 beginbfchar"), std::string::npos);
    EXPECT_NE(big.find("50 beginbfchar"), std::string::npos);
}
