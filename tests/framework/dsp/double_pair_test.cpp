// The lane-wise flush against the one-lane FlushBelow, value by value in either lane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "denormal.h"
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
