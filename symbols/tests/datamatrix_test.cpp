#include "symbols/datamatrix.h"
#include "symbols/reedsolomon.h"

#include "testsupport/zxing_decode.h"
#include "zint_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

testsupport::Decoded decodeDm(const Ecc200::Symbol& s)
{
    std::vector<std::vector<bool>> rows(size_t(s.rows), std::vector<bool>(size_t(s.cols), false));
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.cols; ++c) rows[size_t(r)][size_t(c)] = s.modules[size_t(r * s.cols + c)] != 0;
    return testsupport::decode(testsupport::renderModules(rows, 4, 2), "DataMatrix");
}

// GBK bytes of 王琪婷的设计: "设" is C9 E8, a 232 that is no FNC1.
const std::string kGbk = "\xcd\xf5\xe7\xf7\xe6\xc3\xb5\xc4\xc9\xe8\xbc\xc6";

}  // namespace

TEST(DataMatrix, FixedCodewords)
{
    struct Row {
        const char* name;
        std::string data;
        bool gs1;
        std::vector<uint8_t> expected;  // data codewords, then error correction when given
        int size;
    } rows[] = {
        {"digits", "123456", false, {142, 164, 186, 114, 25, 5, 88, 102}, 1},
        {"one letter", "A", false, {66, 129, 70, 138, 234, 82, 82, 95}, 1},
        {"upper shift", "\xc4", false, {235, 69, 129}, 1},
        {"gs1", "\xe8" "10ABC" "\xe8" "21X", true, {232, 140, 66, 67, 68, 232, 151, 89}, 0},
        {"gs1 without leading fnc1", "10ABC", true, {232, 140, 66, 67, 68}, 0},
        {"232 outside gs1 is a byte", "A\xe8", false, {66, 235, 105}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto s = Ecc200::encode(bytes(r.data), 100, 100, 0, r.gs1);
        if (r.size) {
            EXPECT_EQ(s.size, r.size);
        }
        ASSERT_GE(s.codewords.size(), r.expected.size());
        EXPECT_EQ(std::vector<uint8_t>(s.codewords.begin(), s.codewords.begin() + long(r.expected.size())), r.expected);
    }

    // Ten bytes of 176: latch, then the length 10 randomised at position 2.
    const auto s = Ecc200::encode(std::vector<uint8_t>(10, 176), 100, 100, 0);
    ASSERT_GE(s.codewords.size(), 12u);
    EXPECT_EQ(s.codewords[0], 231);
    EXPECT_EQ(s.codewords[1], 54);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s.codewords[size_t(2 + i)], Ecc200::Random255(176, 3 + i));

    // GS1 data never leaves ASCII, even where Base 256 would be shorter.
    std::string gs1 = "\xe8";
    gs1 += std::string(20, '\xb0');
    const auto g = Ecc200::encode(bytes(gs1), 100, 100, 0, true);
    EXPECT_EQ(g.codewords[0], 232);
    EXPECT_EQ(g.codewords[1], 235);
    EXPECT_EQ(g.codewords[2], 176 - 127);
}

TEST(DataMatrix, AllSizesFillExactlyAndDecode)
{
    // Digit pairs fill every size to its last data codeword; one more digit
    // pair does not fit and is refused with the capacity failure.
    for (int ver = 1; ver <= 30; ++ver) {
        const Ecc200::SymbolParams& p = Ecc200::symbolParams(ver);
        SCOPED_TRACE(std::to_string(p.rows) + "x" + std::to_string(p.cols));
        std::string digits;
        for (int i = 0; i < 2 * p.dataCodewords; ++i) digits += char('0' + (i * 7 + ver) % 10);
        const auto s = Ecc200::encode(bytes(digits), 100, 100, ver);
        EXPECT_EQ(s.rows, p.rows);
        EXPECT_EQ(s.cols, p.cols);
        EXPECT_EQ(int(s.codewords.size()), p.dataCodewords + p.eccCodewords);
        const auto d = decodeDm(s);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.text, digits);
        EXPECT_THROW(Ecc200::encode(bytes(digits + "12"), 100, 100, ver), Ecc200::EncodeError);
    }
}

TEST(DataMatrix, SameModulesAsZint)
{
    // Digits encode the same way in every ASCII encoder (pairs, then pads), so
    // the matrices must agree module for module: placement, corners, finder
    // and alignment patterns, multi-block interleaving. Every size: the error
    // correction would let a reader decode past a misplaced module or two.
    for (int ver = 1; ver <= 30; ++ver) {
        const Ecc200::SymbolParams& p = Ecc200::symbolParams(ver);
        SCOPED_TRACE(std::to_string(p.rows) + "x" + std::to_string(p.cols));
        std::string digits;
        for (int i = 0; i < 2 * p.dataCodewords - (p.dataCodewords > 5 ? 6 : 2); ++i) digits += char('0' + (i * 3 + 1) % 10);
        const auto s = Ecc200::encode(bytes(digits), 100, 100, ver);
        const auto z = symbols_test::zintRows({"-b", "71", "--vers=" + std::to_string(ver), "-d", digits}, p.cols);
        ASSERT_EQ(int(z.size()), p.rows);
        for (int r = 0; r < p.rows; ++r) {
            std::string ours;
            for (int c = 0; c < p.cols; ++c) ours += s.modules[size_t(r * p.cols + c)] ? '1' : '0';
            ASSERT_EQ(ours, z[size_t(r)]) << "row " << r;
        }
    }
}

TEST(DataMatrix, DecodesWithZxing)
{
    std::string binary;
    for (int i = 0; i < 300; ++i) binary += char(128 + i % 128);
    std::string full;  // 144x144 filled by one Base 256 field: latch + 2 length codewords + 1555 bytes
    for (int i = 0; i < 1555; ++i) full += char(0x80 + (i * 37) % 128);
    struct Row {
        const char* name;
        std::string data;
        int width, height, ver;
        bool compareBytes;
    } rows[] = {
        {"text", "Tavik DataMatrix 2026", 100, 100, 0, false},
        {"numeric", "0123456789012345678901234567890123456789", 100, 100, 0, false},
        {"rectangular", "RECT 0123456789", 100, 49, 0, false},
        {"gbk with 0xE8, short", kGbk, 100, 100, 0, true},
        {"gbk with 0xE8, long", kGbk + kGbk + kGbk + kGbk + kGbk, 100, 100, 0, true},
        {"gbk in a rectangle", kGbk, 100, 40, 0, true},
        {"binary, base 256 two-byte length", binary, 100, 100, 0, true},
        {"largest base 256 field", full, 100, 100, 24, true},
        {"mixed ascii and base 256", "id=" + kGbk + "0042 ok", 100, 100, 0, true},
        {"utf-8 chinese", "\xe4\xb8\xad\xe6\x96\x87\xe7\xbc\x96\xe7\xa0\x81 DM", 100, 100, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto s = Ecc200::encode(bytes(r.data), r.width, r.height, r.ver);
        const auto d = decodeDm(s);
        ASSERT_TRUE(d.ok) << d.error;
        if (r.compareBytes)
            EXPECT_EQ(d.bytes, r.data);
        else
            EXPECT_EQ(d.text, r.data);
    }
}

TEST(DataMatrix, LargestSymbolInterleavesCheckCodewordsContinuously)
{
    // 144x144: blocks 8 and 9 carry 155 data codewords; the check codewords
    // continue the interleave, so block b's first one sits where k mod 10 = b.
    std::vector<uint8_t> digits(2 * 1558, '5');
    const auto s = Ecc200::encode(digits, 100, 100, 24);
    ASSERT_EQ(s.codewords.size(), 1558u + 620u);
    for (int b = 0; b < 10; ++b) {
        std::vector<uint8_t> block;
        for (int k = b; k < 1558; k += 10) block.push_back(s.codewords[size_t(k)]);
        EXPECT_EQ(block.size(), b < 8 ? 156u : 155u);
        const auto gen = Reedsolomon::makeGenerator<68>(Reedsolomon::ecc200Field, 62, 1);
        uint8_t ecc[68];
        Reedsolomon::remainder(Reedsolomon::ecc200Field, gen, block.data(), int(block.size()), ecc);
        const int first = 1558 + (b + 2) % 10;
        for (int j = 0; j < 62; ++j) ASSERT_EQ(s.codewords[size_t(first + 10 * j)], ecc[j]) << "block " << b;
    }
}

TEST(DataMatrix, Gs1IsReportedAsGs1)
{
    const std::string data = "\xe8" "01034531200000111719112510ABCD1234" "\xe8" "2110";
    const auto s = Ecc200::encode(bytes(data), 100, 100, 0, true);
    const auto d = decodeDm(s);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.symbologyIdentifier, "]d2");
    EXPECT_EQ(d.text, "01034531200000111719112510ABCD1234\x1d" "2110");

    // The same bytes without the GS1 mark are plain data, 232 included.
    const auto plain = decodeDm(Ecc200::encode(bytes(data), 100, 100, 0, false));
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(plain.symbologyIdentifier, "]d1");
    EXPECT_EQ(plain.bytes, data);
}

TEST(DataMatrix, ShapeAndSizeChoice)
{
    // A quotient of exactly 2.0 stays square; above it goes rectangular.
    EXPECT_EQ(Ecc200::encode(bytes("AB"), 200, 100, 0).size, 1);
    EXPECT_EQ(Ecc200::encode(bytes("AB"), 100, 49, 0).size, 25);
    // Four codewords fit 12x12 but not the fixed 10x10.
    EXPECT_THROW(Ecc200::encode(bytes("ABCD"), 100, 100, 1), Ecc200::EncodeError);
    EXPECT_EQ(Ecc200::encode(bytes("ABCD"), 100, 100, 0).size, 2);
    // Larger than the largest rectangle (49 codewords) fails in that shape only.
    const std::string fifty(50, 'x');
    EXPECT_THROW(Ecc200::encode(bytes(fifty), 300, 100, 0), Ecc200::EncodeError);
    EXPECT_EQ(Ecc200::encode(bytes(fifty), 100, 100, 0).size, 10);
    EXPECT_THROW(Ecc200::encode(bytes("A"), 100, 100, 31), Ecc200::EncodeError);
    EXPECT_THROW(Ecc200::encode(std::vector<uint8_t>(1600, 0x90), 100, 100, 0), Ecc200::EncodeError);
    EXPECT_THROW(Ecc200::encode(std::vector<uint8_t>(100000, '1'), 100, 100, 0), Ecc200::EncodeError);
}

TEST(DataMatrix, FailureKeepsThePreviousResult)
{
    TDataMatrix dm;
    dm.Width = 100;
    dm.Height = 99;
    dm.GenerateCode("HELLO", 0);
    EXPECT_EQ(dm.fw, 12);
    EXPECT_EQ(dm.fh, 12);
    const auto before = dm.m;
    EXPECT_THROW(dm.GenerateCode(std::string(40, 'z'), 1), Ecc200::EncodeError);
    EXPECT_EQ(dm.fw, 12);
    EXPECT_EQ(dm.fh, 12);
    EXPECT_EQ(dm.m, before);
    // The element's proportions steer the shape.
    dm.Height = 40;
    dm.GenerateCode("HELLO", 0);
    EXPECT_EQ(dm.fh, 8);
    EXPECT_EQ(dm.fw, 18);
}

TEST(Reedsolomon, PloyModAgreesWithTheCodewordRemainder)
{
    // The DataMatrix unit's multiply and polynomial division against the
    // table-driven remainder the encoders use: the standard's example block.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(Reedsolomon::Mul(uint8_t(a), uint8_t(b)),
                      Reedsolomon::mulField(Reedsolomon::ecc200Field, uint8_t(a), uint8_t(b)));
    const auto gen = Reedsolomon::makeGenerator<68>(Reedsolomon::ecc200Field, 5, 1);
    // divisor lowest degree first, leading 1 last
    std::vector<uint8_t> divisor(gen.coef.begin(), gen.coef.begin() + 5);
    std::reverse(divisor.begin(), divisor.end());
    divisor.push_back(1);
    const std::vector<uint8_t> dividend = {0, 0, 0, 0, 0, 186, 164, 142};  // 142 x^7 + 164 x^6 + 186 x^5
    auto rem = Reedsolomon::PloyMod(dividend, divisor);
    std::reverse(rem.begin(), rem.end());
    EXPECT_EQ(rem, (std::vector<uint8_t>{114, 25, 5, 88, 102}));
    EXPECT_THROW(Reedsolomon::PloyMod(dividend, {1, 2, 3}), std::invalid_argument);
}
