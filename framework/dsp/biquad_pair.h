// Two second-order sections side by side (two channels, or two filters of one channel), lane by
// lane: each lane ProcessBiquad's section, its sum ordered for a short recursion.
#pragma once

#include "biquad.h"
#include "double_pair.h"

struct BiquadSectionPair {
    DoublePair b0, b1, b2, a1, a2;
};

// Direct-form I histories of the two sections.
struct BiquadStatePair {
    DoublePair x1, x2, y1, y2;
};

inline BiquadSectionPair PairOf(const BiquadSection& l, const BiquadSection& r) {
    return {DoublePair{l.b0, r.b0}, DoublePair{l.b1, r.b1}, DoublePair{l.b2, r.b2}, DoublePair{l.a1, r.a1},
            DoublePair{l.a2, r.a2}};
}

inline BiquadStatePair PairOf(const BiquadState& l, const BiquadState& r) {
    return {DoublePair{l.x1, r.x1}, DoublePair{l.x2, r.x2}, DoublePair{l.y1, r.y1}, DoublePair{l.y2, r.y2}};
}

inline BiquadSection LaneOf(const BiquadSectionPair& s, int lane) {
    return BiquadSection{s.b0[lane], s.b1[lane], s.b2[lane], s.a1[lane], s.a2[lane]};
}

inline BiquadState LaneOf(const BiquadStatePair& h, int lane) {
    return BiquadState{h.x1[lane], h.x2[lane], h.y1[lane], h.y2[lane]};
}

// One sample through each section; an output below `flushBelow` in magnitude is stored (and
// returned) as exact zero. The terms of the frames before and the new input are summed first and
// a1 y1 last, so that the chain from one frame to the next is one product, one sum and the flush;
// each lane equals ProcessBiquad to the rounding of the sum's order.
inline DoublePair ProcessBiquadPair(const BiquadSectionPair& s, BiquadStatePair& h, DoublePair x,
                                    double flushBelow = 1e-12) {
    const DoublePair y =
        FlushBelow((s.b1 * h.x1 + s.b2 * h.x2 + s.a2 * h.y2 + s.b0 * x) + s.a1 * h.y1, flushBelow);
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}
