// Two second-order sections side by side (two channels, or two filters of one channel), lane by
// lane with the sums of ProcessBiquad in the same order, so each lane gives the one-lane samples.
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
// returned) as exact zero.
inline DoublePair ProcessBiquadPair(const BiquadSectionPair& s, BiquadStatePair& h, DoublePair x,
                                    double flushBelow = 1e-12) {
    const DoublePair y =
        FlushBelow(s.b0 * x + s.b1 * h.x1 + s.b2 * h.x2 + s.a1 * h.y1 + s.a2 * h.y2, flushBelow);
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}
