// The second flanger's derive step and DSP against references computed here: the low pass's
// magnitude against the analog prototype, the shaped loop's DC level iterated to its fixed point,
// a naive double model of whole programs, the tail rule, bounds and block partitioning. Win32-free.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "simd/cpu_features.h"
#include "flanger2_derive.h"
#include "flanger2_dsp.h"
#include "flanger2_model.h"
#include "flanger2_shaper.h"
#include "dsp_rig.h"
#include "signals.h"

namespace {

using testkit::noise;

using flanger_model::Model;

ZEPH_TARGET_AVX512 void ShapeEight(const PowerShaper& shaper, const EightLaneShaper& wide, const double* in,
                                   double* out) {
    _mm512_storeu_pd(out, wide(shaper, _mm512_loadu_pd(in)));
}

using flanger_model::Values;

AmbrotFlangerProgram program(float mix, float speed, float delay, float feedback, float lowPass,
                             float distortion, float phase, bool stereo, bool invert, int shape,
                             float gain = 0.5f) {
    AmbrotFlangerProgram p{gain,    mix,        speed, delay,        feedback,
                           lowPass, distortion, phase, {0, 0, 0, 0}, shape};
    p.mode[0] = stereo ? 1 : 0;
    p.mode[1] = invert ? 1 : 0;
    return p;
}

const AmbrotFlangerProgram kFactory =
    program(0.5f, 0.33333334f, 0.2f, 0.5f, 0.5f, 1.0f, 0.0f, false, false, 0);

using Rig = testkit::DspRig<AmbrotFlangerDsp>;

} // namespace

TEST(AmbrotFlangerDerive, FactoryProgramAndTheCutoffLimit) {
    const AmbrotFlangerSettings s = Derive(kFactory, 44100);
    EXPECT_EQ(s.lineFrames, 177);
    EXPECT_NEAR(s.cutoffHz, 1000 * std::sqrt(8.0), 1e-3);
    EXPECT_NEAR(s.baseDelay, 44.1, 1e-5); // 0.2f as stored
    EXPECT_NEAR(s.depth, 21.168, 1e-9);
    EXPECT_NEAR(s.shapeExponent, 0.7, 1e-12);
    EXPECT_EQ(s.dryGain, 0.5);
    EXPECT_EQ(s.feedback, 0.0);
    EXPECT_EQ(Derive(program(1, 0, 0, 0.5f, 1, 0, 0, false, false, 0), 44100).shapeExponent, 1.0)
        << "Distortion 0 passes the signal unchanged";
    // 8 kHz: fs / 2100 kHz, below half the rate.
    const AmbrotFlangerSettings low = Derive(program(1, 0, 0, 0.5f, 1, 0, 0, false, false, 0), 8000);
    EXPECT_NEAR(low.cutoffHz, 8000 / 2.1, 1e-9);
    EXPECT_NEAR(low.cutoffHz, 3809.5, 0.05);
    // The section is the Butterworth design at the cutoff.
    const flanger2_model::LowPass lp(low.cutoffHz, 8000);
    EXPECT_NEAR(low.lowPass.b0, lp.b0, 1e-12);
    EXPECT_NEAR(low.lowPass.b1, lp.b1, 1e-12);
    EXPECT_NEAR(low.lowPass.a1, lp.a1, 1e-12);
    EXPECT_NEAR(low.lowPass.a2, lp.a2, 1e-12);
}

TEST(AmbrotFlangerDerive, TailFollowsTheRule) {
    struct Case {
        const char* name;
        AmbrotFlangerProgram p;
    } cases[] = {
        {"factory", kFactory},
        {"feedback +50 %", program(0.5f, 0.3f, 0.4f, 0.75f, 0.2f, 0.5f, 0, true, false, 0)},
        {"feedback -50 %", program(0.5f, 0.3f, 0.4f, 0.25f, 0.2f, 0.5f, 0, true, false, 1)},
        {"feedback +100 %", program(0.7f, 0.3f, 1.0f, 1.0f, 1.0f, 0.0f, 0, true, false, 1)},
        {"feedback -100 %, inverted", program(0.7f, 0.3f, 1.0f, 0.0f, 0.0f, 1.0f, 0, true, true, 0)},
        {"inverted phase", program(0.5f, 0.3f, 0.4f, 0.9f, 0.5f, 0.5f, 0.5f, false, true, 0)},
        {"mix 0", program(0.0f, 0.3f, 0.4f, 0.9f, 0.5f, 0.5f, 0.5f, false, false, 0)},
        {"mix 0.1 %", program(0.001f, 0.3f, 0.4f, 0.9f, 0.5f, 0.5f, 0.5f, false, false, 0)},
        {"mix 100 %, phase 180", program(1.0f, 0.3f, 0.4f, 0.9f, 0.5f, 0.5f, 1.0f, false, false, 0)},
        {"quiet gain", program(1.0f, 0.3f, 0.4f, 0.9f, 0.5f, 0.5f, 1.0f, false, false, 0, 0.0f)},
    };
    for (double fs : {8000.0, 44100.0, 192000.0})
        for (const Case& c : cases)
            EXPECT_EQ(Derive(c.p, fs).tailFrames, flanger2_model::Tail(c.p, fs))
                << "case " << c.name << " fs " << fs;
    // Worked by hand: floor(44.1 + 1.0046 * 21.168) + 1 + ceil(1.6 * 44100 / 2828.4) = 66 + 25.
    EXPECT_EQ(Derive(kFactory, 44100).tailFrames, 91);
}

// Steady sines, all wet, no feedback, no distortion: the output over the amplitude read from the
// line, in windows where the read lies half-way between two frames (the interpolation's gain
// cos(w / 2) there, stationary in the fraction), against the analog prototype's magnitude.
TEST(AmbrotFlangerDsp, LowPassMagnitudeAgainstThePrototype) {
    struct Case {
        const char* name;
        double fs;
        float lowPass;
        double fc;
    } cases[] = {
        {"1 kHz at 44.1 kHz", 44100, 0.0f, 1000},
        {"2.83 kHz at 44.1 kHz", 44100, 0.5f, 2828.42712},
        {"8 kHz at 44.1 kHz", 44100, 1.0f, 8000},
        {"3.81 kHz at 8 kHz", 8000, 1.0f, 3809.52381},
    };
    const double pi = 3.14159265358979323846;
    for (const Case& c : cases) {
        const AmbrotFlangerProgram p = program(1.0f, 0.0f, 0.4f, 0.5f, c.lowPass, 0.0f, 0, false, false, 0);
        const Values v = flanger_model::FromProgram(p, c.fs);
        const double inc = 4.0 * v.speedHz / c.fs;
        for (double ratio : {0.25, 0.5, 1.0, 1.5}) {
            const double f = std::min(ratio * c.fc, 0.3 * c.fs), w = 2 * pi * f / c.fs;
            const std::string name = std::string(c.name) + " f " + std::to_string(f);
            const int frames = static_cast<int>(c.fs * 0.9); // before the triangle folds (1 s)
            std::vector<float> input(frames);
            for (int n = 0; n < frames; ++n)
                input[n] = static_cast<float>(0.5 * std::sin(w * n));
            Rig rig(p, c.fs, 1, 1);
            const std::vector<float> out = rig.run(input, 1024);
            const double expected = 0.5 * flanger2_model::LowPassMagnitude(f, c.fc, c.fs) * std::cos(w / 2);
            int windows = 0;
            const int half = 16;
            for (int n = 400; n + half < frames; ++n) {
                const double d = flanger_model::readDelay(v, (n + 1) * inc);
                const double fraction = d - std::floor(d);
                if (std::fabs(fraction - 0.5) > 0.00025) continue;
                // Least squares of a cos(w k) + b sin(w k) over the window.
                double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
                for (int k = n - half; k <= n + half; ++k) {
                    const double co = std::cos(w * k), si = std::sin(w * k);
                    cc += co * co;
                    ss += si * si;
                    cs += co * si;
                    yc += out[k] * co;
                    ys += out[k] * si;
                }
                const double det = cc * ss - cs * cs;
                const double a = (yc * ss - ys * cs) / det, b = (ys * cc - yc * cs) / det;
                EXPECT_NEAR(std::hypot(a, b) / expected, 1.0, 0.01) << "case " << name << " frame " << n;
                ++windows;
                n += 2 * half;
            }
            EXPECT_GE(windows, 3) << "case " << name;
        }
    }
}

// DC c in: the line settles at v = c + fb sign(v)|v|^e (the low pass passes DC as it is) and the
// output at dry c + wet sign(v)|v|^e, the fixed point iterated here.
TEST(AmbrotFlangerDsp, ShapedLoopSettlesAtItsFixedPoint) {
    const double c = 0.25, fs = 44100;
    for (float distortion : {0.0f, 0.5f, 1.0f})
        for (float fbWord : {0.5f, 0.75f}) {
            const AmbrotFlangerProgram p =
                program(0.3f, 0.5f, 0.3f, fbWord, 0.3f, distortion, 0, false, false, 0, 0.6f);
            const double e = 1.0 - 0.3 * distortion, fb = (static_cast<double>(fbWord) - 0.5) * 2;
            double v = c;
            for (int i = 0; i < 1000; ++i)
                v = c + fb * flanger2_model::Shape(v, e);
            const double g = std::pow(10.0, (static_cast<double>(0.6f) - 0.5) * 30 / 20), mix = 0.3f;
            const double expected = g * (1 - mix) * c + g * mix * flanger2_model::Shape(v, e);
            Rig rig(p, fs, 1, 1);
            const std::vector<float> out = rig.run(std::vector<float>(88200, static_cast<float>(c)), 512);
            EXPECT_NEAR(out.back(), expected, 1e-5 * std::fabs(expected))
                << "case e " << e << " feedback " << fb;
        }
}

TEST(AmbrotFlangerDsp, ProgramsMatchTheNaiveModel) {
    struct Case {
        const char* name;
        AmbrotFlangerProgram p;
        double fs;
        int inChannels;
    } cases[] = {
        {"factory", kFactory, 44100, 1},
        {"stereo, sine, feedback, half distortion",
         program(0.6f, 0.8f, 0.5f, 0.85f, 0.4f, 0.5f, 0.7f, true, false, 1), 48000, 2},
        {"inverted, negative loop, 8 kHz", program(0.8f, 1.0f, 1.0f, 0.1f, 1.0f, 1.0f, 0.3f, true, true, 0),
         8000, 1},
        {"shortest sweep, no distortion", program(0.8f, 1.0f, 0.0f, 0.9f, 0.0f, 0.0f, 1.0f, true, false, 1),
         192000, 2},
    };
    for (const Case& c : cases) {
        const int frames = 20000;
        const std::vector<float> input = noise(static_cast<size_t>(frames) * c.inChannels, 7, 0.5f);
        Rig rig(c.p, c.fs, c.inChannels, 2);
        const std::vector<float> out = rig.run(input, 333);
        Model model(flanger_model::FromProgram(c.p, c.fs));
        const double e = flanger2_model::Exponent(c.p), fc = flanger2_model::CutoffHz(c.p, c.fs);
        std::vector<flanger2_model::LowPass> lowPass(2, flanger2_model::LowPass(fc, c.fs));
        model.loopFilter = [&](int ch, double y) { return lowPass[ch].step(flanger2_model::Shape(y, e)); };
        testkit::ExpectFramesNear(
            out, frames, 2,
            [&](int n, double* expected) { model.stepFrame(input, c.inChannels, n, expected); }, c.name);
    }
}

TEST(AmbrotFlangerDsp, BlockSizesAgreeBitForBit) {
    const AmbrotFlangerProgram p = program(0.7f, 0.9f, 0.6f, 0.85f, 0.6f, 0.7f, 0.4f, true, true, 1);
    const std::vector<float> input = noise(2 * 30000, 11, 1.0f);
    Rig reference(p, 96000, 2, 2);
    const std::vector<float> whole = reference.run(input, 4096);
    for (int block : {1, 7}) {
        Rig rig(p, 96000, 2, 2);
        EXPECT_TRUE(rig.run(input, block) == whole) << "case block " << block;
    }
    // Each wider form of the stereo loop against the one built for the baseline processor: chunks
    // of the most frames, of an odd count and of one frame (reads reaching back to the last frame),
    // without feedback (the AVX-512 form's reads then run ahead of the low pass) in blocks of 4096
    // and 7 frames, and a block with an infinite sample, where that form keeps to the loop with
    // feedback.
    const struct {
        float delay, feedback, distortion;
        int shape, block;
        bool infinite;
    } cases[] = {{0.6f, 0.6f, 0.4f, 1, 4096, false}, {0.05f, 0.6f, 0.4f, 0, 4096, false},
                 {0.0f, 0.6f, 0.4f, 1, 4096, false}, {0.2f, 0.5f, 1.0f, 0, 4096, false},
                 {0.6f, 0.5f, 0.4f, 1, 7, false},    {0.0f, 0.5f, 0.0f, 1, 4096, false},
                 {0.2f, 0.5f, 1.0f, 0, 4096, true}};
    for (const auto& c : cases) {
        const AmbrotFlangerProgram q =
            program(0.7f, 0.9f, c.delay, c.feedback, 0.6f, c.distortion, 0.4f, true, true, c.shape);
        std::vector<float> samples = input;
        if (c.infinite) samples[2 * 5000 + 1] = INFINITY;
        Rig baseline(q, 96000, 2, 2);
        baseline.dsp.limitSimd(SimdLevel::Baseline);
        const std::vector<float> expected = baseline.run(samples, c.block);
        for (SimdLevel level : {SimdLevel::Avx2, SimdLevel::Avx512}) {
            if (level > MachineSimdLevel()) continue; // not on this processor
            Rig wide(q, 96000, 2, 2);
            wide.dsp.limitSimd(level);
            const std::vector<float> got = wide.run(samples, c.block);
            EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0)
                << "case " << SimdLevelName(level) << " delay " << c.delay << " feedback " << c.feedback
                << " block " << c.block << (c.infinite ? " infinite" : "");
        }
    }
}

// The eight-lane shaper of the AVX-512 loop against PowerShaper's one-value form, lane by lane, bit
// for bit: magnitudes across and beyond the tables' exponents (within and outside the powers of
// two held in registers), both signs, zeros, subnormals and bin edges, eight-lane groups mixing
// lanes that leave the tables with lanes that do not.
TEST(AmbrotFlangerShaper, EightLanesMatchThePowerShaper) {
    if (!CpuHasAvx512()) GTEST_SKIP() << "no AVX-512 on this processor";
    std::mt19937 random(21);
    std::uniform_real_distribution<double> exponent(-140.0, 140.0), unit(0.0, 1.0);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1e-310,
                                  -2.2250738585072014e-308,
                                  std::ldexp(1.0, -31),
                                  -std::ldexp(1.0, -32),
                                  std::ldexp(1.0, -128),
                                  std::ldexp(1.0, -129),
                                  1.0,
                                  -1.9999999999,
                                  std::ldexp(1.0, 127),
                                  std::ldexp(1.0, 128)};
    for (int j = 0; j < 256; ++j)
        values.push_back((j % 2 ? -1.0 : 1.0) * (1.0 + j / 256.0) * std::ldexp(1.0, j % 40 - 35));
    for (int i = 0; i < 20000; ++i) {
        const double magnitude =
            std::ldexp(1.0 + unit(random), static_cast<int>(i % 3 ? -unit(random) * 34 : exponent(random)));
        values.push_back(unit(random) < 0.5 ? -magnitude : magnitude);
    }
    while (values.size() % 8)
        values.push_back(0.25);
    for (double e : {1.0, 0.97, 0.85, 0.7}) {
        PowerShaper shaper;
        shaper.setExponent(e);
        EightLaneShaper wide;
        wide.setExponent(e);
        std::vector<double> got(values.size());
        for (size_t i = 0; i < values.size(); i += 8)
            ShapeEight(shaper, wide, values.data() + i, got.data() + i);
        int bad = 0;
        for (size_t i = 0; i < values.size() && bad < 5; ++i) {
            const double expected = shaper(values[i]);
            if (std::memcmp(&got[i], &expected, sizeof expected) != 0) {
                ++bad;
                ADD_FAILURE() << "case e " << e << " value " << values[i] << ": " << got[i] << ", expected "
                              << expected;
            }
        }
    }
}

// Delay 1, sine, Distortion 1, feedback +-100 %, 60 s of full-scale noise.
TEST(AmbrotFlangerDsp, FullFeedbackStaysFinite) {
    for (double fs : {8000.0, 44100.0, 192000.0})
        for (float fbWord : {0.0f, 1.0f}) {
            const AmbrotFlangerProgram p =
                program(1.0f, 1.0f, 1.0f, fbWord, 1.0f, 1.0f, 1.0f, true, false, 1, 1.0f);
            Rig rig(p, fs, 1, 2);
            const std::vector<float> in = noise(static_cast<size_t>(fs), 5, 1.0f);
            std::vector<float> out(in.size() * 2);
            bool finite = true;
            for (int second = 0; second < 60 && finite; ++second) {
                rig.dsp.process(in.data(), out.data(), static_cast<int>(in.size()));
                for (float y : out)
                    finite = finite && std::isfinite(y);
            }
            EXPECT_TRUE(finite) << "case fs " << fs << " feedback " << (fbWord ? "+1" : "-1");
        }
}

// Widening a mono output while streaming: channel 1 goes on from channel 0's line and low pass.
TEST(AmbrotFlangerDsp, WideningCarriesTheLoop) {
    const AmbrotFlangerProgram p = program(0.6f, 0.8f, 0.5f, 0.8f, 0.3f, 0.6f, 0.7f, false, false, 1);
    const double fs = 44100;
    const std::vector<float> input = noise(6000, 3, 0.5f);
    Rig rig(p, fs, 1, 1);
    Model model(flanger_model::FromProgram(p, fs));
    const double e = flanger2_model::Exponent(p), fc = flanger2_model::CutoffHz(p, fs);
    std::vector<flanger2_model::LowPass> lowPass(2, flanger2_model::LowPass(fc, fs));
    model.loopFilter = [&](int ch, double y) { return lowPass[ch].step(flanger2_model::Shape(y, e)); };
    std::vector<float> mono(3000), stereo(6000);
    rig.dsp.process(input.data(), mono.data(), 3000);
    for (int n = 0; n < 3000; ++n)
        ASSERT_NEAR(mono[n], model.step(0, input[n]), 1e-5) << "case mono frame " << n;
    rig.dsp.setOutChannels(2);
    model.copyLine();
    lowPass[1] = lowPass[0];
    model.set(flanger_model::FromProgram(p, fs));
    rig.dsp.process(input.data() + 3000, stereo.data(), 3000);
    for (int n = 0; n < 3000; ++n)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(stereo[2 * n + c], model.step(c, input[3000 + n]), 1e-5)
                << "case stereo frame " << n << " ch " << c;
}

// A mono input: the stereo output (both channels in one pass) gives on channel 0 and, without a
// phase lead, on channel 1 the mono output (one channel at a time) to the bit.
TEST(AmbrotFlangerDsp, StereoPassMatchesTheOneChannelLoop) {
    const std::vector<float> input = noise(40000, 9, 1.0f);
    for (int shape = 0; shape < 2; ++shape)
        for (float distortion : {0.0f, 0.6f})
            for (float feedback : {0.9f, 0.5f}) {
                const AmbrotFlangerProgram p =
                    program(0.7f, 1.0f, 0.3f, feedback, 0.6f, distortion, 0.0f, true, false, shape);
                Rig mono(p, 48000, 1, 1), stereo(p, 48000, 1, 2);
                const std::vector<float> one = mono.run(input, 999), two = stereo.run(input, 999);
                int bad = 0;
                for (size_t n = 0; n < one.size() && bad < 3; ++n)
                    for (int c = 0; c < 2; ++c)
                        if (two[2 * n + c] != one[n]) {
                            ++bad;
                            ADD_FAILURE() << "case shape " << shape << " distortion " << distortion
                                          << " feedback " << feedback << " frame " << n << " ch " << c << ": "
                                          << two[2 * n + c] << ", mono " << one[n];
                        }
            }
}

// Bursts of noise with long silences between them, on one channel of a stereo input: the loop
// decays through the low pass's flush on that channel while the other streams noise, and comes
// back. Without a phase lead each channel of the stereo pass gives what the one-channel loop gives
// on that channel's input alone, to the bit.
TEST(AmbrotFlangerDsp, FlushedStretchesMatchTheOneChannelLoop) {
    const int frames = 60000, burst = 3000, period = 20000;
    const std::vector<float> source = noise(2 * frames, 13, 1.0f);
    std::vector<float> input(source), channel[2];
    for (int n = 0; n < frames; ++n) {
        if (n % period >= burst) input[2 * n] = 0.0f;
        for (int c = 0; c < 2; ++c)
            channel[c].push_back(input[2 * n + c]);
    }
    for (int shape = 0; shape < 2; ++shape)
        for (float distortion : {0.0f, 0.6f})
            for (float feedback : {0.9f, 0.5f}) {
                const AmbrotFlangerProgram p =
                    program(0.7f, 1.0f, 0.3f, feedback, 0.6f, distortion, 0.0f, true, false, shape);
                Rig stereo(p, 48000, 2, 2);
                const std::vector<float> two = stereo.run(input, 4096);
                for (int c = 0; c < 2; ++c) {
                    Rig mono(p, 48000, 1, 1);
                    const std::vector<float> one = mono.run(channel[c], 4096);
                    int bad = 0;
                    for (int n = 0; n < frames && bad < 3; ++n)
                        if (two[2 * n + c] != one[n]) {
                            ++bad;
                            ADD_FAILURE() << "case shape " << shape << " distortion " << distortion
                                          << " feedback " << feedback << " frame " << n << " ch " << c << ": "
                                          << two[2 * n + c] << ", mono " << one[n];
                        }
                }
            }
}
