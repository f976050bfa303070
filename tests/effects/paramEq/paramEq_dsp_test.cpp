// The equaliser's derived cascade and block routine against references computed here: the
// analog shelf and peak prototypes at the prewarped frequency, a naive double cascade of direct-
// form sections, and fixtures for programs that used to run a design away. Win32-free: links the
// equaliser's DSP library only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "paramEq_derive.h"
#include "paramEq_dsp.h"
#include "dsp_rig.h"
#include "signals.h"

namespace {

using testkit::noise;

using cd = std::complex<double>;
using testkit::kPi;

EqProgram flat() {
    EqProgram p{};
    p.gain = 0.5f;
    for (int b = 0; b < 4; ++b)
        p.bandGain[b] = 0.5f;
    p.bandFrequency[0] = p.bandFrequency[1] = p.bandFrequency[2] = 0.5f;
    p.bandFrequency[3] = 0.6666667f;
    p.bandQ[0] = p.bandQ[1] = 0.33333334f;
    return p;
}

float word(double db) {
    return static_cast<float>(db / 30.0 + 0.5);
}

// The band's frequency in Hz from its word, with the caps of the rate.
double bandHz(int band, double x, double fs) {
    switch (band) {
    case 0:
        return 25.0 * std::pow(16.0, x);
    case 1:
        return 125.0 * std::pow(16.0, x);
    case 2:
        return std::fmin(500.0 * std::pow(16.0, x), fs / 2.2);
    default:
        return std::fmin(2000.0 * std::pow(8.0, x), fs / 2.1);
    }
}

// The band's analog prototype at the digital frequency hz: boost forms, cut the reciprocal.
cd prototype(int band, double db, double f, double q, double hz, double fs) {
    const double W = std::tan(kPi * hz / fs) / std::tan(kPi * f / fs);
    const double v = std::pow(10.0, std::fabs(db) / 20.0);
    const cd s(0.0, W);
    const double r2 = std::sqrt(2.0), rv = std::sqrt(2.0 * v);
    cd h;
    if (band == 0)
        h = (s * s + rv * s + v) / (s * s + r2 * s + 1.0);
    else if (band == 3)
        h = (v * s * s + rv * s + 1.0) / (s * s + r2 * s + 1.0);
    else
        h = (s * s + v * s / q + 1.0) / (s * s + s / q + 1.0);
    return db > 0.0 ? h : 1.0 / h;
}

cd cascade(const EqSettings& s, double hz) {
    cd h = 1.0;
    for (int k = 0; k < s.sectionCount; ++k)
        h *= BiquadResponse(s.sections[k], hz, s.sampleRateHz);
    return h;
}

std::vector<float> run(EqDsp& dsp, const std::vector<float>& in, int block) {
    return testkit::runBlocks(dsp, in, dsp.inChannels(), dsp.outChannels(), block);
}

std::vector<float> stream(const EqProgram& p, double fs, const std::vector<float>& in, int ic, int oc,
                          int block = 4096) {
    EqDsp dsp;
    dsp.prepare(fs, ic, oc);
    dsp.configure(Derive(p, fs));
    return run(dsp, in, block);
}

// A naive model: each section a direct form I of its own, in double, the output rounded to float.
std::vector<double> naive(const EqSettings& s, const std::vector<float>& in) {
    std::vector<double> x(in.begin(), in.end());
    for (int k = 0; k < s.sectionCount; ++k) {
        const BiquadSection& c = s.sections[k];
        std::vector<double> y(x.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            y[i] = c.b0 * x[i] + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2;
            if (std::fabs(y[i]) < 1e-12) y[i] = 0.0;
            x2 = x1, x1 = x[i], y2 = y1, y1 = y[i];
        }
        x = y;
    }
    return x;
}

EqProgram loudness() {
    EqProgram p = flat();
    p.bandOn[0] = p.bandOn[3] = 1;
    p.bandGain[0] = 0.6f;
    p.bandGain[3] = 0.7f;
    return p;
}

} // namespace

TEST(EqDerive, EachBandFollowsItsAnalogPrototype) {
    const double kDb[] = {-15, -6, 0, 6, 15};
    const float kQWords[] = {0.0f, 0.33333334f, 0.8333333f}; // Q 0.5, 1, 4
    for (double fs : {8000.0, 44100.0, 192000.0})
        for (int band = 0; band < 4; ++band)
            for (float x : {0.0f, 1.0f})
                for (double db : kDb)
                    for (float qw : kQWords) {
                        EqProgram p = flat();
                        p.gain = word(-6.0);
                        p.bandOn[band] = 1;
                        p.bandGain[band] = word(db);
                        p.bandFrequency[band] = x;
                        if (band == 1 || band == 2) p.bandQ[band - 1] = qw;
                        const EqSettings s = Derive(p, fs);
                        ASSERT_EQ(s.sectionCount, 1);
                        const double g = std::pow(10.0, (static_cast<double>(p.gain) - 0.5) * 30.0 / 20.0);
                        const double dbStored = (static_cast<double>(p.bandGain[band]) - 0.5) * 30.0;
                        const double f = bandHz(band, x, fs);
                        const double q = 0.5 * std::pow(8.0, static_cast<double>(qw));
                        for (double frac : {0.0, 0.001, 0.02, 0.1, 0.3, 0.5}) {
                            const double hz = frac * fs;
                            const cd want = g * prototype(band, dbStored, f, q, hz, fs);
                            EXPECT_NEAR(std::abs(cascade(s, hz) - want), 0.0, 1e-6 * std::abs(want))
                                << "fs " << fs << " band " << band << " x " << x << " dB " << db << " f "
                                << hz;
                        }
                        // Bass at DC, Treble at Nyquist, a peak at its centre: the band's gain.
                        const double at = band == 0 ? 0.0 : band == 3 ? fs / 2 : f;
                        EXPECT_NEAR(20.0 * std::log10(std::abs(cascade(s, at)) / g), db, 1e-4)
                            << "fs " << fs << " band " << band << " x " << x;
                    }
}

TEST(EqDerive, CascadeIsTheProductOfTheBandsTimesTheMasterGain) {
    EqProgram p = flat();
    p.gain = word(4.5);
    const double g = std::pow(10.0, (static_cast<double>(p.gain) - 0.5) * 1.5);
    // All off: one pure-gain section.
    EqSettings s = Derive(p, 44100);
    ASSERT_EQ(s.sectionCount, 1);
    EXPECT_DOUBLE_EQ(s.sections[0].b0, g);
    EXPECT_EQ(s.sections[0].b1, 0.0);
    EXPECT_EQ(s.sections[0].a1, 0.0);
    EXPECT_EQ(s.sections[0].a2, 0.0);

    const double dbs[4] = {3, -4, 7.5, -6};
    for (int b = 0; b < 4; ++b) {
        p.bandOn[b] = 1;
        p.bandGain[b] = word(dbs[b]);
    }
    s = Derive(p, 44100);
    ASSERT_EQ(s.sectionCount, 4);
    for (double hz : {20.0, 100.0, 1000.0, 5000.0, 15000.0}) {
        cd want = g;
        for (int b = 0; b < 4; ++b) {
            const double db = (static_cast<double>(p.bandGain[b]) - 0.5) * 30.0;
            want *= prototype(b, db, bandHz(b, p.bandFrequency[b], 44100), 1.0, hz, 44100);
        }
        EXPECT_NEAR(std::abs(cascade(s, hz) - want), 0.0, 1e-6 * std::abs(want)) << hz;
    }
    // The master gain rides on the first band switched on; a 0 dB band is flat.
    p.bandOn[0] = 0;
    p.bandGain[1] = 0.5f;
    s = Derive(p, 44100);
    ASSERT_EQ(s.sectionCount, 3);
    EXPECT_NEAR(std::abs(BiquadResponse(s.sections[0], 777.0, 44100)), g, 1e-12);
}

// Streamed at 11,025 Hz, programs set while no format (or another rate) was known: the caps of the
// rate that streams hold, so Treble at 16 kHz and Mid 2 at 8 kHz stay below Nyquist.
TEST(EqDerive, CapsOfTheStreamingRateKeepTheSectionsStable) {
    EqProgram p = loudness();
    p.bandOn[2] = 1;
    p.bandFrequency[2] = p.bandFrequency[3] = 1.0f;
    for (double fs : {8000.0, 11025.0}) {
        const EqSettings s = Derive(p, fs);
        for (int k = 0; k < s.sectionCount; ++k) {
            const BiquadSection& c = s.sections[k];
            EXPECT_TRUE(std::isfinite(c.b0 + c.b1 + c.b2 + c.a1 + c.a2)) << fs;
            EXPECT_LT(std::fabs(c.a2), 1.0) << fs;
            EXPECT_LT(std::fabs(c.a1), 1.0 - c.a2) << fs;
        }
    }
    EXPECT_NEAR(eq::BandFrequency(2, 1.0f, 11025), 5011.36, 0.01);
    EXPECT_NEAR(eq::BandFrequency(3, 1.0f, 11025), 5.25, 1e-6);
    EXPECT_NEAR(eq::BandFrequency(2, 1.0f, 44100), 8000.0, 1e-9);
    EXPECT_NEAR(eq::BandFrequency(3, 1.0f, 44100), 16.0, 1e-9);
    EXPECT_NEAR(eq::BandFrequency(3, 1.0f, 0), 16.0, 1e-9);
}

TEST(EqDsp, ImpulseResponseIsTheNaiveCascade) {
    EqProgram p = loudness();
    p.bandOn[1] = p.bandOn[2] = 1;
    p.bandGain[1] = word(-9);
    p.bandGain[2] = word(12);
    p.gain = word(-4.5);
    for (double fs : {8000.0, 44100.0, 96000.0}) {
        std::vector<float> in(4000, 0.0f);
        in[0] = 1.0f;
        const std::vector<float> out = stream(p, fs, in, 1, 1);
        const std::vector<double> want = naive(Derive(p, fs), in);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out[i], want[i], 1e-6 * (std::fabs(want[i]) + 1e-6)) << "fs " << fs << " at " << i;
    }
}

TEST(EqDsp, AllBandsOffGiveTheMasterGainExactly) {
    const std::vector<float> in = noise(2 * 3000, 7);
    for (double db : {0.0, -15.0, 6.0}) {
        EqProgram p = flat();
        p.gain = word(db);
        const double g = std::pow(10.0, (static_cast<double>(p.gain) - 0.5) * 1.5);
        const std::vector<float> out = stream(p, 44100, in, 2, 2);
        for (size_t i = 0; i < in.size(); ++i) {
            const double want = std::fabs(in[i] * g) < 1e-12 ? 0.0 : in[i] * g;
            ASSERT_EQ(out[i], static_cast<float>(want)) << db << " at " << i;
        }
    }
}

TEST(EqDsp, BlockSizesChannelsAndWidthsAgree) {
    EqProgram p = loudness();
    p.bandOn[1] = 1;
    p.bandGain[1] = word(-8);
    const std::vector<float> in = noise(2 * 9000, 7);
    const std::vector<float> whole = stream(p, 48000, in, 2, 2, 9000);
    for (int block : {1, 7, 64, 441, 4096})
        EXPECT_EQ(stream(p, 48000, in, 2, 2, block), whole) << block;

    // Each stereo channel is the mono stream of its own input.
    for (int c = 0; c < 2; ++c) {
        std::vector<float> mono(9000);
        for (int i = 0; i < 9000; ++i)
            mono[i] = in[2 * i + c];
        const std::vector<float> one = stream(p, 48000, mono, 1, 1);
        for (int i = 0; i < 9000; ++i)
            ASSERT_EQ(whole[2 * i + c], one[i]) << c << " at " << i;
    }
    // Mono in, stereo out: both outputs filter the one input channel.
    std::vector<float> mono(in.begin(), in.begin() + 9000);
    const std::vector<float> one = stream(p, 48000, mono, 1, 1);
    const std::vector<float> wide = stream(p, 48000, mono, 1, 2);
    for (int i = 0; i < 9000; ++i) {
        ASSERT_EQ(wide[2 * i], one[i]);
        ASSERT_EQ(wide[2 * i + 1], one[i]);
    }
}

// The wide builds take a section's output unflushed while none is flushed and go back where one
// is: noise, one channel silent while the other plays (its sections decay into the flush, lane by
// lane), both near the flush level, both silent, noise again. Each build against the plain loop, to
// the bit, for one to four sections, every layout and a few block lengths.
TEST(EqDsp, WideBuildsGiveThePlainLoopThroughTheFlushes) {
    constexpr int kFrames = 90000;
    std::vector<float> in = noise(2 * kFrames, 11);
    const std::vector<float> tiny = noise(2 * kFrames, 12, 3e-12);
    for (int i = 4000; i < kFrames; ++i) {
        if (i < 50000) in[2 * i] = 0.0f;
        if (i >= 50000 && i < 60000) in[2 * i] = tiny[2 * i], in[2 * i + 1] = tiny[2 * i + 1];
        if (i >= 60000 && i < 85000) in[2 * i] = in[2 * i + 1] = 0.0f;
    }
    std::vector<float> left(kFrames);
    for (int i = 0; i < kFrames; ++i)
        left[i] = in[2 * i];
    struct Layout {
        int in, out;
    };
    for (int bands = 1; bands <= 4; ++bands) {
        EqProgram p = loudness();
        for (int b = 0; b < 4; ++b)
            p.bandOn[b] = b < bands;
        p.bandGain[1] = word(-8);
        p.bandGain[2] = word(9);
        for (Layout layout : {Layout{1, 1}, Layout{1, 2}, Layout{2, 2}})
            for (int block : {64, 333}) {
                const std::vector<float>& input = layout.in == 2 ? in : left;
                auto at = [&](SimdLevel level) {
                    EqDsp dsp;
                    dsp.limitSimd(level);
                    dsp.prepare(44100, layout.in, layout.out);
                    dsp.configure(Derive(p, 44100));
                    return run(dsp, input, block);
                };
                const std::vector<float> plain = at(SimdLevel::Baseline);
                for (SimdLevel level : kSimdLevels) {
                    if (level == SimdLevel::Baseline) continue;
                    const std::vector<float> wide = at(level);
                    EXPECT_EQ(std::memcmp(wide.data(), plain.data(), plain.size() * sizeof(float)), 0)
                        << "case " << bands << " bands, " << layout.in << " to " << layout.out
                        << ", blocks of " << block << ", build " << static_cast<int>(level);
                }
            }
    }
}

TEST(EqDsp, BandSwitchedOnWhileStreamingStaysFinite) {
    EqProgram p = flat();
    p.bandOn[3] = 1;
    p.bandGain[3] = word(6);
    p.gain = word(-6);
    EqDsp dsp;
    dsp.prepare(44100, 2, 2);
    dsp.configure(Derive(p, 44100));
    const std::vector<float> in = noise(2 * 4096, 7);
    run(dsp, in, 512);
    p.bandOn[0] = 1;
    p.bandGain[0] = word(9);
    const EqSettings s = Derive(p, 44100);
    dsp.configure(s);
    ASSERT_EQ(s.sectionCount, 2);
    // The master gain moved to the Bass section; Treble's is the 0 dB-master design.
    EqProgram trebleOnly = flat();
    trebleOnly.bandOn[3] = 1;
    trebleOnly.bandGain[3] = word(6);
    const BiquadSection t = Derive(trebleOnly, 44100).sections[0];
    EXPECT_DOUBLE_EQ(s.sections[1].b0, t.b0);
    EXPECT_DOUBLE_EQ(s.sections[1].a1, t.a1);
    const std::vector<float> out = run(dsp, in, 512);
    for (float y : out)
        ASSERT_TRUE(std::isfinite(y));
}

// The bands of a program switched on in their order (Bass, Mid 1, Mid 2, Treble).
std::vector<int> bandsOn(const EqProgram& p) {
    std::vector<int> bands;
    for (int b = 0; b < 4; ++b)
        if (p.bandOn[b]) bands.push_back(b);
    return bands;
}

// A naive cascade whose bands each keep a direct form I history of their own: a band switched on
// starts from silence, one that stays on goes on from its own, whatever else is switched.
struct BandCascade {
    struct History {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    History own[2][4];
    bool on[4] = {};
    EqSettings s{};
    std::vector<int> bands;

    void set(const EqProgram& p, double fs) {
        s = Derive(p, fs);
        bands = bandsOn(p);
        for (int b = 0; b < 4; ++b) {
            if (p.bandOn[b] && !on[b]) own[0][b] = own[1][b] = History{};
            on[b] = p.bandOn[b] != 0;
        }
    }
    double step(int c, double x) {
        if (bands.empty()) return std::fabs(s.sections[0].b0 * x) < 1e-12 ? 0.0 : s.sections[0].b0 * x;
        for (size_t j = 0; j < bands.size(); ++j) {
            const BiquadSection& k = s.sections[j];
            History& h = own[c][bands[j]];
            double y = k.b0 * x + k.b1 * h.x1 + k.b2 * h.x2 + k.a1 * h.y1 + k.a2 * h.y2;
            if (std::fabs(y) < 1e-12) y = 0.0;
            h = History{x, h.x1, y, h.y1};
            x = y;
        }
        return x;
    }
};

// Bands switched on and off while streaming, at a block's end, the blocks after it of one frame
// and of many, a second switch one frame after the first: the output against the naive cascade
// of bands with histories of their own.
TEST(EqDsp, BandsSwitchedWhileStreamingKeepTheirOwnHistories) {
    auto program = [](std::vector<int> bands) {
        EqProgram p = flat();
        p.gain = word(-4.5);
        const double gains[4] = {9, -7, 11, 6};
        for (int b : bands) {
            p.bandOn[b] = 1;
            p.bandGain[b] = word(gains[b]);
        }
        return p;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<int>> steps; // the bands on, switch by switch
        int channels;
        int blockAfter;
    } cases[] = {
        {"Treble, then Bass ahead of it", {{3}, {0, 3}}, 2, 512},
        {"Bass and Treble, then Mid 1 between them", {{0, 3}, {0, 1, 3}}, 2, 1},
        {"Bass, then Treble after it", {{0}, {0, 3}}, 1, 7},
        {"Bass, Mid 1, Treble, then Mid 1 off", {{0, 1, 3}, {0, 3}}, 2, 512},
        {"none, then Mid 2", {{}, {2}}, 2, 3},
        {"Bass and Mid 2, then none", {{0, 2}, {}}, 1, 512},
        {"Bass, then Mid 1 in its place", {{0}, {1}}, 2, 1},
        {"Mid 1, Bass on, one frame later Treble on and Mid 1 off", {{1}, {0, 1}, {0, 3}}, 2, 1},
        {"all four, Mid 2 off, one frame later on again", {{0, 1, 2, 3}, {0, 1, 3}, {0, 1, 2, 3}}, 2, 64},
    };
    const double fs = 44100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = 3000, after = 3000;
        const int frames = before + after + static_cast<int>(c.steps.size());
        const std::vector<float> in = noise(static_cast<size_t>(frames) * c.channels, 11);
        EqDsp dsp;
        dsp.prepare(fs, c.channels, c.channels);
        BandCascade model;
        std::vector<float> out(in.size());
        int done = 0;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const EqProgram p = program(c.steps[k]);
            dsp.configure(Derive(p, fs));
            model.set(p, fs);
            // The first program streams in blocks of 512; each later one for one frame, the last
            // for the rest in the case's blocks.
            const bool last = k + 1 == c.steps.size();
            const int n = k == 0 ? before : last ? frames - done : 1;
            const int block = k == 0 ? 512 : c.blockAfter;
            for (int at = 0; at < n; at += block) {
                const int m = std::min(block, n - at);
                dsp.process(in.data() + static_cast<size_t>(done + at) * c.channels,
                            out.data() + static_cast<size_t>(done + at) * c.channels, m);
            }
            int bad = 0;
            for (int i = done; i < done + n && bad < 5; ++i)
                for (int ch = 0; ch < c.channels; ++ch) {
                    const double want = model.step(ch, in[static_cast<size_t>(i) * c.channels + ch]);
                    const double got = out[static_cast<size_t>(i) * c.channels + ch];
                    if (std::fabs(got - want) > 1e-6 * (std::fabs(want) + 1e-6)) {
                        ++bad;
                        ADD_FAILURE() << "switch " << k << " frame " << i - done << " ch " << ch << ": "
                                      << got << ", expected " << want;
                    }
                }
            done += n;
        }
    }
}

TEST(EqDsp, DecayFlushesToZeroAndANonFiniteSampleDoesNotStay) {
    EqProgram p = loudness();
    EqDsp dsp;
    dsp.prepare(44100, 1, 1);
    dsp.configure(Derive(p, 44100));
    std::vector<float> in(200000, 0.0f);
    in[0] = 1.0f;
    const std::vector<float> out = run(dsp, in, 4096);
    EXPECT_EQ(out.back(), 0.0f);

    std::vector<float> bad(64, 0.25f);
    bad[10] = std::nanf("");
    run(dsp, bad, 64);
    const std::vector<float> after = run(dsp, std::vector<float>(64, 0.25f), 64);
    for (float y : after)
        ASSERT_TRUE(std::isfinite(y));
}
