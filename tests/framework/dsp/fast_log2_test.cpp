// The branch-free logarithm against the library's: its error bound 1e-15 (1 + |log2 x|) over one
// octave densely and over every normal double's exponent, and exact on whole powers of two.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fast_log2.h"

TEST(FastLog2, MatchesTheLibraryWithinItsBound) {
    struct Case {
        const char* name;
        double lo, hi;  // of log2 x: x = 2^(lo + (hi - lo) i / steps)
        bool spacedInX; // steps even in x instead
    } cases[] = {
        {"the octave around 1, by value", 0.5, 2.0, true},
        {"both sides of the split at sqrt(1/2)", 0.70710678, 0.70710679, true},
        {"quiet levels", -40.0, 0.0, false},
        {"every exponent of a normal double", -1022.0, 1023.99, false},
    };
    for (const Case& c : cases) {
        const int steps = 400000;
        double worst = 0.0;
        for (int i = 0; i <= steps; ++i) {
            const double u = c.lo + (c.hi - c.lo) * i / steps;
            const double x = c.spacedInX ? u : std::exp2(u);
            const double want = std::log2(x);
            worst = std::fmax(worst, std::fabs(FastLog2(x) - want) / (1.0 + std::fabs(want)));
        }
        EXPECT_LT(worst, 1e-15) << "case " << c.name;
    }
    // The largest double, 2^1024 (1 - 2^-53).
    EXPECT_NEAR(FastLog2(std::numeric_limits<double>::max()), 1024.0, 1e-12);
}

TEST(FastLog2, IsExactOnWholePowersOfTwo) {
    for (int n = -1022; n <= 1023; ++n)
        ASSERT_EQ(FastLog2(std::ldexp(1.0, n)), n) << "case " << n;
}
