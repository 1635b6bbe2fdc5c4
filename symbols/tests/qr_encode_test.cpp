#include "symbols/qr_encode.h"

#include "testsupport/zxing_decode.h"
#include "zint_dump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<bool>> modules(const CQR_Encode& qr)
{
    const int n = qr.m_nSymbleSize;
    std::vector<std::vector<bool>> rows(size_t(n), std::vector<bool>(size_t(n), false));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) rows[size_t(y)][size_t(x)] = qr.m_byModuleData[x][y] != 0;
    return rows;
}

testsupport::Decoded decodeQr(const CQR_Encode& qr)
{
    return testsupport::decode(testsupport::renderModules(modules(qr), 3, 4), "QRCode");
}

// The mask number carried by the format information next to the top-left finder.
int formatMask(const CQR_Encode& qr)
{
    int word = 0;
    auto bit = [&](int x, int y, int k) { word |= (qr.m_byModuleData[x][y] ? 1 : 0) << k; };
    for (int k = 0; k <= 5; ++k) bit(8, k, k);
    bit(8, 7, 6);
    bit(8, 8, 7);
    bit(7, 8, 8);
    for (int k = 9; k <= 14; ++k) bit(14 - k, 8, k);
    return ((word ^ 0x5412) >> 10) & 7;
}

std::unique_ptr<CQR_Encode> encode(const std::string& data, int level, int version = 0, bool autoExtent = true,
                                   int mask = -1, int gs1 = 0)
{
    auto qr = std::make_unique<CQR_Encode>();
    qr->gs1 = gs1;
    qr->EncodeData(level, version, autoExtent, mask, data.data(), int(data.size()));
    return qr;
}

std::string hex(const uint8_t* p, int n)
{
    std::string s;
    char buf[4];
    for (int i = 0; i < n; ++i) {
        snprintf(buf, sizeof buf, "%02X ", p[i]);
        s += buf;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

// GBK bytes of 王琪婷的设计: "琪" and "婷" have lead bytes 0xE7 and 0xE6, which a
// Shift JIS test takes for Kanji.
const std::string kGbk = "\xcd\xf5\xe7\xf7\xe6\xc3\xb5\xc4\xc9\xe8\xbc\xc6";
const std::string kUtf8 = "\xe4\xb8\xad\xe6\x96\x87\xe7\xbc\x96\xe7\xa0\x81\xe6\xb5\x8b\xe8\xaf\x95";  // 中文编码测试

}  // namespace

TEST(QrEncode, StandardExampleCodewords)
{
    // "01234567" at 1-M: the data and error correction codewords of the
    // standard's worked example.
    auto qr = encode("01234567", 1);
    ASSERT_EQ(qr->m_nSymbleSize, 21);
    EXPECT_EQ(qr->m_nVersion, 1);
    EXPECT_EQ(hex(qr->m_byDataCodeWord, 16), "10 20 0C 56 61 80 EC 11 EC 11 EC 11 EC 11 EC 11");
    ASSERT_EQ(qr->m_ncAllCodeWord, 26);
    EXPECT_EQ(hex(qr->m_byAllCodeWord + 16, 10), "A5 24 D4 C1 ED 36 C7 87 2C 55");
}

TEST(QrEncode, Segmentation)
{
    struct Row {
        const char* name;
        std::string data;
        int level;
        std::vector<int> modes;  // expected segment modes
        int version;
    } rows[] = {
        {"numeric", "01234567", 1, {0}, 1},
        {"alphanumeric", "HELLO WORLD", 2, {1}, 1},
        {"lower case is byte", "hello world", 0, {2}, 1},
        // 46 bits as one alphanumeric segment against 54 for numeric + alphanumeric
        {"digits join letters", "123ABC", 0, {1}, 1},
        {"long digit run stays numeric", "ABCDEFGH0123456789012345678901ABCDEFGH", 0, {1, 0, 1}, 2},
        {"utf-8 chinese is byte", kUtf8, 0, {2}, 2},
        {"gbk chinese is byte", kGbk, 0, {2}, 1},
        {"mixed url", "https://tavik.example/q?id=00012345678901234567", 1, {2, 0}, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto qr = encode(r.data, r.level);
        ASSERT_GT(qr->m_nSymbleSize, 0);
        std::vector<int> modes(qr->m_byBlockMode, qr->m_byBlockMode + qr->m_ncDataBlock);
        EXPECT_EQ(modes, r.modes);
        EXPECT_EQ(qr->m_nVersion, r.version);
        int total = 0;
        for (int i = 0; i < qr->m_ncDataBlock; ++i) total += qr->m_nBlockLength[i];
        EXPECT_EQ(total, int(r.data.size()));
    }
    auto qr = encode("123ABC", 0);
    EXPECT_EQ(qr->m_ncDataCodeWordBit, 46 + 4);  // plus the terminator
}

TEST(QrEncode, DecodesWithZxing)
{
    struct Row {
        const char* name;
        std::string data;
        int level, version, mask;
        bool compareBytes;  // GBK: ZXing's character-set guess is not ours to check
    };
    std::vector<Row> rows = {
        {"numeric L", "31415926535897932384626433832795", 0, 0, -1, false},
        {"alphanumeric M", "HELLO WORLD $%*+-./:", 1, 0, -1, false},
        {"byte Q", "hello, world! <tavik>", 2, 0, -1, false},
        {"mixed H", "ABC123456789012def", 3, 0, -1, false},
        {"url M", "https://tavik.example/trace?code=8C2F0A17&batch=20260114", 1, 0, -1, false},
        {"utf-8 chinese", kUtf8, 1, 0, -1, false},
        {"gbk chinese", kGbk, 1, 0, -1, true},
        {"gbk chinese H", kGbk + "ABC123", 3, 0, -1, true},
        {"version 1", "V1", 1, 1, -1, false},
        {"version 2", "VERSION 2", 0, 2, -1, false},
        {"version 6", "version six", 2, 6, -1, false},
        {"version 7", "version seven carries version information", 1, 7, -1, false},
        {"version 10", "0123456789", 3, 10, -1, false},
        {"version 27", "twenty-seven", 0, 27, -1, false},
        {"version 40", std::string(1200, 'x'), 2, 40, -1, false},
        {"version 40 numeric H", std::string(2900, '7'), 3, 40, -1, false},
    };
    for (int mask = 0; mask < 8; ++mask)
        rows.push_back({"mask", "MASK TEST 0123456789", mask % 4, 3, mask, false});
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " mask " + std::to_string(r.mask));
        auto qr = encode(r.data, r.level, r.version, false, r.mask);
        ASSERT_GT(qr->m_nSymbleSize, 0);
        if (r.version) {
            EXPECT_EQ(qr->m_nVersion, r.version);
        }
        if (r.mask >= 0) {
            EXPECT_EQ(formatMask(*qr), r.mask);
        }
        EXPECT_EQ(formatMask(*qr), qr->m_nMaskingNo);
        const auto d = decodeQr(*qr);
        ASSERT_TRUE(d.ok) << d.error;
        if (r.compareBytes)
            EXPECT_EQ(d.bytes, r.data);
        else
            EXPECT_EQ(d.text, r.data);
    }
}

TEST(QrEncode, SameModulesAsZint)
{
    // One numeric segment is encoded alike by every encoder, so at a fixed
    // version, level and mask the matrices must agree module for module.
    struct Row {
        int version, level, mask;
    };
    std::vector<Row> rows = {{1, 1, 0}, {2, 0, 5}, {6, 2, 7}, {7, 1, 3}, {10, 3, 1}, {27, 0, 6}, {40, 1, 2}, {14, 2, 4}};
    // Every version, so that each alignment-pattern and version-information
    // table entry is compared (a misplaced module or two would still decode).
    for (int v = 1; v <= 40; ++v) rows.push_back({v, v % 4, (v * 3) % 8});
    for (const Row& r : rows) {
        SCOPED_TRACE("version " + std::to_string(r.version) + " mask " + std::to_string(r.mask));
        std::string digits;
        for (int i = 0; i < 10 + 3 * r.version; ++i) digits += char('0' + (i * 7 + 3) % 10);
        auto qr = encode(digits, r.level, r.version, false, r.mask);
        ASSERT_EQ(qr->m_nVersion, r.version);
        const int n = qr->m_nSymbleSize;
        const auto z = symbols_test::zintRows({"-b", "58", "--vers=" + std::to_string(r.version),
                                               "--secure=" + std::to_string(r.level + 1),
                                               "--mask=" + std::to_string(r.mask), "-d", digits},
                                              n);
        ASSERT_EQ(int(z.size()), n);
        for (int y = 0; y < n; ++y) {
            std::string ours;
            for (int x = 0; x < n; ++x) ours += qr->m_byModuleData[x][y] ? '1' : '0';
            ASSERT_EQ(ours, z[size_t(y)]) << "row " << y;
        }
    }
}

TEST(QrEncode, EveryVersionAndLevelDecodes)
{
    // The capacity and block tables: the largest byte payload of each version
    // and level fills the symbol exactly, one byte more needs the next version.
    for (int level = 0; level < 4; ++level)
        for (int v = 1; v <= 40; ++v) {
            SCOPED_TRACE("level " + std::to_string(level) + " version " + std::to_string(v));
            const QR_VERSIONINFO& info = CQR_Encode::versionInfo(v);
            const int header = 4 + (v <= 9 ? 8 : 16);
            const int capacity = (info.ncDataCodeWord[level] * 8 - header) / 8;
            std::string data(size_t(capacity), 'a');
            for (size_t i = 0; i < data.size(); ++i) data[i] = char('a' + i % 26);
            auto qr = encode(data, level, v, false);
            ASSERT_EQ(qr->m_nSymbleSize, 4 * v + 17);
            const auto d = decodeQr(*qr);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.text, data);
            if (v < 40) {
                auto bigger = encode(data + "z", level, 0);
                EXPECT_EQ(bigger->m_nVersion, v + 1);
            }
        }
}

TEST(QrEncode, AutomaticMaskHasTheLowestScore)
{
    // The chosen mask scores lowest of the eight (the lowest number on a tie),
    // each scored on the finished symbol with that mask.
    const std::string inputs[] = {"01234567", "HELLO WORLD", "https://tavik.example/q/8C2F0A17B3D4E5F6",
                                  std::string(300, 'z'), kGbk + "0123456789", std::string(1000, '8')};
    for (const std::string& data : inputs)
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(data.substr(0, 20) + " level " + std::to_string(level));
            auto chosen = encode(data, level);
            ASSERT_GT(chosen->m_nSymbleSize, 0);
            int best = -1, bestScore = 0;
            for (int mask = 0; mask < 8; ++mask) {
                auto fixed = encode(data, level, 0, true, mask);
                const int score = fixed->CountPenalty();
                if (best < 0 || score < bestScore) {
                    best = mask;
                    bestScore = score;
                }
            }
            EXPECT_EQ(chosen->m_nMaskingNo, best);
            EXPECT_EQ(formatMask(*chosen), best);
        }
}

// The penalty score of a finished symbol, counted module by module on the
// plain matrix as ISO/IEC 18004 states the rules: runs of five or more of
// one colour (3 + the run's excess), 2 x 2 blocks of one colour (3 each),
// the 1:1:3:1:1 finder-like pattern with four light modules on one side (40
// each; outside the symbol is light), and the dark share's distance from
// half (10 per 5 %).
int referencePenalty(const CQR_Encode& qr)
{
    const int n = qr.m_nSymbleSize;
    auto dark = [&](int x, int y) { return x >= 0 && y >= 0 && x < n && y < n && qr.m_byModuleData[x][y] != 0; };
    int score = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int a = 0; a < n; ++a) {
            // Along row a (pass 0) or column a (pass 1).
            auto at = [&](int k) { return pass == 0 ? dark(k, a) : dark(a, k); };
            for (int k = 0; k < n;) {
                int e = k;
                while (e < n && at(e) == at(k)) ++e;
                if (e - k >= 5) score += 3 + (e - k - 5);
                k = e;
            }
            for (int k = 0; k + 6 < n; ++k) {
                const bool core = !at(k - 1) && at(k) && !at(k + 1) && at(k + 2) && at(k + 3) && at(k + 4) &&
                                  !at(k + 5) && at(k + 6) && !at(k + 7);
                const bool lightBefore = !at(k - 2) && !at(k - 3) && !at(k - 4);
                const bool lightAfter = !at(k + 8) && !at(k + 9) && !at(k + 10);
                if (core && (lightBefore || lightAfter)) score += 40;
            }
        }
    int darkCount = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            darkCount += dark(x, y);
            if (x + 1 < n && y + 1 < n && dark(x, y) == dark(x + 1, y) && dark(x, y) == dark(x, y + 1) &&
                dark(x, y) == dark(x + 1, y + 1))
                score += 3;
        }
    score += std::abs(50 - darkCount * 100 / (n * n)) / 5 * 10;
    return score;
}

TEST(QrEncode, ChosenMaskIsTheLowestByPlainCount)
{
    // Thousands of random texts of every kind of segment and of sizes from
    // version 1 to past 64 modules a side: the automatic mask must be the
    // one whose finished symbol a plain module count scores lowest (the
    // lowest number on a tie), and the encoder's own score must agree.
    std::mt19937 rng(1822);
    const std::string alphabets[] = {"0123456789", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:",
                                     "abcdefghijklmnopqrstuvwxyz:/?=&.-_0123456789"};
    for (int round = 0; round < 2500; ++round) {
        const std::string& abc = alphabets[rng() % 3];
        const size_t len = round % 50 == 0 ? 200 + rng() % 400 : 1 + rng() % 120;
        std::string data;
        for (size_t i = 0; i < len; ++i) data += abc[rng() % abc.size()];
        if (round % 7 == 0) data += char(0x80 + rng() % 0x7f);
        const int level = int(rng() % 4);
        SCOPED_TRACE(data + " level " + std::to_string(level));
        auto chosen = encode(data, level);
        ASSERT_GT(chosen->m_nSymbleSize, 0);
        int best = -1, bestScore = 0;
        for (int mask = 0; mask < 8; ++mask) {
            auto fixed = encode(data, level, 0, true, mask);
            const int score = referencePenalty(*fixed);
            ASSERT_EQ(fixed->CountPenalty(), score) << "mask " << mask;
            if (best < 0 || score < bestScore) {
                best = mask;
                bestScore = score;
            }
        }
        ASSERT_EQ(chosen->m_nMaskingNo, best);
        ASSERT_EQ(formatMask(*chosen), best);
    }
}

TEST(QrEncode, VersionChoice)
{
    // Requested version larger than needed is kept.
    auto qr = encode("HELLO WORLD 0123456789", 1, 5, false);
    EXPECT_EQ(qr->m_nSymbleSize, 37);
    // Requested version too small: extended only when allowed.
    const std::string three(40, 'q');
    qr = encode(three, 1, 1, true);
    EXPECT_EQ(qr->m_nVersion, 3);
    EXPECT_EQ(qr->m_nSymbleSize, 29);
    qr = encode(three, 1, 1, false);
    EXPECT_EQ(qr->m_nSymbleSize, 0);
}

TEST(QrEncode, CapacityEdgesAndRefusals)
{
    auto qr = encode(std::string(2953, 'b'), 0);
    EXPECT_EQ(qr->m_nVersion, 40);
    EXPECT_EQ(qr->m_nSymbleSize, 177);
    const auto d = decodeQr(*qr);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text.size(), 2953u);
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(encode(std::string(2954, 'b'), level)->m_nSymbleSize, 0);
        EXPECT_EQ(encode(std::string(100000, '1'), level)->m_nSymbleSize, 0);
    }
    // Every level's limit for digits: 7089 do not fit (more than 2,956 bytes).
    EXPECT_EQ(encode(std::string(2957, '1'), 0)->m_nSymbleSize, 0);

    CQR_Encode fresh;
    EXPECT_FALSE(fresh.EncodeData(1, 0, true, -1, "", 0));
    EXPECT_EQ(fresh.m_nSymbleSize, 0);
    EXPECT_FALSE(fresh.EncodeData(4, 0, true, -1, "A", 1));
    EXPECT_FALSE(fresh.EncodeData(1, 41, true, -1, "A", 1));
    EXPECT_FALSE(fresh.EncodeData(1, 0, true, 8, "A", 1));
    EXPECT_EQ(fresh.m_nSymbleSize, 0);
    EXPECT_EQ(fresh.CountPenalty(), 0);  // no symbol, nothing to score
}

TEST(QrEncode, Gs1StartsWithFnc1)
{
    // In GS1 data a reader takes "%" of an alphanumeric segment for the field
    // separator, so a "%" that is data must still come back as "%"; the
    // separator itself is the GS byte.
    struct Row {
        const char* name;
        std::string data;
    } rows[] = {
        {"digits and letters", "01034531200000111719112510ABCD1234"},
        {"separator", "0103453120000011" "10ABC123" "\x1d" "21XYZ"},
        {"percent in an alphanumeric run", "0103453120000011" "21AB%12CD-99"},
        {"percent among digits", "0103453120000011" "2112%34567890123"},
        {"percent and separator", "10LOT%1" "\x1d" "21%%X"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto qr = encode(r.data, 1, 0, true, -1, 1);
        ASSERT_GT(qr->m_nSymbleSize, 0);
        EXPECT_EQ(qr->m_byDataCodeWord[0] >> 4, 0x5);
        const auto d = decodeQr(*qr);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.symbologyIdentifier, "]Q3");
        EXPECT_EQ(d.text, r.data);
    }
    // Outside GS1 data "%" is an alphanumeric character like any other.
    auto plain = encode("AB%12CD-99", 1);
    std::vector<int> modes(plain->m_byBlockMode, plain->m_byBlockMode + plain->m_ncDataBlock);
    EXPECT_EQ(modes, std::vector<int>{1});
}

// One encoder serves one code after another (the job keeps one per thread):
// each symbol is the one a new encoder makes, whatever came before it, a
// larger or GS1 symbol, a fixed mask or a refusal included.
TEST(QrEncode, AReusedEncoderMakesTheSameSymbolsAsNewOnes)
{
    struct Code {
        std::string data;
        int level, mask, gs1;
    };
    const Code codes[] = {
        {std::string(900, 'a'), 0, -1, 0},
        {"https://trace.example.org/q?id=1", 1, -1, 0},
        {"0109501101530003", 2, 3, 1},
        {std::string(5000, '1'), 1, -1, 0},  // refused: fits no version
        {"HELLO WORLD", 3, -1, 0},
        {"12345", 0, 7, 0},
        {"https://trace.example.org/q?id=1", 1, -1, 0},
    };
    CQR_Encode reused;
    for (const Code& c : codes) {
        SCOPED_TRACE(c.data.substr(0, 32));
        reused.gs1 = c.gs1;
        CQR_Encode fresh;
        fresh.gs1 = c.gs1;
        const bool made = fresh.EncodeData(c.level, 0, true, c.mask, c.data.data(), int(c.data.size()));
        ASSERT_EQ(reused.EncodeData(c.level, 0, true, c.mask, c.data.data(), int(c.data.size())), made);
        if (!made) continue;
        ASSERT_EQ(reused.m_nSymbleSize, fresh.m_nSymbleSize);
        EXPECT_EQ(modules(reused), modules(fresh));
    }
}
