// ProcessBiquadPair (biquad_pair.h) with its flush taken off the recursion from frame to frame, for
// a run that keeps a section pair in registers: beside the histories the run carries the last sum
// before its flush, z1, and takes a1 y1 as a1 z1 with the lanes whose z1 the flush clears cleared
// too. That is a1 y1 itself, but for the sign of a zero product, which the flush of the new sum
// makes +0 again, so every output and history is ProcessBiquadPair's to the bit; the chain from one
// frame to the next is the product (beside the compare), a mask, the sum.
#pragma once

#include "biquad_pair.h"
#include "double_pair.h"

// z1 starts as h.y1 (a flushed value is its own sum for the mask).
inline DoublePair ProcessBiquadPairChained(const BiquadSectionPair& s, BiquadStatePair& h, DoublePair& z1,
                                           DoublePair x, double flushBelow = 1e-12) {
    const DoublePairMask bits = reinterpret_cast<DoublePairMask>(z1);
    const DoublePairMask magnitude = bits & DoublePairMask{0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    const DoublePairMask small = reinterpret_cast<DoublePair>(magnitude) < DoublePair{flushBelow, flushBelow};
    const DoublePair feedback =
        reinterpret_cast<DoublePair>(reinterpret_cast<DoublePairMask>(s.a1 * z1) & ~small);
    const DoublePair z = (s.b1 * h.x1 + s.b2 * h.x2 + s.a2 * h.y2 + s.b0 * x) + feedback;
    const DoublePair y = FlushBelow(z, flushBelow);
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    z1 = z;
    return y;
}
