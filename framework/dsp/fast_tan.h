// The tangent for control-rate designs (a sweep's prewarping constant every few frames), without
// a library call: the [7/6] rational of the tangent's continued fraction
//   tan y ~ y (135135 - 17325 y^2 + 378 y^4 - y^6) / (135135 - 62370 y^2 + 3150 y^4 - 28 y^6)
// on |y| <= pi/4, and tan x = 1 / tan(pi/2 - x) above, one division either way. Relative error
// below 1e-12 for |x| < pi/2 - 0.1 (every corner up to 0.46 fs); |x| must stay below pi/2.
#pragma once

#include <cmath>

constexpr double kFastTanHalfPi = 1.57079632679489661923;
constexpr double kFastTanQuarterPi = 0.78539816339744830962;

// The rational's numerator and denominator at 0 <= y <= pi/4 (tan y ~ num / den), for a design
// that folds the division into its own. T: double, or a vector of doubles.
template <typename T> inline void FastTanRational(T y, T* num, T* den) {
    const T y2 = y * y;
    *num = y * (135135.0 + y2 * (-17325.0 + y2 * (378.0 - y2)));
    *den = 135135.0 + y2 * (-62370.0 + y2 * (3150.0 - 28.0 * y2));
}

inline double FastTan(double x) {
    const double a = std::fabs(x);
    const bool upper = a > kFastTanQuarterPi;
    double n, d;
    FastTanRational(upper ? kFastTanHalfPi - a : a, &n, &d);
    const double t = upper ? d / n : n / d;
    return x < 0.0 ? -t : t;
}
