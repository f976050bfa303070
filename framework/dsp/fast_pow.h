// Powers of a signal value without a library call per sample (waveshapers): |x|^e as
// 2^(e log2 |x|), the logarithm from the exponent bits and the series of atanh over the mantissa
// taken to sqrt(1/2)..sqrt(2), the power of two by FastExp2. Relative error below 1e-10 for
// exponents of magnitude up to 4 (the atanh series to degree 11 leaves below 3e-11 on the
// logarithm).
#pragma once

#include <cstdint>
#include <cstring>

#include "fast_exp2.h"

// log2(x) for a positive, normal, finite x.
inline double FastLog2(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull; // mantissa in 1..2
    double m;
    std::memcpy(&m, &bits, sizeof m);
    if (m > 1.41421356237309504880) {
        m *= 0.5;
        ++exponent;
    }
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.1716.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double p = 1.0 / 11.0;
    p = p * s2 + 1.0 / 9.0;
    p = p * s2 + 1.0 / 7.0;
    p = p * s2 + 1.0 / 5.0;
    p = p * s2 + 1.0 / 3.0;
    p = p * s2 + 1.0;
    return exponent + 2.0 * s * p * 1.44269504088896340736; // 1 / ln 2
}

// sign(x) |x|^e: odd symmetric, so a waveshaper bends both half waves alike. Zero, and magnitudes
// below the smallest normal double, give 0.
inline double SignedPower(double x, double e) {
    const double a = x < 0.0 ? -x : x;
    if (!(a >= 2.2250738585072014e-308)) return 0.0;
    const double m = FastExp2(e * FastLog2(a));
    return x < 0.0 ? -m : m;
}
