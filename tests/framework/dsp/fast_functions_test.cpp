// The control-rate tangent and power of two against the library's, over their whole ranges, and
// the power of two at its clamps and on NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fast_exp2.h"
#include "fast_tan.h"

// Each case sweeps steps + 1 evenly spaced points from lo to hi, both ends included, and fails if
// the worst relative error |fast − exact| / |exact| reaches the case's bound.
TEST(FastFunctions, MatchTheLibraryWithinTheirBounds) {
    struct Case {
        const char* name;
        double (*fast)(double);
        double (*exact)(double);
        double lo, hi, relative;
    } cases[] = {
        // Every corner up to 0.46 fs, both signs.
        {"tan", FastTan, [](double x) { return std::tan(x); }, -1.4707963, 1.4707963, 1e-12},
        {"exp2", FastExp2, [](double x) { return std::exp2(x); }, -60.0, 60.0, 2e-14},
        {"exp2 near the bottom", FastExp2, [](double x) { return std::exp2(x); }, -1021.9, -1000.0, 2e-14},
        {"exp2 near the top", FastExp2, [](double x) { return std::exp2(x); }, 1000.0, 1022.9, 2e-14},
    };
    for (const Case& c : cases) {
        const int steps = 200000;
        double worst = 0.0;
        for (int i = 0; i <= steps; ++i) {
            // For the exp2 case the step is 120 / 200000 = 0.0006. Multiplying by i before
            // dividing by steps makes i = 0 land exactly on lo.
            const double x = c.lo + (c.hi - c.lo) * i / steps;
            const double want = c.exact(x);
            worst = std::fmax(worst, std::fabs(c.fast(x) - want) / std::fabs(want));
        }
        EXPECT_LT(worst, c.relative) << "case " << c.name;
    }
}

// Whole numbers from -1022 to 1023 give exactly ldexp(1, n). Past those ends, including -1022.5,
// 1023.7 and both infinities, the result is clamped to 2^-1022 or 2^1023.
TEST(FastFunctions, ExpTwoIsExactOnWholeNumbersAndClampedOutside) {
    for (int n : {-1022, -100, -1, 0, 1, 7, 100, 1023})
        EXPECT_EQ(FastExp2(n), std::ldexp(1.0, n)) << "case " << n;
    struct Case {
        double x, want;
    } cases[] = {
        {-1e9, std::ldexp(1.0, -1022)},
        {-1022.5, std::ldexp(1.0, -1022)},
        {1023.7, std::ldexp(1.0, 1023)},
        {std::numeric_limits<double>::infinity(), std::ldexp(1.0, 1023)},
        {-std::numeric_limits<double>::infinity(), std::ldexp(1.0, -1022)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FastExp2(c.x), c.want) << "case " << c.x;
    // NaN is not clamped: it comes back as NaN.
    EXPECT_TRUE(std::isnan(FastExp2(std::numeric_limits<double>::quiet_NaN())));
}
