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
    if (n) std::memcpy(buf, r->in->data() + r->pos, n);  // an empty input has no data pointer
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

// 4200 bytes of a 64-letter alphabet (so that Huffman blocks pay) in which
// no 3-byte string repeats, except the one at offset 10, repeated `back` bytes
// later.
std::vector<unsigned char> farTriple(unsigned back) {
    for (unsigned seed = 1;; seed++) {
        std::mt19937 g(seed);
        std::vector<unsigned char> v;
        std::vector<bool> seen(1 << 18);
        auto key = [&](size_t i) { return unsigned(v[i]) << 12 | unsigned(v[i + 1]) << 6 | v[i + 2]; };
        bool good = true;
        while (good && v.size() < 4200) {
            size_t i = v.size();
            if (i >= back + 10 && i < back + 13) {
                v.push_back(v[i - back]);
            } else {
                int tries = 0;
                do {
                    if (i >= 2) v.resize(i);
                    v.push_back((unsigned char)(g() % 64));
                } while (i >= 2 && seen[key(i - 2)] && ++tries < 200);
            }
            if (i >= 2) {
                bool planted = i == back + 12;
                if (seen[key(i - 2)] != planted) good = false;
                seen[key(i - 2)] = true;
            }
        }
        if (good) return v;
    }
}

// Reads a deflate stream symbol by symbol, to see which choices were made
// (zlib checks the bytes; this only records the blocks and the symbols).
struct Symbol {
    int lit = -1;  // a literal byte, or -1 for a match
    int len = 0, dist = 0;
};
struct Trace {
    std::vector<int> blocks;  // block types in order
    std::vector<Symbol> symbols;
    bool ok = false;
};

class BitReader {
public:
    explicit BitReader(const std::vector<unsigned char>& b) : b_(b) {}
    int bit() {
        if (pos_ >= b_.size() * 8) throw 0;
        int v = (b_[pos_ / 8] >> (pos_ % 8)) & 1;
        pos_++;
        return v;
    }
    int bits(int n) {
        int v = 0;
        for (int i = 0; i < n; i++) v |= bit() << i;
        return v;
    }
    void align() { pos_ = (pos_ + 7) / 8 * 8; }

private:
    const std::vector<unsigned char>& b_;
    size_t pos_ = 0;
};

// Canonical Huffman decoding as RFC 1951 section 3.2.2 builds the codes.
struct Huffman {
    std::vector<int> count = std::vector<int>(16), symbol;
    explicit Huffman(const std::vector<int>& lengths) {
        for (int l : lengths) count[l]++;
        count[0] = 0;
        std::vector<int> offs(16);
        for (int i = 1; i < 16; i++) offs[i] = offs[i - 1] + count[i - 1];
        symbol.resize(lengths.size());
        for (size_t s = 0; s < lengths.size(); s++)
            if (lengths[s]) symbol[offs[lengths[s]]++] = int(s);
    }
    int decode(BitReader& r) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; len++) {
            code |= r.bit();
            int c = count[len];
            if (code - c < first) return symbol[index + (code - first)];
            index += c;
            first += c;
            first <<= 1;
            code <<= 1;
        }
        throw 0;
    }
};

Trace trace(const std::vector<unsigned char>& stream) {
    static const int lbase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lext[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int dbase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int dext[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    static const int order[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    Trace t;
    BitReader r(stream);
    try {
        int last;
        do {
            last = r.bit();
            int type = r.bits(2);
            t.blocks.push_back(type);
            if (type == 0) {
                r.align();
                int len = r.bits(16);
                r.bits(16);
                for (int i = 0; i < len; i++) t.symbols.push_back({r.bits(8)});
                continue;
            }
            std::vector<int> ll(288), dl(30);
            if (type == 1) {
                for (int i = 0; i < 288; i++) ll[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
                std::fill(dl.begin(), dl.end(), 5);
            } else {
                int hlit = r.bits(5) + 257, hdist = r.bits(5) + 1, hclen = r.bits(4) + 4;
                std::vector<int> cl(19);
                for (int i = 0; i < hclen; i++) cl[order[i]] = r.bits(3);
                Huffman ch(cl);
                std::vector<int> lens;
                while (int(lens.size()) < hlit + hdist) {
                    int sym = ch.decode(r);
                    if (sym < 16) {
                        lens.push_back(sym);
                    } else if (sym == 16) {
                        int prev = lens.back();
                        lens.insert(lens.end(), size_t(3 + r.bits(2)), prev);
                    } else if (sym == 17) {
                        lens.insert(lens.end(), size_t(3 + r.bits(3)), 0);
                    } else {
                        lens.insert(lens.end(), size_t(11 + r.bits(7)), 0);
                    }
                }
                ll.assign(lens.begin(), lens.begin() + hlit);
                dl.assign(lens.begin() + hlit, lens.end());
            }
            Huffman lh(ll), dh(dl);
            for (;;) {
                int sym = lh.decode(r);
                if (sym < 256) {
                    t.symbols.push_back({sym});
                } else if (sym == 256) {
                    break;
                } else {
                    sym -= 257;
                    Symbol m;
                    m.len = lbase[sym] + r.bits(lext[sym]);
                    int ds = dh.decode(r);
                    m.dist = dbase[ds] + r.bits(dext[ds]);
                    t.symbols.push_back(m);
                }
            }
        } while (!last);
        t.ok = true;
    } catch (int) {
    }
    return t;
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
        {"3-byte repeat 4097 back", farTriple(4097), 2, 0},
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

// The matches chosen: a run of one byte is two literals (position 0 is no
// candidate, since 0 stands for none) and then matches of 258 at distance 1; a 3-byte match is taken 4096 back but not 4097 back.
TEST(Deflate, MatchesChosen) {
    auto state = std::make_unique<TState>();
    Trace run = trace(compress(*state, std::vector<unsigned char>(100000, 'x')).bytes);
    ASSERT_TRUE(run.ok);
    ASSERT_GE(run.symbols.size(), 3u);
    EXPECT_EQ(run.symbols[0].lit, 'x');
    EXPECT_EQ(run.symbols[1].lit, 'x');
    int total = 2;
    for (size_t i = 2; i < run.symbols.size(); i++) {
        const Symbol& m = run.symbols[i];
        ASSERT_EQ(m.lit, -1) << i;
        EXPECT_EQ(m.dist, 1);
        if (i + 1 < run.symbols.size()) {
            EXPECT_EQ(m.len, 258) << i;
        }
        total += m.len;
    }
    EXPECT_EQ(total, 100000);
    EXPECT_LT(run.symbols.back().len, 258);

    for (unsigned back : {4096u, 4097u}) {
        SCOPED_TRACE(back);
        Trace t = trace(compress(*state, farTriple(back)).bytes);
        ASSERT_TRUE(t.ok);
        int matches = 0;
        for (const Symbol& m : t.symbols) matches += m.lit < 0;
        EXPECT_EQ(matches, back == 4096 ? 1 : 0);
        EXPECT_NE(t.blocks[0], 0);  // not stored: the literals alone compress
    }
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
