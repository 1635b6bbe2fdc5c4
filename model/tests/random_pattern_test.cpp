// The random-pattern controls: the random-line preview over its settings'
// edge cases (no figures, one colour, a grid without columns), and the random
// grid's arrangement of its text's characters.
#include "model/tests/code_controls_support.h"

#include <algorithm>
#include <map>

#include "model/random_pattern.h"
#include "testsupport/element_page.h"
#include "testsupport/program_folder.h"

namespace {

using testsupport::ElementPage;

struct PatternEnvironment : ::testing::Environment {
    void SetUp() override { codetest::ensureApp(); }
};
[[maybe_unused]] ::testing::Environment* const patternEnv =
    ::testing::AddGlobalTestEnvironment(new PatternEnvironment);

// The colours of the picture other than white, with their pixel counts.
std::map<QRgb, int> inks(const QImage& img)
{
    std::map<QRgb, int> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) ++out[img.pixel(x, y)];
    return out;
}

TEST(RandLinePreview, DrawsItsSettingsEdgeCases)
{
    testsupport::ProgramFolder folder;
    struct Row {
        const char* name;
        int rows, cols, count, type;
        const char* color;
        std::vector<QRgb> allowed;  // empty: nothing but white
    } rows[] = {
        {"no figures", 4, 4, 0, 2, "0_0_0_100:0_100_0_0", {}},
        {"one colour, both halves of every curve", 4, 4, 12, 2, "0_100_100_0", {qRgb(255, 0, 0)}},
        {"no columns draws as one", 4, 0, 12, 2, "0_0_255", {qRgb(0, 0, 255)}},
        {"no rows draws as one", 0, 4, 12, 2, "0_128_0", {qRgb(0, 128, 0)}},
        {"strokes in the pen of the last curve colour (red at first)", 4, 4, 8, 1, "0_0_255", {qRgb(255, 0, 0)}},
        {"squares", 2, 2, 8, 3, "0_0_0", {qRgb(255, 0, 0)}},
        {"mixed, two RGB colours", 4, 4, 30, 4, "0_0_255:0_128_0", {qRgb(0, 0, 255), qRgb(0, 128, 0), qRgb(255, 0, 0)}},
        {"no colour at all", 4, 4, 12, 2, "", {}},
        {"a count no preview can draw (the first figures stand for it)", 4, 4, 2147483647, 1, "0_0_255", {qRgb(255, 0, 0)}},
    };
    for (double zoom : {1.0, 2.0}) {
        ElementPage page(zoom, 500, 400);
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.name << ", zoom " << zoom);
            TRandLine c(nullptr);
            const QRect box = page.place(&c, 5, 5, 40, 30);
            c.rows = r.rows;
            c.cols = r.cols;
            c.count = r.count;
            c.type = r.type;
            c.color = r.color;
            c.colname = "field";
            // Figures fall at random, some outside the box (a square drawn
            // past the far edge of a two-cell grid leaves no ink): a fixed
            // seed gives every row the same figures at each run.
            RandSeed = 20261231;
            c.draw();
            EXPECT_EQ(c.colname, String(""));
            EXPECT_EQ(c.rows, r.rows);  // the stored values stay
            EXPECT_EQ(c.cols, r.cols);
            EXPECT_EQ(c.count, r.count);
            const QImage img = page.grab(&c);
            ASSERT_EQ(img.size(), box.size());
            const auto found = inks(img);
            if (r.allowed.empty()) {
                EXPECT_TRUE(found.empty());
                continue;
            }
            EXPECT_FALSE(found.empty());
            for (const auto& [colour, pixels] : found)
                EXPECT_NE(std::find(r.allowed.begin(), r.allowed.end(), colour), r.allowed.end())
                    << std::hex << colour << " on " << std::dec << pixels << " pixels";
        }
    }
}

TEST(RandLine, ReadsItsGridFromDesignIni)
{
    testsupport::ProgramFolder folder;
    folder.write("design.ini", "[RANDLINE]\nrows=3\ncols=7\ncount=9\n");
    TRandLine line(nullptr);
    EXPECT_EQ(line.rows, 3);
    EXPECT_EQ(line.cols, 7);
    EXPECT_EQ(line.count, 9);
    TRandGrid grid(nullptr);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.cols, 7);
    folder.write("design.ini", "[RANDLINE]\ncols=seven\n");
    try {
        TRandGrid bad(nullptr);
        FAIL() << "a malformed value was taken";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message.Pos("RANDLINE") > 0 && e.Message.Pos("cols") > 0) << e.Message.toStdString();
    }
}

TEST(RandGrid, ArrangesAtMostSixteenEntries)
{
    testsupport::ProgramFolder folder;
    struct Row {
        int rows, cols, length;
        int twos, ones;
    } rows[] = {
        {4, 4, 20, 4, 10},  // the default grid and a 20-character text
        {6, 6, 20, 0, 14},  // more cells than entries: still 16
        {2, 2, 6, 2, 2},    // fewer cells
        {0, 0, 5, 0, 0},    // no cells: the two fixed entries
        {100000, 100000, 3, 0, 14},  // a cell count past the int range
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.rows << " x " << r.cols << ", " << r.length << " characters");
        TRandGrid g(nullptr);
        g.rows = r.rows;
        g.cols = r.cols;
        g.caption = String(QString(r.length, QChar(u'码')));
        std::map<std::string, int> counts;
        for (int round = 0; round < 3; ++round) {  // rand rebuilds the list each time
            g.rand();
            ASSERT_NE(g.RandLines, nullptr);
            counts.clear();
            for (int i = 0; i < g.RandLines->Count(); ++i) ++counts[g.RandLines->Strings[i].toStdString()];
            ASSERT_EQ(g.RandLines->Count(), 2 + r.twos + r.ones);
        }
        EXPECT_LE(g.RandLines->Count(), TRandGrid::randmax);
        EXPECT_EQ(counts["-1"], 1);
        EXPECT_EQ(counts["-2"], 1);
        EXPECT_EQ(counts["2"], r.twos);
        EXPECT_EQ(counts["1"], r.ones);
    }
}

}  // namespace
