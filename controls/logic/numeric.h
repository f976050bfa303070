// Guarded conversions for the controls' geometry. Every coordinate that comes from a value the
// parent set (any float, finite or not) goes through these, so no conversion from floating point
// to int ever sees a number it cannot represent.
#pragma once

#include <cmath>

namespace logic {

// Bound for coordinates computed from values: far outside any window, far inside int.
constexpr double kCoordinateLimit = 1 << 24;

inline bool isFinite(double x) {
    return std::isfinite(x);
}

// trunc(x) as an int, with x first limited to +-kCoordinateLimit; not a number gives 0.
inline int truncClamped(double x) {
    if (!(x == x)) return 0;
    if (x > kCoordinateLimit) x = kCoordinateLimit;
    if (x < -kCoordinateLimit) x = -kCoordinateLimit;
    return static_cast<int>(x);
}

// x limited to lo..hi in floating point (not a number gives lo), then truncated.
inline int truncInRange(double x, int lo, int hi) {
    if (!(x >= lo)) return lo;
    if (x > hi) return hi;
    return static_cast<int>(x);
}

} // namespace logic
