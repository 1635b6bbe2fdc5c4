// Compresses three 20 MB inputs with the ZIP writer's deflate and with zlib's
// raw deflate at level 8, checks that both inflate back, and prints MB/s and
// output sizes side by side. Goal: at least 80 % of zlib's speed, output
// within 2 % of zlib's size.
//
//   bench_zip [label.pdf]   (a written label PDF; without one, PDF-like page
//                            content of labels with serial numbers is made)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "output/zip_deflate.h"

namespace {

using Bytes = std::vector<unsigned char>;
// 20 x 1048576 = 20971520 bytes, the exact length to which each generated input is made.
constexpr size_t kSize = 20u << 20;

// Links the two callbacks to one compression: readMem advances pos through in, and keepOut appends
// to out. Both vectors belong to the caller.
struct Run {
    const Bytes* in;
    size_t pos = 0;
    Bytes* out;
};

// Hands out the next piece of the input and returns its length: with 100 bytes left, a request for
// 32768 gets 100 and the next one gets 0, the end of the input.
unsigned readMem(zipdeflate::TState& s, char* buf, unsigned size) {
    auto* r = static_cast<Run*>(s.param);
    size_t n = std::min<size_t>(size, r->in->size() - r->pos);
    std::memcpy(buf, r->in->data() + r->pos, n);
    r->pos += n;
    return unsigned(n);
}

// The count is saved before *size is set to 0, which marks the buffer as emptied; the saved count
// is returned.
unsigned keepOut(void* param, const char* buf, unsigned* size) {
    unsigned n = *size;
    static_cast<Run*>(param)->out->insert(static_cast<Run*>(param)->out->end(), buf, buf + n);
    *size = 0;
    return n;
}

// Compresses in with the caller's state, which is used again for each run and input, so the
// callbacks and the fields below are set anew on each call, before the init functions.
size_t ours(const Bytes& in, zipdeflate::TState& s, Bytes* out) {
    static char obuf[16384];
    out->clear();
    // Reserved up front so that growing the vector is not measured as compression time: 20 MB of
    // input reserves 22282304 bytes.
    out->reserve(in.size() + in.size() / 16 + 64);
    Run run{&in, 0, out};
    s.err = nullptr;
    s.readfunc = readMem;
    s.flush_outbuf = keepOut;
    // run lives on this stack frame, so s.param is valid only until the function returns.
    s.param = &run;
    s.level = 8;
    s.ts.static_dtree[0].dl = 0;
    s.ds.window_size = 0;
    zipdeflate::ush att = 0, flg = 0;
    zipdeflate::bi_init(s, obuf, sizeof obuf, 1);
    zipdeflate::ct_init(s, &att);
    zipdeflate::lm_init(s, 8, &flg);
    zipdeflate::deflate(s);
    // An error is only printed here; a damaged or short stream is caught by inflatesTo in main.
    if (s.err) std::fprintf(stderr, "deflate error: %s\n", s.err);
    return out->size();
}

size_t zlibs(const Bytes& in, Bytes* out) {
    z_stream zs{};
    // Negative window bits select raw deflate without zlib's header and checksum, with a 32 KB
    // window, so the sizes compare like with like.
    deflateInit2(&zs, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets a single deflate call with Z_FINISH complete the stream.
    out->resize(deflateBound(&zs, uLong(in.size())));
    zs.next_in = const_cast<unsigned char*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out->data();
    zs.avail_out = uInt(out->size());
    deflate(&zs, Z_FINISH);
    size_t n = zs.total_out;
    deflateEnd(&zs);
    out->resize(n);
    return n;
}

bool inflatesTo(const Bytes& stream, const Bytes& want) {
    z_stream zs{};
    inflateInit2(&zs, -15);
    // The spare byte exposes a stream that inflates to more than expected: n then becomes
    // want.size() + 1 and the comparison fails.
    Bytes got(want.size() + 1);
    zs.next_in = const_cast<unsigned char*>(stream.data());
    zs.avail_in = uInt(stream.size());
    zs.next_out = got.data();
    zs.avail_out = uInt(got.size());
    int rc = inflate(&zs, Z_FINISH);
    size_t n = zs.total_out;
    inflateEnd(&zs);
    return rc == Z_STREAM_END && n == want.size() && std::memcmp(got.data(), want.data(), n) == 0;
}

// The fixed seed repeats the same content on each run of the program. Serial and batch follow from
// i: 12345 gives SN00012345 and Batch 12-345. The last label is cut off at kSize.
Bytes labels() {
    std::string s = "%PDF-1.4\n";
    std::mt19937 g(1);
    for (unsigned i = 0; s.size() < kSize; i++) {
        char buf[400];
        std::snprintf(buf, sizeof buf,
                      "q 0 0 0 1 k 10.5 20.25 Td BT /F1 9 Tf (SN%08u) Tj ET 0.2 w %u %u m %u %u l S\n"
                      "BT /F2 7 Tf 12 40 Td (Batch %u-%03u) Tj ET 1 0 0 1 %u %u cm /Im%u Do Q\n",
                      i, unsigned(g()) % 300, unsigned(g()) % 300, unsigned(g()) % 300, unsigned(g()) % 300, i / 1000, i % 1000, unsigned(g()) % 100, unsigned(g()) % 100,
                      i % 7);
        s += buf;
    }
    s.resize(kSize);
    return {s.begin(), s.end()};
}

Bytes text() {
    static const char* words[] = {"the ", "label ", "printer ", "record ", "of ", "serial ", "number ",
                                  "colour ", "and ", "cyan ", "plate ", "sheet ", "\n", "job "};
    // The modulus below must equal the number of entries in words, 14.
    std::mt19937 g(2);
    std::string s;
    while (s.size() < kSize) s += words[g() % 14];
    s.resize(kSize);
    return {s.begin(), s.end()};
}

// Bytes without any pattern, the case in which deflate finds next to nothing to save.
Bytes randomBytes() {
    std::mt19937 g(3);
    Bytes b(kSize);
    for (auto& c : b) c = (unsigned char)(g() & 0xff);
    return b;
}

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    Bytes pdf;
    if (argc > 1) {
        std::ifstream f(argv[1], std::ios::binary);
        pdf.assign(std::istreambuf_iterator<char>(f), {});
    } else {
        pdf = labels();
    }
    struct Input {
        const char* name;
        Bytes data;
    } inputs[] = {{"label PDF", std::move(pdf)}, {"text", text()}, {"random", randomBytes()}};
    // One state serves all inputs and runs; ours prepares it again each time.
    auto state = std::make_unique<zipdeflate::TState>();
    std::printf("%-10s %10s %12s %12s %12s %12s %8s %8s\n", "input", "MB", "ours MB/s", "zlib MB/s", "ours bytes",
                "zlib bytes", "speed", "size");
    int rc = 0;
    for (Input& in : inputs) {
        double mb = double(in.data.size()) / (1 << 20);
        // The best of three runs each, alternating, so that a busy machine
        // hurts both alike.
        double ourS = 1e9, zS = 1e9;
        size_t ourBytes = 0, zBytes = 0;
        Bytes z, o;
        for (int run = 0; run < 3; run++) {
            auto t0 = std::chrono::steady_clock::now();
            ourBytes = ours(in.data, *state, &o);
            ourS = std::min(ourS, seconds(t0));
            t0 = std::chrono::steady_clock::now();
            zBytes = zlibs(in.data, &z);
            zS = std::min(zS, seconds(t0));
        }
        // o and z still hold the streams of the last run. They are checked outside the timed part,
        // and a mismatch sets the exit code to 2.
        if (!inflatesTo(o, in.data) || !inflatesTo(z, in.data)) {
            std::printf("%s: a stream does not inflate to its input\n", in.name);
            rc = 2;
        }
        // Speed is a ratio of times: 0.5 s for zlib against 0.6 s here gives 83 %, which meets the
        // goal. For size, smaller is better.
        double speed = zS / ourS, size = double(ourBytes) / double(zBytes);
        std::printf("%-10s %10.1f %12.1f %12.1f %12zu %12zu %7.0f%% %7.1f%%\n", in.name, mb, mb / ourS, mb / zS,
                    ourBytes, zBytes, speed * 100, size * 100);
        // A missed goal gives 1, but never replaces a 2 from a failed round trip.
        if ((speed < 0.8 || size > 1.02) && rc == 0) rc = 1;
    }
    if (rc) std::printf("goal missed: speed below 80 %% of zlib or output over 102 %% of zlib's size\n");
    return rc;
}
