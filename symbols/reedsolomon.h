#pragma once
// Reed-Solomon arithmetic over GF(256), shared by the QR and DataMatrix encoders.
// The two symbologies use different field polynomials (QR 0x11D, DataMatrix 301)
// and different first roots of the generator, so both are parameters here.
// Every table is built at compile time; nothing here holds mutable state.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Reedsolomon {

// Powers and logarithms of alpha = 2 in the field given by `poly` (9 bits).
// exp[255] repeats exp[0] = 1, so exp[(a + b) % 255] needs no second reduction
// when a + b is already reduced. log[0] is never meaningful and holds 0.
struct Field {
    std::array<uint8_t, 256> exp{};
    std::array<uint8_t, 256> log{};
    unsigned poly = 0;
};

constexpr Field makeField(unsigned poly)
{
    Field f;
    f.poly = poly;
    unsigned x = 1;
    for (int i = 0; i < 255; ++i) {
        f.exp[size_t(i)] = uint8_t(x);
        f.log[x] = uint8_t(i);
        x <<= 1;
        if (x & 0x100) x ^= poly;
    }
    f.exp[255] = 1;
    return f;
}

inline constexpr Field qrField = makeField(0x11D);   // x^8 + x^4 + x^3 + x^2 + 1
inline constexpr Field ecc200Field = makeField(301); // x^8 + x^5 + x^3 + x^2 + 1

constexpr uint8_t mulField(const Field& f, uint8_t a, uint8_t b)
{
    if (a == 0 || b == 0) return 0;
    return f.exp[(unsigned(f.log[a]) + f.log[b]) % 255];
}

// Generator polynomial prod_{i=first}^{first+n-1} (x + alpha^i), highest degree
// first with the implied leading 1 left out: coefficient k (0-based) belongs to
// x^(n-1-k). `MaxDegree` bounds n.
template <int MaxDegree>
struct Generator {
    int degree = 0;
    std::array<uint8_t, MaxDegree> coef{};
};

template <int MaxDegree>
constexpr Generator<MaxDegree> makeGenerator(const Field& f, int n, int first)
{
    // Work lowest degree first: g[0..n], g[n] = 1.
    std::array<uint8_t, MaxDegree + 1> g{};
    g[0] = 1;
    for (int i = 0; i < n; ++i) {
        const uint8_t root = f.exp[size_t((first + i) % 255)];
        // multiply g by (x + root)
        for (int k = i + 1; k > 0; --k) g[size_t(k)] = uint8_t(g[size_t(k - 1)] ^ mulField(f, g[size_t(k)], root));
        g[0] = mulField(f, g[0], root);
    }
    Generator<MaxDegree> out;
    out.degree = n;
    for (int k = 0; k < n; ++k) out.coef[size_t(k)] = g[size_t(n - 1 - k)];
    return out;
}

// The generators of every degree 1 to MaxDegree, indexed by degree (entry 0
// is unused).
template <int MaxDegree>
constexpr std::array<Generator<MaxDegree>, MaxDegree + 1> makeGenerators(const Field& f, int first)
{
    std::array<Generator<MaxDegree>, MaxDegree + 1> g{};
    for (int n = 1; n <= MaxDegree; ++n) g[size_t(n)] = makeGenerator<MaxDegree>(f, n, first);
    return g;
}

// Remainder of data(x) * x^n divided by the generator: the n check codewords,
// highest degree first, written to `ecc`. `gen` is as built by makeGenerator.
template <int MaxDegree>
void remainder(const Field& f, const Generator<MaxDegree>& gen, const uint8_t* data, int len, uint8_t* ecc)
{
    const int n = gen.degree;
    std::array<uint8_t, MaxDegree> logGen{};
    for (int k = 0; k < n; ++k) logGen[size_t(k)] = f.log[gen.coef[size_t(k)]];
    std::array<bool, MaxDegree> zeroGen{};
    for (int k = 0; k < n; ++k) zeroGen[size_t(k)] = gen.coef[size_t(k)] == 0;
    for (int k = 0; k < n; ++k) ecc[k] = 0;
    for (int i = 0; i < len; ++i) {
        const uint8_t factor = uint8_t(data[i] ^ ecc[0]);
        for (int k = 0; k + 1 < n; ++k) ecc[k] = ecc[k + 1];
        ecc[n - 1] = 0;
        if (factor == 0) continue;
        const unsigned lf = f.log[factor];
        for (int k = 0; k < n; ++k)
            if (!zeroGen[size_t(k)]) ecc[k] ^= f.exp[(lf + logGen[size_t(k)]) % 255];
    }
}

// The operations of the DataMatrix unit, on plain coefficient lists.
// Add: exclusive or.
constexpr uint8_t Add(uint8_t a, uint8_t b) { return uint8_t(a ^ b); }

// Mul: carry-less multiply, then reduction by the shifted field polynomial from
// bit 15 down to bit 8 (default: the DataMatrix field, 301).
constexpr uint8_t Mul(uint8_t a, uint8_t b, unsigned poly = 301)
{
    unsigned p = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) p ^= unsigned(a) << i;
    for (int bit = 15; bit >= 8; --bit)
        if (p & (1u << bit)) p ^= poly << (bit - 8);
    return uint8_t(p);
}

// PloyMod: remainder of dividend / divisor, both lowest degree first. The
// divisor's last (leading) coefficient must be 1; the remainder has one
// coefficient fewer than the divisor. Throws std::invalid_argument otherwise.
std::vector<uint8_t> PloyMod(const std::vector<uint8_t>& dividend, const std::vector<uint8_t>& divisor,
                             unsigned poly = 301);

}  // namespace Reedsolomon
