// The tangent for control-rate designs (a sweep's prewarping constant every few frames), without
// a library call: the [7/6] rational of the tangent's continued fraction
//   tan y ~ y (135135 - 17325 y^2 + 378 y^4 - y^6) / (135135 - 62370 y^2 + 3150 y^4 - 28 y^6)
// on |y| <= pi/4, and tan x = 1 / tan(pi/2 - x) above, one division either way. Relative error
// below 1e-12 for |x| < pi/2 - 0.1 (every corner up to 0.46 fs); |x| must stay below pi/2.
#pragma once

#include <cmath>

inline double FastTan(double x) {
    constexpr double kHalfPi = 1.57079632679489661923;
    constexpr double kQuarterPi = 0.78539816339744830962;
    const double a = std::fabs(x);
    const bool upper = a > kQuarterPi;
    const double y = upper ? kHalfPi - a : a;
    const double y2 = y * y;
    const double n = y * (135135.0 + y2 * (-17325.0 + y2 * (378.0 - y2)));
    const double d = 135135.0 + y2 * (-62370.0 + y2 * (3150.0 - 28.0 * y2));
    const double t = upper ? d / n : n / d;
    return x < 0.0 ? -t : t;
}
