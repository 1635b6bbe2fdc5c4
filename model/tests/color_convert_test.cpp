/*
 * Checks the conversion between RGB levels (0 to 255) and whole ink percentages (0 to 100) in both
 * directions. Fixed tables pin single values, a sweep over the colour cube bounds the round-trip
 * error, and a sweep over greys compares the black replacement with exact integer arithmetic. The
 * replacement percentage is a setting that outlives a call, so tests that change it first create a
 * guard that puts it back.
 */
#include "model/color_convert.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Reads the percentage on construction and restores it on scope exit, also when a failed ASSERT
// returns early. Create it before the first setrepval.
struct RepvalGuard {
    int saved = repval();
    ~RepvalGuard() { setrepval(saved); }
};

TEST(ColorConvert, CmykToRgbTable)
{
    struct Row {
        int c, m, y, k;
        std::array<int, 3> rgb;
    };
    // Half of 255 is 127.5 and is expected as 128. The rows with 120 and -5 give the same result
    // as 100 and 0.
    const Row rows[] = {
        {0, 100, 100, 0, {255, 0, 0}},  {0, 0, 0, 100, {0, 0, 0}},     {0, 0, 0, 0, {255, 255, 255}},
        {50, 0, 0, 0, {128, 255, 255}}, {0, 0, 0, 50, {128, 128, 128}}, {90, 90, 90, 10, {23, 23, 23}},
        {20, 40, 60, 80, {40, 30, 20}}, {0, 0, 0, 120, {0, 0, 0}},     {-5, 0, 0, 0, {255, 255, 255}},
    };
    for (const Row& r : rows) {
        // No valid level is -1, so an element left unwritten fails the comparison.
        int rgb[3] = {-1, -1, -1};
        cmyktorgb(r.c, r.m, r.y, r.k, rgb);
        EXPECT_EQ((std::array<int, 3>{rgb[0], rgb[1], rgb[2]}), r.rgb)
            << "cmyk " << r.c << " " << r.m << " " << r.y << " " << r.k;
    }
    EXPECT_EQ(cmyktocolor(0, 100, 100, 0), clRed);  // red in the low byte
    EXPECT_EQ(cmyktocolor(100, 0, 100, 0), clLime);
}

TEST(ColorConvert, RgbToCmykWithGreyReplacement)
{
    RepvalGuard guard;
    struct Row {
        int r, g, b, p;
        std::array<int, 4> cmyk;
    };
    // With f the smallest of 255 - r, 255 - g and 255 - b, u = f * P / 100 moves into black. For
    // 200, 100, 50 at P = 10, f is 55 and u is 5.5, rounded to 6; black is 600 / 255, so 2, and
    // cyan is 4900 / 255, so 19.
    const Row rows[] = {
        {255, 0, 0, 0, {0, 100, 100, 0}},   {255, 0, 0, 100, {0, 100, 100, 0}},
        {0, 0, 0, 0, {100, 100, 100, 0}},   {0, 0, 0, 10, {90, 90, 90, 10}},
        {0, 0, 0, 100, {0, 0, 0, 100}},     {128, 128, 128, 0, {50, 50, 50, 0}},
        {128, 128, 128, 10, {45, 45, 45, 5}}, {128, 128, 128, 100, {0, 0, 0, 50}},
        {200, 100, 50, 0, {22, 61, 80, 0}}, {200, 100, 50, 10, {19, 58, 78, 2}},
        {200, 100, 50, 100, {0, 39, 59, 22}},
        // f = 85 at P = 10 makes u = 8.5: halves go to the even neighbour.
        {0, 0, 170, 10, {97, 97, 30, 3}},   {0, 0, 170, 100, {67, 67, 0, 33}},
        // White stays without ink.
        {255, 255, 255, 0, {0, 0, 0, 0}},   {255, 255, 255, 100, {0, 0, 0, 0}},
        {300, -4, 255, 0, {0, 100, 0, 0}},
    };
    for (const Row& r : rows) {
        setrepval(r.p);
        int cmyk[4] = {-1, -1, -1, -1};
        rgbtocmyk(r.r, r.g, r.b, cmyk);
        EXPECT_EQ((std::array<int, 4>{cmyk[0], cmyk[1], cmyk[2], cmyk[3]}), r.cmyk)
            << "rgb " << r.r << " " << r.g << " " << r.b << " at " << r.p;
    }
    // A percentage above the range is held at 100.
    setrepval(250);
    EXPECT_EQ(repval(), 100);
}

TEST(ColorConvert, RoundTripStaysClose)
{
    RepvalGuard guard;
    // At 0 no black is split off, so the trip runs through three inks alone.
    setrepval(0);
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3) {
                int cmyk[4], rgb[3];
                rgbtocmyk(r, g, b, cmyk);
                cmyktorgb(cmyk[0], cmyk[1], cmyk[2], cmyk[3], rgb);
                // One percent of ink spans 2.55 levels, so rounding to whole percents alone can
                // shift a channel by about 1.3.
                ASSERT_LE(std::abs(rgb[0] - r), 2) << r << " " << g << " " << b;
                ASSERT_LE(std::abs(rgb[1] - g), 2) << r << " " << g << " " << b;
                ASSERT_LE(std::abs(rgb[2] - b), 2) << r << " " << g << " " << b;
            }
}

// A grey isolates the replaced part u = f * P / 100: the product is formed
// before the division and rounded once, halves to even. Dividing P by 100
// first in doubles gives a different black for some pairs (P 7, f 150).
TEST(ColorConvert, GreyReplacementRoundsTheExactProduct)
{
    RepvalGuard guard;
    // Expects a >= 0 and b > 0. On a tie, q % 2 adds one only to an odd quotient: 850 / 100 stays
    // 8, 950 / 100 becomes 10.
    auto even = [](long a, long b) {  // a / b to the nearest, halves to even
        const long q = a / b, s = a % b;
        return 2 * s > b ? q + 1 : 2 * s == b ? q + (q % 2) : q;
    };
    for (int p = 0; p <= 100; ++p) {
        setrepval(p);
        for (int f = 0; f <= 255; ++f) {
            // Makes f the common ink part of all three channels, so one colour ink is enough to
            // check.
            const int grey = 255 - f;
            int cmyk[4];
            rgbtocmyk(grey, grey, grey, cmyk);
            // For P 50 and f 255, 127.5 goes to 128; black is then 12800 / 255 and cyan 12700 /
            // 255, both 50.
            const long u = f == 0 ? 0 : even(long(f) * p, 100);
            ASSERT_EQ(cmyk[3], even(u * 100, 255)) << "P " << p << " f " << f;
            ASSERT_EQ(cmyk[0], even((f - u) * 100, 255)) << "P " << p << " f " << f;
        }
    }
}

}  // namespace
