// NaN-safe clamping: anything that does not compare as >= lo (NaN included) becomes lo.
#pragma once

#include <cstdint>

inline float ClampValue(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    if (v > hi) return hi;
    return v;
}
inline double ClampValue(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;
    if (v > hi) return hi;
    return v;
}
inline int32_t ClampValue(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
