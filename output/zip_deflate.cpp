/*
 * Compresses one ZIP entry at a time into raw deflate data. The caller prepares a TState with
 * bi_init, ct_init and lm_init and then calls deflate, which returns the compressed size in bytes.
 * Input arrives through s.readfunc into a sliding window, where the hash chains in head and prev
 * propose earlier copies of the bytes at strstart. ct_tally collects the resulting literals and
 * matches until a block is due, and flush_block writes it in the cheapest of three encodings
 * through send_bits. Trouble does not unwind the calls: it is left in s.err or s.bs.flush_failed,
 * and the main loops stop on the latter.
 */
#include "output/zip_deflate.h"

#include <algorithm>
#include <cstring>

namespace zipdeflate {
namespace {

constexpr int MAX_BL_BITS = 7;
constexpr int LENGTH_CODES = 29;
constexpr int LITERALS = 256;
constexpr int END_BLOCK = 256;
constexpr int STORED_BLOCK = 0;
constexpr int STATIC_TREES = 1;
constexpr int DYN_TREES = 2;
constexpr int REP_3_6 = 16;
constexpr int REPZ_3_10 = 17;
constexpr int REPZ_11_138 = 18;
constexpr int Buf_size = 16;

constexpr unsigned MIN_MATCH = 3;
constexpr unsigned MAX_MATCH = 258;
// 258 + 3 + 1 = 262. While more input can come, the main loops refill the window below this mark,
// so a match of full length can be compared and the strings after it hashed without running out of
// bytes.
constexpr unsigned MIN_LOOKAHEAD = MAX_MATCH + MIN_MATCH + 1;
// Matches reach back no farther than this, so that after fill_window has moved the window down by
// WSIZE each permitted match start is still inside it.
constexpr unsigned MAX_DIST = WSIZE - MIN_LOOKAHEAD;
constexpr unsigned WMASK = WSIZE - 1;
constexpr unsigned HASH_MASK = HASH_SIZE - 1;
constexpr unsigned H_SHIFT = 5;
constexpr unsigned TOO_FAR = 4096;
// Ends a hash chain. As it is also window position 0, a string that starts there is never offered
// as a match.
constexpr ZPos NIL = 0;

constexpr int extra_lbits[LENGTH_CODES] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int extra_dbits[D_CODES] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int extra_blbits[BL_CODES] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr uch bl_order[BL_CODES] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Search effort for one level. From good_length on, the previous match cuts the chain to a
// quarter; from max_lazy on, no better match is looked for; nice_length ends a search at once;
// max_chain limits the candidates tried. deflate_fast uses max_lazy differently: as the longest
// match whose inner strings are still hashed.
struct config {
    ush good_length, max_lazy, nice_length, max_chain;
};
constexpr config configuration_table[9] = {
    {0, 0, 0, 0},          {4, 4, 8, 4},         {4, 5, 16, 8},       {4, 6, 32, 32},
    {4, 4, 16, 16},        {8, 16, 32, 32},      {8, 16, 128, 128},   {8, 32, 128, 256},
    {32, 128, 258, 1024},
};

// Keeps only the text of the latest failed check and lets the caller run on, so code that would be
// harmed by a false condition must also test for it itself.
inline void Assert(TState& s, bool cond, const char* msg) {
    if (!cond) s.err = msg;
}

// ---- bit output ----

void flush_out(TState& s) {
    // The callback gets the count by pointer and must bring it to 0. Anything left over counts as
    // a failed write: the buffered bytes are dropped and flush_failed stays set until the next
    // bi_init, so later output is discarded too.
    TBitState& bs = s.bs;
    if (bs.flush_failed || bs.out_offset == 0) return;
    s.flush_outbuf(s.param, bs.out_buf, &bs.out_offset);
    if (bs.out_offset != 0) {
        bs.flush_failed = true;
        bs.out_offset = 0;
    }
}

inline void put_short(TState& s, unsigned w) {
    TBitState& bs = s.bs;
    if (bs.out_offset >= bs.out_size - 1) {
        if (bs.flush_flg) flush_out(s);
        if (bs.out_offset >= bs.out_size - 1) return;  // nowhere to put it
    }
    if (bs.flush_failed) return;
    bs.out_buf[bs.out_offset++] = char(w & 0xff);
    bs.out_buf[bs.out_offset++] = char((w >> 8) & 0xff);
}

inline void put_byte(TState& s, unsigned c) {
    TBitState& bs = s.bs;
    if (bs.out_offset >= bs.out_size) {
        if (bs.flush_flg) flush_out(s);
        if (bs.out_offset >= bs.out_size) return;
    }
    if (bs.flush_failed) return;
    bs.out_buf[bs.out_offset++] = char(c & 0xff);
}

// Packs values from the lowest bit up and writes 16 bits at a time. With bi_valid 14, sending 22
// (binary 10110) in 5 bits puts its low two bits into places 14 and 15, writes the word, keeps 22
// >> 2 = 5 and leaves bi_valid at 3. An exactly full buffer (bi_valid 16) is written only by the
// next call. value must fit in length bits, or it would spill into the bits that follow.
inline void send_bits(TState& s, unsigned value, int length) {
    TBitState& bs = s.bs;
    if (length <= 0 || length > 15) {
        Assert(s, false, "invalid length");
        return;
    }
    bs.bits_sent += unsigned(length);
    if (bs.bi_valid > Buf_size - length) {
        bs.bi_buf |= (value << bs.bi_valid) & 0xffff;
        put_short(s, bs.bi_buf);
        bs.bi_buf = (value & 0xffff) >> (Buf_size - bs.bi_valid);
        bs.bi_valid += length - Buf_size;
    } else {
        bs.bi_buf |= (value << bs.bi_valid) & 0xffff;
        bs.bi_valid += length;
    }
}

inline void send_code(TState& s, int c, const ct_data* tree) { send_bits(s, tree[c].fc, tree[c].dl); }

// Deflate sends Huffman codes from their top bit, while send_bits starts with the lowest, so codes
// are stored mirrored: 110 with len 3 becomes 011. len must be at least 1.
unsigned bi_reverse(unsigned code, int len) {
    unsigned res = 0;
    do {
        res |= code & 1;
        code >>= 1;
        res <<= 1;
    } while (--len > 0);
    return res >> 1;
}

// Pads to a byte boundary with zero bits: 9 to 16 pending bits take two bytes, 1 to 8 take one.
// bits_sent is rounded up in the same way, since flush_block compares it with its own count.
void bi_windup(TState& s) {
    TBitState& bs = s.bs;
    if (bs.bi_valid > 8) {
        put_short(s, bs.bi_buf);
    } else if (bs.bi_valid > 0) {
        put_byte(s, bs.bi_buf);
    }
    if (bs.flush_flg) flush_out(s);
    bs.bi_buf = 0;
    bs.bi_valid = 0;
    bs.bits_sent = (bs.bits_sent + 7) & ~std::uint64_t(7);
}

void copy_block(TState& s, const char* block, unsigned len, int header) {
    TBitState& bs = s.bs;
    bi_windup(s);
    if (header) {
        // The length and its complement, as the stored block format demands; both are 16 bits
        // wide, which is why flush_block stores at most 0xFFFF bytes.
        put_short(s, ush(len));
        put_short(s, ush(~len));
        bs.bits_sent += 2 * 16;
    }
    if (bs.flush_flg) {
        // The block goes straight to the callback without passing through out_buf, so what is
        // buffered must leave first to keep the bytes in order. The callback counts n down to the
        // bytes it could not take.
        flush_out(s);
        unsigned n = len;
        if (!bs.flush_failed && n != 0) {
            s.flush_outbuf(s.param, block, &n);
            if (n != 0) bs.flush_failed = true;
        }
    } else if (bs.out_offset + len > bs.out_size) {
        Assert(s, false, "output buffer too small for in-memory compression");
    } else {
        std::memcpy(bs.out_buf + bs.out_offset, block, len);
        bs.out_offset += len;
    }
    bs.bits_sent += std::uint64_t(len) << 3;
}

// ---- trees ----

inline uch d_code(const TTreeState& t, unsigned dist) {
    return dist < 256 ? t.dist_code[dist] : t.dist_code[256 + (dist >> 7)];
}

void init_block(TTreeState& t) {
    for (int n = 0; n < L_CODES; n++) t.dyn_ltree[n].fc = 0;
    for (int n = 0; n < D_CODES; n++) t.dyn_dtree[n].fc = 0;
    for (int n = 0; n < BL_CODES; n++) t.bl_tree[n].fc = 0;
    // Each block ends with exactly one END_BLOCK, so it needs a code even when the block has no
    // other symbol.
    t.dyn_ltree[END_BLOCK].fc = 1;
    t.opt_len = t.static_len = 0;
    t.last_lit = t.last_dist = t.last_flags = 0;
    t.flags = 0;
    t.flag_bit = 1;
}

// Gives codes of equal length consecutive values in symbol order, which lets a decoder rebuild
// them from the lengths alone. Lengths 2, 1, 2 yield 10, 0, 11 before mirroring. It expects
// bl_count to match the lengths in the tree, and it overwrites the frequencies in fc, so anything
// that needs those must run earlier.
void gen_codes(TState& s, ct_data* tree, int max_code) {
    TTreeState& t = s.ts;
    ush next_code[MAX_BITS + 1];
    unsigned code = 0;
    for (int bits = 1; bits <= MAX_BITS; bits++) next_code[bits] = ush(code = (code + t.bl_count[bits - 1]) << 1);
    Assert(s, code + t.bl_count[MAX_BITS] - 1 == (1u << MAX_BITS) - 1, "inconsistent bit counts");
    for (int n = 0; n <= max_code; n++) {
        int len = tree[n].dl;
        if (len == 0) continue;
        tree[n].fc = ush(bi_reverse(next_code[len]++, len));
    }
}

// Equal frequencies are ordered by depth, the shallower first, which keeps the tree from growing
// deeper than it has to.
inline bool smaller(const TTreeState& t, const ct_data* tree, int n, int m) {
    return tree[n].fc < tree[m].fc || (tree[n].fc == tree[m].fc && t.depth[n] <= t.depth[m]);
}

// Restores the heap below k after heap[k] has changed. The heap starts at index 1, so the children
// of k are 2k and 2k + 1.
void pqdownheap(TTreeState& t, const ct_data* tree, int k) {
    int v = t.heap[k];
    int j = k << 1;
    while (j <= t.heap_len) {
        if (j < t.heap_len && smaller(t, tree, t.heap[j + 1], t.heap[j])) j++;
        if (smaller(t, tree, v, t.heap[j])) break;
        t.heap[k] = t.heap[j];
        k = j;
        j <<= 1;
    }
    t.heap[k] = v;
}

// Turns the parent links left in dl by build_tree into code lengths, and adds the block's cost in
// bits to opt_len and static_len. Symbols that would exceed max_length are cut to it first, and
// the lengths are then rebalanced.
void gen_bitlen(TTreeState& t, tree_desc& desc) {
    ct_data* tree = desc.dyn_tree;
    const int* extra = desc.extra_bits;
    int base = desc.extra_base;
    int max_code = desc.max_code;
    int max_length = desc.max_length;
    const ct_data* stree = desc.static_tree;
    int h;
    int overflow = 0;

    for (int bits = 0; bits <= MAX_BITS; bits++) t.bl_count[bits] = 0;
    tree[t.heap[t.heap_max]].dl = 0;  // the root
    // heap runs from the root to the rarest nodes, so a parent's dl already holds its length when
    // its children are reached.
    for (h = t.heap_max + 1; h < HEAP_SIZE; h++) {
        int n = t.heap[h];
        int bits = tree[tree[n].dl].dl + 1;
        if (bits > max_length) bits = max_length, overflow++;
        tree[n].dl = ush(bits);
        if (n > max_code) continue;  // not a leaf
        t.bl_count[bits]++;
        int xbits = n >= base ? extra[n - base] : 0;
        ulg f = tree[n].fc;
        t.opt_len += f * ulg(bits + xbits);
        if (stree) t.static_len += f * ulg(stree[n].dl + xbits);
    }
    if (overflow == 0) return;

    // Each round takes a leaf from the deepest shorter level that has one and moves it one level
    // down, where an overlong leaf becomes its sibling. With limit 7 and counts of 1 at length 6
    // and 4 at length 7, the result is 0 and 5: the number of leaves is unchanged.
    do {
        int bits = max_length - 1;
        while (t.bl_count[bits] == 0) bits--;
        t.bl_count[bits]--;
        t.bl_count[bits + 1] += 2;
        t.bl_count[max_length]--;
        overflow -= 2;
    } while (overflow > 0);

    // Hands out the corrected counts again from the rare end of heap, so the longest codes go to
    // the least frequent symbols. Here h still equals HEAP_SIZE from the loop above. Only opt_len
    // needs correcting, as the extra bits and the fixed trees do not depend on these lengths.
    for (int bits = max_length; bits != 0; bits--) {
        int n = t.bl_count[bits];
        while (n != 0) {
            int m = t.heap[--h];
            if (m > max_code) continue;
            if (tree[m].dl != unsigned(bits)) {
                t.opt_len += ulg((long(bits) - long(tree[m].dl)) * long(tree[m].fc));
                tree[m].dl = ush(bits);
            }
            n--;
        }
    }
}

// Builds the Huffman tree for one alphabet from the frequencies in fc and leaves lengths in dl,
// codes in fc and the highest used symbol in desc.max_code. heap serves two purposes: its front is
// the priority queue, while its back, from heap_max up, collects the nodes in order of frequency
// for gen_bitlen. Inner nodes are numbered from elems upward in the same array.
void build_tree(TState& s, tree_desc& desc) {
    TTreeState& t = s.ts;
    ct_data* tree = desc.dyn_tree;
    const ct_data* stree = desc.static_tree;
    int elems = desc.elems;
    int max_code = -1;
    int node = elems;

    t.heap_len = 0;
    t.heap_max = HEAP_SIZE;
    for (int n = 0; n < elems; n++) {
        if (tree[n].fc != 0) {
            t.heap[++t.heap_len] = max_code = n;
            t.depth[n] = 0;
        } else {
            tree[n].dl = 0;
        }
    }
    // Every tree gets at least two codes, so that each has a code of 1 bit.
    while (t.heap_len < 2) {
        int nw = t.heap[++t.heap_len] = (max_code < 2 ? ++max_code : 0);
        tree[nw].fc = 1;
        t.depth[nw] = 0;
        // gen_bitlen will charge this made-up symbol one bit, or its fixed length, although it is
        // never sent; taking that off beforehand keeps the totals exact.
        t.opt_len--;
        if (stree) t.static_len -= stree[nw].dl;
    }
    desc.max_code = max_code;

    for (int n = t.heap_len / 2; n >= 1; n--) pqdownheap(t, tree, n);

    do {
        int n = t.heap[1];
        t.heap[1] = t.heap[t.heap_len--];
        pqdownheap(t, tree, 1);
        int m = t.heap[1];
        t.heap[--t.heap_max] = n;
        t.heap[--t.heap_max] = m;
        tree[node].fc = ush(tree[n].fc + tree[m].fc);
        t.depth[node] = uch(std::max(t.depth[n], t.depth[m]) + 1);
        // Until gen_bitlen runs, dl holds the parent's index rather than a length.
        tree[n].dl = tree[m].dl = ush(node);
        t.heap[1] = node++;
        pqdownheap(t, tree, 1);
    } while (t.heap_len >= 2);
    t.heap[--t.heap_max] = t.heap[1];

    gen_bitlen(t, desc);
    gen_codes(s, tree, max_code);
}

// Counts in bl_tree how often each run-length symbol will be needed to describe the code lengths.
// Its run logic must stay identical to send_tree's, otherwise a symbol could be sent that has no
// code. A first run of nine 5s counts as one 5 and a repeat of 6, then two single 5s, because a
// rest of 2 is too short for a repeat.
void scan_tree(TTreeState& t, ct_data* tree, int max_code) {
    int prevlen = -1;
    int nextlen = tree[0].dl;
    int count = 0;
    int max_count = 7, min_count = 4;
    if (nextlen == 0) max_count = 138, min_count = 3;
    // Differs from any real length, so the last run ends at max_code. send_tree relies on finding
    // it still in place.
    tree[max_code + 1].dl = 0xffff;  // guard
    for (int n = 0; n <= max_code; n++) {
        int curlen = nextlen;
        nextlen = tree[n + 1].dl;
        if (++count < max_count && curlen == nextlen) continue;
        if (count < min_count) {
            t.bl_tree[curlen].fc = ush(t.bl_tree[curlen].fc + count);
        } else if (curlen != 0) {
            if (curlen != prevlen) t.bl_tree[curlen].fc++;
            t.bl_tree[REP_3_6].fc++;
        } else if (count <= 10) {
            t.bl_tree[REPZ_3_10].fc++;
        } else {
            t.bl_tree[REPZ_11_138].fc++;
        }
        count = 0;
        prevlen = curlen;
        if (nextlen == 0) max_count = 138, min_count = 3;
        else if (curlen == nextlen) max_count = 6, min_count = 3;
        else max_count = 7, min_count = 4;
    }
}

// Sends the lengths in the runs scan_tree counted, with the repeat count as extra bits: 12 zeros
// go out as REPZ_11_138 followed by 12 - 11 = 1 in 7 bits.
void send_tree(TState& s, const ct_data* tree, int max_code) {
    const ct_data* bl = s.ts.bl_tree;
    int prevlen = -1;
    int nextlen = tree[0].dl;
    int count = 0;
    int max_count = 7, min_count = 4;
    if (nextlen == 0) max_count = 138, min_count = 3;
    for (int n = 0; n <= max_code; n++) {
        int curlen = nextlen;
        nextlen = tree[n + 1].dl;
        if (++count < max_count && curlen == nextlen) continue;
        if (count < min_count) {
            do send_code(s, curlen, bl);
            while (--count != 0);
        } else if (curlen != 0) {
            if (curlen != prevlen) {
                send_code(s, curlen, bl);
                count--;
            }
            Assert(s, count >= 3 && count <= 6, " 3_6?");
            send_code(s, REP_3_6, bl);
            send_bits(s, unsigned(count - 3), 2);
        } else if (count <= 10) {
            send_code(s, REPZ_3_10, bl);
            send_bits(s, unsigned(count - 3), 3);
        } else {
            send_code(s, REPZ_11_138, bl);
            send_bits(s, unsigned(count - 11), 7);
        }
        count = 0;
        prevlen = curlen;
        if (nextlen == 0) max_count = 138, min_count = 3;
        else if (curlen == nextlen) max_count = 6, min_count = 3;
        else max_count = 7, min_count = 4;
    }
}

// Can run only after the literal and distance trees are built, since it encodes their lengths.
// Returns the index in bl_order of the last length that must be sent; the order puts seldom used
// lengths at the end so that they can be left out, but at least four are kept.
int build_bl_tree(TState& s) {
    TTreeState& t = s.ts;
    scan_tree(t, t.dyn_ltree, t.l_desc.max_code);
    scan_tree(t, t.dyn_dtree, t.d_desc.max_code);
    build_tree(s, t.bl_desc);
    int max_blindex;
    for (max_blindex = BL_CODES - 1; max_blindex >= 3; max_blindex--) {
        if (t.bl_tree[bl_order[max_blindex]].dl != 0) break;
    }
    // Three bits per length sent, plus the three counts ahead of them. With max_blindex 15 that is
    // 3 * 16 + 14 = 62 bits.
    t.opt_len += 3 * ulg(max_blindex + 1) + 5 + 5 + 4;
    return max_blindex;
}

void send_all_trees(TState& s, int lcodes, int dcodes, int blcodes) {
    Assert(s, lcodes >= 257 && dcodes >= 1 && blcodes >= 4, "not enough codes");
    Assert(s, lcodes <= L_CODES && dcodes <= D_CODES && blcodes <= BL_CODES, "too many codes");
    send_bits(s, unsigned(lcodes - 257), 5);
    send_bits(s, unsigned(dcodes - 1), 5);
    send_bits(s, unsigned(blcodes - 4), 4);
    for (int rank = 0; rank < blcodes; rank++) send_bits(s, s.ts.bl_tree[bl_order[rank]].dl, 3);
    send_tree(s, s.ts.dyn_ltree, lcodes - 1);
    send_tree(s, s.ts.dyn_dtree, dcodes - 1);
}

// Replays the symbols recorded by ct_tally, taking one flag byte for each eight entries, lowest
// bit first. A match of length 20 at distance 100 is held as 17 and 99: it becomes symbol 269 with
// 1 in 2 extra bits, then distance code 13 with 3 in 5 extra bits.
void compress_block(TState& s, const ct_data* ltree, const ct_data* dtree) {
    TTreeState& t = s.ts;
    unsigned lx = 0, dx = 0, fx = 0;
    unsigned flag = 0;
    if (t.last_lit != 0) {
        do {
            if ((lx & 7) == 0) flag = t.flag_buf[fx++];
            unsigned lc = t.l_buf[lx++];
            if ((flag & 1) == 0) {
                send_code(s, int(lc), ltree);
            } else {
                unsigned code = t.length_code[lc];
                send_code(s, int(code + LITERALS + 1), ltree);
                int extra = extra_lbits[code];
                if (extra != 0) send_bits(s, lc - unsigned(t.base_length[code]), extra);
                unsigned dist = t.d_buf[dx++];
                code = d_code(t, dist);
                Assert(s, code < unsigned(D_CODES), "bad d_code");
                if (code >= unsigned(D_CODES)) continue;
                send_code(s, int(code), dtree);
                extra = extra_dbits[code];
                if (extra != 0) send_bits(s, dist - unsigned(t.base_dist[code]), extra);
            }
            flag >>= 1;
        } while (lx < t.last_lit && !s.bs.flush_failed);
    }
    send_code(s, END_BLOCK, ltree);
}

// Ends the current block. buf: its bytes while they are still in the window
// (else null); stored_len: its length; eof: this is the last block.
ulg flush_block(TState& s, const char* buf, ulg stored_len, int eof) {
    TTreeState& t = s.ts;
    // Saves the flags of the last, incomplete group of eight, which ct_tally has not stored yet.
    t.flag_buf[t.last_flags] = t.flags;

    build_tree(s, t.l_desc);
    build_tree(s, t.d_desc);
    int max_blindex = build_bl_tree(s);

    // Sizes in bytes, with 3 bits of block header and rounding up. An empty entry has only
    // END_BLOCK, 7 bits in the fixed trees, so static_lenb is (7 + 3 + 7) >> 3 = 2, and its whole
    // output is two bytes.
    ulg opt_lenb = (t.opt_len + 3 + 7) >> 3;
    ulg static_lenb = (t.static_len + 3 + 7) >> 3;
    t.input_len += stored_len;
    if (static_lenb <= opt_lenb) opt_lenb = static_lenb;  // a tie goes to the fixed trees

    // The 4 stands for the stored block's two length fields: 1000 bytes are stored when the best
    // tree encoding needs 1004 bytes or more. buf is null once the start of the block has slid out
    // of the window, and then only the tree encodings remain possible.
    if (stored_len + 4 <= opt_lenb && buf != nullptr && stored_len <= 0xFFFF) {
        send_bits(s, (STORED_BLOCK << 1) + eof, 3);
        t.cmpr_bytelen += ((t.cmpr_len_bits + 3 + 7) >> 3) + stored_len + 4;
        t.cmpr_len_bits = 0;
        copy_block(s, buf, unsigned(stored_len), 1);
    } else if (static_lenb == opt_lenb) {
        send_bits(s, (STATIC_TREES << 1) + eof, 3);
        compress_block(s, t.static_ltree, t.static_dtree);
        t.cmpr_len_bits += 3 + t.static_len;
        t.cmpr_bytelen += t.cmpr_len_bits >> 3;
        t.cmpr_len_bits &= 7;
    } else {
        send_bits(s, (DYN_TREES << 1) + eof, 3);
        send_all_trees(s, t.l_desc.max_code + 1, t.d_desc.max_code + 1, max_blindex + 1);
        compress_block(s, t.dyn_ltree, t.dyn_dtree);
        t.cmpr_len_bits += 3 + t.opt_len;
        t.cmpr_bytelen += t.cmpr_len_bits >> 3;
        t.cmpr_len_bits &= 7;
    }
    // Compares the predicted size with the bits really sent. After a failed write compress_block
    // stops early, so the two may differ.
    if (!s.bs.flush_failed)
        Assert(s, (t.cmpr_bytelen << 3) + t.cmpr_len_bits == s.bs.bits_sent, "bad compressed size");
    init_block(t);
    if (eof) {
        bi_windup(s);
        // Rounds the last partial byte up, matching the padding from bi_windup; for a block that
        // is not the last, the returned size leaves a partial byte out.
        t.cmpr_len_bits += 7;
    }
    return ulg(t.cmpr_bytelen + (t.cmpr_len_bits >> 3));
}

// Records a literal (dist 0, lc the byte) or a match (dist, lc = length - 3).
// True when the block should end here.
bool ct_tally(TState& s, unsigned dist, unsigned lc) {
    TTreeState& t = s.ts;
    t.l_buf[t.last_lit++] = uch(lc);
    if (dist == 0) {
        t.dyn_ltree[lc].fc++;
    } else {
        dist--;
        // The range test comes first so that d_code is never asked about a distance outside its
        // table.
        bool ok = dist < MAX_DIST && lc <= MAX_MATCH - MIN_MATCH && d_code(t, dist) < D_CODES;
        Assert(s, ok, "ct_tally: bad match");
        t.dyn_ltree[t.length_code[lc & 0xff] + LITERALS + 1].fc++;
        t.dyn_dtree[ok ? d_code(t, dist) : 0].fc++;
        t.d_buf[t.last_dist++] = ush(dist);
        t.flags |= t.flag_bit;
    }
    t.flag_bit = uch(t.flag_bit << 1);
    if ((t.last_lit & 7) == 0) {
        t.flag_buf[t.last_flags++] = t.flags;
        t.flags = 0;
        t.flag_bit = 1;
    }
    if (s.level > 2 && (t.last_lit & 0xfff) == 0) {
        // End the block early when it is mostly literals and would shrink well
        // on its own.
        ulg out_length = ulg(t.last_lit) * 8;
        // Guesses the output from 8 bits per entry plus 5 and the extra bits per distance. 4096
        // entries with 1000 matches of 10 extra bits give 47768 bits, or 5971 bytes, so the block
        // ends early if it covers at least 11944 input bytes.
        ulg in_length = ulg(long(s.ds.strstart) - s.ds.block_start);
        for (int dcode = 0; dcode < D_CODES; dcode++) out_length += ulg(t.dyn_dtree[dcode].fc) * (5 + extra_dbits[dcode]);
        out_length >>= 3;
        if (t.last_dist < t.last_lit / 2 && out_length < in_length / 2) return true;
    }
    // The caller must flush on true, which resets the counters; otherwise the next entries would
    // run past l_buf or d_buf.
    return t.last_lit == LIT_BUFSIZE - 1 || t.last_dist == DIST_BUFSIZE;
}

// ---- matching ----

inline void update_hash(unsigned& h, uch c) { h = ((h << H_SHIFT) ^ c) & HASH_MASK; }

// Enters the three bytes at str at the head of their hash chain and returns the previous head.
// ins_h must already cover the first two of them, so positions have to be inserted one after
// another or the hash seeded anew.
inline ZPos insert_string(TDeflateState& d, unsigned str) {
    update_hash(d.ins_h, d.window[str + MIN_MATCH - 1]);
    ZPos match_head = d.head[d.ins_h];
    d.prev[str & WMASK] = match_head;
    d.head[d.ins_h] = str;
    return match_head;
}

unsigned read_buf(TState& s, uch* buf, unsigned size) { return s.readfunc(s, reinterpret_cast<char*>(buf), size); }

// Reads until MIN_LOOKAHEAD bytes are ahead or the input ends. A read that returns 0 or -1 sets
// eofile either way, so a read error looks like the end of the data here.
void fill_window(TState& s) {
    TDeflateState& d = s.ds;
    do {
        unsigned more = unsigned(d.window_size - ulg(d.lookahead) - ulg(d.strstart));
        // When strstart nears the end, the upper half moves down over the lower one and every
        // stored position drops by WSIZE. Chain entries that fall out become NIL. block_start may
        // turn negative, which flush_current takes to mean that the block's first bytes are gone.
        if (d.sliding && d.strstart >= WSIZE + MAX_DIST) {
            std::memcpy(d.window, d.window + WSIZE, WSIZE);
            d.match_start -= WSIZE;
            d.strstart -= WSIZE;
            d.block_start -= long(WSIZE);
            for (unsigned n = 0; n < HASH_SIZE; n++) {
                ZPos m = d.head[n];
                d.head[n] = m >= WSIZE ? m - WSIZE : NIL;
            }
            for (unsigned n = 0; n < WSIZE; n++) {
                ZPos m = d.prev[n];
                d.prev[n] = m >= WSIZE ? m - WSIZE : NIL;
            }
            more += WSIZE;
        }
        if (d.eofile) return;
        Assert(s, more >= 2, "more < 2");
        if (more < 2) {
            d.eofile = 1;
            return;
        }
        unsigned n = read_buf(s, d.window + d.strstart + d.lookahead, more);
        if (n == 0 || n == unsigned(-1)) d.eofile = 1;
        else d.lookahead += std::min(n, more);
    } while (d.lookahead < MIN_LOOKAHEAD && !d.eofile);
}

inline unsigned match_run(const uch* scan, const uch* match, const uch* strend) {
    // Compares eight bytes per step; the window's slack makes the last word safe.
    const uch* start = scan;
    if (scan >= strend) return 0;
    while (scan < strend) {
        std::uint64_t a, b;
        std::memcpy(&a, scan, 8);
        std::memcpy(&b, match, 8);
        std::uint64_t x = a ^ b;
        if (x != 0) {
            // The lowest set bit lies in the first differing byte, given little-endian order. If
            // five bytes agree, the count of trailing zeros is 40 to 47, and shifted by 3 it gives
            // 5.
            scan += __builtin_ctzll(x) >> 3;
            return unsigned(std::min(scan, strend) - start);
        }
        scan += 8;
        match += 8;
    }
    return unsigned(strend - start);
}

// Walks the hash chain from the newest candidate back and returns the longest match, leaving its
// position in match_start. Only something longer than prev_length counts; if nothing is,
// prev_length comes back and match_start is unchanged. The result can exceed the lookahead, so
// callers cut it.
unsigned longest_match(TState& s, ZPos cur_match) {
    TDeflateState& d = s.ds;
    unsigned chain_length = d.max_chain_length;
    const uch* scan = d.window + d.strstart;
    unsigned best_len = d.prev_length;
    ZPos limit = d.strstart > MAX_DIST ? d.strstart - MAX_DIST : NIL;
    // At the end of the input the window may hold fewer than MAX_MATCH bytes
    // past strstart; the comparison stops at the window's end (the caller cuts
    // the length to the lookahead anyway).
    const uch* strend = d.window + std::min<ulg>(d.strstart + MAX_MATCH, d.window_size);
    uch scan_end1 = scan[best_len - 1];
    uch scan_end = scan[best_len];

    if (d.prev_length >= d.good_match) chain_length >>= 2;
    Assert(s, d.strstart <= d.window_size - MIN_LOOKAHEAD || d.eofile, "insufficient lookahead");

    // Locals, so that the byte reads below need not reload the state.
    const uch* const window = d.window;
    const ZPos* const prev = d.prev;
    const unsigned strstart = d.strstart;
    const unsigned nice = unsigned(d.nice_match);
    unsigned match_start = d.match_start;
    do {
        if (cur_match >= strstart) {
            Assert(s, false, "no future");
            break;
        }
        const uch* match = window + cur_match;
        // A longer match must agree at best_len too, so testing the far end first rejects most
        // candidates cheaply. The hash alone proves nothing, as different strings can share a
        // chain.
        if (match[best_len] != scan_end || match[best_len - 1] != scan_end1 || match[0] != scan[0] ||
            match[1] != scan[1])
            continue;
        unsigned len = 2 + match_run(scan + 2, match + 2, strend);
        if (len > best_len) {
            match_start = cur_match;
            best_len = len;
            if (len >= nice) break;
            scan_end1 = scan[best_len - 1];
            scan_end = scan[best_len];
        }
    } while ((cur_match = prev[cur_match & WMASK]) > limit && --chain_length != 0);
    Assert(s, strstart + best_len <= d.window_size + 1, "wild scan");
    d.match_start = match_start;
    return best_len;
}

inline ulg flush_current(TState& s, int eof) {
    TDeflateState& d = s.ds;
    const char* buf = d.block_start >= 0 ? reinterpret_cast<const char*>(d.window + d.block_start) : nullptr;
    return flush_block(s, buf, ulg(long(d.strstart) - d.block_start), eof);
}

// Levels 1 to 3: every match found is taken at once.
ulg deflate_fast(TState& s) {
    TDeflateState& d = s.ds;
    unsigned match_length = 0;
    d.prev_length = MIN_MATCH - 1;
    while (d.lookahead != 0 && !s.bs.flush_failed) {
        ZPos hash_head = NIL;
        if (d.lookahead >= MIN_MATCH) hash_head = insert_string(d, d.strstart);
        if (hash_head != NIL && d.strstart - hash_head <= MAX_DIST) {
            // Near the end of the input a match that uses all remaining bytes cannot be beaten, so
            // the search may stop there.
            if (unsigned(d.nice_match) > d.lookahead) d.nice_match = int(d.lookahead);
            match_length = longest_match(s, hash_head);
            if (match_length > d.lookahead) match_length = d.lookahead;
        }
        bool flush;
        if (match_length >= MIN_MATCH) {
            flush = ct_tally(s, d.strstart - d.match_start, match_length - MIN_MATCH);
            d.lookahead -= match_length;
            // Short matches have each inner position hashed so that later text can refer to them.
            // Longer ones skip this for speed, and the hash must then be seeded again from the two
            // bytes at the new position.
            if (match_length <= d.max_lazy_match && d.lookahead >= MIN_MATCH) {
                unsigned end = d.strstart + match_length + d.lookahead;
                match_length--;
                do {
                    d.strstart++;
                    if (end - d.strstart >= MIN_MATCH) insert_string(d, d.strstart);
                } while (--match_length != 0);
                d.strstart++;
            } else {
                d.strstart += match_length;
                match_length = 0;
                d.ins_h = d.window[d.strstart];
                update_hash(d.ins_h, d.window[d.strstart + 1]);
            }
        } else {
            flush = ct_tally(s, 0, d.window[d.strstart]);
            d.lookahead--;
            d.strstart++;
        }
        if (flush) {
            flush_current(s, 0);
            d.block_start = long(d.strstart);
        }
        while (d.lookahead < MIN_LOOKAHEAD && !d.eofile) fill_window(s);
    }
    return flush_current(s, 1);
}

}  // namespace

// Starts the output for one entry. With flsh_allowed nonzero a full tgt_buf is emptied through
// s.flush_outbuf; with zero the entire result has to fit into tgt_size.
void bi_init(TState& s, char* tgt_buf, unsigned tgt_size, int flsh_allowed) {
    TBitState& bs = s.bs;
    bs.out_buf = tgt_buf;
    bs.out_size = tgt_size;
    bs.out_offset = 0;
    bs.flush_flg = flsh_allowed;
    bs.bi_buf = 0;
    bs.bi_valid = 0;
    bs.bits_sent = 0;
    bs.flush_failed = false;
}

void ct_init(TState& s, ush* attr) {
    TTreeState& t = s.ts;
    t.file_type = attr;
    t.cmpr_bytelen = t.cmpr_len_bits = 0;
    t.input_len = 0;

    t.l_desc = {t.dyn_ltree, t.static_ltree, extra_lbits, LITERALS + 1, L_CODES, MAX_BITS, 0};
    t.d_desc = {t.dyn_dtree, t.static_dtree, extra_dbits, 0, D_CODES, MAX_BITS, 0};
    t.bl_desc = {t.bl_tree, nullptr, extra_blbits, 0, BL_CODES, MAX_BL_BITS, 0};

    // The fixed tables do not depend on the input and are built once per TState. Entry 0 gets
    // length 5 below, so a zero there means not yet built, which requires the state to start out
    // zeroed.
    if (t.static_dtree[0].dl == 0) {
        int length = 0;
        int code;
        for (code = 0; code < LENGTH_CODES - 1; code++) {
            t.base_length[code] = length;
            for (int n = 0; n < (1 << extra_lbits[code]); n++) t.length_code[length++] = uch(code);
        }
        Assert(s, length == 256, "ct_init: length != 256");
        // Length 258 has a code of its own (285) rather than 284 with 31 extra.
        t.length_code[length - 1] = uch(code);
        t.base_length[code] = 0;

        int dist = 0;
        for (code = 0; code < 16; code++) {
            t.base_dist[code] = dist;
            for (int n = 0; n < (1 << extra_dbits[code]); n++) t.dist_code[dist++] = uch(code);
        }
        Assert(s, dist == 256, "ct_init: dist != 256");
        // From here on dist counts groups of 128, in step with the upper half of d_code's table.
        dist >>= 7;
        for (; code < D_CODES; code++) {
            t.base_dist[code] = dist << 7;
            for (int n = 0; n < (1 << (extra_dbits[code] - 7)); n++) t.dist_code[256 + dist++] = uch(code);
        }
        Assert(s, dist == 256, "ct_init: 256+dist != 512");

        for (int bits = 0; bits <= MAX_BITS; bits++) t.bl_count[bits] = 0;
        int n = 0;
        while (n <= 143) t.static_ltree[n++].dl = 8, t.bl_count[8]++;
        while (n <= 255) t.static_ltree[n++].dl = 9, t.bl_count[9]++;
        while (n <= 279) t.static_ltree[n++].dl = 7, t.bl_count[7]++;
        while (n <= 287) t.static_ltree[n++].dl = 8, t.bl_count[8]++;
        // Includes symbols 286 and 287, which are never sent, because the code is complete only
        // with them and they influence the values of the others.
        gen_codes(s, t.static_ltree, L_CODES + 1);
        for (n = 0; n < D_CODES; n++) {
            t.static_dtree[n].dl = 5;
            t.static_dtree[n].fc = ush(bi_reverse(unsigned(n), 5));
        }
    }
    init_block(t);
}

// Sets up matching for one entry and reads its first bytes, so s.readfunc must be ready. head is
// cleared to forget the previous entry; prev needs no clearing, as its slots are reached only
// through strings inserted since.
void lm_init(TState& s, int pack_level, ush* flags) {
    TDeflateState& d = s.ds;
    Assert(s, pack_level >= 1 && pack_level <= 8, "bad pack level");
    if (pack_level < 1 || pack_level > 8) pack_level = 8;
    s.level = pack_level;
    if (d.window_size == 0) {
        d.sliding = 1;
        d.window_size = 2 * WSIZE;
    }
    std::memset(d.head, 0, sizeof d.head);
    const config& c = configuration_table[pack_level];
    d.max_lazy_match = c.max_lazy;
    d.good_match = c.good_length;
    d.nice_match = c.nice_length;
    d.max_chain_length = c.max_chain;
    if (pack_level <= 2) *flags |= 0x0004;
    else if (pack_level >= 8) *flags |= 0x0002;
    d.strstart = 0;
    d.block_start = 0;
    d.match_start = 0;
    d.prev_length = MIN_MATCH - 1;

    unsigned j = 2 * WSIZE;
    d.lookahead = read_buf(s, d.window, j);
    if (d.lookahead == 0 || d.lookahead == unsigned(-1)) {
        d.eofile = 1;
        d.lookahead = 0;
        return;
    }
    d.lookahead = std::min(d.lookahead, j);
    d.eofile = 0;
    while (d.lookahead < MIN_LOOKAHEAD && !d.eofile) fill_window(s);
    d.ins_h = 0;
    for (j = 0; j < MIN_MATCH - 1; j++) update_hash(d.ins_h, d.window[j]);
}

// Levels 4 and up match lazily: a match found at one position is held back until the next position
// has been tried. If a match of 3 at p is followed by one of 5 at p + 1, the byte at p goes out as
// a literal and the longer match waits in its turn.
ulg deflate(TState& s) {
    TDeflateState& d = s.ds;
    if (s.level <= 3) return deflate_fast(s);

    ZPos prev_match = 0;
    int match_available = 0;
    unsigned match_length = MIN_MATCH - 1;

    while (d.lookahead != 0 && !s.bs.flush_failed) {
        ZPos hash_head = NIL;
        if (d.lookahead >= MIN_MATCH) hash_head = insert_string(d, d.strstart);

        d.prev_length = match_length;
        prev_match = d.match_start;
        match_length = MIN_MATCH - 1;

        if (hash_head != NIL && d.prev_length < d.max_lazy_match && d.strstart - hash_head <= MAX_DIST) {
            if (unsigned(d.nice_match) > d.lookahead) d.nice_match = int(d.lookahead);
            match_length = longest_match(s, hash_head);
            if (match_length > d.lookahead) match_length = d.lookahead;
            // A 3-byte match far back costs more than its literals.
            if (match_length == MIN_MATCH && d.strstart - d.match_start > TOO_FAR) match_length = MIN_MATCH - 1;
        }

        if (d.prev_length >= MIN_MATCH && match_length <= d.prev_length) {
            unsigned end = d.strstart + d.lookahead;  // first position past the input
            bool flush = ct_tally(s, d.strstart - 1 - prev_match, d.prev_length - MIN_MATCH);
            // The match began at strstart - 1, so one byte of it is already consumed. For a length
            // of 5 the lookahead drops by 4, the loop inserts the three positions after strstart,
            // and the final increment lands on the first byte past the match.
            d.lookahead -= d.prev_length - 1;
            d.prev_length -= 2;
            do {
                d.strstart++;
                if (end - d.strstart >= MIN_MATCH) insert_string(d, d.strstart);
            } while (--d.prev_length != 0);
            match_available = 0;
            match_length = MIN_MATCH - 1;
            d.strstart++;
            if (flush) {
                flush_current(s, 0);
                d.block_start = long(d.strstart);
            }
        } else if (match_available) {
            if (ct_tally(s, 0, d.window[d.strstart - 1])) {
                flush_current(s, 0);
                // The byte at strstart is still undecided and belongs to the next block; the one
                // just flushed ends at strstart - 1.
                d.block_start = long(d.strstart);
            }
            d.strstart++;
            d.lookahead--;
        } else {
            match_available = 1;
            d.strstart++;
            d.lookahead--;
        }
        while (d.lookahead < MIN_LOOKAHEAD && !d.eofile) fill_window(s);
    }
    // The last byte may still be waiting for a better match that can no longer come. The result
    // can be ignored because the block is ended next in any case.
    if (match_available) ct_tally(s, 0, d.window[d.strstart - 1]);
    return flush_current(s, 1);
}

}  // namespace zipdeflate
