// Flushing of decaying states to exact zero, so feedback paths never run into denormal numbers.
#pragma once

#include <cmath>

inline double FlushBelow(double v, double threshold) {
    return std::fabs(v) < threshold ? 0.0 : v;
}
inline float FlushBelow(float v, float threshold) {
    return std::fabs(v) < threshold ? 0.0f : v;
}
