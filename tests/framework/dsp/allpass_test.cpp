// The all-pass design against its analog prototype (s^2 - d s + 1) / (s^2 + d s + 1) at the
// prewarped frequency, and its impulse response against the transfer function's.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "allpass.h"

namespace {

const double kPi = 3.14159265358979323846;
using cd = std::complex<double>;

} // namespace

TEST(Allpass, MatchesThePrototypeAtEveryFrequency) {
    struct Case {
        double fs, centre, width;
    } cases[] = {
        {8000, 100, 1}, {8000, 3500, 10}, {44100, 400, 1}, {44100, 1600, 0.1}, {192000, 6400, 3},
    };
    for (const Case& c : cases) {
        const double k = BilinearK(c.centre, c.fs);
        const BiquadSection s = DesignAllpass2(k, c.width);
        EXPECT_EQ(s.b2, 1.0);
        EXPECT_EQ(s.a1, -s.b1);
        EXPECT_EQ(s.a2, -s.b0);
        for (double f : {10.0, c.centre * 0.5, c.centre, c.centre * 1.7, c.fs * 0.45}) {
            const cd h = BiquadResponse(s, f, c.fs);
            const cd sa(0.0, std::tan(kPi * f / c.fs) / k);
            const cd proto = (sa * sa - c.width * sa + 1.0) / (sa * sa + c.width * sa + 1.0);
            EXPECT_NEAR(std::abs(h), 1.0, 1e-12) << "case fs " << c.fs << " f " << f;
            EXPECT_NEAR(std::abs(h - proto), 0.0, 1e-9) << "case fs " << c.fs << " f " << f;
        }
        // Half a turn at the centre.
        EXPECT_NEAR(std::abs(BiquadResponse(s, c.centre, c.fs) - cd(-1.0, 0.0)), 0.0, 1e-9)
            << "case fs " << c.fs << " centre " << c.centre;
    }
}

TEST(Allpass, ImpulseResponseFollowsTheRecursion) {
    // h[n] of (b0 + b1 z^-1 + z^-2) / (1 + b1 z^-1 + b0 z^-2) by the naive recursion in double.
    const BiquadSection s = DesignAllpass2(BilinearK(1000, 44100), 2.0);
    BiquadState st{};
    double y1 = 0, y2 = 0;
    for (int n = 0; n < 200; ++n) {
        const double x0 = n == 0 ? 1.0 : 0.0, x1 = n == 1 ? 1.0 : 0.0, x2 = n == 2 ? 1.0 : 0.0;
        const double ref = s.b0 * x0 + s.b1 * x1 + x2 - s.b1 * y1 - s.b0 * y2;
        EXPECT_NEAR(ProcessBiquad(s, st, x0, 0.0), ref, 1e-15) << "case n " << n;
        y2 = y1;
        y1 = ref;
    }
}
