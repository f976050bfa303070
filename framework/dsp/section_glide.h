// A biquad section on its way from one design to another while its frequency or gain moves: each
// coefficient from + (to - from) t. Between two stable sections every section on the way is
// stable, since the stable (a1, a2) form a triangle, |a2| < 1 and |a1| < 1 + a2, which is convex.
#pragma once

#include "biquad.h"
#include "settings_glide.h"

inline BiquadSection BlendSection(const BiquadSection& from, const BiquadSection& to, double t) {
    return {Between(from.b0, to.b0, t), Between(from.b1, to.b1, t), Between(from.b2, to.b2, t),
            Between(from.a1, to.a1, t), Between(from.a2, to.a2, t)};
}

inline bool SectionsDiffer(const BiquadSection& a, const BiquadSection& b) {
    return a.b0 != b.b0 || a.b1 != b.b1 || a.b2 != b.b2 || a.a1 != b.a1 || a.a2 != b.a2;
}

// A section as a field GlidingFields names (settings_glide.h).
inline BiquadSection Between(const BiquadSection& from, const BiquadSection& to, double t) {
    return BlendSection(from, to, t);
}
inline bool Differ(const BiquadSection& a, const BiquadSection& b) {
    return SectionsDiffer(a, b);
}
