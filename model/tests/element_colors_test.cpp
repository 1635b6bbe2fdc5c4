/*
 * Checks how element colours travel from text to output: underscore-joined parts become fill and
 * stroke options, component arrays and screen colours. Three parts are RGB out of 255 (type 1);
 * four or more are CMYK in percent (type 2). Spot colours are looked up in an ini file and split
 * into name and tint. The random colouring tests shuffle a colour table and group dark modules
 * into patches of one colour, using guarded memory or oversized arguments to show that tables are
 * not overrun.
 */
#include "model/element_colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include <sys/mman.h>
#include <unistd.h>

#include "model/elements.h"
#include "testsupport/program_folder.h"
#include "vcl/vcl.h"

namespace {

TEST(ElementColors, ColourTextsAndFillOptions)
{
    EXPECT_EQ(cmyktext(0, 0, 0, 100), "0_0_0_100");
    EXPECT_EQ(rgbtext(255, 0, 0), "255_0_0");

    struct Row {
        const char* text;
        const char* option;
        int type;
    };
    // RGB parts are divided by 255 and CMYK parts by 100, written with up to 15 significant
    // digits: 128 / 255 gives 0.501960784313725.
    const Row rows[] = {
        {"255_255_255", "fillcolor={rgb 1 1 1}", 1},
        {"0_0_0_100", "fillcolor={cmyk 0 0 0 1}", 2},
        {"128_0_255", "fillcolor={rgb 0.501960784313725 0 1}", 1},
        {"1_0_0", "fillcolor={rgb 0.00392156862745098 0 0}", 1},
        {"15_30_45_60", "fillcolor={cmyk 0.15 0.3 0.45 0.6}", 2},
        {"10_20_30_40_50", "fillcolor={cmyk 0.1 0.2 0.3 0.4}", 2},  // first four parts
    };
    for (const Row& r : rows) {
        int type = 0;
        EXPECT_EQ(fillcoloroption(r.text, type), r.option) << r.text;
        EXPECT_EQ(type, r.type) << r.text;
    }
    // An empty text yields black but leaves type untouched, so a caller has to initialise it; 7 is
    // there to show that.
    int type = 7;
    EXPECT_EQ(fillcoloroption("", type), "fillcolor={rgb 0 0 0}");
    EXPECT_EQ(type, 7);
}

TEST(ElementColors, MalformedTextsRaise)
{
    int type = 0;
    float out[4];
    // Covers both kinds of bad text: too few parts ("1_2", "100") and parts that are not numbers.
    for (const char* bad : {"1_2", "100", "a_b_c", "0_0_x_100"}) {
        EXPECT_THROW(fillcoloroption(bad, type), EConvertError) << bad;
        EXPECT_THROW(colorcomponents(bad, out), EConvertError) << bad;
    }
}

TEST(ElementColors, StrokeOptionsAndScreenColours)
{
    // Without a colour text there is no stroke option, even though a screen colour is passed.
    EXPECT_EQ(strokecoloroption("", 1, clRed), "");
    // RGB outlines take the screen colour, not the text.
    EXPECT_EQ(strokecoloroption("0_0_0", 1, RGB(255, 0, 51)), "strokecolor={rgb 1 0 0.2}");
    // CMYK works the other way round: the text decides, and the black screen colour is ignored.
    EXPECT_EQ(strokecoloroption("0_100_0_0", 2, clBlack), "strokecolor={cmyk 0 1 0 0}");

    EXPECT_EQ(colortexttocolor("255_0_0"), clRed);
    EXPECT_EQ(colortexttocolor("0_100_100_0"), clRed);
    EXPECT_EQ(colortexttocolor("0_0_0_100"), clBlack);
    EXPECT_EQ(colortexttocolor("0_0_0_0"), clWhite);
}

TEST(ElementColors, ShapeColourComponents)
{
    hshape s;
    // The components lie between 0 and 1, so -1 marks an entry that was not written.
    float out[4] = {-1, -1, -1, -1};
    s.fcolor = "255_0_51";
    s.getcolor(out);
    EXPECT_EQ(s.fcolortype, 1);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 0.2f);
    // RGB has three components, yet the fourth is set to 0 and does not keep its old value.
    EXPECT_FLOAT_EQ(out[3], 0.0f);

    s.fcolor = "0_0_0_100";
    s.getcolor(out);
    EXPECT_EQ(s.fcolortype, 2);
    EXPECT_FLOAT_EQ(out[3], 1.0f);

    // No fill: nothing written, type kept.
    for (const char* none : {"", "0"}) {
        float fill[4] = {-1, -1, -1, -1};
        s.bcolor = none;
        // 9 is neither the RGB nor the CMYK type, so finding it again proves that the type was not
        // written.
        s.bcolortype = 9;
        EXPECT_EQ(s.getbcolor(fill), "");
        EXPECT_EQ(s.bcolortype, 9);
        EXPECT_FLOAT_EQ(fill[0], -1.0f);
    }
    float fill[4];
    s.bcolor = "50_0_0_0";
    // getbcolor returns an empty string with and without a fill; only the type and the components
    // tell the two apart.
    EXPECT_EQ(s.getbcolor(fill), "");
    EXPECT_EQ(s.bcolortype, 2);
    EXPECT_FLOAT_EQ(fill[0], 0.5f);
}

class SpotColours : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second entry has spaces around its equals sign, which must not end up in the key or
        // the value. The same kind of key under [OTHER] shows that only [color] is searched.
        ASSERT_TRUE(folder.writeBytes("spot.ini", "[color]\r\n0_100_100_0=PANTONE 185 C|1.0\r\n"
                                                  "100_0_0_0 = Cyan Spot|0.5\r\n[OTHER]\r\n0_0_0_100=Wrong|1\r\n"));
    }
    String ini() const { return String(folder.path("spot.ini")); }
    testsupport::ProgramFolder folder{false};
};

TEST_F(SpotColours, LookUpAndSplit)
{
    EXPECT_EQ(getspot("0_100_100_0", ini()), "PANTONE 185 C|1.0");
    EXPECT_EQ(getspot("100_0_0_0", ini()), "Cyan Spot|0.5");
    EXPECT_EQ(getspot("0_0_0_100", ini()), "0");  // in another section
    // "0" is the answer for a colour without an entry and for a missing file alike. splitspot
    // refuses "0", so a lookup result can be passed to it directly.
    EXPECT_EQ(getspot("1_2_3", ini()), "0");
    EXPECT_EQ(getspot("0_100_100_0", String(folder.path("missing.ini"))), "0");

    // The program folder's spot.ini.
    EXPECT_EQ(getspot("0_100_100_0"), "PANTONE 185 C|1.0");

    String name;
    double tint = 0;
    ASSERT_TRUE(splitspot("PANTONE 185 C|1.0", name, tint));
    EXPECT_EQ(name, "PANTONE 185 C");
    EXPECT_DOUBLE_EQ(tint, 1.0);
    EXPECT_FALSE(splitspot("A|B|0.25", name, tint));  // tint is not a number
    EXPECT_FALSE(splitspot("0", name, tint));
    EXPECT_FALSE(splitspot("NoTint", name, tint));
}

// The low byte is i, so all 256 colours differ, and none is 0, which leaves 0 free to mark entries
// that were not written.
TColor sourcecolor(int i) { return 0x010000 * (i + 1) + i; }

TEST(RandomColours, PermutationOfTheFirstColours)
{
    TColor source[256];
    for (int i = 0; i < 256; ++i)
        source[i] = sourcecolor(i);
    std::srand(7);
    TColor current[256] = {};
    frandomcolor(source, 16, current);
    // Multisets ignore the order but count duplicates, so a colour lost or drawn twice fails the
    // comparison.
    std::multiset<TColor> got(current, current + 16), want(source, source + 16);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(std::all_of(current + 16, current + 256, [](TColor c) { return c == 0; }));

    TColor one[256] = {};
    frandomcolor(source, 1, one);
    EXPECT_EQ(one[0], source[0]);
}

TEST(RandomColours, ReadsOnlyTheColoursItShuffles)
{
    // A table of 16 colours that ends right where an inaccessible page begins:
    // reading one entry past it faults.
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // Maps two adjacent pages; the second is then closed to all access, and the table is placed
    // against its start.
    char* mem = static_cast<char*>(::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(static_cast<void*>(mem), MAP_FAILED);
    ASSERT_EQ(::mprotect(mem + page, page, PROT_NONE), 0);
    TColor* source = reinterpret_cast<TColor*>(mem + page) - 16;
    for (int i = 0; i < 16; ++i)
        source[i] = sourcecolor(i);
    std::srand(3);
    TColor current[256] = {};
    frandomcolor(source, 16, current);
    EXPECT_EQ(std::multiset<TColor>(current, current + 16), std::multiset<TColor>(source, source + 16));
    ::munmap(mem, 2 * page);
}

TEST(RandomColours, GridsBeyondTheTableAreBounded)
{
    // guard directly follows current, so a write past entry 255 lands in it and changes the
    // pattern.
    struct Guarded {
        TColor current[256];
        TColor guard[64];
    } g{};
    std::fill(std::begin(g.guard), std::end(g.guard), TColor(0x5A5A5A));
    TColor source[256];
    for (int i = 0; i < 256; ++i)
        source[i] = sourcecolor(i);
    // 20 * 20 asks for 400 colours, but the table has 256; the count is cut and the whole table is
    // shuffled.
    frandomcolor(source, 20 * 20, g.current);
    EXPECT_TRUE(std::all_of(std::begin(g.guard), std::end(g.guard), [](TColor c) { return c == 0x5A5A5A; }));
    EXPECT_EQ(std::multiset<TColor>(g.current, g.current + 256), std::multiset<TColor>(source, source + 256));

    hrandqr q;
    for (int i = 0; i < 256; ++i)
        q.crosscolorarr[i] = sourcecolor(i);
    // 30 * 30 = 900 cells are also more than the 256 entries of the member arrays.
    q.rows = 30;
    q.cols = 30;
    q.crosscolor = "keep";
    q.frandomcolor();
    EXPECT_EQ(q.crosscolor, "keep");
    EXPECT_EQ(std::multiset<TColor>(q.currentcolorarr, q.currentcolorarr + 256),
              std::multiset<TColor>(source, source + 256));
    // The product is -90 here; a negative count must end the call without touching memory.
    q.rows = -3;
    q.frandomcolor();  // nothing to draw
}

using Matrix = unsigned char[qrmodulemax][qrmodulemax];

TEST(PatchGrouping, NoDarkModule)
{
    static Matrix m = {};
    // The result is a new[] array with one entry per module, row by row, which the caller must
    // delete[].
    NODEINFO* n = getadjcolor(m, 21, 4);
    for (int i = 0; i < 21 * 21; ++i)
        ASSERT_EQ(n[i].flag, 0);
    delete[] n;
}

TEST(PatchGrouping, PatchesStopAfterTenJoinsOutsideFinders)
{
    static Matrix m = {};
    for (int j = 3; j < 18; ++j)
        m[10][j] = 1;  // one line of 15 dark modules, away from the finders
    // All 21 modules must share one colour, well past the length at which the line in row 10
    // breaks, because the limit does not apply to a patch started in a finder.
    for (int j = 0; j < 21; ++j)
        m[0][j] = 1;  // the top row starts in a finder corner
    // Two patches can draw the same colour by chance; the fixed seed keeps the inequality below
    // repeatable.
    RandSeed = 12345;
    NODEINFO* n = getadjcolor(m, 21, 256);
    auto at = [&](int i, int j) { return n[i * 21 + j]; };
    for (int j = 0; j < 21; ++j) {
        EXPECT_EQ(at(0, j).flag, 1);
        EXPECT_EQ(at(0, j).color, at(0, 0).color) << "top row, column " << j;
    }
    // Start plus 11 joins, then a new patch.
    for (int j = 3; j < 15; ++j)
        EXPECT_EQ(at(10, j).color, at(10, 3).color) << "column " << j;
    for (int j = 15; j < 18; ++j)
        EXPECT_EQ(at(10, j).color, at(10, 15).color) << "column " << j;
    EXPECT_NE(at(10, 15).color, at(10, 3).color);
    EXPECT_EQ(at(5, 5).flag, 0);
    delete[] n;
}

TEST(PatchGrouping, IndicesAndSizesAreBounded)
{
    static Matrix m;
    // sizeof(m) counts bytes, which equals the number of modules only because a module is an
    // unsigned char.
    std::fill(&m[0][0], &m[0][0] + sizeof(m), 1);
    // The size is cut to qrmodulemax, which the loop over the full matrix relies on, and the
    // colour count to randomcolormax.
    NODEINFO* n = getadjcolor(m, 500, 100000);  // both beyond their tables
    for (int i = 0; i < qrmodulemax * qrmodulemax; ++i) {
        ASSERT_EQ(n[i].flag, 1);
        ASSERT_GE(n[i].color, 0);
        ASSERT_LT(n[i].color, randomcolormax);
    }
    delete[] n;
    // With no colours to choose from, every module gets colour 0.
    n = getadjcolor(m, 25, 0);
    for (int i = 0; i < 25 * 25; ++i)
        ASSERT_EQ(n[i].color, 0);
    delete[] n;
}

}  // namespace
