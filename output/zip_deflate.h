// The deflate compressor of the ZIP writer: one archive entry in, a raw
// deflate stream (RFC 1951, no zlib or gzip wrapper) out.
//
// The caller owns one TState (about 430 KiB, on the heap) and, for every
// entry, sets err, readfunc, flush_outbuf, param, level and seekable, marks the
// fixed trees for rebuilding (ts.static_dtree[0].dl = 0), sets
// ds.window_size to 0, then calls bi_init, ct_init, lm_init and deflate in that
// order. deflate returns the number of compressed bytes.
//
// Nothing here throws. A failed internal check stores its message in err and
// processing goes on; the caller treats a non-null err as a failed entry. A
// flush that writes nothing sets bs.flush_failed: from then on the compressor
// writes nothing further (it never writes past the output buffer) and ends the
// entry as soon as it can.
#pragma once

#include <cstdint>

namespace zipdeflate {

using uch = std::uint8_t;
using ush = std::uint16_t;
using ulg = std::uint32_t;
using ZPos = std::uint32_t;  // a window position; 0 stands for none

struct TState;

// Fills buf with up to size bytes; 0 or (unsigned)-1 ends the input.
using READFUNC = unsigned (*)(TState& state, char* buf, unsigned size);
// Writes *size bytes of buf and sets *size to 0 when anything was written; a
// count of 0 writes nothing. Returns the count written.
using FLUSHFUNC = unsigned (*)(void* param, const char* buf, unsigned* size);

inline constexpr unsigned WSIZE = 0x8000;
inline constexpr unsigned HASH_SIZE = 0x8000;
inline constexpr int L_CODES = 286;
inline constexpr int D_CODES = 30;
inline constexpr int BL_CODES = 19;
inline constexpr int MAX_BITS = 15;
inline constexpr int HEAP_SIZE = 2 * L_CODES + 1;
inline constexpr unsigned LIT_BUFSIZE = 0x8000;
inline constexpr unsigned DIST_BUFSIZE = 0x8000;

// fc: frequency while building, code afterwards; dl: parent while building,
// code length afterwards.
struct ct_data {
    ush fc;
    ush dl;
};

struct tree_desc {
    ct_data* dyn_tree;
    const ct_data* static_tree;  // null for the code-length tree
    const int* extra_bits;
    int extra_base;
    int elems;
    int max_length;
    int max_code;
};

struct TTreeState {
    ct_data dyn_ltree[HEAP_SIZE];
    ct_data dyn_dtree[2 * D_CODES + 1];
    ct_data static_ltree[L_CODES + 2];
    ct_data static_dtree[D_CODES];
    ct_data bl_tree[2 * BL_CODES + 1];
    tree_desc l_desc, d_desc, bl_desc;
    ush bl_count[MAX_BITS + 1];
    int heap[2 * L_CODES + 1];
    int heap_len, heap_max;
    uch depth[2 * L_CODES + 1];
    uch length_code[256];
    uch dist_code[512];
    int base_length[29];
    int base_dist[D_CODES];
    uch l_buf[LIT_BUFSIZE];
    ush d_buf[DIST_BUFSIZE];
    uch flag_buf[LIT_BUFSIZE / 8];
    unsigned last_lit, last_dist, last_flags;
    uch flags, flag_bit;
    ulg opt_len, static_len;
    std::uint64_t cmpr_bytelen, cmpr_len_bits;
    std::uint64_t input_len;
    ush* file_type;
};

struct TBitState {
    int flush_flg;
    unsigned bi_buf;
    int bi_valid;
    char* out_buf;
    unsigned out_offset, out_size;
    std::uint64_t bits_sent;
    bool flush_failed;
};

struct TDeflateState {
    // Eight bytes beyond the window let the match comparison read a word at a
    // time; nothing is ever stored there.
    uch window[2L * WSIZE + 8];
    ZPos prev[WSIZE];
    ZPos head[HASH_SIZE];
    ulg window_size;
    long block_start;
    int sliding;
    unsigned ins_h;
    unsigned prev_length;
    unsigned strstart;
    unsigned match_start;
    int eofile;
    unsigned lookahead;
    unsigned max_chain_length, max_lazy_match, good_match;
    int nice_match;
};

struct TState {
    void* param = nullptr;
    int level = 8;
    bool seekable = false;  // kept for the caller; the compressor does not use it
    READFUNC readfunc = nullptr;
    FLUSHFUNC flush_outbuf = nullptr;
    TTreeState ts{};
    TBitState bs{};
    TDeflateState ds{};
    const char* err = nullptr;
};

void bi_init(TState& state, char* tgt_buf, unsigned tgt_size, int flsh_allowed);
void ct_init(TState& state, ush* attr);
void lm_init(TState& state, int pack_level, ush* flags);
ulg deflate(TState& state);

}  // namespace zipdeflate
