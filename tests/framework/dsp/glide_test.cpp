// The glide of a ridden setting: each frame of a move on the straight line from the value in use
// to the target, the target itself to the bit at the end, a new target taken from where the value
// is; the block cut into pieces only while something moves; a settings record whose gliding
// fields move while the others jump, a move queued behind the one under way; a biquad section
// stable all the way between two designs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "glide.h"
#include "section_glide.h"
#include "settings_glide.h"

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

// A record with one field that glides and one that jumps.
struct Ridden {
    double gain;
    int mode;
};
Ridden Blend(const Ridden& from, const Ridden& to, double t) {
    return {Between(from.gain, to.gain, t), to.mode};
}
bool Glides(const Ridden& from, const Ridden& to) {
    return from.gain != to.gain;
}

TEST(SettingsGlide, GlidingFieldsMoveAndTheOthersJump) {
    SettingsGlide<Ridden> g;
    g.jump({1.0, 0});
    g.moveTo({2.0, 1}, 10);
    EXPECT_EQ(g.inUse().mode, 1) << "a field that jumps is at its target at once";
    g.advance(4);
    EXPECT_NEAR(g.inUse().gain, 1.4, 1e-12);
    // A change of a jumping field alone while the gain is where it is: at once, at rest.
    g.advance(6);
    g.moveTo({2.0, 2}, 10);
    EXPECT_FALSE(g.moving());
    EXPECT_EQ(g.inUse().mode, 2);
    // A new target starts from the value in use.
    g.moveTo({0.0, 2}, 10);
    g.advance(5);
    g.moveTo({3.0, 2}, 10);
    g.advance(1);
    EXPECT_NEAR(g.inUse().gain, 1.0 + (3.0 - 1.0) * 0.1, 1e-12);
    g.advance(9);
    EXPECT_FALSE(g.moving());
    EXPECT_EQ(g.inUse().gain, 3.0);
}

// A record shaped as effects' settings are: a member of a base record, a kept count, a switch, an
// eased delay, a section, and an array of nested records each with an array of gains and a read
// point the DSP crossfades itself.
struct RigBase {
    double level;
};
struct RigChannel {
    double gain[2];
    int readFrames;
};
struct Rig : RigBase {
    int count;
    int mode;
    double delay;
    BiquadSection tone;
    RigChannel channel[2];
};

} // namespace

template <> struct GlidingFields<Rig> {
    template <class Fields> static void visit(Fields& f) {
        f.kept(&Rig::count).line(&Rig::level, &Rig::tone).eased(&Rig::delay);
        f.in(&Rig::channel).line(&RigChannel::gain).crossfaded(&RigChannel::readFrames);
    }
};

namespace {

const Rig kRigFrom = {{1.0}, 2, 0, 100.0, {0.1, 0.2, 0.3, 0.4, 0.5}, {{{1.0, 2.0}, 10}, {{3.0, 4.0}, 20}}};
const Rig kRigTo = {{3.0}, 2, 1, 200.0, {0.5, 0.4, 0.3, 0.2, 0.1}, {{{5.0, 6.0}, 11}, {{7.0, 8.0}, 21}}};

TEST(GlidingFields, EachFieldMovesAsItIsNamedAndTheOthersAreTheTargets) {
    for (const double t : {0.25, 0.5, 0.9}) {
        const Rig s = ::Blend(kRigFrom, kRigTo, t);
        const auto line = [t](double a, double b) { return a + (b - a) * t; };
        EXPECT_DOUBLE_EQ(s.level, line(1.0, 3.0)) << "t " << t << ": a base record's member";
        EXPECT_DOUBLE_EQ(s.delay, 100.0 + 100.0 * (3.0 * t * t - 2.0 * t * t * t)) << "t " << t << ": eased";
        const double from[5] = {0.1, 0.2, 0.3, 0.4, 0.5}, to[5] = {0.5, 0.4, 0.3, 0.2, 0.1};
        const double got[5] = {s.tone.b0, s.tone.b1, s.tone.b2, s.tone.a1, s.tone.a2};
        for (int k = 0; k < 5; ++k)
            EXPECT_DOUBLE_EQ(got[k], line(from[k], to[k])) << "t " << t << ": section coefficient " << k;
        for (int c = 0; c < 2; ++c) {
            for (int k = 0; k < 2; ++k)
                EXPECT_DOUBLE_EQ(s.channel[c].gain[k],
                                 line(kRigFrom.channel[c].gain[k], kRigTo.channel[c].gain[k]))
                    << "t " << t << ": channel " << c << " gain " << k;
            EXPECT_EQ(s.channel[c].readFrames, kRigTo.channel[c].readFrames) << "t " << t << ": crossfaded";
        }
        EXPECT_EQ(s.mode, 1) << "t " << t << ": a switch is the target's";
        EXPECT_EQ(s.count, 2) << "t " << t;
    }
}

TEST(GlidingFields, AMoveIsAChangeOfAFieldThatGlidesWithTheKeptOnesAlike) {
    struct Case {
        const char* name;
        void (*change)(Rig&);
        bool glides;
    };
    const Case cases[] = {
        {"nothing", [](Rig&) {}, false},
        {"a switch alone", [](Rig& r) { r.mode = 1; }, false},
        {"a base record's member", [](Rig& r) { r.level = 1.5; }, true},
        {"an eased field", [](Rig& r) { r.delay = 101.0; }, true},
        {"one coefficient of a section", [](Rig& r) { r.tone.a2 = 0.0; }, true},
        {"the last gain of the last channel", [](Rig& r) { r.channel[1].gain[1] = 0.0; }, true},
        {"a crossfaded read point", [](Rig& r) { r.channel[0].readFrames = 12; }, true},
        {"a kept count, with a gain", [](Rig& r) { r.count = 3, r.level = 1.5; }, false},
    };
    for (const Case& c : cases) {
        Rig to = kRigFrom;
        c.change(to);
        EXPECT_EQ(::Glides(kRigFrom, to), c.glides) << "case " << c.name;
    }
}

TEST(SettingsGlide, AQueuedMoveStartsWhereTheMoveUnderWayEnds) {
    SettingsGlide<Ridden> g;
    g.jump({0.0, 0});
    g.queue({1.0, 0}, 4);
    g.advance(2);
    g.queue({5.0, 0}, 8);
    EXPECT_EQ(g.target().gain, 1.0) << "the move under way keeps its target";
    g.advance(2);
    ASSERT_TRUE(g.moving()) << "the queued move has started";
    EXPECT_EQ(g.from().gain, 1.0);
    g.advance(4);
    EXPECT_NEAR(g.inUse().gain, 3.0, 1e-12);
    g.advance(4);
    EXPECT_FALSE(g.moving());
    EXPECT_EQ(g.inUse().gain, 5.0);
}

TEST(SettingsRide, AQueuedMoveWaitsForTheOneUnderWayAndARestLandsOnIt) {
    SettingsRide<Ridden> ride;
    EXPECT_EQ(ride.queue({1.0, 0}, 4).gain, 1.0) << "before any audio: at once";
    std::vector<double> used;
    auto use = [&](const Ridden& r) { used.push_back(r.gain); };
    auto block = [](int, int) {};
    ride.run(2, use, block);
    EXPECT_TRUE(used.empty()) << "at rest: the block runs whole, nothing to use";
    ride.queue({3.0, 0}, 4);
    EXPECT_EQ(ride.queue({5.0, 0}, 2).gain, 1.0) << "the move under way keeps the gain in use";
    ride.run(8, use, block);
    // Frame by frame 1 -> 3 over four frames, then 3 -> 5 over two, then the rest on 5.
    const std::vector<double> want = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0};
    ASSERT_EQ(used.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(used[i], want[i], 1e-12) << "frame " << i;
    // A rest while a move waits: the waiting settings, at once.
    ride.queue({7.0, 0}, 4);
    ride.run(1, use, block);
    ride.queue({9.0, 0}, 4);
    EXPECT_TRUE(ride.rest()) << "it stopped a move";
    EXPECT_FALSE(ride.moving());
    EXPECT_EQ(ride.target().gain, 9.0);
}

TEST(SettingsGlide, EasedEndsAtRestOnItsEnds) {
    EXPECT_EQ(Eased(0.0), 0.0);
    EXPECT_EQ(Eased(1.0), 1.0);
    EXPECT_EQ(Eased(0.5), 0.5);
    double last = 0.0;
    for (int k = 1; k <= 100; ++k) {
        const double t = k / 100.0, e = Eased(t);
        EXPECT_GT(e, last) << "t " << t;
        EXPECT_NEAR(e, 3 * t * t - 2 * t * t * t, 1e-15) << "t " << t;
        last = e;
    }
    // Its slope 6 t (1 - t) is 0 at both ends.
    EXPECT_LT(Eased(1e-4), 1e-7);
    EXPECT_GT(Eased(1.0 - 1e-4), 1.0 - 1e-7);
}

TEST(SettingsGlide, BetweenRatioCoversEqualOctavesInEqualStretches) {
    // 100 Hz to 1600 Hz is four octaves: a quarter of the way is one octave up, the ends are the ends.
    EXPECT_EQ(BetweenRatio(100.0, 1600.0, 0.0), 100.0);
    EXPECT_NEAR(BetweenRatio(100.0, 1600.0, 1.0), 1600.0, 1e-12);
    for (int k = 0; k <= 4; ++k)
        EXPECT_NEAR(BetweenRatio(100.0, 1600.0, k / 4.0), 100.0 * std::ldexp(1.0, k), 1e-9) << "octave " << k;
    EXPECT_NEAR(BetweenRatio(8.0, 0.5, 0.5), 2.0, 1e-15);
}

// The cookbook low pass (bilinear transform, prewarped) at f Hz and Q at 44.1 kHz.
BiquadSection LowPass(double f, double q) {
    const double w = 2.0 * 3.14159265358979323846 * f / 44100.0;
    const double alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha, c = std::cos(w);
    return {(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

TEST(SectionGlide, EverySectionBetweenTwoStableDesignsIsStable) {
    struct Case {
        const char* name;
        BiquadSection from, to;
    };
    const Case cases[] = {
        {"an octave up", LowPass(1000.0, 0.707), LowPass(2000.0, 0.707)},
        {"from the bottom to near the top", LowPass(20.0, 0.5), LowPass(20000.0, 8.0)},
        {"a sharp resonance down", LowPass(15000.0, 20.0), LowPass(40.0, 20.0)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(SectionsDiffer(BlendSection(c.from, c.to, 0.0), c.from)) << "case " << c.name;
        const BiquadSection end = BlendSection(c.from, c.to, 1.0);
        for (const auto& [got, want] : {std::pair{end.b0, c.to.b0},
                                        {end.b1, c.to.b1},
                                        {end.b2, c.to.b2},
                                        {end.a1, c.to.a1},
                                        {end.a2, c.to.a2}})
            EXPECT_NEAR(got, want, 1e-15) << "case " << c.name;
        for (int k = 0; k <= 1000; ++k) {
            const BiquadSection s = BlendSection(c.from, c.to, k / 1000.0);
            // The poles z^2 + a1 z + a2 lie inside the unit circle.
            const double disc = s.a1 * s.a1 - 4.0 * s.a2;
            const double radius = disc < 0.0 ? std::sqrt(s.a2)
                                             : std::max(std::fabs((-s.a1 + std::sqrt(disc)) / 2.0),
                                                        std::fabs((-s.a1 - std::sqrt(disc)) / 2.0));
            ASSERT_LT(radius, 1.0) << "case " << c.name << " t " << k / 1000.0;
        }
    }
}

} // namespace
