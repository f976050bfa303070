// The stereo processor's derive step and block routine against references computed here: the
// one-pole split's closed-form click response, the phase and spatial delays from their formulas,
// mid and side, the reduction of a stereo input and the partitioning of blocks. Win32-free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "signals.h"
#include "stereo_dsp.h"
#include "stereo_reference.h"

namespace {

using testkit::click;
using testkit::noise;

StereoProgram program(float gain, float mix, float phase, float spatial, float lowFreq) {
    return StereoProgram{gain, mix, phase, spatial, lowFreq};
}

// The stored Mix and Spatial words of a display value, as a typed text would give them.
float mixWord(double mix) {
    return static_cast<float>(mix / 200.0 + 0.5);
}
float spatialWord(double ms) {
    return static_cast<float>(ms / 60.0 + 0.5);
}

// Mono or stereo input through a prepared DSP in blocks of `block` frames; two channels out.
std::vector<float> run(const StereoProgram& p, double fs, const std::vector<float>& in, int inChannels,
                       int block = 4096) {
    StereoDsp dsp;
    EXPECT_TRUE(dsp.prepare(fs, inChannels, 2));
    dsp.configure(Derive(p, fs));
    const int frames = static_cast<int>(in.size()) / inChannels;
    std::vector<float> out(2 * static_cast<size_t>(frames));
    for (int done = 0; done < frames; done += block) {
        const int n = frames - done < block ? frames - done : block;
        dsp.process(in.data() + done * inChannels, out.data() + 2 * done, n);
    }
    return out;
}

} // namespace

TEST(StereoDsp, ClickMatchesTheClosedFormSplitAndDelays) {
    // The factory programs' words, then Mix and Spatial swept on "(Default)".
    struct Case {
        const char* name;
        StereoProgram p;
    } cases[] = {
        {"(Default)", program(0.5f, 1.0f, 0.5f, 0.5f, 0.5f)},
        {"To Right", program(0.5f, 0.5f, 0.5f, 0.533333302f, 0.5f)},
        {"To Left", program(0.5f, 0.5f, 0.5f, 0.466666669f, 0.5f)},
        {"Bass", program(0.5f, 1.0f, 0.75f, 0.5f, 0.75f)},
        {"Git", program(0.5f, 0.75f, 0.25f, 0.5f, 0.5f)},
        {"Pads", program(0.5f, 1.0f, 1.0f, 0.5f, 0.25f)},
        {"Mix -1", program(0.5f, mixWord(-100), 0.5f, 0.5f, 0.5f)},
        {"Mix 0", program(0.5f, mixWord(0), 0.5f, 0.5f, 0.5f)},
        {"Mix +1 at +6 dB", program(0.7f, mixWord(100), 0.5f, 0.5f, 0.5f)},
        {"Spatial -2 ms", program(0.5f, 1.0f, 0.5f, spatialWord(-2), 0.5f)},
        {"Spatial 0 ms", program(0.5f, 1.0f, 0.5f, spatialWord(0), 0.5f)},
        {"Spatial +2 ms", program(0.5f, 1.0f, 0.5f, spatialWord(2), 0.5f)},
        {"Spatial -30 ms, Phase 5 ms", program(0.5f, 0.2f, 1.0f, 0.0f, 1.0f)},
    };
    const double rates[] = {8000, 44100, 96000};
    for (const Case& c : cases)
        for (double fs : rates) {
            const int frames = static_cast<int>(fs * 0.04);
            const StereoReference ref(c.p, fs, frames);
            const StereoSettings s = Derive(c.p, fs);
            EXPECT_EQ(s.phaseLineFrames, ref.n5) << "case " << c.name << " at " << fs;
            EXPECT_EQ(s.spatialLineFrames, ref.n30) << "case " << c.name << " at " << fs;
            EXPECT_EQ(s.phaseDelay, ref.phaseDelay) << "case " << c.name << " at " << fs;
            EXPECT_EQ(s.tailFrames, ref.phaseDelay + ref.spatialDelay[0] + ref.spatialDelay[1])
                << "case " << c.name << " at " << fs;
            const std::vector<float> y = run(c.p, fs, click(frames), 1, 333);
            for (int ch = 0; ch < 2; ++ch) {
                EXPECT_EQ(s.spatialDelay[ch], ref.spatialDelay[ch]) << "case " << c.name << " at " << fs;
                double worst = 0;
                int at = 0;
                for (int n = 0; n < frames; ++n) {
                    const double e = std::fabs(y[2 * n + ch] - ref.side[ch][n]);
                    if (e > worst) worst = e, at = n;
                }
                EXPECT_LT(worst, 2e-6)
                    << "case " << c.name << " at " << fs << " channel " << ch << " frame " << at;
            }
        }
}

TEST(StereoDsp, MidAndSideWithoutSpatialShift) {
    // Spatial 0: L - R is 1.2 g M times the high band P frames late; L + R is twice the centre and
    // holds nothing lagged by P.
    const double fs = 44100;
    const float mixes[] = {mixWord(100), mixWord(-60), mixWord(25)};
    for (float mix : mixes) {
        const StereoProgram p = program(0.4f, mix, 0.3f, 0.5f, 0.6f);
        const int frames = 600;
        const std::vector<float> y = run(p, fs, click(frames), 1);
        const StereoReference ref(p, fs, frames);
        EXPECT_EQ(ref.phaseDelay, static_cast<int>(std::trunc(221 * (1.0 + 4.0 * p.phase) * 0.2)));
        for (int n = 0; n < frames; ++n) {
            const double l = y[2 * n], r = y[2 * n + 1];
            EXPECT_NEAR(l - r, 1.2 * ref.gain * ref.mix * ref.lagged(n), 2e-6)
                << "case mix " << ref.mix << " frame " << n;
            EXPECT_NEAR(l + r, 2 * ref.centre(n), 2e-6) << "case mix " << ref.mix << " frame " << n;
        }
    }
}

TEST(StereoDsp, NamedCases) {
    // Mix 0 and Spatial 0: both sides carry g x, with no delay.
    {
        const StereoProgram p = program(0.8f, 0.5f, 0.9f, 0.5f, 0.2f);
        testkit::NoiseSource noise(5, 1.0f);
        std::vector<float> x(3000);
        for (float& v : x)
            v = noise.next();
        const std::vector<float> y = run(p, 44100, x, 1, 100);
        const double g = std::pow(10.0, 0.3 * 1.5);
        for (size_t n = 0; n < x.size(); ++n) {
            ASSERT_NEAR(y[2 * n], g * x[n], 1e-6 * g) << "case mix 0 frame " << n;
            ASSERT_EQ(y[2 * n], y[2 * n + 1]) << "case mix 0 frame " << n;
        }
    }
    // Spatial +-2 ms at 44.1 kHz: N30 = 1323, one side lags the other by trunc(2 x 1322 / 30) = 88.
    for (double ms : {2.0, -2.0}) {
        const StereoProgram p = program(0.5f, 0.5f, 0.5f, spatialWord(ms), 0.5f);
        const StereoSettings s = Derive(p, 44100);
        EXPECT_EQ(s.spatialLineFrames, 1323);
        const std::vector<float> y = run(p, 44100, click(200), 1);
        const int lagging = ms > 0 ? 0 : 1;
        for (int n = 0; n < 200; ++n) {
            EXPECT_EQ(y[2 * n + lagging], n == 88 ? 1.0f : 0.0f) << "case " << ms << " ms frame " << n;
            EXPECT_EQ(y[2 * n + 1 - lagging], n == 0 ? 1.0f : 0.0f) << "case " << ms << " ms frame " << n;
        }
        EXPECT_EQ(s.tailFrames, s.phaseDelay + 88) << "case " << ms << " ms";
    }
    // Phase 1 ms at 44.1 kHz: N5 = 221, P = trunc(221 x 0.2) = 44.
    const StereoSettings s = Derive(program(0.5f, 1.0f, 0.0f, 0.5f, 0.5f), 44100);
    EXPECT_EQ(s.phaseLineFrames, 221);
    EXPECT_EQ(s.phaseDelay, 44);
    EXPECT_EQ(s.tailFrames, 44);
}

TEST(StereoDsp, StereoInputIsReducedToItsMean) {
    testkit::NoiseSource noise(9, 1.0f);
    const int frames = 5000;
    // The mean as a float: the routine keeps it in double, so that one is compared within rounding.
    std::vector<float> mono(frames), same(2 * frames), opposite(2 * frames), pair(2 * frames), mean(frames);
    for (int n = 0; n < frames; ++n) {
        mono[n] = noise.next();
        same[2 * n] = same[2 * n + 1] = mono[n];
        opposite[2 * n] = mono[n];
        opposite[2 * n + 1] = -mono[n];
        pair[2 * n] = noise.next();
        pair[2 * n + 1] = noise.next();
        mean[n] = static_cast<float>(0.5 * (static_cast<double>(pair[2 * n]) + pair[2 * n + 1]));
    }
    const StereoProgram presets[] = {program(0.5f, 1.0f, 0.5f, 0.5f, 0.5f),
                                     program(0.5f, 0.5f, 0.5f, 0.533333302f, 0.5f),
                                     program(0.6f, 0.1f, 1.0f, 0.2f, 0.25f)};
    for (const StereoProgram& p : presets) {
        const std::vector<float> reference = run(p, 48000, mono, 1);
        const std::vector<float> fromSame = run(p, 48000, same, 2);
        EXPECT_EQ(memcmp(fromSame.data(), reference.data(), reference.size() * sizeof(float)), 0)
            << "case L = R, mix " << p.mix;
        for (float v : run(p, 48000, opposite, 2))
            ASSERT_EQ(v, 0.0f) << "case L = -R, mix " << p.mix;
        // Every frame of a stereo block is consumed at its own time, not two frames per sample.
        const std::vector<float> fromPair = run(p, 48000, pair, 2);
        const std::vector<float> fromMean = run(p, 48000, mean, 1);
        for (size_t i = 0; i < fromMean.size(); ++i)
            ASSERT_NEAR(fromPair[i], fromMean[i], 1e-6)
                << "case stereo noise, mix " << p.mix << " sample " << i;
    }
}

TEST(StereoDsp, PartitioningDoesNotChangeTheOutput) {
    const std::vector<float> x = noise(2 * 9000, 3, 1.0f);
    const StereoProgram p = program(0.5f, 0.9f, 0.7f, 0.3f, 0.4f);
    const std::vector<float> reference = run(p, 44100, x, 2, 4096);
    for (int block : {1, 37}) {
        const std::vector<float> y = run(p, 44100, x, 2, block);
        EXPECT_EQ(memcmp(y.data(), reference.data(), y.size() * sizeof(float)), 0) << "case block " << block;
    }
}

// The settings of one frame: `to`, or on a ride from `from` to `to` at t of its way (0 <= t < 1),
// the gains on their straight lines and each line read at both delays, weighed 1 - t and t.
struct FrameSettings {
    const StereoSettings* from;
    const StereoSettings* to;
    double t;
};

// The routine as a naive model frame by frame, in double, from the derived settings: the one-pole
// split as its recursion, the three lines as rings with a read and a write per frame. Frame n takes
// settingsAt(n) (all of one rate and one split).
template <class SettingsAt>
std::vector<double> naiveModel(SettingsAt settingsAt, const std::vector<float>& in, int inChannels) {
    const int frames = static_cast<int>(in.size()) / inChannels;
    const StereoSettings& first = *settingsAt(0).to;
    const int n5 = first.phaseLineFrames, n30 = first.spatialLineFrames;
    std::vector<double> phase(n5, 0.0), spatial[2];
    spatial[0].assign(n30, 0.0);
    spatial[1].assign(n30, 0.0);
    std::vector<double> out(2 * static_cast<size_t>(frames));
    double x1 = 0.0, low = 0.0;
    for (int n = 0; n < frames; ++n) {
        const FrameSettings f = settingsAt(n);
        const StereoSettings &a = *f.from, &s = *f.to;
        auto between = [&f](double from, double to) { return from + (to - from) * f.t; };
        const double x = inChannels == 1 ? in[n] : 0.5 * (static_cast<double>(in[2 * n]) + in[2 * n + 1]);
        low = s.lowpass.b0 * x + s.lowpass.b1 * x1 + s.lowpass.a1 * low;
        x1 = x;
        const double high = x - low;
        // The high band P frames ago; P = 0 reads the whole line back, as P = N5 does.
        auto lagged = [&](int delay) { return phase[(n - delay % n5 + 2 * n5) % n5]; };
        const double side = between(lagged(a.phaseDelay), lagged(s.phaseDelay));
        phase[n % n5] = static_cast<float>(high);
        const double centre = between(a.dryGain, s.dryGain) * x + between(a.lowGain, s.lowGain) * low +
                              between(a.highGain, s.highGain) * high;
        for (int c = 0; c < 2; ++c) {
            spatial[c][n % n30] = static_cast<float>(centre + between(a.sideGain[c], s.sideGain[c]) * side);
            auto heard = [&](int delay) { return spatial[c][(n - delay + n30) % n30]; };
            out[2 * n + c] = between(heard(a.spatialDelay[c]), heard(s.spatialDelay[c]));
        }
    }
    return out;
}

// Frame n takes settings[n / every].
std::vector<double> naiveModel(const std::vector<StereoSettings>& settings, int every,
                               const std::vector<float>& in, int inChannels) {
    return naiveModel(
        [&](int n) {
            const StereoSettings* s = &settings[std::min<size_t>(n / every, settings.size() - 1)];
            return FrameSettings{s, s, 1.0};
        },
        in, inChannels);
}

std::vector<double> naiveModel(const StereoSettings& s, const std::vector<float>& in, int inChannels) {
    return naiveModel(std::vector<StereoSettings>{s}, 1, in, inChannels);
}

// The largest difference of the output from the model's, and where.
struct Worst {
    double error = 0.0;
    size_t at = 0;
};
Worst worstError(const std::vector<float>& y, const std::vector<double>& want) {
    Worst w;
    for (size_t i = 0; i < y.size(); ++i) {
        const double e = std::fabs(y[i] - want[i]);
        if (e > w.error) w.error = e, w.at = i;
    }
    return w;
}

// Stereo input through `dsp`, two channels out, in blocks of at most `block` frames that never
// cross a multiple of `every`; change(i) runs before frame i * every.
template <class Change>
std::vector<float> runInSegments(StereoDsp& dsp, const std::vector<float>& x, int every, int block,
                                 Change change) {
    const int frames = static_cast<int>(x.size()) / 2;
    std::vector<float> y(x.size());
    for (int done = 0; done < frames;) {
        if (done % every == 0) change(done / every);
        const int n = std::min({block, frames - done, every - done % every});
        dsp.process(x.data() + 2 * done, y.data() + 2 * done, n);
        done += n;
    }
    return y;
}

TEST(StereoDsp, NoiseMatchesANaiveModelAtAnyRateAndBlock) {
    // At 1 kHz the lines are 5 and 30 frames long (the phase delay 1 to 5), shorter than the
    // routine's passes; at 8 kHz 40 and 240.
    const StereoProgram programs[] = {
        program(0.5f, 0.9f, 0.7f, 0.3f, 0.4f), program(0.6f, 0.2f, 0.0f, 0.9f, 1.0f),
        program(0.5f, 1.0f, 1.0f, 0.5f, 0.0f), program(0.4f, 0.0f, 0.3f, 0.0f, 0.6f)};
    const double rates[] = {1000, 8000, 44100};
    const int blocks[] = {1, 7, 37, 300, 1000};
    const std::vector<float> x = noise(2 * 3000, 11, 1.0f);
    for (const StereoProgram& p : programs)
        for (double fs : rates) {
            const StereoSettings s = Derive(p, fs);
            for (int inChannels : {1, 2}) {
                const std::vector<float> in(x.begin(), x.begin() + 3000 * inChannels);
                const std::vector<double> want = naiveModel(s, in, inChannels);
                for (int block : blocks) {
                    const Worst worst = worstError(run(p, fs, in, inChannels, block), want);
                    EXPECT_LT(worst.error, 2e-6)
                        << "case fs " << fs << " in " << inChannels << " block " << block << " phase "
                        << s.phaseDelay << " spatial " << s.spatialDelay[0] << "/" << s.spatialDelay[1]
                        << " sample " << worst.at;
                }
            }
        }
}

TEST(StereoDsp, DelayChangesMidStreamMatchTheNaiveModel) {
    // Phase, Spatial and Mix change every 700 frames while the split's corner and the gain stay:
    // each line still holds every frame a later delay reads back, whatever the blocks, on the
    // side that was delayed before and the one that was not.
    const StereoProgram programs[] = {
        program(0.5f, 1.0f, 0.5f, 0.5f, 0.5f), program(0.5f, 0.2f, 1.0f, 0.9f, 0.5f),
        program(0.5f, 0.8f, 0.0f, 0.1f, 0.5f), program(0.5f, 0.7f, 0.3f, 0.5f, 0.5f),
        program(0.5f, 0.6f, 0.8f, 0.8f, 0.5f)};
    const int every = 700, frames = 5 * every;
    const std::vector<float> x = noise(2 * static_cast<size_t>(frames), 17, 1.0f);
    for (double fs : {8000.0, 44100.0}) {
        std::vector<StereoSettings> settings;
        for (const StereoProgram& p : programs)
            settings.push_back(Derive(p, fs));
        const std::vector<double> want = naiveModel(settings, every, x, 2);
        for (int block : {64, 333, 4096}) {
            StereoDsp dsp;
            ASSERT_TRUE(dsp.prepare(fs, 2, 2));
            const Worst worst = worstError(
                runInSegments(dsp, x, every, block, [&](int i) { dsp.configure(settings[i]); }), want);
            EXPECT_LT(worst.error, 2e-6) << "case fs " << fs << " block " << block << " sample " << worst.at;
        }
    }
}

TEST(StereoDsp, ARideCrossfadesEachLineFromItsOldDelayToItsNew) {
    // Phase, Spatial (over to the other side and back) and Mix moved while streaming, every
    // `every` frames: over the ride's 20 ms each line is read at its old and its new delay and the
    // gains move on their straight lines, then the new program alone; in every build.
    const StereoProgram programs[] = {
        program(0.5f, 0.9f, 0.7f, 0.8f, 0.5f), program(0.5f, 0.3f, 0.1f, 0.2f, 0.5f),
        program(0.5f, 0.6f, 1.0f, 0.5f, 0.5f), program(0.5f, 0.6f, 0.4f, 0.9f, 0.5f)};
    const int every = 1500, frames = 4 * every;
    const std::vector<float> x = noise(2 * static_cast<size_t>(frames), 19, 1.0f);
    for (double fs : {8000.0, 44100.0}) {
        std::vector<StereoSettings> settings;
        for (const StereoProgram& p : programs)
            settings.push_back(Derive(p, fs));
        const int ride = static_cast<int>(std::lround(0.020 * fs));
        const std::vector<double> want = naiveModel(
            [&](int n) {
                const int i = n / every, k = n % every;
                if (i == 0 || k >= ride) return FrameSettings{&settings[i], &settings[i], 1.0};
                return FrameSettings{&settings[i - 1], &settings[i], static_cast<double>(k) / ride};
            },
            x, 2);
        for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512})
            for (int block : {1, 37, 4096}) {
                if (level > MachineSimdLevel()) continue; // no such build here
                StereoDsp dsp;
                dsp.limitSimd(level);
                ASSERT_TRUE(dsp.prepare(fs, 2, 2));
                // The first program at once, each after it on a ride.
                auto change = [&](int i) { i == 0 ? dsp.configure(settings[0]) : dsp.glideTo(settings[i]); };
                const Worst worst = worstError(runInSegments(dsp, x, every, block, change), want);
                EXPECT_LT(worst.error, 2e-6) << "case " << SimdLevelName(level) << " fs " << fs << " block "
                                             << block << " sample " << worst.at;
            }
    }
}

TEST(StereoDsp, EveryBuildOfTheBlockRoutineGivesTheSameSamples) {
    // The baseline two frames a step, AVX2 four, AVX-512 eight, where the processor has them.
    const std::vector<float> x = noise(2 * 5000, 13, 1.0f);
    const StereoProgram programs[] = {program(0.5f, 1.0f, 0.5f, 0.5f, 0.5f),
                                      program(0.5f, 0.8f, 0.2f, 0.1f, 0.7f)};
    for (const StereoProgram& p : programs)
        for (double fs : {1000.0, 44100.0})
            for (int outChannels : {1, 2}) {
                std::vector<float> reference;
                for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
                    if (level > MachineSimdLevel()) continue; // no such build here
                    StereoDsp dsp;
                    dsp.limitSimd(level);
                    ASSERT_TRUE(dsp.prepare(fs, 2, outChannels));
                    dsp.configure(Derive(p, fs));
                    std::vector<float> y(static_cast<size_t>(outChannels) * 5000);
                    // Blocks of odd sizes, some longer than the routine's passes.
                    const int sizes[] = {1, 3, 250, 257, 7, 1000, 64};
                    for (int done = 0, i = 0; done < 5000; ++i) {
                        const int n = std::min(sizes[i % 7], 5000 - done);
                        dsp.process(x.data() + 2 * done, y.data() + outChannels * done, n);
                        done += n;
                    }
                    if (reference.empty()) {
                        reference = y;
                        continue;
                    }
                    EXPECT_EQ(memcmp(y.data(), reference.data(), y.size() * sizeof(float)), 0)
                        << "case " << SimdLevelName(level) << " fs " << fs << " out " << outChannels
                        << " mix " << p.mix;
                }
            }
}

TEST(StereoDsp, NonFiniteInputReadsAsZeroInEveryBuild) {
    // NaN and infinities among the samples, in the vector part of a pass and its last frames: each
    // build's output is that of the same input with zeros in their place, bit for bit.
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::signaling_NaN(),
                         inf, -inf};
    const StereoProgram programs[] = {program(0.5f, 1.0f, 0.5f, 0.5f, 0.5f),
                                      program(0.6f, 0.3f, 0.8f, spatialWord(-3), 0.4f)};
    const int sizes[] = {1, 3, 250, 257, 7, 1000, 64};
    for (int inChannels : {1, 2}) {
        const size_t count = static_cast<size_t>(inChannels) * 3000;
        std::vector<float> x = noise(count, 17, 1.0f);
        std::vector<float> zeroed = x;
        for (size_t i = 0; i < count; i += 1 + i % 23) {
            x[i] = odd[i % 4];
            zeroed[i] = 0.0f;
        }
        for (const StereoProgram& p : programs)
            for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
                if (level > MachineSimdLevel()) continue; // no such build here
                auto run = [&](const std::vector<float>& in, std::vector<float>* y) {
                    StereoDsp dsp;
                    dsp.limitSimd(level);
                    EXPECT_TRUE(dsp.prepare(44100.0, inChannels, 2));
                    dsp.configure(Derive(p, 44100.0));
                    y->assign(2 * 3000, 0.0f);
                    for (int done = 0, i = 0; done < 3000; ++i) {
                        const int n = std::min(sizes[i % 7], 3000 - done);
                        dsp.process(in.data() + inChannels * done, y->data() + 2 * done, n);
                        done += n;
                    }
                };
                std::vector<float> got, want;
                run(x, &got);
                run(zeroed, &want);
                size_t differ = 0;
                for (size_t i = 0; i < got.size(); ++i)
                    differ += memcmp(&got[i], &want[i], sizeof(float)) != 0;
                EXPECT_EQ(differ, 0u)
                    << "case " << SimdLevelName(level) << ", " << inChannels << " in, mix " << p.mix;
            }
    }
}

TEST(StereoDsp, DeriveIsSafeForAnyWordAndRate) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        StereoProgram p;
        double fs;
    } cases[] = {
        {"NaN words", program(nan, nan, nan, nan, nan), 44100},
        {"out of range words", program(-3.0f, 7.0f, 2.0f, -1.0f, 9.0f), 44100},
        {"no rate", program(0.5f, 1.0f, 1.0f, 1.0f, 1.0f), 0},
        {"1 kHz, corner above Nyquist", program(0.5f, 1.0f, 1.0f, 1.0f, 1.0f), 1000},
        {"384 kHz", program(0.5f, 1.0f, 1.0f, 0.0f, 1.0f), 384000},
    };
    for (const Case& c : cases) {
        const StereoSettings s = Derive(c.p, c.fs);
        EXPECT_GE(s.phaseDelay, 0) << "case " << c.name;
        EXPECT_LE(s.phaseDelay, s.phaseLineFrames) << "case " << c.name;
        for (int d : s.spatialDelay) {
            EXPECT_GE(d, 0) << "case " << c.name;
            EXPECT_LT(d, s.spatialLineFrames) << "case " << c.name;
        }
        EXPECT_LT(std::fabs(s.lowpass.a1), 1.0) << "case " << c.name << ": a stable split";
        // The block routine weighs x[n] + x[n-1] by b0 and gives the right side the left's gain negated.
        EXPECT_EQ(s.lowpass.b1, s.lowpass.b0) << "case " << c.name;
        EXPECT_EQ(s.sideGain[1], -s.sideGain[0]) << "case " << c.name;
        const std::vector<float> y = run(c.p, c.fs > 0 ? c.fs : 44100, click(2000), 1);
        for (float v : y)
            ASSERT_TRUE(std::isfinite(v)) << "case " << c.name;
    }
}
