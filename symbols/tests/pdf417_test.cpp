/*
 * Checks the PDF417 encoder at three depths: its pattern tables, the codewords it produces, and
 * the finished symbol as ZXing reads it back. Tests go through one helper that fills a parameter
 * block, paints it and returns it, so codewords, shape, level, error and packed bits are read from
 * one object. Tests of compaction and layout compare codewords directly; round-trip tests unpack
 * the bits into module rows and decode them. The error field has to be looked at before the bits,
 * because a refused input leaves no bits to unpack.
 */
#include "symbols/pdf417.h"

#include "testsupport/zxing_decode.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Param = TPDF417::_pdf417param;

// Asks for both a fixed row and a fixed column count, but the returned shape may differ from
// either, so callers read codeRows and codeColumns back from the result. A refusal is reported
// through the error field, not by a null pointer.
std::unique_ptr<Param> encode(const std::string& data, int rows, int cols, int level = -1)
{
    TPDF417 pdf;
    auto p = std::make_unique<Param>();
    pdf.pdf417init(*p);
    p->text = data.c_str();
    p->lenText = int(data.size());
    p->codeRows = rows;
    p->codeColumns = cols;
    p->options = TPDF417::PDF417_FIXED_COLUMNS | TPDF417::PDF417_FIXED_ROWS;
    // Level 0 is a real level, so only a negative value can mean automatic. The flag is then left
    // off and the encoder picks the level.
    if (level >= 0) {
        p->errorLevel = level;
        p->options |= TPDF417::PDF417_USE_ERROR_LEVEL;
    }
    pdf.paintCode(*p);
    p->text = "";  // `data` does not outlive the call
    return p;
}

// Codewords after the length descriptor, up to the pads.
std::vector<int> dataCodewords(const Param& p)
{
    std::vector<int> out;
    // The descriptor counts itself and the pads but not the check codewords, so its value is the
    // index just past the last pad. A last data codeword of 900 would be dropped along with the
    // pads.
    for (int i = 1; i < p.codewords[0]; ++i) out.push_back(p.codewords[i]);
    while (!out.empty() && out.back() == 900) out.pop_back();
    return out;
}

// Needs a symbol that was made: the loops index outBits from the row and column counts, and a
// refusal leaves outBits empty.
testsupport::Decoded decodePdf417(const Param& p)
{
    // Each row starts on a new byte, most significant bit first. For 86 modules, 85 / 8 + 1 gives
    // 11 bytes, with the last two bits unused.
    const int bytesPerRow = (p.bitColumns - 1) / 8 + 1;
    std::vector<std::vector<bool>> rows;
    for (int r = 0; r < p.codeRows; ++r) {
        std::vector<bool> row(size_t(p.bitColumns), false);
        for (int c = 0; c < p.bitColumns; ++c)
            row[size_t(c)] = (p.outBits[size_t(r * bytesPerRow + c / 8)] >> (7 - c % 8)) & 1;
        for (int k = 0; k < 3; ++k) rows.push_back(row);  // rows three modules high
    }
    return testsupport::decode(testsupport::renderModules(rows, 2, 3), "PDF417");
}

// Run lengths of equal bits, read from the highest of the given modules down: 110 in three modules
// gives 2, 1. Starting with prev at -1 makes the first bit open a run, so back() is not called on
// an empty vector.
std::vector<int> widths(int pattern, int modules)
{
    std::vector<int> w;
    int prev = -1;
    for (int b = modules - 1; b >= 0; --b) {
        const int bit = (pattern >> b) & 1;
        if (bit == prev)
            ++w.back();
        else
            w.push_back(1);
        prev = bit;
    }
    return w;
}

// GBK bytes of 王琪婷的设计.
const std::string kGbk = "\xcd\xf5\xe7\xf7\xe6\xc3\xb5\xc4\xc9\xe8\xbc\xc6";

}  // namespace

TEST(Pdf417, PatternTables)
{
    // Each codeword pattern: 17 modules, 4 bars and 4 spaces of 1 to 6 modules,
    // starting with a bar, in the cluster its row of the table stands for, and
    // no pattern twice.
    std::set<int> seen;
    for (int c = 0; c < 3; ++c)
        for (int cw = 0; cw < 929; ++cw) {
            const int pat = TPDF417::CLUSTERS[c][cw];
            // A shift result of exactly 1 means bit 16 is set and nothing lies above it: 17
            // modules, the first one dark.
            ASSERT_EQ(pat >> 16, 1) << c << " " << cw;
            const auto w = widths(pat, 17);
            ASSERT_EQ(w.size(), 8u) << c << " " << cw;
            for (int x : w) ASSERT_TRUE(x >= 1 && x <= 6);
            // The even entries are the bars. Their alternating sum modulo 9 is 0, 3 or 6 for table
            // rows 0, 1 and 2. The sum can go down to -9 (bars 1, 6, 1, 5 with four single
            // spaces), so adding 9 keeps the operand of % from being negative.
            ASSERT_EQ((w[0] - w[2] + w[4] - w[6] + 9) % 9, 3 * c) << c << " " << cw;
            ASSERT_TRUE(seen.insert(pat).second);
        }
    EXPECT_EQ(widths(TPDF417::START_PATTERN, 17), (std::vector<int>{8, 1, 1, 1, 1, 1, 1, 3}));
    // The stop pattern has one module and one element more than the others, so it ends in a bar.
    EXPECT_EQ(widths(TPDF417::STOP_PATTERN, 18), (std::vector<int>{7, 1, 1, 3, 1, 1, 1, 2, 1}));
}

TEST(Pdf417, ErrorCorrectionMakesEveryRootVanish)
{
    // Data plus check codewords, read as a polynomial (first codeword highest),
    // is zero at 3^1 .. 3^k for the level's k: the generator's roots.
    for (int level = 0; level <= 8; ++level) {
        SCOPED_TRACE(level);
        std::string data;
        for (int i = 0; i < 60; ++i) data += char('A' + (i * 11) % 26);
        const auto p = encode(data, 30, 30, level);
        ASSERT_EQ(p->error, 0);
        ASSERT_GE(p->errorLevel, level);  // the symbol's spare room raises the level
        // The count follows the level actually used, not the one asked for: 2 check codewords at
        // level 0, 512 at level 8.
        const int k = 2 << p->errorLevel;
        int root = 1;
        for (int i = 1; i <= k; ++i) {
            root = root * 3 % 929;
            long v = 0;
            // Horner's scheme modulo 929 over data, pads and check codewords together; a single
            // wrong codeword would leave a nonzero value.
            for (int j = 0; j < p->lenCodewords; ++j) v = (v * root + p->codewords[j]) % 929;
            ASSERT_EQ(v, 0) << "root 3^" << i;
        }
    }
    // Level 0 has the generator (x - 3)(x - 9) = x^2 - 12x + 27. Coefficients are stored lowest
    // degree first, and -12 is 917 modulo 929.
    EXPECT_EQ(TPDF417::errorLevelCoefficients(0)[0], 27);
    EXPECT_EQ(TPDF417::errorLevelCoefficients(0)[1], 917);
}

TEST(Pdf417, Compaction)
{
    struct Row {
        const char* name;
        std::string data;
        // Text codewords hold two values as 30 * first + second, and an odd count is filled with
        // 29, so "A" alone is 0 * 30 + 29. Value 27 latches from capitals to lower case, but
        // within lower case it shifts to a capital for one character, as "abCd" shows.
        std::vector<int> expected;  // after the length descriptor, pads left out
    } rows[] = {
        {"two letters", "AB", {1}},
        {"one letter", "A", {29}},
        {"eight digits alone are numeric", "12345678", {902, 138, 628, 478}},  // 112345678 in base 900
        {"seven digits alone are text", "1234567", {28 * 30 + 1, 2 * 30 + 3, 4 * 30 + 5, 6 * 30 + 7}},
        {"byte shift inside text", std::string("AB\x01" "CD"), {1, 913, 1, 2 * 30 + 3}},
        {"short text joins bytes", std::string("ab\x01"), {901, 'a', 'b', 1}},
        {"lower then one capital", "abCd", {27 * 30 + 0, 1 * 30 + 27, 2 * 30 + 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto p = encode(r.data, 3, 3);
        ASSERT_EQ(p->error, 0);
        EXPECT_EQ(dataCodewords(*p), r.expected);
    }
    // Thirteen digits inside text latch to numeric; twelve stay text.
    auto p = encode("ABC1234567890123DEF", 3, 3);
    auto cw = dataCodewords(*p);
    // A text codeword is at most 29 * 30 + 29 = 899, so a 902 found here can only be the numeric
    // latch.
    EXPECT_NE(std::find(cw.begin(), cw.end(), 902), cw.end());
    p = encode("ABC123456789012DEF", 3, 3);
    cw = dataCodewords(*p);
    EXPECT_EQ(std::find(cw.begin(), cw.end(), 902), cw.end());
    // Twelve bytes: latch 924 and 10 codewords; thirteen: 901 and 11.
    p = encode(std::string(12, '\x80'), 3, 3);
    cw = dataCodewords(*p);
    EXPECT_EQ(cw.front(), 924);
    EXPECT_EQ(cw.size(), 11u);
    p = encode(std::string(13, '\x80'), 3, 3);
    cw = dataCodewords(*p);
    EXPECT_EQ(cw.front(), 901);
    // Two groups of six bytes make 5 codewords each and the thirteenth byte takes one of its own;
    // the latch brings it to 12.
    EXPECT_EQ(cw.size(), 12u);
    // Three capitals after lower case latch back with 28, 28.
    p = encode("abcDEF", 3, 3);
    cw = dataCodewords(*p);
    // The first 28 goes from lower case to the mixed set and the second from there to capitals; 29
    // fills the last pair.
    EXPECT_EQ(cw, (std::vector<int>{27 * 30 + 0, 1 * 30 + 2, 28 * 30 + 28, 3 * 30 + 4, 5 * 30 + 29}));
}

TEST(Pdf417, Layout)
{
    // 9 data codewords + descriptor at level 2 in 3 rows: 18 codewords, 6 columns, no pads.
    const std::string nineCw = "ABCDEFGHIJKLMNOPQR";  // 18 letters -> 9 codewords
    auto p = encode(nineCw, 3, 5, 2);
    ASSERT_EQ(p->error, 0);
    // Level 2 adds 8 check codewords to the 10, and 18 in 3 rows need 6 columns, so the row count
    // is kept and the requested 5 columns give way.
    EXPECT_EQ(p->codeColumns, 6);
    EXPECT_EQ(p->codeRows, 3);
    EXPECT_EQ(p->lenCodewords, 18);
    EXPECT_EQ(p->errorLevel, 2);
    EXPECT_EQ(p->codewords[0], 10);
    // 4 rows: 5 columns, 20 codewords, 2 pads.
    p = encode(nineCw, 4, 5, 2);
    EXPECT_EQ(p->codeColumns, 5);
    EXPECT_EQ(p->lenCodewords, 20);
    EXPECT_EQ(p->codewords[0], 12);
    // Pads sit between the data and the check codewords, and the descriptor includes them: 10 + 2
    // = 12, then 8 checks make 20.
    EXPECT_EQ(p->codewords[10], 900);
    EXPECT_EQ(p->codewords[11], 900);
    // Automatic level: 40 codewords reserve level 2, 41 level 3.
    p = encode(std::string(78, 'A'), 3, 5);  // 39 codewords + descriptor
    EXPECT_EQ(p->codewords[0], 40);
    EXPECT_EQ(p->errorLevel, 2);
    EXPECT_EQ(p->codeColumns, 16);
    p = encode(std::string(80, 'A'), 3, 5);
    EXPECT_EQ(p->codewords[0], 41);
    EXPECT_EQ(p->errorLevel, 3);
    // 41 + 16 check codewords are 57, or 19 columns in 3 rows; one codeword less took 40 + 8 = 48,
    // or 16 columns.
    EXPECT_EQ(p->codeColumns, 19);
    // Rows outside 3..90 are clamped.
    EXPECT_EQ(encode("A", 0, 1)->codeRows, 3);
    EXPECT_EQ(encode("A", 1, 1)->codeRows, 3);
    EXPECT_EQ(encode("A", 200, 1)->codeRows, 90);
    // One data column: 86 modules in 11 bytes per row.
    p = encode("A", 4, 1, 0);  // 2 + 2 codewords in 4 rows
    // Start, left indicator, one data column and right indicator take 17 modules each, and the
    // stop pattern 18.
    EXPECT_EQ(p->bitColumns, 86);
    EXPECT_EQ(p->lenBits, 11 * p->codeRows);
    // More than 928 codewords in the chosen shape: the largest symbol that fits.
    p = encode(std::string(1700, 'x'), 90, 5);  // 851 + 64 codewords: 11 x 90 > 928
    ASSERT_EQ(p->error, 0);
    EXPECT_EQ(p->codeColumns * p->codeRows, 928);
    EXPECT_EQ(p->codeColumns, 16);
    EXPECT_EQ(p->codeRows, 58);
    const auto d = decodePdf417(*p);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, std::string(1700, 'x'));
}

TEST(Pdf417, DecodesWithZxing)
{
    std::string binary;
    for (int i = 0; i < 40; ++i) binary += char(0x80 + (i * 29) % 128);
    struct Row {
        const char* name;
        std::string data;
        int rows, cols, level;
        // Set for the rows with bytes above 0x7F, where the decoded text would depend on the
        // character set the reader assumes.
        bool compareBytes;
    } rows[] = {
        {"text", "Tavik PDF417 label 2026", 6, 4, -1, false},
        {"mixed case and punctuation", "Hello, World! (a@b.c) [x] {y} ~z 100%", 10, 3, -1, false},
        {"numeric", "12345678901234567890123456789012345678901234567890", 8, 2, -1, false},
        {"numeric in text", "LOT 1234567890123 EXP 20261231", 5, 5, -1, false},
        {"bytes", binary, 12, 6, -1, true},
        {"bytes, 13", std::string(13, '\xfe'), 6, 3, -1, true},
        {"bytes, 11 (6 + 5)", std::string(11, '\xa1'), 6, 3, -1, true},
        {"gbk", kGbk, 5, 4, -1, true},
        {"gbk with text", "Name: " + kGbk + " / 42", 9, 5, -1, true},
        {"utf-8 chinese", "\xe4\xb8\xad\xe6\x96\x87\xe7\xbc\x96\xe7\xa0\x81 PDF417", 6, 4, -1, true},
        {"lines", "line one\r\nline two\ttab", 6, 6, -1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto p = encode(r.data, r.rows, r.cols, r.level);
        ASSERT_EQ(p->error, 0);
        const auto d = decodePdf417(*p);
        ASSERT_TRUE(d.ok) << d.error;
        if (r.compareBytes)
            EXPECT_EQ(d.bytes, r.data);
        else
            EXPECT_EQ(d.text, r.data);
    }
}

TEST(Pdf417, EveryLevelAndSeveralColumnCounts)
{
    const std::string data = "PDF417 error level test 0123456789 abc";
    for (int level = 0; level <= 8; ++level)
        for (int rows : {3, 7, 20, 45}) {
            SCOPED_TRACE("level " + std::to_string(level) + " rows " + std::to_string(rows));
            // Level 8 alone brings 512 check codewords, which in 3 rows would take over 170
            // columns where PDF417 allows 30. The encoder then has to leave the requested row
            // count, so the failure message prints the shape it settled on.
            const auto p = encode(data, rows, 1, level);
            ASSERT_EQ(p->error, 0);
            EXPECT_GE(p->errorLevel, level);
            const auto d = decodePdf417(*p);
            ASSERT_TRUE(d.ok) << d.error << " (" << p->codeRows << "x" << p->codeColumns << ")";
            EXPECT_EQ(d.text, data);
        }
}

TEST(Pdf417, Refusals)
{
    EXPECT_EQ(encode(std::string(5421, 'a'), 10, 10)->error, 1);
    EXPECT_TRUE(encode(std::string(5421, 'a'), 10, 10)->outBits.empty());
    // 1200 bytes need 1000 codewords, more than 926.
    EXPECT_EQ(encode(std::string(1200, '\x90'), 10, 10)->error, 1);
    // The latch and 1850 letters are 1851 values, or 926 codewords; the descriptor makes 927, one
    // too many.
    EXPECT_EQ(encode(std::string(1850, 'a'), 10, 10)->error, 1);
    EXPECT_EQ(encode("", 10, 10)->error, 1);

    // The 926 data codewords, descriptor and latches included, in each
    // compaction: the longest data that fits decodes, one byte more is refused.
    struct Edge {
        const char* name;
        std::string data;
        // The limits worked out: 1108 bytes are 184 groups of six plus 4, so 920 + 4 codewords,
        // and 1110 bytes need 185 * 5 = 925 before latch and descriptor. 2710 digits are 61 groups
        // of 44 plus 26 digits in 9 codewords; a 27th digit in the last group needs a tenth.
        bool fits;
    } edges[] = {
        {"bytes: 184 * 5 + 4 after descriptor and 901", std::string(1108, '\x90'), true},
        {"bytes: 925 codewords", std::string(1109, '\x90'), false},
        {"bytes: whole groups, 924 latch", std::string(1110, '\x90'), false},
        {"digits: 61 * 15 + 9 after descriptor and 902", std::string(2710, '7'), true},
        {"digits: one more", std::string(2711, '7'), false},
        {"capitals: 925 pairs after the descriptor", std::string(1850, 'A'), true},
        {"capitals: one more", std::string(1851, 'A'), false},
        {"lower case: the latch takes one value", std::string(1849, 'a'), true},
        {"lower case: one more", std::string(1850, 'a'), false},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        // 90 x 30 is far more than a symbol may hold, so the encoder must choose a smaller shape
        // for each of the fitting rows.
        const auto p = encode(e.data, 90, 30);
        if (!e.fits) {
            EXPECT_EQ(p->error, 1);
            EXPECT_TRUE(p->outBits.empty());
            continue;
        }
        ASSERT_EQ(p->error, 0);
        EXPECT_EQ(p->codewords[0], TPDF417::MAX_DATA_CODEWORDS);
        // With 926 data codewords only 2 places are left for check codewords, so the automatic
        // choice has to come down to level 0 here instead of refusing the data.
        EXPECT_EQ(p->codeRows * p->codeColumns, TPDF417::MAX_CODEWORDS);
        const auto d = decodePdf417(*p);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.bytes, e.data);
    }
}
