// The section pair with its flush off the recursion against ProcessBiquadPair, to the bit in its
// outputs and histories: sections that ring and decay through the flush (the sign of a flushed
// product in play, a1 of either sign), from a history of the flush's size, and a non-finite input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "biquad.h"
#include "biquad_pair.h"
#include "biquad_pair_chain.h"

TEST(BiquadPairChain, GivesProcessBiquadPairToTheBit) {
    auto sameBits = [](DoublePair a, DoublePair b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        BiquadSection l, r;
        BiquadState start;
        double spike; // at frame 300 in lane 1
    } cases[] = {
        {"resonant low-pass, high-pass", DesignLowpass2(1000.0, 44100.0, 1.0, 0.1),
         DesignHighpass2(200.0, 44100.0, 0.5), BiquadState{}, 0.0},
        {"a1 negative, first order", DesignHighpass1(15000.0, 44100.0), DesignLowpass1(18000.0, 44100.0),
         BiquadState{0.0, 0.0, 1.5e-12, -0.9e-12}, 0.0},
        {"NaN in one lane", DesignLowpass2(300.0, 8000.0), DesignLowpass2(3000.0, 8000.0), BiquadState{},
         nan},
        {"infinity in one lane", DesignLowpass2(300.0, 8000.0), DesignHighpass2(30.0, 8000.0), BiquadState{},
         std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        const BiquadSectionPair s = PairOf(c.l, c.r);
        BiquadStatePair want = PairOf(c.start, c.start), got = want;
        DoublePair z1 = got.y1;
        unsigned noise = 3;
        for (int n = 0; n < 20000; ++n) {
            noise = noise * 1664525u + 1013904223u;
            const double a = n == 0 ? 1.0 : 0.0;
            const double b = n == 300 && c.spike != 0.0 ? c.spike
                             : n < 2000                 ? (noise >> 8) * 1e-7 - 0.8
                                                        : 0.0;
            const DoublePair x = {a, b};
            const DoublePair yw = ProcessBiquadPair(s, want, x, 1e-12);
            const DoublePair yg = ProcessBiquadPairChained(s, got, z1, x, 1e-12);
            ASSERT_TRUE(sameBits(yg, yw) || (std::isnan(yg[1]) && std::isnan(yw[1]) && yg[0] == yw[0]))
                << c.name << " frame " << n;
            if (!std::isnan(yw[1])) {
                ASSERT_TRUE(sameBits(got.y1, want.y1) && sameBits(got.y2, want.y2))
                    << c.name << " frame " << n;
            }
        }
        // Decayed through the flush in lane 0.
        EXPECT_EQ(got.y1[0], 0.0) << c.name;
    }
}
