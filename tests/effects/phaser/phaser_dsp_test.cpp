// The phaser's derive step and signal processing against references computed here: the frozen
// cascade's spectrum against the analog all-pass prototype, the notch frequencies of the cascade,
// the LFO's periods and channel offset, a naive double-precision model of whole programs, block
// partitioning, widening of the output and stability at low rates. Win32-free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "phaser_derive.h"
#include "phaser_dsp.h"
#include "dsp_rig.h"
#include "signals.h"

namespace {

using testkit::noise;
using testkit::sine;

using testkit::kPi;
using cd = std::complex<double>;

// With freqInt and notchInt at zero the sweep does nothing, so every section stays an all-pass at
// 400 Hz with width 10^notch. A stages word of n gives n+1 sections.
PhaserProgram frozenProgram(int stages, float notch) {
    PhaserProgram p{};
    p.gain = 0.6f; // +3 dB
    p.mix = 0.7f;
    p.frequency = 0.5f; // 400 Hz
    p.notch = notch;
    p.stages = stages;
    p.speed = 1.0f;
    p.freqInt = 0.0f;
    p.notchInt = 0.0f;
    p.phase = 0.5f;
    p.output = 1;
    p.shape = 1;
    return p;
}

double gainOf(float word) {
    // The word 0.5 is 0 dB and the span is ±15 dB. For example, 0.6 gives 10^0.15 ≈ 1.413.
    return std::pow(10.0, (word - 0.5) * 30.0 / 20.0);
}

// One DSP with the adapter's order: prepare, then the settings of the snapshot.
struct Rig {
    PhaserDsp dsp;
    int in, out;
    Rig(const PhaserProgram& p, double fs, int inChannels, int outChannels)
        : in(inChannels), out(outChannels) {
        dsp.prepare(fs, inChannels, outChannels);
        dsp.configure(Derive(p, fs));
    }
    std::vector<float> run(const std::vector<float>& input, int block = 4096) {
        // By default the input goes through in 4096-frame blocks. Tests pass other sizes to check
        // that the block cuts do not matter.
        return testkit::runBlocks(dsp, input, in, out, block);
    }
};

// Takes the RMS of one channel of interleaved frames over [from, to).
double rms(const std::vector<float>& x, int channels, int channel, int from, int to) {
    double sum = 0.0;
    for (int n = from; n < to; ++n)
        sum += static_cast<double>(x[static_cast<size_t>(n) * channels + channel]) *
               x[static_cast<size_t>(n) * channels + channel];
    return std::sqrt(sum / (to - from));
}

// Windowed RMS envelope of one channel, one value per `hop` frames (running sums).
std::vector<double> envelope(const std::vector<float>& x, int channels, int channel, int window, int hop) {
    const int frames = static_cast<int>(x.size()) / channels;
    // Prefix sums make each window's energy one subtraction. The max with zero guards against a
    // tiny negative value left by rounding.
    std::vector<double> sums(static_cast<size_t>(frames) + 1, 0.0);
    for (int n = 0; n < frames; ++n) {
        const double v = x[static_cast<size_t>(n) * channels + channel];
        sums[n + 1] = sums[n] + v * v;
    }
    std::vector<double> e;
    for (int start = 0; start + window <= frames; start += hop)
        e.push_back(std::sqrt(std::max(sums[start + window] - sums[start], 0.0) / window));
    return e;
}

// Frames of the envelope minima, one per period-long segment after the first half period.
std::vector<double> minima(const std::vector<float>& x, int channels, int channel, int period) {
    // The 441-frame window is 10 ms at 44.1 kHz. Envelope index i is a window start, so half a
    // window is added to place each minimum at the window's centre.
    const int window = 441;
    std::vector<double> e = envelope(x, channels, channel, window, 1);
    std::vector<double> at;
    for (int start = period / 2; start + period <= static_cast<int>(e.size()); start += period) {
        const auto it = std::min_element(e.begin() + start, e.begin() + start + period);
        at.push_back(static_cast<double>(it - e.begin()) + window / 2.0);
    }
    return at;
}

// The lag (in hops) in [lo, hi] where the envelope's autocorrelation about its mean peaks.
int autocorrelationPeak(const std::vector<double>& e, int lo, int hi) {
    double mean = 0.0;
    for (double v : e)
        mean += v;
    mean /= static_cast<double>(e.size());
    int best = lo;
    double bestValue = -1e300;
    for (int lag = lo; lag <= hi; ++lag) {
        double sum = 0.0;
        for (size_t n = 0; n + lag < e.size(); ++n)
            sum += (e[n] - mean) * (e[n + lag] - mean);
        // Each lag is averaged over its own overlap count, so longer lags are not favoured just
        // for having fewer terms.
        sum /= static_cast<double>(e.size() - lag);
        if (sum > bestValue) {
            bestValue = sum;
            best = lag;
        }
    }
    return best;
}

// The whole effect as the formulas state it, in double precision: the LFO on its update grid,
// the polynomial exponentials, the all-pass from K and the width, and the cascade written with
// one history per section input and output.
struct NaiveModel {
    PhaserProgram p;
    double fs;
    int in, out;
    std::vector<double> run(const std::vector<float>& x) {
        const double g = std::pow(10.0, (p.gain - 0.5) * 30.0 / 20.0);
        // The mappings: the frequency word 0.5 is 400 Hz, and the speed word runs from 0.25 Hz at
        // 0 to 2 Hz at 1.
        const double freq = 100.0 * std::pow(16.0, p.frequency);
        const double width0 = std::pow(10.0, static_cast<double>(p.notch));
        const double speed = 0.25 * std::pow(8.0, static_cast<double>(p.speed));
        const double degrees = 180.0 * p.phase;
        const int n = p.stages + 1;
        double inc, offset, bound, span;
        // Phase advances once per 4 frames. The saw gains 2*speed per second over a span of 2, so
        // it wraps once per 1/speed seconds. The triangle and sine double the rate but flip
        // direction at each wrap, so their period is also 1/speed. Each offset is degrees/370 of a
        // period.
        if (p.shape == 0) {
            inc = 8 * speed / fs, offset = degrees * 2 / 370, bound = 1, span = 2;
        } else if (p.shape == 1) {
            inc = 16 * speed / fs, offset = degrees * 4 / 370, bound = 1, span = 2;
        } else {
            inc = 8 * kPi * speed / fs, offset = degrees * 2 * kPi / 370, bound = kPi / 2, span = kPi;
        }
        double phase[2] = {0.0, offset};
        int dir[2] = {0, 0};
        // An offset that starts past the bound is wrapped at once, and for triangle and sine this
        // also starts channel 1 on the other direction.
        if (phase[1] >= bound) {
            phase[1] -= span;
            if (p.shape != 0) dir[1] = 1;
        }
        double b0[2] = {}, b1[2] = {};
        double hist[2][9][2] = {}; // [channel][section boundary][n-1, n-2]
        const int frames = static_cast<int>(x.size()) / in;
        std::vector<double> y(static_cast<size_t>(frames) * out);
        for (int t = 0; t < frames; ++t) {
            for (int c = 0; c < out; ++c) {
                // The first update falls on frame 0, so the phase has already advanced once before
                // the first sample is filtered.
                if (t % 4 == 0) {
                    phase[c] += inc;
                    if (phase[c] >= bound) {
                        phase[c] -= span;
                        if (p.shape != 0) dir[c] = 1 - dir[c];
                    }
                    const double ph = phase[c];
                    // The sine shape is the Taylor series to x^5 over a phase held within ±π/2.
                    const double v = p.shape == 2 ? ph - ph * ph * ph / 6 + std::pow(ph, 5) / 120 : ph;
                    const double sign = dir[c] ? -1.0 : 1.0;
                    const double a = v * sign * p.freqInt, b = v * sign * p.notchInt;
                    // The sums expand 4^a to order 5 and 10^b to order 7. They set the centre as
                    // freq*4^a and the width as width0*10^b.
                    double ea = 0, eb = 0, fact = 1;
                    for (int k = 0; k <= 7; ++k) {
                        if (k > 0) fact *= k;
                        if (k <= 5) ea += std::pow(std::log(4.0) * a, k) / fact;
                        eb += std::pow(std::log(10.0) * b, k) / fact;
                    }
                    // The swept centre is capped at 0.45*fs so the tangent stays finite.
                    const double f = std::min(freq * ea, 0.45 * fs);
                    const double K = std::tan(kPi * f / fs), d = width0 * eb;
                    const double D = 1 + d * K + K * K;
                    // These are the bilinear all-pass coefficients. The numerator is the
                    // denominator reversed, which is why the section uses b0, b1 and 1 on inputs
                    // and 1, b1 and b0 on outputs.
                    b0[c] = (1 - d * K + K * K) / D;
                    b1[c] = (2 * K * K - 2) / D;
                }
                const double xin = x[static_cast<size_t>(t) * in + (in == 1 ? 0 : c)];
                double u = xin;
                // Boundary s holds section s's input history, which is also section s-1's output
                // history, so one array serves both.
                for (int s = 0; s < n; ++s) {
                    double* xi = hist[c][s];
                    double* yo = hist[c][s + 1];
                    double v = b0[c] * u + b1[c] * xi[0] + xi[1] - b1[c] * yo[0] - b0[c] * yo[1];
                    // Values below 1e-12 are flushed to zero.
                    if (std::fabs(v) < 1e-12) v = 0.0;
                    xi[1] = xi[0];
                    xi[0] = u;
                    u = v;
                }
                // The last boundary's history is the last section's output.
                hist[c][n][1] = hist[c][n][0];
                hist[c][n][0] = u;
                const double mix = p.mix;
                // Dry and wet are both scaled by the master gain g.
                y[static_cast<size_t>(t) * out + c] = g * (1 - mix) * xin + g * mix * u;
            }
        }
        return y;
    }
};

} // namespace

TEST(PhaserDerive, MappingsOfTheWords) {
    const PhaserProgram p = kPhaserPresets[2].program; // 600 Hz, 0.707 Hz, 180 degrees, triangle
    const PhaserSettings s = Derive(p, 48000.0);
    EXPECT_NEAR(s.frequencyHz, 600.0, 1e-3);
    // Preset 2's mix and gain words give equal dry and wet parts of 0.5 each.
    EXPECT_NEAR(s.dryGain, 0.5, 1e-12);
    EXPECT_NEAR(s.wetGain, 0.5, 1e-12);
    EXPECT_NEAR(s.baseWidth, std::pow(10.0, 0.2), 1e-7);
    EXPECT_EQ(s.sectionCount, 4);
    // The triangle adds 16*speed/fs per update. The speed word 0.5 is 0.25*sqrt(8) ≈ 0.707 Hz.
    EXPECT_NEAR(s.lfoIncrement, 16.0 * 0.25 * std::sqrt(8.0) / 48000.0, 1e-12);
    EXPECT_NEAR(s.channelOffset, 180.0 * 4.0 / 370.0, 1e-9);
    EXPECT_NEAR(s.maxFrequencyHz, 21600.0, 1e-9);
    // A rate of 0 falls back to 44100 Hz for the angle factor.
    EXPECT_NEAR(Derive(p, 0.0).angleFactor, kPi / 44100.0, 1e-15);
    // Out-of-range words are clamped.
    PhaserProgram bad = p;
    // 12 stages clamp to 8 sections, shape -3 clamps to 0, and a NaN mix gives no wet part.
    bad.stages = 12;
    bad.shape = -3;
    bad.mix = std::nanf("");
    const PhaserSettings b = Derive(bad, 44100.0);
    EXPECT_EQ(b.sectionCount, 8);
    EXPECT_EQ(b.shape, 0);
    EXPECT_EQ(b.wetGain, 0.0);
    // The polynomials against the exponentials they stand for.
    for (double a : {-1.0, -0.5, 0.0, 0.3, 1.0}) {
        // The tolerance is absolute below 1 and relative above it.
        EXPECT_NEAR(phaser::Exp4Poly(a), std::pow(4.0, a), 0.01 * std::max(1.0, std::pow(4.0, a)))
            << "case a " << a;
        EXPECT_NEAR(phaser::Exp10Poly(a), std::pow(10.0, a), 0.02 * std::max(1.0, std::pow(10.0, a)))
            << "case b " << a;
        EXPECT_NEAR(phaser::SinePoly(a * kPi / 2), std::sin(a * kPi / 2), 0.005) << "case x " << a;
    }
}

TEST(PhaserDsp, FrozenSweepSpectrumIsTheCascadeOfAllPasses) {
    const int length = 65536;
    for (int stages : {0, 3, 7})
        for (float notch : {0.0f, 1.0f})
            for (double fs : {8000.0, 44100.0, 192000.0})
                for (int channels : {1, 2}) {
                    const PhaserProgram p = frozenProgram(stages, notch);
                    Rig rig(p, fs, channels, 2);
                    std::vector<float> x(static_cast<size_t>(length) * channels, 0.0f);
                    // The input is an impulse, with -0.5 on channel 1 when stereo. Each output's
                    // spectrum is then the transfer function itself, scaled by that channel's
                    // impulse.
                    x[0] = 1.0f;
                    if (channels == 2) x[1] = -0.5f;
                    const std::vector<float> y = rig.run(x, 1000);
                    const double g = gainOf(p.gain), mix = p.mix, d = std::pow(10.0, notch);
                    const double K = std::tan(kPi * 400.0 / fs);
                    for (int c = 0; c < 2; ++c) {
                        const double scale = channels == 2 && c == 1 ? -0.5 : 1.0;
                        for (double f : {20.0, 200.0, 400.0, 1000.0, 3000.0, 0.45 * fs}) {
                            cd sum = 0.0;
                            for (int n = 0; n < length; ++n)
                                sum += static_cast<double>(y[static_cast<size_t>(n) * 2 + c]) *
                                       std::polar(1.0, -2.0 * kPi * f * n / fs);
                            // s is the bilinear-warped analog frequency, normalised so that j·1 is
                            // the 400 Hz centre.
                            const cd s(0.0, std::tan(kPi * f / fs) / K);
                            const cd a = (s * s - d * s + 1.0) / (s * s + d * s + 1.0);
                            const cd expected = scale * g * ((1.0 - mix) + mix * std::pow(a, stages + 1));
                            EXPECT_NEAR(std::abs(sum - expected), 0.0, 2e-4)
                                << "case N " << stages + 1 << " notch " << notch << " fs " << fs << " in "
                                << channels << " ch " << c << " f " << f;
                        }
                    }
                }
}

TEST(PhaserDsp, NotchesDcAndFullMix) {
    const double fs = 44100.0;
    const int sections = 4;
    const double K = std::tan(kPi * 400.0 / fs), d = 1.0;
    PhaserProgram p = frozenProgram(sections - 1, 0.0f);
    p.gain = 0.5f;
    p.mix = 0.5f;
    const double issueHz[sections] = {144.2, 325.7, 491.3, 1107.8};
    for (int m = 0; m < sections; ++m) {
        // cm and tm solve for the frequencies where the N-section cascade turns the phase by an
        // odd multiple of π, which the equal dry and wet parts cancel. At m = 0 this gives 144.2
        // Hz.
        const double cm = 1.0 / std::tan((2 * m + 1) * kPi / (2 * sections));
        const double tm = K * (-cm * d + std::sqrt(cm * cm * d * d + 4)) / 2;
        const double fm = fs / kPi * std::atan(tm);
        EXPECT_NEAR(fm, issueHz[m], 0.1) << "case m " << m;
        Rig rig(p, fs, 1, 1);
        const std::vector<float> y = rig.run(sine(88200, 1, fm, fs, 0.5));
        // Only the second second is measured, after the start-up transient. The sine's own RMS is
        // 0.5/√2.
        const double ratio = rms(y, 1, 0, 44100, 88200) / (0.5 / std::sqrt(2.0));
        EXPECT_LT(20.0 * std::log10(ratio), -40.0) << "case m " << m << " f " << fm;
    }
    {
        Rig rig(p, fs, 1, 1);
        // At DC each all-pass gives exactly 1, so the output is g*((1-mix)+mix) = 0.25 at 0 dB.
        const std::vector<float> y = rig.run(std::vector<float>(44100, 0.25f));
        EXPECT_NEAR(y.back(), 0.25, 1e-5) << "case DC";
    }
    p.mix = 1.0f;
    p.gain = 0.4f;
    // With mix 1 the output is the all-pass alone, whose magnitude is 1 at any frequency, so the
    // RMS ratio equals the gain.
    for (double f : {144.2, 400.0, 5000.0}) {
        Rig rig(p, fs, 1, 1);
        const std::vector<float> y = rig.run(sine(88200, 1, f, fs, 0.5));
        EXPECT_NEAR(rms(y, 1, 0, 44100, 88200) / (0.5 / std::sqrt(2.0)) / gainOf(p.gain), 1.0, 3e-3)
            << "case mix 1, f " << f;
    }
}

TEST(PhaserDsp, SawMinimaFollowTheSpeed) {
    const double fs = 44100.0;
    for (float speed : {0.0f, 1.0f / 3.0f, 1.0f}) {
        PhaserProgram p = frozenProgram(0, 0.0f);
        p.shape = 0;
        p.speed = speed;
        // A single section notches exactly at its centre. freqInt 1 sweeps that centre over
        // 400*4^v, from 100 Hz to 1600 Hz, so the 400 Hz sine is notched once per saw period.
        p.freqInt = 1.0f;
        p.mix = 0.5f;
        const double speedHz = 0.25 * std::pow(8.0, static_cast<double>(speed));
        // The speed word 0 is 0.25 Hz, a period of 176400 frames at 44.1 kHz.
        const int period = static_cast<int>(std::lround(fs / speedHz));
        Rig rig(p, fs, 1, 1);
        const std::vector<float> y = rig.run(sine(period * 4 + period / 2, 1, 400.0, fs, 0.5));
        const std::vector<double> at = minima(y, 1, 0, period);
        ASSERT_GE(at.size(), 3u) << "case speed " << speedHz;
        for (size_t i = 1; i < at.size(); ++i)
            EXPECT_NEAR(at[i] - at[i - 1], fs / speedHz, 4.0) << "case speed " << speedHz << " minimum " << i;
    }
}

TEST(PhaserDsp, TriangleAndSinePeriodsFromTheEnvelope) {
    const double fs = 44100.0;
    const int hop = 16;
    for (int shape : {1, 2})
        for (float speed : {1.0f / 3.0f, 1.0f}) {
            PhaserProgram p = frozenProgram(3, 0.2f);
            p.shape = shape;
            p.speed = speed;
            p.freqInt = 1.0f;
            p.notchInt = 0.5f;
            const double periodFrames = fs / (0.25 * std::pow(8.0, static_cast<double>(speed)));
            Rig rig(p, fs, 1, 1);
            const std::vector<float> y =
                rig.run(sine(static_cast<int>(periodFrames * 3.5), 1, 400.0, fs, 0.5));
            const std::vector<double> e = envelope(y, 1, 0, 441, hop);
            const int expected = static_cast<int>(periodFrames / hop);
            // The search runs from 0.6 to 1.4 of the expected period, which keeps half- and
            // double-period lags out.
            const int lag = autocorrelationPeak(e, expected * 6 / 10, expected * 14 / 10);
            EXPECT_NEAR(lag * hop, periodFrames, periodFrames * 0.01)
                << "case shape " << shape << " speed " << speed;
        }
}

TEST(PhaserDsp, PhaseSetsChannelOneAhead) {
    const double fs = 44100.0;
    PhaserProgram p = frozenProgram(0, 0.0f);
    p.shape = 0;
    p.speed = 1.0f; // 2 Hz
    p.freqInt = 1.0f;
    p.mix = 0.5f;
    const int period = 22050;
    for (float phase : {0.0f, 0.5f, 1.0f}) {
        p.phase = phase;
        Rig rig(p, fs, 1, 2);
        const std::vector<float> y = rig.run(sine(period * 4, 1, 400.0, fs, 0.5));
        // The lag at which channel 1's envelope, delayed, best matches channel 0's over one late
        // period. The two channels pass the notch at different phases of the input sine, which
        // moves the match by up to a few dozen frames; 180/360 instead of 180/370 would be 298
        // frames off.
        const std::vector<double> left = envelope(y, 2, 0, 441, 1), right = envelope(y, 2, 1, 441, 1);
        // Channel 1 leads by phase*180/370 of a period. For the phase word 0.5 that is
        // 22050*90/370 ≈ 5364 frames.
        const double ahead = period * 180.0 * phase / 370.0;
        const int from = static_cast<int>(ahead) - 100, to = static_cast<int>(ahead) + 100;
        int best = from;
        double bestError = 1e300;
        for (int lag = from; lag <= to; ++lag) {
            double error = 0.0;
            // The comparison uses the third period, well after both envelopes have settled.
            for (int n = 2 * period; n < 2 * period + period; ++n) {
                const double d = left[n] - right[n - lag];
                error += d * d;
            }
            if (error < bestError) {
                bestError = error;
                best = lag;
            }
        }
        EXPECT_NEAR(best, ahead, 40.0) << "case phase " << phase;
    }
}

TEST(PhaserDsp, WholeProgramsMatchTheNaiveModel) {
    struct Case {
        int preset;
        double fs;
        int in, out;
    } cases[] = {
        {0, 44100, 1, 1}, {1, 44100, 2, 2}, {2, 48000, 1, 2},
        {3, 22050, 2, 2}, {4, 96000, 1, 2}, {5, 8000, 2, 2},
    };
    for (const Case& c : cases) {
        PhaserProgram p = kPhaserPresets[c.preset].program;
        p.speed = 1.0f; // several wraps in the run
        const std::vector<float> x = noise(static_cast<size_t>(c.in) * 40000, 7u + c.preset);
        Rig rig(p, c.fs, c.in, c.out);
        // 333 is not a multiple of 4, so the 4-frame update grid has to carry across block
        // boundaries to match the model.
        const std::vector<float> y = rig.run(x, 333);
        NaiveModel model{p, c.fs, c.in, c.out};
        const std::vector<double> ref = model.run(x);
        double worst = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
            worst = std::max(worst, std::fabs(y[i] - ref[i]));
        EXPECT_LT(worst, 1e-5) << "case preset " << c.preset << " fs " << c.fs;
    }
}

TEST(PhaserDsp, BlocksAndRunsGiveIdenticalOutput) {
    const PhaserProgram p = kPhaserPresets[5].program;
    const std::vector<float> x = noise(2 * 20000, 3u);
    Rig first(p, 44100.0, 2, 2);
    const std::vector<float> reference = first.run(x, 4096);
    for (int block : {1, 6, 4096}) {
        Rig rig(p, 44100.0, 2, 2);
        // Block sizes of 1, 6 and 4096 must give bit-identical output.
        EXPECT_TRUE(rig.run(x, block) == reference) << "case block " << block;
    }
    // A second stream on the same object starts again from the same state.
    first.dsp.prepare(44100.0, 2, 2);
    first.dsp.configure(Derive(p, 44100.0));
    EXPECT_TRUE(first.run(x, 777) == reference) << "case second run";
}

TEST(PhaserDsp, EveryFormOfTheBlockRoutineGivesTheSameOutput) {
    // The block routine runs wider forms of its loops where the processor has them; each must give
    // the baseline form's output, bit for bit, also through a change of the section count. (A form
    // the processor lacks falls back to a narrower one and is compared as that.)
    struct Case {
        int preset;
        int in, out;
        int block;
    } cases[] = {
        {0, 2, 2, 4096}, {1, 1, 2, 64}, {2, 2, 1, 333}, {3, 1, 1, 1}, {4, 2, 2, 7}, {5, 0, 2, 512},
    };
    for (const Case& c : cases) {
        const PhaserProgram p = kPhaserPresets[c.preset].program;
        PhaserProgram fewer = p;
        // The stage count always changes: one fewer, or one more when the preset has zero stages.
        fewer.stages = p.stages > 0 ? p.stages - 1 : 1;
        // In the in-0 case a two-channel buffer is still built, but its middle third is never
        // read.
        const int in = c.in > 0 ? c.in : 2, frames = 9000;
        // Thirds of the input: the program, one section fewer (in 0: no input then), the program.
        const std::vector<float> x = noise(static_cast<size_t>(frames) * in, 13u + c.preset);
        std::vector<float> y[3];
        const SimdLevel levels[3] = {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512};
        for (int form = 0; form < 3; ++form) {
            PhaserDsp dsp;
            dsp.limitSimd(levels[form]);
            dsp.prepare(44100.0, in, c.out);
            dsp.configure(Derive(p, 44100.0));
            y[form].assign(static_cast<size_t>(frames) * c.out, 0.0f);
            int third = 0;
            for (int done = 0; done < frames; done += c.block) {
                // The program changes only at block starts. With 4096-frame blocks, 3*4096/9000 =
                // 1.37 moves to the middle third at frame 4096, and 3*8192/9000 = 2.73 moves to
                // the last third at 8192.
                const int now = 3 * done / frames;
                if (now != third) dsp.configure(Derive(now == 1 ? fewer : p, 44100.0));
                third = now;
                const int n = std::min(c.block, frames - done);
                const bool silent = c.in == 0 && third == 1;
                // A null input pointer stands for silent input.
                dsp.process(silent ? nullptr : x.data() + static_cast<size_t>(done) * in,
                            y[form].data() + static_cast<size_t>(done) * c.out, n);
            }
        }
        EXPECT_TRUE(y[1] == y[0]) << "case preset " << c.preset << " block " << c.block << " form AVX2";
        EXPECT_TRUE(y[2] == y[0]) << "case preset " << c.preset << " block " << c.block << " form AVX-512";
    }
}

TEST(PhaserDsp, WideningTheOutputContinuesChannelZeroOnBothSides) {
    PhaserProgram p = kPhaserPresets[4].program;
    p.phase = 0.0f;
    Rig rig(p, 44100.0, 1, 1);
    const std::vector<float> x = noise(10000, 5u);
    std::vector<float> y(x.size());
    rig.dsp.process(x.data(), y.data(), 5001);
    // While the output is mono, channel 1's LFO does not advance.
    EXPECT_EQ(rig.dsp.lfo(1).phase, 0.0) << "case mono output: channel 1 stands still";
    rig.dsp.setOutChannels(2);
    // Widening gives channel 1 channel 0's LFO phase. Equal samples on both sides also need
    // channel 1's filters to continue from channel 0's state, since both are fed the same mono
    // input.
    EXPECT_EQ(rig.dsp.lfo(1).phase, rig.dsp.lfo(0).phase);
    std::vector<float> wide(2 * (x.size() - 5001));
    rig.dsp.process(x.data() + 5001, wide.data(), static_cast<int>(x.size()) - 5001);
    for (size_t n = 0; n < wide.size() / 2; ++n)
        ASSERT_EQ(wide[2 * n], wide[2 * n + 1]) << "case frame " << n;
}

TEST(PhaserDsp, StagesChangeKeepsRunningSectionsAndClearsAddedOnes) {
    // Frozen sweep, 4 sections, then 2, then 4 again: sections 1 and 2 run through the whole
    // input; sections 3 and 4 rejoin from silence.
    const double fs = 44100.0;
    PhaserProgram four = frozenProgram(3, 0.3f), two = frozenProgram(1, 0.3f);
    four.mix = two.mix = 1.0f;
    four.gain = two.gain = 0.5f;
    const int block = 3000, frames = 3 * block;
    const std::vector<float> x = noise(frames, 21u);
    Rig rig(four, fs, 1, 1);
    std::vector<float> y(frames);
    rig.dsp.process(x.data(), y.data(), block);
    rig.dsp.configure(Derive(two, fs));
    rig.dsp.process(x.data() + block, y.data() + block, block);
    rig.dsp.configure(Derive(four, fs));
    rig.dsp.process(x.data() + 2 * block, y.data() + 2 * block, block);

    // These are the coefficients of the frozen 400 Hz section with width 10^0.3. With mix 1 and 0
    // dB, the output is the cascade alone.
    const double k = std::tan(kPi * 400.0 / fs), d = std::pow(10.0, 0.3);
    const double b0 = (1 - d * k + k * k) / (1 + d * k + k * k), b1 = (2 * k * k - 2) / (1 + d * k + k * k);
    auto section = [&](std::vector<double> v) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& u : v) {
            const double out = b0 * u + b1 * x1 + x2 - b1 * y1 - b0 * y2;
            x2 = x1, x1 = u, y2 = y1, y1 = out;
            u = out;
        }
        return v;
    };
    const std::vector<double> first2 = section(section(std::vector<double>(x.begin(), x.end())));
    std::vector<double> fed(first2);
    for (int n = block; n < 2 * block; ++n)
        fed[n] = 0.0; // sections 3 and 4 see nothing while out of the cascade ...
    // The first and last blocks each run sections 3 and 4 from zeroed history on the output of
    // sections 1 and 2.
    std::vector<double> before(fed.begin(), fed.begin() + block), after(fed.begin() + 2 * block, fed.end());
    before = section(section(before));
    after = section(section(after)); // ... and start again cleared
    for (int n = 0; n < frames; ++n) {
        const double expected = n < block ? before[n] : n < 2 * block ? first2[n] : after[n - 2 * block];
        ASSERT_NEAR(y[n], expected, 1e-5) << "case frame " << n;
    }
}

TEST(PhaserDsp, LowRatesStayFiniteAndBounded) {
    PhaserProgram p = kPhaserPresets[5].program;
    // The top frequency word is 1600 Hz, which the sweep can raise fourfold to 6400 Hz. That is
    // well past the cap, 0.45*fs = 3600 Hz at 8 kHz, while the notch width can also swing tenfold.
    p.frequency = 1.0f;
    p.freqInt = 1.0f;
    p.notchInt = 1.0f;
    p.shape = 2;
    for (double fs : {8000.0, 11025.0, 12000.0}) {
        // Each rate runs ten seconds of noise.
        const int frames = static_cast<int>(fs * 10);
        Rig rig(p, fs, 1, 2);
        const std::vector<float> y = rig.run(noise(frames, 11u));
        float worst = 0.0f;
        for (float v : y) {
            ASSERT_TRUE(std::isfinite(v)) << "case fs " << fs;
            worst = std::max(worst, std::fabs(v));
        }
        EXPECT_LT(worst, 8.0f) << "case fs " << fs;
    }
}
