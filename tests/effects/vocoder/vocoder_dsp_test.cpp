// The vocoder's derive step and block routine against references computed here: each band's two
// sections against the bilinear map of the analog band-pass prototype, the smoother's gains, the
// closed-form carriers, the envelope's settling value, and a naive double-precision model of the
// whole routine written out channel by channel (its own carrier bank per channel). Win32-free.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "signals.h"
#include "vocoder_dsp.h"

namespace {

using testkit::noise;
using testkit::sine;

using vocoder::kBandCount;
using cplx = std::complex<double>;
using testkit::kPi;

VocoderProgram factory() {
    VocoderProgram p{};
    p.gain = 0.5f;
    p.vocodedLevel = 1.0f;
    p.unvoicedLevel = 0.5f;
    p.carrierFrequency = 0.5f;
    p.carrierShape = 1;
    for (float& b : p.bandLevel)
        b = 1.0f;
    return p;
}

VocoderProgram only(float VocoderProgram::*level, int shape = 1) {
    VocoderProgram p = factory();
    p.vocodedLevel = 0.0f;
    p.*level = 1.0f;
    p.carrierShape = shape;
    return p;
}

// The build of a vector width in doubles: 2 the baseline, 4 AVX, 8 AVX-512.
SimdLevel levelOf(int width) {
    return width == 8 ? SimdLevel::Avx512 : width == 4 ? SimdLevel::Avx : SimdLevel::Baseline;
}

// Every vector width the processor runs (2, and 4 and 8 where it runs AVX and AVX-512).
std::vector<int> widths() {
    std::vector<int> all;
    for (int width : {2, 4, 8})
        if (levelOf(width) <= MachineSimdLevel()) all.push_back(width);
    return all;
}

// Width -1 in run(): each block at the next of widths(), so that every build takes over the
// states another one left.
constexpr int kWidthsInTurn = -1;

// The routine in blocks of `block` frames, channels each way.
std::vector<float> run(const VocoderProgram& p, double fs, const std::vector<float>& in, int channels,
                       int block = 4096, VocoderDsp* keep = nullptr, int width = 0) {
    VocoderDsp local;
    VocoderDsp& dsp = keep ? *keep : local;
    EXPECT_TRUE(dsp.prepare(fs, channels, channels));
    const std::vector<int> inTurn = widths();
    if (width > 0) dsp.limitSimd(levelOf(width));
    dsp.configure(Derive(p, fs));
    const int frames = static_cast<int>(in.size()) / channels;
    std::vector<float> out(in.size(), -99.0f);
    for (int at = 0; at < frames; at += block) {
        const int n = std::min(block, frames - at);
        if (width == kWidthsInTurn) dsp.limitSimd(levelOf(inTurn[(at / block) % inTurn.size()]));
        dsp.process(in.data() + static_cast<size_t>(at) * channels,
                    out.data() + static_cast<size_t>(at) * channels, n);
    }
    return out;
}

// ---- the naive model: the routine as written, state per channel, one band at a time -------------
double flushed(double v) {
    return std::fabs(v) < 1e-9 ? 0.0 : v;
}
struct Section {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(const BiquadSection& s, double x, bool single = false) {
        double y = s.b0 * x + s.b1 * x1 + s.b2 * x2 + s.a1 * y1 + s.a2 * y2;
        if (single) y = static_cast<float>(y);
        y = flushed(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
struct ModelChannel {
    Section a[kBandCount], b[kBandCount], smooth[kBandCount], f[kBandCount], g[kBandCount];
    double env[kBandCount] = {};
};

std::vector<float> model(const VocoderProgram& p, double fs, const std::vector<float>& in, int channels) {
    const double gainDb = static_cast<float>((ClampValue(p.gain, 0.0f, 1.0f) - 0.5) * 30);
    const double g = std::pow(10.0, 0.05 * gainDb);
    const double dry = p.dryLevel * g, car = p.carrierLevel * g, voc = p.vocodedLevel * g * 10;
    const double step = static_cast<float>(50 * std::pow(16.0, static_cast<double>(p.carrierFrequency))) / fs;
    BiquadSection smoother, first[kBandCount], second[kBandCount];
    vocoder::DesignSections(fs, &smoother, first, second);
    std::vector<ModelChannel> ch(channels);
    double phase = 0;
    const int frames = static_cast<int>(in.size()) / channels;
    std::vector<float> out(in.size());
    for (int n = 0; n < frames; ++n) {
        phase += step;
        if (phase > 1) phase -= 1;
        double m;
        if (p.carrierShape == 0)
            m = phase < 0.9f ? -1 + 2.2222222222222223 * phase : 19 - 20 * phase;
        else if (p.carrierShape == 1)
            m = phase < 0.5 ? -1 + 4 * phase : 3 - 4 * phase;
        else
            m = phase < 0.5 ? (phase < 0.1f ? -1 + 20 * phase : 1) : (phase < 0.6f ? 11 - 20 * phase : -1);
        for (int c = 0; c < channels; ++c) {
            ModelChannel& s = ch[c];
            const double x = in[static_cast<size_t>(n) * channels + c];
            double E[kBandCount];
            for (int k = 0; k < kBandCount; ++k) {
                const double B = s.b[k].step(second[k], s.a[k].step(first[k], x));
                s.env[k] = 0.3 * (std::fabs(B) - s.env[k]) + 0.95 * s.env[k];
                E[k] = s.smooth[k].step(smoother, s.env[k]);
            }
            double sum = 0;
            for (int k = 0; k < kBandCount; ++k) {
                const double G = s.g[k].step(second[k], s.f[k].step(first[k], m), true);
                sum += G * E[k] * p.bandLevel[k];
            }
            out[static_cast<size_t>(n) * channels + c] = static_cast<float>(x * dry + sum * voc + m * car);
        }
    }
    return out;
}

// ---- band design ------------------------------------------------------------------------------------
// The analog prototype of a band with bandwidth q at normalised frequency W (centre 1).
cplx prototype(double q, double W) {
    const cplx s(0, W);
    const double r2 = std::sqrt(2.0);
    return q * q * s * s / (s * s * s * s + r2 * q * s * s * s + (2 + q * q) * s * s + r2 * q * s + 1.0);
}

TEST(VocoderDesign, BandsAreTheBilinearMapOfTheAnalogPrototype) {
    for (double fs : {22050.0, 44100.0, 48000.0, 96000.0}) {
        BiquadSection smoother, first[kBandCount], second[kBandCount];
        vocoder::DesignSections(fs, &smoother, first, second);
        for (int k = 0; k < kBandCount; ++k) {
            SCOPED_TRACE(testing::Message() << fs << " Hz, band " << k);
            const double f0 = vocoder::kBandCentreHz[k];
            const double q = 1.0 / vocoder::kBandQ[k];
            const double V = std::tan(kPi * f0 / fs);
            const double edge = (std::sqrt(q * q + 4) - q) / 2;
            // W: the centre, both half-power edges (1 / sqrt 2), and points on either side.
            struct Point {
                double W, magnitude; // magnitude < 0: the prototype's value only
            } points[] = {{1.0, 1.0},
                          {edge, std::sqrt(0.5)},
                          {1 / edge, std::sqrt(0.5)},
                          {0.05, -1},
                          {0.3, -1},
                          {0.8, -1},
                          {1.3, -1},
                          {3.0, -1}};
            for (const Point& pt : points) {
                const double hz = std::atan(pt.W * V) * fs / kPi; // the frequency the map sends to W
                const cplx h = BiquadResponse(first[k], hz, fs) * BiquadResponse(second[k], hz, fs);
                const cplx expected = prototype(q, pt.W);
                EXPECT_NEAR(std::abs(h - expected), 0.0, 1e-9 * std::max(1.0, std::abs(expected)))
                    << "W " << pt.W;
                if (pt.magnitude > 0) {
                    EXPECT_NEAR(std::abs(h), pt.magnitude, 1e-9) << "W " << pt.W;
                }
            }
        }
        // The smoother: unit gain at DC, half power at 20 Hz (its poles lie close to z = 1, so
        // the DC gain is a difference of near-equal numbers).
        EXPECT_NEAR(std::abs(BiquadResponse(smoother, 0.0, fs)), 1.0, 1e-9);
        EXPECT_NEAR(std::abs(BiquadResponse(smoother, 20.0, fs)), std::sqrt(0.5), 1e-9);
    }
}

TEST(VocoderDesign, BandsAtOrAboveHalfTheRatePassNothing) {
    // (rate, first band that cannot be designed)
    struct Case {
        double fs;
        int firstZero;
    } cases[] = {{8000, 9}, {11025, 10}, {16000, 10}, {17981, 10}, {17982, kBandCount}, {44100, kBandCount}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fs);
        BiquadSection smoother, first[kBandCount], second[kBandCount];
        vocoder::DesignSections(c.fs, &smoother, first, second);
        for (int k = 0; k < kBandCount; ++k) {
            for (const BiquadSection* s : {&first[k], &second[k]}) {
                if (k >= c.firstZero) {
                    EXPECT_TRUE(s->b0 == 0 && s->b1 == 0 && s->b2 == 0 && s->a1 == 0 && s->a2 == 0) << k;
                } else {
                    // Poles inside the unit circle: |a2| < 1 and |a1| < 1 - a2.
                    EXPECT_LT(std::fabs(s->a2), 1.0) << k;
                    EXPECT_LT(std::fabs(s->a1), 1.0 - s->a2) << k;
                }
            }
        }
    }
}

// ---- the whole routine -----------------------------------------------------------------------------
TEST(VocoderDsp, MatchesTheNaiveModelBitForBit) {
    VocoderProgram mixed = factory();
    mixed.gain = 0.7f;
    mixed.dryLevel = 0.25f;
    mixed.carrierLevel = 0.4f;
    mixed.vocodedLevel = 0.8f;
    mixed.carrierFrequency = 0.9f;
    mixed.carrierShape = 2;
    for (int k = 0; k < kBandCount; ++k)
        mixed.bandLevel[k] = 0.1f * k;
    VocoderProgram saw = mixed;
    saw.carrierShape = 0;
    saw.carrierFrequency = 0.0f;
    struct Case {
        const char* name;
        VocoderProgram program;
        double fs;
        int channels;
    } cases[] = {
        {"factory, stereo", factory(), 44100, 2},
        {"mixed trapezoid, stereo", mixed, 48000, 2},
        {"saw at 50 Hz, mono", saw, 22050, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Noise, then silence: the states decay to their flushed zeros and rest; then a lone click
        // in the last channel, and noise again, wake them.
        std::vector<float> in = noise(c.channels * 20000, 7);
        in.resize(in.size() + 30000 * c.channels, 0.0f);
        in.back() = 0.5f;
        in.resize(in.size() + 3000 * c.channels, 0.0f);
        const std::vector<float> again = noise(c.channels * 2000, 8);
        in.insert(in.end(), again.begin(), again.end());
        const std::vector<float> want = model(c.program, c.fs, in, c.channels);
        // Every vector width the processor runs, in odd blocks (the history slots change roles),
        // and the widths in turn.
        std::vector<int> all = widths();
        all.push_back(kWidthsInTurn);
        for (int width : all) {
            const std::vector<float> got = run(c.program, c.fs, in, c.channels, 999, nullptr, width);
            ASSERT_EQ(got.size(), want.size());
            size_t mismatches = 0, first = 0;
            for (size_t i = 0; i < got.size(); ++i)
                if (std::memcmp(&got[i], &want[i], sizeof(float)) != 0 && mismatches++ == 0) first = i;
            EXPECT_EQ(mismatches, 0u) << "width " << width << ", first at sample " << first << ": "
                                      << got[first] << " vs " << want[first];
        }
    }
}

TEST(VocoderDsp, ProgramsAndSignalsGiveTheirClosedForms) {
    const double fs = 44100;
    const int frames = 4000;
    const std::vector<float> in = noise(2 * static_cast<size_t>(frames), 3);
    // Dry alone at 0 dB: the input, bit for bit.
    EXPECT_EQ(run(only(&VocoderProgram::dryLevel), fs, in, 2), in);
    // The factory program turns silence into exact zeros.
    const std::vector<float> silence(in.size(), 0.0f);
    EXPECT_EQ(run(factory(), fs, silence, 2), silence);
    // A silent right channel stays exactly silent beside a loud left one.
    std::vector<float> left = in;
    for (int n = 0; n < frames; ++n)
        left[2 * n + 1] = 0.0f;
    const std::vector<float> out = run(factory(), fs, left, 2);
    double leftEnergy = 0;
    for (int n = 0; n < frames; ++n) {
        ASSERT_EQ(out[2 * n + 1], 0.0f) << n;
        leftEnergy += out[2 * n] * out[2 * n];
    }
    EXPECT_GT(leftEnergy, 0.0);

    // The carrier alone: the closed forms of the accumulated phase (200 Hz: a period of 220.5
    // frames), the same in both channels whatever the input.
    const double step = static_cast<float>(50 * std::pow(16.0, 0.5)) / fs;
    for (int shape = 0; shape < 3; ++shape) {
        SCOPED_TRACE(shape);
        const std::vector<float> c = run(only(&VocoderProgram::carrierLevel, shape), fs, in, 2);
        double p = 0;
        for (int n = 0; n < frames; ++n) {
            p += step;
            if (p > 1) p -= 1;
            double m;
            if (shape == 0) // rising 0.9 of the period, falling the rest
                m = p < static_cast<double>(0.9f) ? -1 + p * (2 / 0.9) : 1 - (p - 0.9) * 20;
            else if (shape == 1)
                m = 1 - 4 * std::fabs(p - 0.5);
            else // a trapezoid: up to +1 by 0.1, down from 0.5 to 0.6, -1 to the end
                m = p < 0.1f ? -1 + 20 * p : p < 0.5 ? 1 : p < 0.6f ? 1 - 20 * (p - 0.5) : -1;
            ASSERT_NEAR(c[2 * n], m, 1e-6) << n;
            ASSERT_EQ(c[2 * n], c[2 * n + 1]) << n;
        }
    }
}

TEST(VocoderDsp, AToneAtBandFiveRaisesBandFiveMost) {
    const double fs = 44100;
    const std::vector<float> tone = sine(22050, 1, 1049.0, fs, 0.5);
    double energy[kBandCount];
    for (int k = 0; k < kBandCount; ++k) {
        VocoderProgram p = factory();
        for (int b = 0; b < kBandCount; ++b)
            p.bandLevel[b] = b == k ? 1.0f : 0.0f;
        const std::vector<float> out = run(p, fs, tone, 1);
        energy[k] = 0;
        for (size_t n = out.size() / 2; n < out.size(); ++n)
            energy[k] += out[n] * out[n];
    }
    for (int k = 0; k < kBandCount; ++k)
        if (k != 5) {
            EXPECT_GT(energy[5], 4 * energy[k]) << k;
        }
}

TEST(VocoderDsp, ASteadySineSettlesOnTheEnvelopeFormula) {
    // |B| of a sine of amplitude a at a band's centre averages (2 / pi) a; the raw envelope's
    // fixed point is 0.3 / 0.35 of it, and the smoother passes DC with gain 1.
    const double fs = 44100, a = 0.25;
    for (int band : {2, 5, 8}) {
        SCOPED_TRACE(band);
        const double f0 = vocoder::kBandCentreHz[band];
        VocoderDsp dsp;
        run(factory(), fs, sine(2 * 44100, 1, f0, fs, a), 1, 4096, &dsp);
        EXPECT_NEAR(dsp.envelope(0, band), (0.3 / 0.35) * (2 / kPi) * a, 2e-3 * a);
    }
}

TEST(VocoderDsp, NoiseAtLowRatesStaysFiniteAndBounded) {
    for (double fs : {8000.0, 11025.0, 16000.0, 22050.0}) {
        SCOPED_TRACE(fs);
        VocoderProgram p = factory();
        p.carrierLevel = 1.0f;
        p.gain = 1.0f;
        const std::vector<float> out = run(p, fs, noise(2 * static_cast<size_t>(10 * fs), 11, 1.0f), 2);
        float peak = 0;
        for (float v : out) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LT(peak, 1000.0f);
        EXPECT_GT(peak, 0.0f);
    }
}

TEST(VocoderDsp, BlockSizesDoNotChangeTheOutput) {
    VocoderProgram p = factory();
    p.carrierLevel = 0.3f;
    p.dryLevel = 0.2f;
    const std::vector<float> in = noise(2 * 9000, 5);
    const std::vector<float> whole = run(p, 44100, in, 2, 9000);
    for (int width : widths())
        for (int block : {1, 7, 64, 441, 4096})
            EXPECT_EQ(run(p, 44100, in, 2, block, nullptr, width), whole) << block << ", width " << width;
    // A missing input is silence, at every width and in every channel layout.
    for (int width : widths())
        for (int channels : {1, 2}) {
            VocoderDsp a, b;
            std::vector<float> fromNull(2 * 777), fromZeros(2 * 777);
            const std::vector<float> zeros(2 * 777, 0.0f);
            for (VocoderDsp* d : {&a, &b}) {
                ASSERT_TRUE(d->prepare(44100, channels, 2));
                d->limitSimd(levelOf(width));
                d->configure(Derive(p, 44100));
                d->process(in.data(), fromNull.data(), 777); // states away from zero
            }
            a.process(nullptr, fromNull.data(), 777);
            b.process(zeros.data(), fromZeros.data(), 777);
            EXPECT_EQ(fromNull, fromZeros) << "width " << width << ", " << channels << " in";
        }
}

TEST(VocoderDsp, OutputChannelsFollowTheirInputChannel) {
    // Mono in, stereo out: both outputs carry the mono channel's result; stereo in, mono out: the
    // left channel's.
    VocoderProgram p = factory();
    p.carrierLevel = 0.2f;
    const std::vector<float> mono = noise(3000, 9);
    const std::vector<float> monoOut = run(p, 44100, mono, 1);
    VocoderDsp dsp;
    ASSERT_TRUE(dsp.prepare(44100, 1, 2));
    dsp.configure(Derive(p, 44100));
    std::vector<float> wide(2 * mono.size());
    dsp.process(mono.data(), wide.data(), 3000);
    for (int n = 0; n < 3000; ++n) {
        ASSERT_EQ(wide[2 * n], monoOut[n]) << n;
        ASSERT_EQ(wide[2 * n + 1], monoOut[n]) << n;
    }
    std::vector<float> stereo(2 * mono.size());
    for (int n = 0; n < 3000; ++n) {
        stereo[2 * n] = mono[n];
        stereo[2 * n + 1] = -mono[n] * 0.5f;
    }
    ASSERT_TRUE(dsp.prepare(44100, 2, 1));
    dsp.configure(Derive(p, 44100));
    std::vector<float> narrow(3000);
    dsp.process(stereo.data(), narrow.data(), 3000);
    EXPECT_EQ(narrow, monoOut);
}

TEST(VocoderDerive, WordsAreClampedAndMapped) {
    VocoderProgram p = factory();
    p.gain = std::nanf("");
    p.dryLevel = 7.0f;
    p.carrierLevel = -1.0f;
    p.carrierFrequency = 1.0f;
    p.carrierShape = 9;
    p.bandLevel[3] = std::nanf("");
    const VocoderSettings s = Derive(p, 0.0);
    EXPECT_EQ(s.sampleRateHz, 44100.0);
    const double g = std::pow(10.0, 0.05 * -15.0); // NaN gain: 0, -15 dB
    EXPECT_DOUBLE_EQ(s.dryFactor, g);
    EXPECT_EQ(s.carrierFactor, 0.0);
    EXPECT_DOUBLE_EQ(s.vocodedFactor, 10 * g);
    EXPECT_DOUBLE_EQ(s.unvoicedFactor, 0.5 * g);
    EXPECT_EQ(s.shape, 2);
    EXPECT_EQ(s.bandLevel[3], 0.0);
    EXPECT_DOUBLE_EQ(s.phaseStep, 800.0 / 44100);
}

} // namespace
