// The power shaper's four-lane form (AVX2): each lane what the one-value form gives, inside and
// outside the tables' exponent range, signs and zeros included. Win32-free.
#include <gtest/gtest.h>

#include "simd/cpu_features.h"
#include "power_shaper.h"
#include "simd/target.h"

namespace {

ZEPH_TARGET_AVX2 void ShapeFour(const PowerShaper& shaper, const double* in, double* out) {
    _mm256_storeu_pd(out, shaper(_mm256_loadu_pd(in)));
}

} // namespace

TEST(PowerShaper, FourLanesMatchTheOneValueForm) {
    if (!CpuHasAvx2()) GTEST_SKIP() << "no AVX2";
    PowerShaper shaper;
    shaper.setExponent(0.7);
    const double values[] = {0.0, -0.0, 1e-300, -3e-39, 2.5e-38, -0.3, 0.75, 1.0, -1.99, 123.0, 1e300};
    const int count = sizeof values / sizeof values[0];
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b) {
            // Each pair in every lane position, beside in-range neighbours.
            const double in[4] = {values[a], -0.5, values[b], values[(a + b) % count]};
            double out[4];
            ShapeFour(shaper, in, out);
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_EQ(out[lane], shaper(in[lane])) << "case " << in[lane] << " lane " << lane;
        }
}
