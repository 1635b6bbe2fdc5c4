// The Math unit's helpers.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

template <class A, class B>
constexpr std::common_type_t<A, B> Min(A a, B b) { return b < a ? b : a; }
template <class A, class B>
constexpr std::common_type_t<A, B> Max(A a, B b) { return a < b ? b : a; }

// Rounds to a power of ten: RoundTo(1.235, -2) is 1.24; halves go to the even
// neighbour (RoundTo(2.5, 0) is 2, RoundTo(0.125, -2) is 0.12).
double RoundTo(double value, int digit);
// Halves away from zero: SimpleRoundTo(0.125, -2) is 0.13.
double SimpleRoundTo(double value, int digit = -2);
// Halves to even, as the platform's Round.
long long Round(double v);
long long Trunc(double v);
double Frac(double v);
double Int(double v);
int Ceil(double v);
int Floor(double v);
double IntPower(double base, int exponent);
double Power(double base, double exponent);
double Log10(double v);
double Log2(double v);
int Sign(double v);
bool IsZero(double v, double epsilon = 0);
bool SameValue(double a, double b, double epsilon = 0);
bool IsNan(double v);
bool IsInfinite(double v);
double DegToRad(double deg);
double RadToDeg(double rad);
template <class T> constexpr bool InRange(T v, T lo, T hi) { return v >= lo && v <= hi; }
template <class T> constexpr T EnsureRange(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double Abs(double v) { return std::fabs(v); }
inline int Abs(int v) { return v < 0 ? -v : v; }
inline long long Abs(long long v) { return v < 0 ? -v : v; }
