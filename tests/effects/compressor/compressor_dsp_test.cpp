// The compressor's derive step and block routine against references computed here: the static
// curve from its formulas on a settled square wave, the look-ahead length and delay, the gain's
// exponential approach with the hysteresis around the rate-scaled steps, and the whole effect
// against the naive double model of compressor_reference.h. Win32-free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "compressor_dsp.h"
#include "compressor_reference.h"

namespace {

const CompressorProgram kDefault = {0.5f, 0.5f, 0.4f, 0.5f, 0.4247425f, 0.5f, 0.5f};

// The stored words of display values, as typed texts would give them.
float thresholdWord(double depthDb) {
    return static_cast<float>(1.0 - depthDb / 60.0);
}
float softnessWord(double percent) {
    return static_cast<float>(percent / 100.0);
}

CompressorModel modelOf(const CompressorProgram& p, double fs) {
    return CompressorModel{(p.gain - 0.5) * 30.0,
                           (1.0 - p.threshold) * 60.0,
                           std::pow(32.0, p.ratio),
                           p.softness * 100.0,
                           0.1 * std::pow(10000.0, p.attack),
                           0.5 * std::pow(10000.0, p.release),
                           (p.volume - 0.5) * 30.0,
                           fs};
}

// Interleaved frames through a prepared DSP in blocks of `block` frames.
std::vector<float> run(CompressorDsp& dsp, const std::vector<float>& in, int channels, int block) {
    const int frames = static_cast<int>(in.size()) / channels;
    std::vector<float> out(in.size());
    for (int done = 0; done < frames; done += block) {
        const int n = std::min(block, frames - done);
        dsp.process(in.data() + done * channels, out.data() + done * channels, n);
    }
    return out;
}

std::vector<float> square(double amplitude, int frames, int channels) {
    std::vector<float> x(static_cast<size_t>(frames) * channels);
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            x[static_cast<size_t>(n) * channels + c] = static_cast<float>(n % 2 ? -amplitude : amplitude);
    return x;
}

// Level steps: 0.3 s each at the given dBFS values, a 440 Hz sine.
std::vector<float> steps(double fs, std::initializer_list<double> levels, int channels,
                         double rightScale = 1.0) {
    std::vector<float> x;
    const int each = static_cast<int>(0.3 * fs);
    int n = 0;
    for (double dB : levels)
        for (int k = 0; k < each; ++k, ++n) {
            const double v = std::pow(10.0, dB / 20.0) * std::sin(2 * 3.14159265358979 * 440.0 * n / fs);
            x.push_back(static_cast<float>(v));
            if (channels == 2) x.push_back(static_cast<float>(v * rightScale));
        }
    return x;
}

} // namespace

TEST(CompressorDsp, SettledSquareFollowsTheStaticCurve) {
    // A +-A square settles the detector and the smoother at 6A/7; the gain then is the static
    // curve's at x = 20 log10(6A/7): 0 below lo, -s (x - lo)^2 / (0.8 S) in the knee, -s (x - t)
    // above, with t = -30 dB and R = 4.
    const double fs = 44100.0;
    const double t = -30.0, s = 0.75;
    for (double softness : {0.0, 50.0, 100.0}) {
        const double lo = t - 0.2 * softness, hi = t + 0.2 * softness;
        for (double x : {lo - 1.0, lo, 0.5 * (lo + hi), hi, hi + 10.0}) {
            CompressorProgram p = kDefault;
            p.softness = softnessWord(softness);
            double gdB = 0.0;
            if (x >= hi)
                gdB = -s * (x - t);
            else if (x > lo)
                gdB = -s * (x - lo) * (x - lo) / (0.8 * softness);
            const double amplitude = 7.0 / 6.0 * std::pow(10.0, x / 20.0);
            const double makeup = 6.0 * s * std::pow(-t / 20.0, 1.5);
            CompressorDsp dsp;
            ASSERT_TRUE(dsp.prepare(fs, 1, 1));
            const CompressorSettings st = Derive(p, fs);
            dsp.configure(st);
            EXPECT_NEAR(st.makeupDb, makeup, 1e-5);
            const std::vector<float> in = square(amplitude, static_cast<int>(fs), 1);
            const std::vector<float> out = run(dsp, in, 1, 4096);
            const int n = static_cast<int>(in.size()) - 1;
            const double ratio = out[n] / (in[n - st.lookaheadFrames] * std::pow(10.0, makeup / 20.0));
            EXPECT_NEAR(ratio, std::pow(10.0, gdB / 20.0), 2e-6) << "S " << softness << " x " << x;
        }
    }
    // "(Default)": M = 6 * 0.75 * 1.5^1.5 = 8.27 dB.
    EXPECT_NEAR(Derive(kDefault, fs).makeupDb, 8.27, 0.005);
}

TEST(CompressorDsp, StaticGainsOfAChunkFollowTheCurveAtEveryLevel) {
    // The chunk's gains against 10^(gdB / 20) from the curve's formulas ("(Default)": t = -30 dB,
    // R = 32^0.4, of the stored words), at levels on both sides of each bound, and 1 at and below
    // 10^(lo / 20), zero and negative levels (a smoothed level swings below zero after a burst)
    // included; every build of the loop the processor has gives the same gains bit for bit
    // (an odd count, so that each wide build ends on a partial step).
    const double fs = 44100.0;
    const double t = -30.0, s = 1.0 - 1.0 / std::pow(32.0, kDefault.ratio);
    for (double softness : {0.0, 50.0, 100.0}) {
        CompressorProgram p = kDefault;
        p.softness = softnessWord(softness);
        const CompressorSettings st = Derive(p, fs);
        const double lo = t - 0.2 * softness, hi = t + 0.2 * softness;
        const double loLevel = std::pow(10.0, lo / 20.0);
        std::vector<double> levels = {-0.5, -1e-9, 0.0, 1e-300, 0.999 * loLevel, loLevel, 2.0};
        for (double x : {lo + 1e-9, lo + 0.1, 0.5 * (lo + hi), hi - 1e-9, hi, hi + 1e-9, hi + 10.0, 20.0})
            levels.push_back(std::pow(10.0, x / 20.0));
        std::vector<double> gains(levels.size());
        compressor::StaticGains(SimdLevel::Baseline, st.curve, st.loLevel, levels.data(), gains.data(),
                                static_cast<int>(levels.size()));
        ASSERT_EQ(levels.size() % 2, 1u);
        for (SimdLevel widest : kSimdLevels) {
            std::vector<double> built(levels.size(), -1.0);
            compressor::StaticGains(widest, st.curve, st.loLevel, levels.data(), built.data(),
                                    static_cast<int>(levels.size()));
            for (size_t i = 0; i < levels.size(); ++i)
                EXPECT_EQ(std::memcmp(&built[i], &gains[i], sizeof(double)), 0)
                    << SimdLevelName(widest) << " S " << softness << " y " << levels[i];
        }
        for (size_t i = 0; i < levels.size(); ++i) {
            const double y = levels[i];
            double want = 1.0;
            if (y > loLevel) {
                const double x = 20.0 * std::log10(y);
                const double gdB = x >= hi ? -s * (x - t) : -s * (x - lo) * (x - lo) / (0.8 * softness);
                want = std::pow(10.0, gdB / 20.0);
            }
            EXPECT_NEAR(gains[i] / want, 1.0, 1e-12) << "S " << softness << " y " << y;
        }
    }
}

TEST(CompressorDsp, LookaheadDelaysTheAudioByItsLength) {
    struct Case {
        double fs;
        int frames;
    } cases[] = {{8000, 38}, {44100, 211}, {48000, 230}, {192000, 921}};
    for (const Case& c : cases) {
        const CompressorSettings st = Derive(kDefault, c.fs);
        EXPECT_EQ(st.lookaheadFrames, c.frames) << c.fs;
        // Below lo (-40 dB) the output is the input N frames later times F.
        CompressorDsp dsp;
        ASSERT_TRUE(dsp.prepare(c.fs, 2, 2));
        dsp.configure(st);
        std::vector<float> in(2 * 4000);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<float>(0.004 * std::sin(0.01 * static_cast<double>(i)));
        const std::vector<float> out = run(dsp, in, 2, 441);
        for (int n = 0; n < 4000; ++n)
            for (int k = 0; k < 2; ++k) {
                const double expected = n < c.frames ? 0.0 : in[2 * (n - c.frames) + k] * st.outFactor;
                if (n < c.frames)
                    ASSERT_EQ(out[2 * n + k], 0.0f) << c.fs << " frame " << n;
                else
                    ASSERT_NEAR(out[2 * n + k], expected, 1e-7) << c.fs << " frame " << n;
            }
    }
}

TEST(CompressorDsp, ThresholdJumpsApproachExponentiallyWithHysteresis) {
    // A settled level of -20 dBFS above a hard knee (S = 0). A new threshold between two blocks
    // makes the static gain jump from g0 to g1 at the next frame; gs then follows
    // g1 + (gs0 - g1) c^n with the attack or release coefficient, switched only by a change larger
    // than 0.002 (fall) or 0.001 (rise) scaled by 44100 / fs.
    for (double fs : {44100.0, 96000.0}) {
        const double level = -20.0, s = 1.0 - 1.0 / std::pow(32.0, kDefault.ratio);
        const double amplitude = 7.0 / 6.0 * std::pow(10.0, level / 20.0);
        const double fall = 0.002 * 44100.0 / fs, rise = 0.001 * 44100.0 / fs;
        CompressorProgram p = kDefault;
        p.softness = 0.0f;
        p.threshold = thresholdWord(30.0);
        CompressorDsp dsp;
        ASSERT_TRUE(dsp.prepare(fs, 1, 1));
        dsp.configure(Derive(p, fs));
        run(dsp, square(amplitude, static_cast<int>(fs), 1), 1, 4096);
        // The settled level of the square as stored in floats.
        const double settled = 20.0 * std::log10(6.0 / 7.0 * static_cast<float>(amplitude));
        auto gainAt = [&](const CompressorProgram& q) {
            const double t = -(1.0 - q.threshold) * 60.0;
            return std::pow(10.0, -s * (settled - t) / 20.0);
        };
        double g0 = gainAt(p);
        // Each step: the wanted change of g (in multiples of the switching step), the flag after it.
        struct Step {
            double change;
            bool attack;
        } seq[] = {
            {+0.8 * rise, true},  // a small rise keeps attack
            {+1.2 * rise, false}, // a larger one releases
            {-0.8 * fall, false}, // a small fall keeps release
            {-1.2 * fall, true},  // a larger one attacks
        };
        for (const Step& st : seq) {
            // The threshold that gives g0 + change at this level: -s (x - t1) = 20 log10(g1).
            const double t1 = level + 20.0 * std::log10(g0 + st.change) / s;
            p.threshold = thresholdWord(-t1);
            const double g1 = gainAt(p);
            const CompressorSettings set = Derive(p, fs);
            dsp.configure(set);
            const double gs0 = dsp.smoothedGain();
            const int frames = static_cast<int>(0.002 * fs);
            run(dsp, square(amplitude, frames, 1), 1, frames);
            EXPECT_EQ(dsp.attacking(), st.attack) << fs << " change " << st.change;
            const double c = st.attack ? set.attackCoeff : set.releaseCoeff;
            EXPECT_NEAR(c, std::exp(-2200.0 / (fs * (st.attack ? 5.0 : 50.0))), 1e-6);
            EXPECT_NEAR(dsp.smoothedGain(), g1 + (gs0 - g1) * std::pow(c, frames), 1e-9)
                << fs << " change " << st.change;
            // Settle at g1 for the next step.
            run(dsp, square(amplitude, static_cast<int>(fs), 1), 1, 4096);
            g0 = g1;
        }
    }
}

TEST(CompressorDsp, WholeEffectMatchesTheNaiveModel) {
    // Level steps across the knee, mono and stereo (a loud left and a quiet right: the right is
    // reduced too), at three rates and five block sizes.
    struct Case {
        const char* name;
        CompressorProgram p;
        double fs;
        int channels;
        double rightScale;
    } cases[] = {
        {"(Default) mono", kDefault, 44100, 1, 1.0},
        {"Drums stereo",
         {0.5f, 0.6666667f, 0.3169925f, 0.3f, 0.3692803f, 0.400515f, 0.5333333f},
         48000,
         2,
         0.1},
        {"Heavy Comp at 96 kHz", {0.5f, 0.3333333f, 0.6f, 0.7f, 0.3252575f, 0.5f, 0.5f}, 96000, 2, 0.01},
        {"Gain -15, threshold limited", {0.0f, 1.0f, 0.4f, 0.0f, 0.4247425f, 0.5f, 0.5f}, 44100, 2, 1.0},
        {"Softness 0 at 8 kHz", {0.6f, 0.5f, 1.0f, 0.0f, 0.2f, 0.3f, 0.4f}, 8000, 1, 1.0},
    };
    for (const Case& c : cases) {
        const std::vector<float> in = steps(c.fs, {-50, -20, -3, -35, -10, -60}, c.channels, c.rightScale);
        double minimum = 0;
        const std::vector<double> ref = modelOf(c.p, c.fs).run(in, c.channels, &minimum);
        for (int block : {1, 7, 64, 441, 4096}) {
            CompressorDsp dsp;
            ASSERT_TRUE(dsp.prepare(c.fs, c.channels, c.channels));
            dsp.configure(Derive(c.p, c.fs));
            const std::vector<float> out = run(dsp, in, c.channels, block);
            double worst = 0;
            for (size_t i = 0; i < out.size(); ++i)
                worst = std::max(worst, std::fabs(out[i] - ref[i]));
            EXPECT_LT(worst, 2e-6) << c.name << " block " << block;
        }
        if (c.channels == 2 && c.rightScale < 1.0) {
            // Linked: the quiet right channel is reduced by the loud left's gain.
            const size_t at = in.size() / 6 * 3 - 2; // the end of the -3 dB step, left
            EXPECT_NEAR(ref[at + 1] / ref[at], c.rightScale, 0.02) << c.name;
        }
    }
}

TEST(CompressorDsp, SilenceBurstsAndReduction) {
    const double fs = 44100.0;
    CompressorDsp dsp;
    ASSERT_TRUE(dsp.prepare(fs, 2, 2));
    dsp.configure(Derive(kDefault, fs));
    // Silence: exact zeros, no reduction.
    std::vector<float> out = run(dsp, std::vector<float>(2 * 10000, 0.0f), 2, 512);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(dsp.gainReduction(), 1.0f);
    EXPECT_EQ(dsp.smoothedGain(), 1.0);
    // A full-scale burst cut into digital silence: the smoothed level swings below zero for a
    // while, the gain stays finite and the tail decays to exact zeros with the gain back at 1.
    std::vector<float> burst = square(1.0, 4410, 2);
    burst.resize(2 * 100000, 0.0f);
    out = run(dsp, burst, 2, 512);
    EXPECT_LT(dsp.gainReduction(), 1.0f + 1e-6f);
    for (float v : out)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(out.back(), 0.0f);
    EXPECT_NEAR(dsp.smoothedGain(), 1.0, 1e-12);
    // The last loud block reports its smallest gain.
    run(dsp, square(1.0, 4410, 2), 2, 4410);
    EXPECT_LT(dsp.gainReduction(), 0.5f);
}

TEST(CompressorDsp, AMovingBlockReportsItsMostReduction) {
    // A ride of the threshold from 40 dB to 5 dB below full scale over a loud square: the gain
    // recovers while the move runs a frame at a time. The block's meter is its smallest gain, as
    // at rest: the smallest of the meters of a twin fed the same frames one at a time.
    const double fs = 44100.0;
    const int settle = 4410, block = 400;
    CompressorProgram deep = kDefault, shallow = kDefault;
    deep.threshold = thresholdWord(40.0);
    shallow.threshold = thresholdWord(5.0);
    const std::vector<float> loud = square(0.9, settle + block, 2);
    std::vector<float> out(loud.size());
    CompressorDsp whole, frameByFrame;
    for (CompressorDsp* dsp : {&whole, &frameByFrame}) {
        ASSERT_TRUE(dsp->prepare(fs, 2, 2));
        dsp->configure(Derive(deep, fs));
        dsp->process(loud.data(), out.data(), settle);
        dsp->glideTo(Derive(shallow, fs));
    }
    whole.process(loud.data() + 2 * settle, out.data(), block);
    float least = 1.0f, last = 1.0f;
    for (int n = 0; n < block; ++n) {
        frameByFrame.process(loud.data() + 2 * (settle + n), out.data(), 1);
        last = frameByFrame.gainReduction();
        least = std::min(least, last);
    }
    EXPECT_EQ(whole.gainReduction(), least);
    EXPECT_LT(least, last) << "the gain recovers within the block: its last frame is not its most reduction";
}

TEST(CompressorDsp, EveryBuildOfTheFrameLoopGivesTheSameOutput) {
    // The baseline and the AVX-512 build of the frame loop, to the bit: the output, the smoothed
    // gain, the attack flag and the reduction, for every channel layout, over level steps across
    // the knee with NaN samples in them and a block without input (silence) part way, in blocks
    // that end the loop's chunks at odd frames.
    if (MachineSimdLevel() < SimdLevel::Avx512) GTEST_SKIP() << "no AVX-512";
    const double fs = 44100.0;
    const int block = 700;
    struct Layout {
        int in, out;
    } layouts[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    for (const Layout& l : layouts) {
        std::vector<float> in = steps(fs, {-50, -20, -3, -35, -10}, l.in, 0.3);
        for (size_t i = 1000; i < in.size(); i += 20011)
            in[i] = std::nanf("");
        const int frames = static_cast<int>(in.size()) / l.in;
        std::vector<float> outs[2];
        CompressorDsp dsps[2];
        const SimdLevel levels[2] = {SimdLevel::Baseline, SimdLevel::Avx512};
        for (int b = 0; b < 2; ++b) {
            dsps[b].limitSimd(levels[b]);
            ASSERT_TRUE(dsps[b].prepare(fs, l.in, l.out));
            dsps[b].configure(Derive(kDefault, fs));
            outs[b].assign(static_cast<size_t>(frames) * l.out, -1.0f);
            for (int done = 0, n = 0; done < frames; done += n) {
                n = std::min(block, frames - done);
                const float* source = done / block == 20 ? nullptr : in.data() + done * l.in;
                dsps[b].process(source, outs[b].data() + done * l.out, n);
            }
        }
        const std::string layout = std::to_string(l.in) + " to " + std::to_string(l.out);
        EXPECT_EQ(std::memcmp(outs[0].data(), outs[1].data(), outs[0].size() * sizeof(float)), 0) << layout;
        EXPECT_EQ(dsps[0].smoothedGain(), dsps[1].smoothedGain()) << layout;
        EXPECT_EQ(dsps[0].attacking(), dsps[1].attacking()) << layout;
        EXPECT_EQ(dsps[0].gainReduction(), dsps[1].gainReduction()) << layout;
    }
}
