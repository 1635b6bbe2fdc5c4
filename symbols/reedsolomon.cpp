/*
 * Long division of polynomials over GF(256), cancelling coefficients from the highest degree down
 * until only the remainder is left.
 */
#include "symbols/reedsolomon.h"

namespace Reedsolomon {

std::vector<uint8_t> PloyMod(const std::vector<uint8_t>& dividend, const std::vector<uint8_t>& divisor, unsigned poly)
{
    if (divisor.empty() || divisor.back() != 1)
        throw std::invalid_argument("PloyMod: the divisor's leading coefficient must be 1");
    const size_t n = divisor.size() - 1;  // degree of the divisor
    std::vector<uint8_t> r = dividend;
    if (r.size() < n) r.resize(n, 0);
    // The comparison precedes the decrement, so the last pass has top == n.
    for (size_t top = r.size(); top-- > n;) {
        const uint8_t q = r[top];
        if (q == 0) continue;
        // At k = n this clears r[top]; r = {0, 5} with divisor {3, 1} becomes {15, 0}.
        for (size_t k = 0; k <= n; ++k) r[top - n + k] = Add(r[top - n + k], Mul(q, divisor[k], poly));
    }
    r.resize(n);
    return r;
}

}  // namespace Reedsolomon
