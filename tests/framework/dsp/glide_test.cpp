// The glide of a ridden setting: each frame of a move on the straight line from the value in use
// to the target, the target itself to the bit at the end, a new target taken from where the value
// is; and the block cut into pieces only while something moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "glide.h"

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Glide, EachFrameOfAMoveLiesOnTheLineAndTheEndIsTheTarget) {
    struct Case {
        const char* name;
        double from, to;
        int frames;
    };
    const Case cases[] = {
        {"a gain up 3 dB", 0.5, 0.5 * std::pow(10.0, 3.0 / 20.0), 441},
        {"a mix down", 0.7, 0.1, 64},
        {"a delay time in frames", 22050.0, 21168.0, 2205},
        {"one frame", -1.0, 1.0, 1},
        {"a third, not a binary fraction", 0.0, 1.0 / 3.0, 3},
    };
    for (const Case& c : cases) {
        Glide g;
        g.jump(c.from);
        EXPECT_FALSE(g.moving()) << "case " << c.name;
        g.moveTo(c.to, c.frames);
        for (int k = 1; k <= c.frames; ++k) {
            ASSERT_TRUE(g.moving()) << "case " << c.name << " frame " << k;
            g.advance(1);
            const double line = c.from + (c.to - c.from) * k / c.frames;
            EXPECT_NEAR(g.value(), line, 1e-12 * (std::fabs(c.from) + std::fabs(c.to))) << "case " << c.name;
        }
        EXPECT_FALSE(g.moving()) << "case " << c.name;
        EXPECT_TRUE(SameBits(g.value(), c.to)) << "case " << c.name;
        g.advance(100);
        EXPECT_TRUE(SameBits(g.value(), c.to)) << "case " << c.name << ": at rest";
    }
}

TEST(Glide, ANewTargetStartsFromTheValueInUse) {
    Glide g;
    g.jump(1.0);
    g.moveTo(2.0, 100);
    g.advance(30);
    const double at = g.value();
    EXPECT_NEAR(at, 1.3, 1e-12);
    g.moveTo(0.0, 10);
    g.advance(1);
    EXPECT_NEAR(g.value(), at - at / 10.0, 1e-12);
    // The same target again goes on, not over.
    g.moveTo(0.0, 10);
    g.advance(9);
    EXPECT_FALSE(g.moving());
    EXPECT_EQ(g.value(), 0.0);
    // No frames: at once.
    g.moveTo(5.0, 0);
    EXPECT_FALSE(g.moving());
    EXPECT_EQ(g.value(), 5.0);
}

TEST(Glide, FramesOfATime) {
    EXPECT_EQ(GlideFrames(0.010, 44100.0), 441);
    EXPECT_EQ(GlideFrames(0.010, 48000.0), 480);
    EXPECT_EQ(GlideFrames(0.0, 44100.0), 1);
    EXPECT_EQ(GlideFrames(-1.0, 44100.0), 1);
}

TEST(RunGliding, PiecesOnlyWhileMovingAndTheRestOnTheTarget) {
    struct Piece {
        int first, count;
        double value;
    };
    struct Case {
        const char* name;
        int frames, piece, glideFrames;
        std::vector<Piece> expected;
    };
    // A glide from 0 to 1: the values in use at the start of each piece are k / glideFrames.
    const Case cases[] = {
        {"at rest: one call", 100, 32, 0, {{0, 100, 1.0}}},
        {"a move inside the block", 100, 32, 40, {{0, 32, 0.0}, {32, 32, 0.8}, {64, 36, 1.0}}},
        {"a move longer than the block", 50, 32, 200, {{0, 32, 0.0}, {32, 18, 0.16}}},
        {"frame by frame", 4, 1, 2, {{0, 1, 0.0}, {1, 1, 0.5}, {2, 2, 1.0}}},
    };
    for (const Case& c : cases) {
        Glide g;
        g.jump(0.0);
        g.moveTo(1.0, c.glideFrames);
        double inUse = -1.0;
        std::vector<Piece> pieces;
        RunGliding(
            c.frames, c.piece, [&] { return g.moving(); }, [&] { inUse = g.value(); },
            [&](int first, int count) {
                pieces.push_back({first, count, g.moving() ? inUse : g.value()});
            },
            [&](int n) { g.advance(n); });
        ASSERT_EQ(pieces.size(), c.expected.size()) << "case " << c.name;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].first, c.expected[i].first) << "case " << c.name << " piece " << i;
            EXPECT_EQ(pieces[i].count, c.expected[i].count) << "case " << c.name << " piece " << i;
            EXPECT_NEAR(pieces[i].value, c.expected[i].value, 1e-12) << "case " << c.name << " piece " << i;
        }
    }
}

} // namespace
