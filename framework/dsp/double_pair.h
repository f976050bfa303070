// Two doubles side by side in one SSE2 register, for block routines that run two channels or two
// filters lane by lane with the operations of the one-lane code (the lane type Double2 of
// simd/lanes.h under the name the designs templated on it use); and the lane-wise flush of
// decaying states.
#pragma once

#include "simd/lanes.h"

using DoublePair = Double2;
using DoublePairMask = Double2Mask;

// Each lane as FlushBelow(double, double) of denormal.h: 0 where |v| < threshold, v elsewhere
// (NaN kept). The sign bit masked off and one compare, which the compilers keep in vector
// registers (two compares joined by & are taken apart into scalar code).
inline DoublePair FlushBelow(DoublePair v, double threshold) {
    const DoublePairMask bits = reinterpret_cast<DoublePairMask>(v);
    const DoublePairMask magnitude = bits & DoublePairMask{0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    const DoublePairMask small = reinterpret_cast<DoublePair>(magnitude) < DoublePair{threshold, threshold};
    return reinterpret_cast<DoublePair>(bits & ~small);
}
