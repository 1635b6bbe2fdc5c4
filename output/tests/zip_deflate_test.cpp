// The writer's deflate against zlib's inflater: every stream must inflate to
// its input, and the block types read from the stream are those chosen.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "output/zip_deflate.h"

namespace {

using namespace zipdeflate;

struct Run {
    const std::vector<unsigned char>* in = nullptr;
    size_t pos = 0;
    std::vector<unsigned char> out;
};

unsigned readMem(TState& s, char* buf, unsigned size) {
    auto* r = static_cast<Run*>(s.param);
    size_t n = std::min<size_t>(size, r->in->size() - r->pos);
    std::memcpy(buf, r->in->data() + r->pos, n);
    r->pos += n;
    return unsigned(n);
}

unsigned flushMem(void* param, const char* buf, unsigned* size) {
    auto* r = static_cast<Run*>(param);
    unsigned n = *size;
    r->out.insert(r->out.end(), buf, buf + n);
    if (n) *size = 0;
    return n;
}

struct Compressed {
    std::vector<unsigned char> bytes;
    ulg result = 0;
    ush flags = 0;
    const char* err = nullptr;
};

// Compresses as the ZIP writer does: one state reused for every call.
Compressed compress(TState& s, const std::vector<unsigned char>& in, int level = 8) {
    Run run;
    run.in = &in;
    static char obuf[16384];
    s.err = nullptr;
    s.readfunc = readMem;
    s.flush_outbuf = flushMem;
    s.param = &run;
    s.level = level;
    s.ts.static_dtree[0].dl = 0;
    s.ds.window_size = 0;
    ush att = 0, flg = 0;
    bi_init(s, obuf, sizeof obuf, 1);
    ct_init(s, &att);
    lm_init(s, level, &flg);
    Compressed c;
    c.result = deflate(s);
    c.bytes = std::move(run.out);
    c.flags = flg;
    c.err = s.err;
    return c;
}

std::vector<unsigned char> inflateRaw(const std::vector<unsigned char>& in, bool* ok) {
    z_stream zs{};
    inflateInit2(&zs, -15);
    std::vector<unsigned char> out;
    zs.next_in = const_cast<unsigned char*>(in.data());
    zs.avail_in = uInt(in.size());
    unsigned char buf[65536];
    int rc;
    do {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
    } while (rc == Z_OK);
    *ok = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    return out;
}

std::vector<unsigned char> randomBytes(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v) b = (unsigned char)(g() & 0xff);
    return v;
}

// Text of varied words, larger than the 64 KiB window so that it slides.
std::vector<unsigned char> text(size_t n) {
    static const char* words[] = {"label ", "print ", "record ", "barcode ", "serial ", "植物 ", "colour ",
                                  "cyan ",  "plate ", "sheet ",  "\n",       "0123 ", "job ",  "数据 "};
    std::mt19937 g(7);
    std::string s;
    while (s.size() < n) s += words[g() % (sizeof words / sizeof *words)];
    s.resize(n);
    return {s.begin(), s.end()};
}

// A 3-byte string repeated 4097 bytes later, with no other repeated 3-byte
// string in the data.
std::vector<unsigned char> farTriple() {
    for (unsigned seed = 1;; seed++) {
        auto v = randomBytes(4200, seed);
        v[4097] = v[0], v[4098] = v[1], v[4099] = v[2];
        std::vector<bool> seen(1 << 24);
        int repeats = 0;
        for (size_t i = 0; i + 2 < v.size(); i++) {
            unsigned k = unsigned(v[i]) << 16 | unsigned(v[i + 1]) << 8 | v[i + 2];
            if (seen[k]) repeats++;
            seen[k] = true;
        }
        if (repeats == 1) return v;
    }
}

int firstBlockType(const std::vector<unsigned char>& s) { return s.empty() ? -1 : (s[0] >> 1) & 3; }

struct Case {
    const char* name;
    std::vector<unsigned char> input;
    int firstBlock;  // expected type of the first block, -1: not checked
    size_t maxBytes; // upper bound of the output, 0: not checked
};

TEST(Deflate, InflatesToInputWithTheChosenBlocks) {
    std::vector<Case> cases = {
        {"empty", {}, 1, 2},
        {"one byte", {'A'}, 1, 3},
        {"100000 equal bytes", std::vector<unsigned char>(100000, 'x'), -1, 400},
        {"200 KiB random", randomBytes(200 * 1024, 3), 0, 200 * 1024 + 200 * 1024 / 32767 * 5 + 10},
        {"text over 64 KiB", text(300000), 2, 0},
        {"3-byte repeat 4097 back", farTriple(), -1, 0},
    };
    auto state = std::make_unique<TState>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compressed out = compress(*state, c.input);
        EXPECT_EQ(out.err, nullptr) << out.err;
        EXPECT_EQ(out.result, out.bytes.size());
        EXPECT_EQ(out.flags, 0x0002);
        bool ok = false;
        EXPECT_EQ(inflateRaw(out.bytes, &ok), c.input);
        EXPECT_TRUE(ok);
        if (c.firstBlock >= 0) {
            EXPECT_EQ(firstBlockType(out.bytes), c.firstBlock);
        }
        if (c.maxBytes) {
            EXPECT_LE(out.bytes.size(), c.maxBytes);
        }
    }
    // Empty input is exactly one final fixed block holding the end code.
    Compressed empty = compress(*state, {});
    EXPECT_EQ(empty.bytes, (std::vector<unsigned char>{0x03, 0x00}));
}

// Random data goes into a stored block costing five bytes beyond its data.
TEST(Deflate, StoredBlockAndNoCarryOver) {
    auto state = std::make_unique<TState>();
    auto rnd = randomBytes(32767, 11);
    Compressed c = compress(*state, rnd);
    ASSERT_EQ(c.bytes.size(), 32767u + 5);
    EXPECT_EQ(c.bytes[0] & 7, 1);  // last block, stored
    EXPECT_EQ(c.bytes[1] | c.bytes[2] << 8, 32767);
    EXPECT_EQ(c.bytes[3] | c.bytes[4] << 8, 0xFFFF ^ 32767);

    // The same data compressed at level 8 twice gives the same stream: no
    // state carries over between entries.
    auto t = text(100000);
    EXPECT_EQ(compress(*state, t).bytes, compress(*state, t).bytes);
}

// Every level of the table produces valid streams; levels up to 2 flag fast
// compression, level 8 maximum; a level outside 1..8 is reported.
TEST(Deflate, LevelsAndTheirFlags) {
    auto state = std::make_unique<TState>();
    auto t = text(150000);
    for (int level = 1; level <= 8; level++) {
        SCOPED_TRACE(level);
        Compressed c = compress(*state, t, level);
        EXPECT_EQ(c.err, nullptr);
        bool ok = false;
        EXPECT_EQ(inflateRaw(c.bytes, &ok), t);
        EXPECT_EQ(c.flags, level <= 2 ? 0x0004 : level >= 8 ? 0x0002 : 0);
    }
    Compressed bad = compress(*state, t, 9);
    ASSERT_NE(bad.err, nullptr);
    EXPECT_STREQ(bad.err, "bad pack level");
}

// Input sizes around the window's edges, where the last bytes lie beyond the
// point at which the window would slide.
TEST(Deflate, SizesAroundTheWindow) {
    auto state = std::make_unique<TState>();
    auto base = text(140000);
    for (size_t n : {65273u, 65274u, 65400u, 65535u, 65536u, 65537u, 98304u, 131072u}) {
        SCOPED_TRACE(n);
        std::vector<unsigned char> in(base.begin(), base.begin() + long(n));
        Compressed c = compress(*state, in);
        EXPECT_EQ(c.err, nullptr) << c.err;
        bool ok = false;
        EXPECT_EQ(inflateRaw(c.bytes, &ok), in);
        EXPECT_TRUE(ok);
    }
}

}  // namespace
