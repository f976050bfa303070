// The lane-wise flush against the one-lane FlushBelow, value by value in either lane, and the
// section pair against ProcessBiquad lane by lane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "denormal.h"
#include "biquad_pair.h"
#include "double_pair.h"

TEST(DoublePair, FlushMatchesTheOneLaneFlushInEitherLane) {
    const double threshold = 1e-12;
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {
        0.0,    -0.0,    1e-12, -1e-12, 0.999e-12, -0.999e-12, 1.001e-12,
        5e-310, -5e-310, 0.25,  -3.0,   inf,       -inf,       std::numeric_limits<double>::quiet_NaN()};
    for (double a : values)
        for (double b : {0.5, 1e-13, a}) {
            const DoublePair v = FlushBelow(DoublePair{a, b}, threshold);
            const double want[2] = {FlushBelow(a, threshold), FlushBelow(b, threshold)};
            for (int lane = 0; lane < 2; ++lane) {
                const double got = v[lane];
                if (std::isnan(want[lane])) {
                    EXPECT_TRUE(std::isnan(got)) << "case " << a << " lane " << lane;
                } else {
                    // Bit for bit: a flushed lane is +0 as the one-lane flush gives.
                    EXPECT_EQ(std::memcmp(&got, &want[lane], sizeof got), 0)
                        << "case " << a << ", " << b << " lane " << lane << ": " << got;
                }
            }
        }
}

TEST(BiquadPair, EachLaneGivesTheOneLaneSamples) {
    // A resonant low-pass and a high-pass, fed a decaying click and noise, so that the flush and
    // the recursions both run; each lane against ProcessBiquad on its own, to the rounding of the
    // sum's order (relative to the signal, far below a float's), and flushed where it is.
    const BiquadSection l = DesignLowpass2(1000.0, 44100.0, 1.0, 0.1);
    const BiquadSection r = DesignHighpass2(200.0, 44100.0, 0.5);
    const BiquadSectionPair s = PairOf(l, r);
    BiquadStatePair h = PairOf(BiquadState{}, BiquadState{0.1, -0.2, 0.3, -0.4});
    BiquadState one[2] = {{}, {0.1, -0.2, 0.3, -0.4}};
    unsigned noise = 1;
    double peak[2] = {0.0, 0.0};
    for (int n = 0; n < 40000; ++n) {
        noise = noise * 1664525u + 1013904223u;
        const double a = n == 0 ? 1.0 : 0.0, b = n < 5000 ? (noise >> 8) * 1e-7 - 0.8 : 0.0;
        const DoublePair y = ProcessBiquadPair(s, h, DoublePair{a, b}, 1e-12);
        const double want[2] = {ProcessBiquad(l, one[0], a, 1e-12), ProcessBiquad(r, one[1], b, 1e-12)};
        for (int lane = 0; lane < 2; ++lane) {
            peak[lane] = std::fmax(peak[lane], std::fabs(want[lane]));
            ASSERT_NEAR(y[lane], want[lane], 1e-12 * peak[lane]) << "case frame " << n << " lane " << lane;
        }
    }
    // Both have decayed below the flush by now.
    EXPECT_EQ(h.y1[0], 0.0);
    EXPECT_EQ(LaneOf(s, 1).a2, r.a2);
    const BiquadState last = LaneOf(h, 1);
    EXPECT_EQ(last.y1, 0.0);
    EXPECT_EQ(last.x1, one[1].x1);
}
