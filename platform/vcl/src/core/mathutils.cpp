// The Math unit's helpers and the small value types' functions.
#include <cfenv>
#include <cmath>

#include "vcl/math.h"
#include "vcl/types.h"

// Rounds, compares and raises doubles, and combines rectangles. RoundTo and SimpleRoundTo both
// scale by a power of ten from IntPower, a negative digit counting decimals, but RoundTo sends
// ties to even under the default rounding mode and SimpleRoundTo away from zero. The rectangle
// functions write their result through the first argument.
double RoundTo(double value, int digit) {
    if (digit == 0) return std::nearbyint(value);
    // Scale by an exact power of ten, round to even, and scale back by
    // division so that the result is the nearest double to the decimal.
    double p = IntPower(10.0, digit < 0 ? -digit : digit);
    // 0.125 with digit -2 scales to 12.5, rounds to 12 and returns 0.12; SimpleRoundTo gives 0.13.
    if (digit < 0) return std::nearbyint(value * p) / p;
    return std::nearbyint(value / p) * p;
}

double SimpleRoundTo(double value, int digit) {
    double p = IntPower(10.0, digit < 0 ? -digit : digit);
    // Negative values are rounded by magnitude, so -0.125 mirrors 0.125 and gives -0.13.
    if (digit < 0) return (value < 0 ? -std::floor(-value * p + 0.5) : std::floor(value * p + 0.5)) / p;
    return (value < 0 ? -std::floor(-value / p + 0.5) : std::floor(value / p + 0.5)) * p;
}

long long Round(double v) { return (long long)std::nearbyint(v); }
long long Trunc(double v) { return (long long)std::trunc(v); }
double Frac(double v) { return v - std::trunc(v); }
double Int(double v) { return std::trunc(v); }
int Ceil(double v) { return int(std::ceil(v)); }
int Floor(double v) { return int(std::floor(v)); }

// Squares b once per bit of the exponent and multiplies in the set bits: 5 is binary 101, so r
// takes b and then b to the fourth. Exponent 0 gives 1.
double IntPower(double base, int exponent) {
    double r = 1;
    bool neg = exponent < 0;
    unsigned e = unsigned(neg ? -exponent : exponent);
    double b = base;
    while (e) {
        if (e & 1) r *= b;
        b *= b;
        e >>= 1;
    }
    return neg ? 1 / r : r;
}

double Power(double base, double exponent) { return std::pow(base, exponent); }
double Log10(double v) { return std::log10(v); }
double Log2(double v) { return std::log2(v); }
int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool IsZero(double v, double epsilon) {
    if (epsilon == 0) epsilon = 1e-12;
    return std::fabs(v) <= epsilon;
}

bool SameValue(double a, double b, double epsilon) {
    // An epsilon of 0 selects a tolerance relative to the smaller magnitude, at least 1e-12;
    // around 1e6 it is 1e-6.
    if (epsilon == 0) epsilon = std::fmax(std::fmin(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return a > b ? a - b <= epsilon : b - a <= epsilon;
}

bool IsNan(double v) { return std::isnan(v); }
bool IsInfinite(double v) { return std::isinf(v); }
double DegToRad(double deg) { return deg * M_PI / 180.0; }
double RadToDeg(double rad) { return rad * 180.0 / M_PI; }

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
    // Built apart from dst, so dst may be a or b.
    TRect r(a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top,
            a.Right < b.Right ? a.Right : b.Right, a.Bottom < b.Bottom ? a.Bottom : b.Bottom);
    if (r.IsEmpty()) {
        dst = TRect();
        return false;
    }
    dst = r;
    return true;
}

bool UnionRect(TRect& dst, const TRect& a, const TRect& b) {
    // An empty rectangle is left out, or its position would stretch the union.
    if (a.IsEmpty()) { dst = b; return !b.IsEmpty(); }
    if (b.IsEmpty()) { dst = a; return true; }
    dst = TRect(a.Left < b.Left ? a.Left : b.Left, a.Top < b.Top ? a.Top : b.Top,
                a.Right > b.Right ? a.Right : b.Right, a.Bottom > b.Bottom ? a.Bottom : b.Bottom);
    return true;
}

bool OffsetRect(TRect& r, int dx, int dy) {
    r.Left += dx; r.Right += dx; r.Top += dy; r.Bottom += dy;
    return true;
}

// Both sides move, so the width changes by twice dx; negative values shrink.
bool InflateRect(TRect& r, int dx, int dy) {
    r.Left -= dx; r.Right += dx; r.Top -= dy; r.Bottom += dy;
    return true;
}
