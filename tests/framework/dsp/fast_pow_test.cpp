// The waveshaper's power against the library's: the logarithm over many octaves and both sides of
// every mantissa fold, the signed power over the exponents a shaper uses, its table form for a
// fixed exponent, and what gives 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fast_pow.h"
#include "power_shaper.h"

TEST(FastPow, LogarithmMatchesTheLibrary) {
    double worst = 0.0;
    for (int i = 0; i <= 400000; ++i) {
        const double x = std::ldexp(1.0, -60) * std::pow(2.0, 120.0 * i / 400000);
        worst = std::fmax(worst, std::fabs(FastLog2(x) - std::log2(x)));
    }
    EXPECT_LT(worst, 3e-11);
    for (int n : {-1022, -1, 0, 1, 1023})
        EXPECT_NEAR(FastLog2(std::ldexp(1.0, n)), n, 1e-12) << "case 2^" << n;
    // Either side of sqrt 2, where the mantissa is folded.
    for (double x : {1.4142135623730949, 1.4142135623730951, 1.4142135623730954})
        EXPECT_NEAR(FastLog2(x), 0.5, 3e-11) << "case " << x;
}

TEST(FastPow, SignedPowerMatchesTheLibrary) {
    struct Case {
        double exponent;
    } cases[] = {{0.7}, {0.85}, {0.9999}, {1.0}, {2.5}};
    for (const Case& c : cases) {
        double worst = 0.0;
        for (int i = 0; i <= 100000; ++i) {
            const double x = 1e-12 * std::pow(1e15, static_cast<double>(i) / 100000);
            const double want = std::pow(x, c.exponent);
            worst = std::fmax(worst, std::fabs(SignedPower(x, c.exponent) - want) / want);
            EXPECT_EQ(SignedPower(-x, c.exponent), -SignedPower(x, c.exponent));
        }
        EXPECT_LT(worst, 1e-10) << "case e " << c.exponent;
    }
    const double tiny = std::numeric_limits<double>::denorm_min();
    for (double x : {0.0, -0.0, tiny, -tiny, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(SignedPower(x, 0.7), 0.0) << "case " << x;
}

// The table form for a fixed exponent, inside and outside its table's exponent range.
TEST(FastPow, ShaperMatchesTheLibrary) {
    for (double e : {0.7, 0.85, 0.9999, 1.0}) {
        PowerShaper shaper;
        shaper.setExponent(e);
        double worst = 0.0;
        for (int i = 0; i <= 100000; ++i) {
            const double x = 1e-45 * std::pow(1e90, static_cast<double>(i) / 100000);
            const double want = std::pow(x, e);
            worst = std::fmax(worst, std::fabs(shaper(x) - want) / want);
            EXPECT_EQ(shaper(-x), -shaper(x));
        }
        EXPECT_LT(worst, 1e-9) << "case e " << e;
        const double tiny = std::numeric_limits<double>::denorm_min();
        for (double x : {0.0, -0.0, tiny, -tiny})
            EXPECT_EQ(shaper(x), 0.0) << "case e " << e << " x " << x;
    }
}

TEST(FastPow, ShaperLanesMatchTheOneValueForm) {
    PowerShaper shaper;
    shaper.setExponent(0.7);
    const double values[] = {0.0, -0.0, 1e-300, -3e-39, 2.5e-38, -0.3, 0.75, 1.0, -1.99, 123.0, 1e300};
    for (double a : values)
        for (double b : values) {
            double lanes[2];
            _mm_storeu_pd(lanes, shaper(_mm_set_pd(b, a)));
            EXPECT_EQ(lanes[0], shaper(a)) << "case " << a << ", " << b;
            EXPECT_EQ(lanes[1], shaper(b)) << "case " << a << ", " << b;
        }
}
