// log2 |x| for per-frame levels (a detector's envelope in dB), without a library call, a branch or
// a conversion between integers and floating point, so that a loop over a block of levels
// vectorises: |x| = 2^k m with m in [sqrt(1/2), sqrt 2) taken from the bits, then
//   log2 m = (2 / ln 2) atanh s = (2 / ln 2) (s + s^3/3 + ... + s^17/17),  s = (m - 1) / (m + 1),
// one division. |s| <= 3 - 2 sqrt 2 < 0.1716, so the series' remainder is below
// (2 / ln 2) s^19 / (19 (1 - s^2)) < 5e-16: with the rounding, the error stays below
// 1e-15 (1 + |log2 x|), and whole powers of two give k exactly.
// For normal x (|x| from 2^-1022 up to the largest double). Zero, denormals, infinities and NaN
// give some finite number without meaning and raise no floating-point exception.
#pragma once

#include <cstdint>
#include <cstring>

inline double FastLog2(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= 0x7fffffffffffffffull;
    // Adding 2^62 minus the bits of sqrt(1/2) puts k + 1024 into the top 12 bits, k being the
    // octave [sqrt(1/2), sqrt 2) * 2^k of |x|; m is |x| with 2^k taken out of the exponent field.
    const uint64_t biased = (bits + (0x4000000000000000ull - 0x3fe6a09e667f3bcdull)) >> 52;
    const uint64_t mBits = bits - (biased << 52) + (1024ull << 52);
    double m;
    std::memcpy(&m, &mBits, sizeof m);
    // k as a double: the bits of 2^52 + (k + 1024), less 2^52 + 1024 (both exact).
    const uint64_t kBits = 0x4330000000000000ull | biased;
    double k;
    std::memcpy(&k, &kBits, sizeof k);
    k -= 4503599627371520.0; // 2^52 + 1024
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    // 1 + s^2/3 + ... + s^16/17 in powers of s^4 (two chains of half the length).
    const double s4 = s2 * s2;
    const double even = 1.0 + s4 * (1.0 / 5.0 + s4 * (1.0 / 9.0 + s4 * (1.0 / 13.0 + s4 * (1.0 / 17.0))));
    const double odd = 1.0 / 3.0 + s4 * (1.0 / 7.0 + s4 * (1.0 / 11.0 + s4 * (1.0 / 15.0)));
    constexpr double kTwoOverLn2 = 2.88539008177792681472;
    return k + kTwoOverLn2 * s * (even + s2 * odd);
}
