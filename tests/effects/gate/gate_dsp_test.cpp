// The noise gate's derive step and block routine against closed forms computed here: the peak
// detector's geometric rise and fall for constant-amplitude input, the opening and closing frames
// from it, and the envelope's linear segments from the lengths trunc(fs * ms / 1000). Also the
// stage lights as block sequences and the partitioning of blocks. Win32-free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gate_dsp.h"

namespace {

// The factory programs' words (Gain, Open, Close, Attack, Decay, Sustain, Release, Volume).
const GateProgram kDefault = {0.5f, 0.25f, 1.0f / 6.0f, 0.4247425f, 0.5f, 1.0f, 0.5f, 0.5f};
const GateProgram kFadeIn = {0.5f, 0.05f, 0.0f, 1.0f, 0.5f, 1.0f, 0.5f, 0.5f};
const GateProgram kRejectNoise = {0.5f, 0.5f, 0.25f, 0.4247425f, 0.5f, 1.0f, 0.5f, 0.5f};

GateProgram with(GateProgram p, float GateProgram::*word, float v) {
    p.*word = v;
    return p;
}

// A constant amplitude held for a number of frames.
struct Span {
    double amplitude;
    int frames;
};

// The reference, from the formulas rather than the routine's iteration.
struct Reference {
    double openLevel, closeLevel, outGain, sustainGain;
    int attackLen, decayLen, releaseLen;
};

int frames(double fs, double ms) {
    const double n = std::trunc(fs * ms / 1000.0);
    return n < 1.0 ? 1 : static_cast<int>(n);
}

Reference reference(const GateProgram& p, double fs) {
    const double gainDb = (p.gain - 0.5) * 30.0;
    const double volumeDb = (p.volume - 0.5) * 30.0;
    Reference r;
    r.openLevel = std::pow(10.0, (-gainDb - (1.0 - p.open) * 60.0) / 20.0);
    r.closeLevel = std::pow(10.0, (-gainDb - (1.0 - p.close) * 60.0) / 20.0);
    r.outGain = std::pow(10.0, (gainDb + volumeDb) / 20.0);
    r.sustainGain = r.outGain * p.sustain;
    r.attackLen = frames(fs, 0.1 * std::pow(10000.0, p.attack));
    r.decayLen = frames(fs, 10.0 * std::pow(100.0, p.decay));
    r.releaseLen = frames(fs, 0.5 * std::pow(10000.0, p.release));
    return r;
}

// The detector after each frame in closed form, span by span, from `env0`: above the amplitude a
// it falls by 1 % a frame (env0 0.99^n); at or below it, env_n = a/1.02 + (env0 - a/1.02) 0.49^n
// (half the excess added, 1 % lost: the fixed point is a / 1.02).
std::vector<double> detector(const std::vector<Span>& spans, double env0) {
    std::vector<double> env;
    double e = env0;
    for (const Span& s : spans) {
        double start = e;
        int n0 = 0; // frames since the current phase began
        bool falling = start > s.amplitude;
        for (int k = 0; k < s.frames; ++k) {
            const int n = k - n0 + 1;
            if (falling) {
                e = start * std::pow(0.99, n);
                if (e < s.amplitude) {
                    // The next frame rises from here.
                    falling = false;
                    start = e;
                    n0 = k + 1;
                }
            } else {
                const double fixed = s.amplitude / 1.02;
                e = fixed + (start - fixed) * std::pow(0.49, n);
            }
            env.push_back(e);
        }
    }
    return env;
}

// The level at each frame for one opening and one closing: attack from 0 to outGain, decay to
// sustainGain, hold, then release from the level reached. Checks that the detector crosses each
// threshold clearly (so the iteration's rounding cannot move a frame) and that the gate does not
// open again.
std::vector<double> levels(const Reference& r, const std::vector<double>& env) {
    const int n = static_cast<int>(env.size());
    std::vector<double> level(n, 0.0);
    auto clear = [](double e, double threshold) { return std::fabs(e - threshold) > 1e-9 * threshold; };
    int open = -1;
    for (int k = 0; k < n && open < 0; ++k) {
        EXPECT_TRUE(clear(env[k], r.openLevel)) << "frame " << k;
        if (env[k] > r.openLevel) open = k;
    }
    if (open < 0) return level;
    int close = n;
    for (int k = open + 1; k < n && close == n; ++k) {
        EXPECT_TRUE(clear(env[k], r.closeLevel)) << "frame " << k;
        if (env[k] < r.closeLevel) close = k;
    }
    const double g = r.outGain, s = r.sustainGain;
    for (int k = open; k < close; ++k) {
        const int j = k - open;
        if (j < r.attackLen)
            level[k] = g * (j + 1) / r.attackLen;
        else if (j - r.attackLen < r.decayLen)
            level[k] = g + (s - g) * (j - r.attackLen + 1) / r.decayLen;
        else
            level[k] = s;
    }
    const double from = close > 0 ? level[close - 1] : 0.0;
    for (int k = close; k < n; ++k) {
        const int j = k - close;
        level[k] = j < r.releaseLen ? from - from * (j + 1) / r.releaseLen : 0.0;
        if (j >= r.releaseLen) {
            EXPECT_LE(env[k], r.openLevel) << "the reference covers one opening";
        }
    }
    return level;
}

std::vector<float> signal(const std::vector<Span>& spans, int channels, double rightFactor = -0.5) {
    std::vector<float> x;
    for (const Span& s : spans)
        for (int k = 0; k < s.frames; ++k) {
            x.push_back(static_cast<float>(s.amplitude));
            if (channels == 2) x.push_back(static_cast<float>(s.amplitude * rightFactor));
        }
    return x;
}

void runBlocks(GateDsp& dsp, const std::vector<float>& in, std::vector<float>& out, int channels, int block) {
    const int n = static_cast<int>(in.size()) / channels;
    out.assign(in.size(), 0.0f);
    for (int done = 0; done < n; done += block) {
        const int m = n - done < block ? n - done : block;
        dsp.process(in.data() + done * channels, out.data() + done * channels, m);
    }
}

} // namespace

TEST(GateDsp, DeriveGivesTheThresholdsGainsAndLengthsOfTheFormulas) {
    struct Case {
        const char* name;
        GateProgram p;
        double fs;
    } cases[] = {
        {"(Default)", kDefault, 44100.0},
        {"Fade In", kFadeIn, 48000.0},
        {"Reject Noise", kRejectNoise, 96000.0},
        {"loud in, quiet out", {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f}, 8000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GateSettings s = Derive(c.p, c.fs);
        const Reference r = reference(c.p, c.fs);
        EXPECT_NEAR(s.openLevel, r.openLevel, 1e-6 * r.openLevel);
        EXPECT_NEAR(s.closeLevel, r.closeLevel, 1e-6 * r.closeLevel);
        EXPECT_NEAR(s.outGain, r.outGain, 1e-6 * r.outGain);
        EXPECT_NEAR(s.sustainGain, r.sustainGain, 1e-6 * r.outGain);
        EXPECT_EQ(s.attackLen, r.attackLen);
        EXPECT_EQ(s.decayLen, r.decayLen);
        EXPECT_EQ(s.releaseLen, r.releaseLen);
    }
    // The factory attack: 5 ms, 220 frames at 44.1 kHz; -45 dB to open.
    EXPECT_EQ(Derive(kDefault, 44100.0).attackLen, 220);
    EXPECT_NEAR(Derive(kDefault, 44100.0).openLevel, std::pow(10.0, -45.0 / 20.0), 1e-9);
    // No rate means 44.1 kHz; NaN words count as 0; huge rates stay in range.
    EXPECT_EQ(Derive(kDefault, 0.0).attackLen, 220);
    const GateSettings nan = Derive(with(kDefault, &GateProgram::attack, std::nanf("")), 44100.0);
    EXPECT_EQ(nan.attackLen, 4); // 0.1 ms
    EXPECT_EQ(Derive(with(kDefault, &GateProgram::release, 1.0f), 1e12).releaseLen, 1 << 30);
}

TEST(GateDsp, EnvelopeFollowsTheClosedFormsOfTheDetectorAndTheSegments) {
    struct Case {
        const char* name;
        GateProgram p;
        double fs;
        std::vector<Span> spans;
        int channels;
    } cases[] = {
        {"(Default), quiet tone opens on its second frame",
         kDefault,
         44100.0,
         {{0.01, 9000}, {0.0, 4000}},
         1},
        {"(Default), loud stereo", kDefault, 44100.0, {{0.5, 6000}, {0.0, 3500}}, 2},
        {"Fade In: one second's attack", kFadeIn, 44100.0, {{0.3, 50000}, {0.0, 6000}}, 1},
        {"Fade In: a drop during the attack releases from the level reached",
         kFadeIn,
         44100.0,
         {{0.3, 2000}, {0.0, 4000}},
         2},
        {"Reject Noise: below its threshold stays shut",
         kRejectNoise,
         44100.0,
         {{0.02, 3000}, {0.0, 100}},
         1},
        {"Reject Noise: above it opens", kRejectNoise, 44100.0, {{0.05, 9000}, {0.0, 4000}}, 1},
        {"Sustain 0: silent after the decay",
         with(kDefault, &GateProgram::sustain, 0.0f),
         44100.0,
         {{0.2, 9000}, {0.0, 4000}},
         1},
        {"Open = Close", with(kDefault, &GateProgram::close, 0.25f), 44100.0, {{0.02, 3000}, {0.0, 3000}}, 1},
        {"times below one frame",
         with(with(kDefault, &GateProgram::attack, 0.0f), &GateProgram::decay, 0.0f),
         8000.0,
         {{0.2, 500}, {0.0, 1000}},
         1},
        {"(Default) at 8 kHz", kDefault, 8000.0, {{0.2, 2000}, {0.0, 1500}}, 2},
        {"(Default) at 192 kHz", kDefault, 192000.0, {{0.2, 30000}, {0.0, 15000}}, 2},
        {"gain and volume",
         {0.8f, 0.3f, 0.2f, 0.3f, 0.2f, 0.6f, 0.2f, 0.3f},
         48000.0,
         {{0.004, 4000}, {0.0, 3000}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reference r = reference(c.p, c.fs);
        const std::vector<double> env = detector(c.spans, 0.0);
        const std::vector<double> level = levels(r, env);
        const std::vector<float> in = signal(c.spans, c.channels);
        GateDsp dsp;
        ASSERT_TRUE(dsp.prepare(c.fs, c.channels, c.channels));
        dsp.configure(Derive(c.p, c.fs));
        std::vector<float> out;
        runBlocks(dsp, in, out, c.channels, 512);
        int wrong = 0;
        for (size_t k = 0; k < level.size() && wrong < 5; ++k)
            for (int ch = 0; ch < c.channels; ++ch) {
                const double x = in[k * c.channels + ch];
                const double expected = x * level[k];
                const double got = out[k * c.channels + ch];
                if (std::fabs(got - expected) > 1e-6 * std::fabs(x) + 1e-12) {
                    ADD_FAILURE() << "frame " << k << " channel " << ch << ": " << got << " != " << expected;
                    ++wrong;
                }
            }
        EXPECT_NEAR(dsp.detector(), env.back(), 1e-6 * env.back() + 1e-29);
    }
}

TEST(GateDsp, SecondStreamKeepsTheDetectorAndStartsIdle) {
    const double fs = 44100.0;
    const Reference r = reference(kDefault, fs);
    GateDsp dsp;
    ASSERT_TRUE(dsp.prepare(fs, 1, 1));
    dsp.configure(Derive(kDefault, fs));
    const std::vector<Span> loud = {{0.9, 3000}};
    std::vector<float> out;
    runBlocks(dsp, signal(loud, 1), out, 1, 256);
    const double env0 = detector(loud, 0.0).back();
    ASSERT_EQ(dsp.stage(), GateStage::Decay);

    // A new stream: the envelope is idle and at 0, the detector still near 0.9 / 1.02, so a tone
    // far below the open threshold opens the gate at once and it closes as the detector falls.
    ASSERT_TRUE(dsp.prepare(fs, 1, 1));
    dsp.configure(Derive(kDefault, fs));
    EXPECT_EQ(dsp.stage(), GateStage::Idle);
    EXPECT_EQ(dsp.level(), 0.0);
    const std::vector<Span> quiet = {{0.003, 4000}};
    ASSERT_LT(quiet[0].amplitude, r.openLevel);
    const std::vector<double> env = detector(quiet, env0);
    const std::vector<double> level = levels(r, env);
    const std::vector<float> in = signal(quiet, 1);
    runBlocks(dsp, in, out, 1, 300);
    ASSERT_GT(level[0], 0.0);
    for (size_t k = 0; k < level.size(); ++k)
        ASSERT_NEAR(out[k], in[k] * level[k], 1e-9) << "frame " << k;
}

// The largest step of any segment of a program: an attack from 0 to outGain, a decay between
// outGain and sustainGain, a release from at most outGain to 0.
double largestStep(const Reference& r) {
    return std::max({r.outGain / r.attackLen, std::fabs(r.outGain - r.sustainGain) / r.decayLen,
                     r.outGain / r.releaseLen});
}

// A program change in every stage of the envelope, at the frame `moveAt`. No frame's gain step is
// larger than the largest segment step of the two programs (the sustain level follows its new
// value at once, a step of the change itself). A segment whose ends and length the change moves
// goes on from the level reached, in equal steps of at most its new segment's step, and arrives
// at its new target in as few frames as that allows; one the change leaves as it was runs as if
// nothing had moved.
TEST(GateDsp, ChangeWhileTheGateOpensOrClosesNeverStepsTheGain) {
    const double fs = 44100.0;
    using G = GateProgram;
    using S = GateStage;
    const G slowAttack = with(kDefault, &G::attack, 1.0f);   // 1000 ms
    const G halfSustain = with(kDefault, &G::sustain, 0.5f); // decay 1 -> 0.5
    const G slowEnds = with(slowAttack, &G::release, 1.0f);  // release 5000 ms
    const G nudged = with(kDefault, &G::volume, 0.51f);      // Volume +0.3 dB
    const G louder = with(kDefault, &G::volume, 0.6f);       // Volume +3 dB
    enum class Expect { Rebased, Untouched, SustainFollows, Bounded };
    using E = Expect;
    struct Case {
        const char* name;
        G before, after;
        std::vector<Span> spans;
        int moveAt;
        GateStage stage;
        Expect expect;
    };
    // clang-format off
    const Case cases[] = {
        // name, before, after, signal, frame of the move, stage then, what follows
        {"idle, Volume +3 dB", kDefault, louder, {{0.0, 100}, {0.5, 600}}, 50, S::Idle, E::Bounded},
        {"attack from 0, Volume +0.3 dB", kDefault, nudged, {{0.5, 3000}}, 100, S::Attack, E::Rebased},
        {"attack from 0, Volume -6 dB below the level reached", kDefault, with(kDefault, &G::volume, 0.3f),
         {{0.5, 3000}}, 200, S::Attack, E::Rebased},
        {"attack of 1000 ms made 5 ms", slowAttack, kDefault, {{0.5, 50000}}, 10000, S::Attack, E::Rebased},
        {"attack re-opened from a release, Volume +0.3 dB", kDefault, nudged,
         {{0.5, 6000}, {0.0, 1500}, {0.5, 3000}}, 7550, S::Attack, E::Rebased},
        {"attack, Open threshold", kDefault, with(kDefault, &G::open, 0.3f), {{0.5, 3000}}, 100, S::Attack,
         E::Untouched},
        {"decay, Sustain 50 % made 20 %", halfSustain, with(halfSustain, &G::sustain, 0.2f), {{0.5, 9000}}, 2220,
         S::Decay, E::Rebased},
        {"flat decay, Volume +3 dB", kDefault, louder, {{0.5, 9000}}, 1220, S::Decay, E::Rebased},
        {"sustain, Volume +0.3 dB", kDefault, nudged, {{0.5, 7000}}, 6000, S::Sustain, E::SustainFollows},
        {"release from sustain, 50 ms made 5 ms", kDefault, with(kDefault, &G::release, 0.25f),
         {{0.5, 6000}, {0.0, 3000}}, 7000, S::Release, E::Rebased},
        {"release cut short from a 1000 ms attack, Volume +0.3 dB", slowEnds, with(slowEnds, &G::volume, 0.51f),
         {{0.5, 2500}, {0.0, 12000}}, 4000, S::Release, E::Untouched},
    };
    // clang-format on
    // One case; a failed assertion ends the case, not the table.
    auto check = [&](const Case& c) {
        const Reference was = reference(c.before, fs), now = reference(c.after, fs);
        const std::vector<float> in = signal(c.spans, 1);
        const int n = static_cast<int>(in.size());
        // Frame by frame, the level and stage after each; the unmoved run beside it.
        std::vector<double> level(n), still(n);
        std::vector<GateStage> stage(n);
        GateDsp dsp, unmoved;
        ASSERT_TRUE(dsp.prepare(fs, 1, 1));
        ASSERT_TRUE(unmoved.prepare(fs, 1, 1));
        dsp.configure(Derive(c.before, fs));
        unmoved.configure(Derive(c.before, fs));
        double reached = 0.0, origin = 0.0;
        for (int k = 0; k < n; ++k) {
            if (k == c.moveAt) {
                ASSERT_EQ(dsp.stage(), c.stage);
                reached = dsp.level();
                dsp.configure(Derive(c.after, fs));
            }
            float y;
            dsp.process(&in[k], &y, 1);
            unmoved.process(&in[k], &y, 1);
            level[k] = dsp.level();
            stage[k] = dsp.stage();
            still[k] = unmoved.level();
            // Where the running segment began: 0 from idle, the level a release was cut short at.
            if (k < c.moveAt && k > 0 && stage[k] != stage[k - 1]) origin = level[k - 1];
        }
        const double bound = std::max(largestStep(was), largestStep(now)) * (1 + 1e-9);
        for (int k = 1; k < n; ++k) {
            const double step = std::fabs(level[k] - level[k - 1]);
            const double allowed =
                k == c.moveAt && c.expect == Expect::SustainFollows
                    ? std::max(bound, std::fabs(now.sustainGain - was.sustainGain) * (1 + 1e-9))
                    : bound;
            if (step > allowed) {
                ADD_FAILURE() << "frame " << k << ": the gain steps from " << level[k - 1] << " to "
                              << level[k] << ", at most " << allowed;
                break;
            }
        }
        switch (c.expect) {
        case Expect::Untouched:
            for (int k = 0; k < n; ++k)
                ASSERT_EQ(level[k], still[k]) << "frame " << k;
            break;
        case Expect::SustainFollows:
            EXPECT_NEAR(level[c.moveAt], now.sustainGain, 1e-15);
            EXPECT_EQ(stage[c.moveAt], GateStage::Sustain);
            break;
        case Expect::Rebased: {
            // The new segment from end to end, and the ramp from the level reached.
            double from = 0, to = 0, frames = 1;
            if (c.stage == GateStage::Attack) from = origin, to = now.outGain, frames = now.attackLen;
            if (c.stage == GateStage::Decay) from = now.outGain, to = now.sustainGain, frames = now.decayLen;
            if (c.stage == GateStage::Release) from = origin, to = 0.0, frames = now.releaseLen;
            const double segmentStep = std::fabs(to - from) / frames;
            const int ramp = segmentStep > 0
                                 ? static_cast<int>(std::ceil(std::fabs(to - reached) / segmentStep))
                                 : static_cast<int>(frames);
            ASSERT_GE(ramp, 2);
            ASSERT_LT(c.moveAt + ramp, n);
            const double equal = (to - reached) / ramp;
            if (segmentStep > 0) {
                EXPECT_LE(std::fabs(equal), segmentStep * (1 + 1e-12));
            }
            for (int j = 0; j < ramp; ++j) {
                const int k = c.moveAt + j;
                ASSERT_EQ(stage[k], c.stage) << "ramp frame " << j << " of " << ramp;
                // The formulas' gains agree with the derived ones to the float words' precision.
                ASSERT_NEAR(level[k], reached + equal * (j + 1), 1e-7 * std::max(std::fabs(to), reached))
                    << "ramp frame " << j << " of " << ramp;
            }
            EXPECT_NE(stage[c.moveAt + ramp], c.stage) << "the segment ends at its target";
            break;
        }
        case Expect::Bounded:
            break;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST(GateDsp, StageLightsGatherUnreadBlocksAndStartAfreshOnceRead) {
    const double fs = 44100.0;
    // Attack 0.1 ms (4 frames), decay 10 ms, release 0.5 ms (22 frames).
    const GateProgram quick =
        with(with(with(kDefault, &GateProgram::attack, 0.0f), &GateProgram::decay, 0.0f),
             &GateProgram::release, 0.0f);
    GateDsp dsp;
    ASSERT_TRUE(dsp.prepare(fs, 1, 1));
    dsp.configure(Derive(quick, fs));
    using L = GateStageLights;
    const uint8_t kA = L::Bit(GateStage::Attack), kD = L::Bit(GateStage::Decay);
    const uint8_t kS = L::Bit(GateStage::Sustain), kR = L::Bit(GateStage::Release);
    std::vector<float> out;
    struct Step {
        const char* name;
        float amplitude;
        int frames;
        bool readBefore; // the page reads all four lights before the block
        uint8_t expected;
    } steps[] = {
        {"silence: idle lights nothing", 0.0f, 64, false, 0},
        {"a short attack inside the block lights A and D", 0.5f, 64, false, kA | kD},
        {"unread: the sustain adds to them", 0.5f, 1000, false, kA | kD | kS},
        {"read: the next block shows only its own", 0.5f, 64, true, kS},
        {"the drop: sustain, then release", 0.0f, 2000, true, kS | kR},
        {"read, then idle: nothing", 0.0f, 64, true, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.readBefore)
            for (GateStage g : {GateStage::Attack, GateStage::Decay, GateStage::Sustain, GateStage::Release})
                dsp.lights().read(g);
        runBlocks(dsp, std::vector<float>(s.frames, s.amplitude), out, 1, s.frames);
        EXPECT_EQ(dsp.lights().bits(), s.expected);
    }
    EXPECT_FALSE(dsp.lights().read(GateStage::Attack));
}

TEST(GateDsp, BlockSizesGiveTheSameOutputBitForBit) {
    // Bursts that open, sustain, release and reopen the gate, stereo with unlike channels.
    std::vector<float> in;
    for (int burst = 0; burst < 12; ++burst) {
        const int loud = 300 + 977 * burst % 3000, quiet = 200 + 1733 * burst % 4000;
        for (int k = 0; k < loud; ++k) {
            const float v = static_cast<float>(0.4 * std::sin(0.05 * k + burst));
            in.push_back(v);
            in.push_back(-0.7f * v);
        }
        for (int k = 0; k < quiet; ++k) {
            in.push_back(1e-4f * static_cast<float>(k % 7));
            in.push_back(0.0f);
        }
    }
    const GateProgram p = {0.5f, 0.3f, 0.2f, 0.3f, 0.3f, 0.5f, 0.25f, 0.6f};
    std::vector<float> whole;
    {
        GateDsp dsp;
        ASSERT_TRUE(dsp.prepare(44100.0, 2, 2));
        dsp.configure(Derive(p, 44100.0));
        runBlocks(dsp, in, whole, 2, static_cast<int>(in.size()));
    }
    for (int block : {1, 7, 64, 441, 4096}) {
        SCOPED_TRACE(block);
        GateDsp dsp;
        ASSERT_TRUE(dsp.prepare(44100.0, 2, 2));
        dsp.configure(Derive(p, 44100.0));
        std::vector<float> out;
        runBlocks(dsp, in, out, 2, block);
        EXPECT_EQ(0, std::memcmp(out.data(), whole.data(), out.size() * sizeof(float)));
    }
}

TEST(GateDsp, ChannelCountsFollowTheInputMap) {
    // Mono into two outputs and stereo narrowed to one: output c takes input min(c, in - 1); the
    // detector hears every input channel (the quiet left alone would not open the gate).
    const double fs = 44100.0;
    GateDsp dsp;
    ASSERT_TRUE(dsp.prepare(fs, 2, 1));
    dsp.configure(Derive(kDefault, fs));
    std::vector<float> in;
    for (int k = 0; k < 300; ++k) {
        in.push_back(0.001f);
        in.push_back(0.5f);
    }
    std::vector<float> out(300);
    dsp.process(in.data(), out.data(), 300);
    const Reference r = reference(kDefault, fs);
    EXPECT_NEAR(out[299], 0.001 * r.outGain, 1e-9);
    EXPECT_NEAR(out[9], 0.001 * r.outGain * 10 / r.attackLen, 1e-9);

    ASSERT_TRUE(dsp.prepare(fs, 1, 2));
    std::vector<float> mono(300, 0.25f), stereo(600);
    dsp.process(mono.data(), stereo.data(), 300);
    for (int k = 0; k < 300; ++k)
        ASSERT_EQ(stereo[2 * k], stereo[2 * k + 1]);
    // Silence in (the tail call's missing input) gives silence out.
    std::vector<float> tail(20, 1.0f);
    dsp.process(nullptr, tail.data(), 10);
    for (float v : tail)
        EXPECT_EQ(v, 0.0f);
}
