// The two-lane and four-lane powers of two against the one-lane FastExp2, to the bit in each lane (special
// values, its clamps, halves where the rounding of the whole part turns, a sweep), and against the
// library's over the range the one-lane form is held to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "simd/cpu_features.h"
#include "fast_exp2.h"
#include "fast_exp2_pair.h"
#include "simd/target.h"

namespace {

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

ZEPH_TARGET_AVX2 void QuadExp2(const double* x, double* y) {
    DoubleQuad v;
    std::memcpy(&v, x, sizeof v);
    v = FastExp2(v);
    std::memcpy(y, &v, sizeof v);
}

} // namespace

TEST(FastExp2Pair, EachLaneIsTheOneLaneFormToTheBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values = {0.0,     -0.0,    0.5,     -0.5,  1.5,    -1.5,   0.49999999999999994,
                                  1e-300,  -1e-300, 7.0,     -7.25, 1022.5, 1023.0, 1023.7,
                                  -1021.5, -1022.0, -1022.5, -1e9,  1e9,    inf,    -inf};
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> wide(-1100.0, 1100.0), narrow(-4.0, 4.0);
    for (int i = 0; i < 20000; ++i)
        values.push_back(i % 2 ? wide(rng) : narrow(rng));
    for (size_t i = 0; i < values.size(); ++i) {
        const double a = values[i], b = values[(i * 7 + 3) % values.size()];
        const DoublePair y = FastExp2(DoublePair{a, b});
        EXPECT_TRUE(sameBits(y[0], FastExp2(a))) << "case " << a << " lane 0";
        EXPECT_TRUE(sameBits(y[1], FastExp2(b))) << "case " << b << " lane 1";
    }
    const DoublePair n = FastExp2(DoublePair{nan, 2.0});
    EXPECT_TRUE(std::isnan(n[0]));
    EXPECT_EQ(n[1], 4.0);

    // The four-lane form, where the processor has AVX2.
    if (!CpuHasAvx2()) return;
    values.push_back(nan);
    for (size_t i = 0; i + 4 <= values.size(); ++i) {
        const double x[4] = {values[i], values[i + 1], values[(i * 5 + 1) % values.size()], values[i + 3]};
        double y[4];
        QuadExp2(x, y);
        for (int lane = 0; lane < 4; ++lane) {
            if (std::isnan(x[lane]))
                EXPECT_TRUE(std::isnan(y[lane])) << "case NaN lane " << lane;
            else
                EXPECT_TRUE(sameBits(y[lane], FastExp2(x[lane]))) << "case " << x[lane] << " lane " << lane;
        }
    }
}

TEST(FastExp2Pair, MatchesTheLibrary) {
    double worst = 0.0;
    for (int i = 0; i <= 100000; ++i) {
        const double x = -60.0 + 120.0 * i / 100000;
        const DoublePair y = FastExp2(DoublePair{x, -x});
        worst = std::fmax(worst, std::fabs(y[0] - std::exp2(x)) / std::exp2(x));
        worst = std::fmax(worst, std::fabs(y[1] - std::exp2(-x)) / std::exp2(-x));
    }
    EXPECT_LT(worst, 2e-14);
}
