// Powers of a signal value without a library call per sample (waveshapers): |x|^e as
// 2^(e log2 |x|), the logarithm by FastLog2, the power of two by FastExp2. Relative error below
// 1e-10 for exponents of magnitude up to 4.
#pragma once

#include "fast_exp2.h"
#include "fast_log2.h"

// sign(x) |x|^e: odd symmetric, so a waveshaper bends both half waves alike. Zero, and magnitudes
// below the smallest normal double, give 0.
inline double SignedPower(double x, double e) {
    const double a = x < 0.0 ? -x : x;
    if (!(a >= 2.2250738585072014e-308)) return 0.0;
    const double m = FastExp2(e * FastLog2(a));
    return x < 0.0 ? -m : m;
}
