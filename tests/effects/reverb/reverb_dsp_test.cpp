// The reverb's derive step and block routine against references computed here: line sizes and
// delays at every rate, early reflections through the output filter's closed-form coefficient,
// the cross-feed structure, Schroeder decay times, the dry path, block partitioning, the
// stability of the low rates, and a naive double-precision model of whole programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "reverb_derive.h"
#include "reverb_dsp.h"
#include "signals.h"

namespace {

using testkit::noise;

using testkit::kPi;

// Gain 0 dB, all wet, "Room 1", 1000 ms, everything else at half.
ReverbProgram wetProgram(int type = 1) {
    // The fields, as the model further down reads them, are gain, mix, type, time, diffusion,
    // color and damp, then one more word. Gain 0.5 gives g = 10^((0.5 - 0.5) * 30 / 20) = 1. The
    // time maps to 100 + 4900 * 900/4900 = 1000 ms.
    return ReverbProgram{0.5f, 1.0f, type, 900.0f / 4900.0f, 0.5f, 0.5f, 0.5f, 1};
}

// Runs one fresh ReverbDsp over an interleaved buffer of inCh channels. The input goes in pieces
// of at most block frames, and then tailFrames more are processed with a null input. The result is
// (frames + tailFrames) * outCh interleaved samples, zero-filled before processing.
std::vector<float> run(const ReverbProgram& p, double fs, int inCh, int outCh, const std::vector<float>& in,
                       int block = 4096, int tailFrames = 0) {
    ReverbDsp dsp;
    EXPECT_TRUE(dsp.prepare(fs, inCh, outCh));
    dsp.configure(Derive(p, fs));
    const int frames = static_cast<int>(in.size()) / inCh;
    std::vector<float> out(static_cast<size_t>(frames + tailFrames) * outCh);
    for (int done = 0; done < frames; done += block)
        dsp.process(in.data() + done * inCh, out.data() + done * outCh, std::min(block, frames - done));
    // A null input pointer is how the tail is asked for; each tail block writes after the input's
    // frames.
    for (int done = 0; done < tailFrames; done += block)
        dsp.process(nullptr, out.data() + (frames + done) * outCh, std::min(block, tailFrames - done));
    return out;
}

int crossFeedFrames(double fs) {
    // The cross-feed line holds 2 ms rounded up: at 44100 Hz, ceil(88.2) = 89 frames. The lag seen
    // on the output is one less, 88 frames.
    return static_cast<int>(std::ceil(0.002 * fs));
}

// First coefficient of the high shelf G (s^2 + sqrt2 s + 1) / (A s^2 + sqrt(2A) s + 1).
double shelfB0(double f, double fs, double g, double a) {
    // The corner is held below fs / 2.1 so tan stays finite and positive: at 8000 Hz a 5500 Hz
    // corner becomes 3809.5 Hz. Only b0 is returned, since b0 alone reaches the output on the
    // first frame of an impulse.
    const double k = std::tan(kPi * std::min(f, fs / 2.1) / fs);
    return g * (1.0 + std::sqrt(2.0) * k + k * k) / (a + std::sqrt(2.0 * a) * k + k * k);
}

// A double-precision biquad section for band-limiting a response in the test.
struct Section {
    // The recurrence subtracts a1 and a2, so these are stored with the cookbook's sign.
    // Model::Biquad below adds them instead and stores them negated. Each copy of a Section starts
    // with zero state.
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};
// Constant 0 dB peak band-pass: alpha = sin(w) / 2q, with every coefficient divided by a0 = 1 +
// alpha.
Section bandpass(double f, double q, double fs) {
    const double w = 2 * kPi * f / fs, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    return {alpha / a0, 0, -alpha / a0, -2 * std::cos(w) / a0, (1 - alpha) / a0};
}
// Second-order Butterworth high-pass, Q = 1/sqrt2, so alpha = sin(w) / sqrt2.
Section highpass(double f, double fs) {
    const double w = 2 * kPi * f / fs, alpha = std::sin(w) / std::sqrt(2.0), a0 = 1 + alpha, c = std::cos(w);
    return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// Decay time from the Schroeder backward integral, its fall from -5 to -25 dB times three.
double schroederT60Ms(const std::vector<double>& h, double fs) {
    // e[n] is the energy from frame n to the end. The extra zero element at e[h.size()] starts the
    // backward sum.
    std::vector<double> e(h.size() + 1, 0.0);
    for (size_t n = h.size(); n-- > 0;)
        e[n] = e[n + 1] + h[n] * h[n];
    // -1 means not yet crossed; only the first frame at or below each level is kept.
    int t5 = -1, t25 = -1;
    for (size_t n = 0; n < h.size(); ++n) {
        const double db = 10 * std::log10(e[n] / e[0]);
        if (t5 < 0 && db <= -5) t5 = static_cast<int>(n);
        if (t25 < 0 && db <= -25) t25 = static_cast<int>(n);
    }
    // A 20 dB fall scaled to 60 dB. Frames 4410 to 17640 at 44100 Hz are 300 ms, which gives 900
    // ms.
    return 3.0 * (t25 - t5) / fs * 1000.0;
}

// Mono in, mono out, one unit impulse. The filter is taken by value, so its state starts at zero
// for each response and ends up in double precision.
std::vector<double> impulseResponse(const ReverbProgram& p, double fs, int frames, Section filter) {
    std::vector<float> x(frames, 0.0f);
    x[0] = 1.0f;
    const std::vector<float> y = run(p, fs, 1, 1, x);
    std::vector<double> h(frames);
    for (int n = 0; n < frames; ++n)
        h[n] = filter(y[n]);
    return h;
}

// From telephone rates up to 384 kHz, so rounding of every ms-to-frame conversion is exercised at
// both extremes.
const double kRates[] = {8000, 11025, 22050, 44100, 48000, 96000, 192000, 384000};

} // namespace

TEST(ReverbDerive, LinesDelaysAndTailScaleWithTheRate) {
    for (double fs : kRates) {
        const ReverbSettings s0 = Derive(wetProgram(), fs);
        // Line lengths round up: 100 ms early, 200 ms comb, 5.5 ms diffuser, 2 ms cross-feed. Tap
        // and comb delays truncate instead, and each must stay below its line.
        EXPECT_EQ(s0.lines.early, static_cast<int>(std::ceil(0.1 * fs))) << "case fs " << fs;
        EXPECT_EQ(s0.lines.comb, static_cast<int>(std::ceil(0.2 * fs))) << "case fs " << fs;
        EXPECT_EQ(s0.lines.diffuser, static_cast<int>(std::ceil(0.0055 * fs))) << "case fs " << fs;
        EXPECT_EQ(s0.lines.crossFeed, crossFeedFrames(fs)) << "case fs " << fs;
        for (int type = 0; type < reverb::kRoomTypes; ++type) {
            const ReverbSettings s = Derive(wetProgram(type), fs);
            const reverb::RoomType& room = reverb::kRoomTypeTable[type];
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 8; ++i) {
                    // Taps 0-7 of a room are the left side and 8-15 the right.
                    const int d = static_cast<int>(std::trunc(fs * room.taps[8 * j + i].ms / 1000.0));
                    EXPECT_EQ(s.taps[j][i].delay, d) << "case fs " << fs << " type " << type << " tap " << i;
                    EXPECT_LT(d, s.lines.early);
                }
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(s.combDelay[k], static_cast<int>(std::trunc(fs * room.combMs[k] / 1000.0)));
                EXPECT_LT(s.combDelay[k], s.lines.comb) << "case fs " << fs << " type " << type;
            }
        }
    }
    // The reverb time is the single-precision 100 + 4900 x: 500 ms exactly, 22050 tail frames.
    EXPECT_EQ(reverb::TimeMs(0.08163265f), 500.0f);
    // 100 + 4900 * 0.08163265f is exactly 500.0f in single precision, so the tail is 44100 * 0.5 =
    // 22050 frames with no rounding slack.
    ReverbProgram drum = wetProgram();
    drum.time = 0.08163265f;
    EXPECT_EQ(Derive(drum, 44100).tailFrames, 22050);
    // Hostile words derive the clamped program.
    const ReverbProgram hostile{NAN, INFINITY, 1000, -INFINITY, NAN, 2.0f, -1.0f, 0xFFFFFFFF};
    // Each hostile word paired with the value it must clamp to: NaN gain to 0, infinite mix to 1,
    // type 1000 to 5, -inf time to 0, NaN diffusion to 0, color 2 to 1, damp -1 to 0, and the
    // all-ones last word to 1.
    const ReverbProgram clamped{0.0f, 1.0f, 5, 0.0f, 0.0f, 1.0f, 0.0f, 1};
    const ReverbSettings a = Derive(hostile, 44100), b = Derive(clamped, 44100);
    // These four outputs between them depend on time, type, color, damp, diffusion, gain and mix.
    EXPECT_EQ(a.tailFrames, b.tailFrames);
    EXPECT_EQ(a.combDelay[3], b.combDelay[3]);
    EXPECT_EQ(a.treble[3].b0, b.treble[3].b0);
    EXPECT_EQ(a.feed.b0, b.feed.b0);
}

TEST(ReverbDsp, EarlyReflectionsArriveAtTheirTaps) {
    for (double fs : {8000.0, 44100.0, 96000.0, 384000.0}) {
        const ReverbProgram p = wetProgram(1);
        // With D = C = 0.5 the output shelf's corner is 6000 - 3000 D + 2000 C = 5500 Hz. Its A is
        // 1 / (0.9 - 0.8 D) = 2, and its gain is wet = 1.
        const double b0 = shelfB0(6000 - 1500 + 1000, fs, 1.0, 1.0 / (0.9 - 0.4));
        // "Room 1"'s first left and right taps. At 44100 Hz: trunc(78.498) = 78 and trunc(145.53)
        // = 145 frames.
        const int left = static_cast<int>(std::trunc(fs * 1.78 / 1000));
        const int right = static_cast<int>(std::trunc(fs * 3.3 / 1000));
        // Just long enough to hold the right tap's frame.
        const int frames = right + 2;
        std::vector<float> x(2 * frames, 0.0f);
        x[0] = x[1] = 1.0f;
        // A 37-frame block puts the reflections in later calls than the click, so the early line
        // must carry across block boundaries.
        const std::vector<float> y = run(p, fs, 2, 2, x, 37);
        for (int n = 0; n < left; ++n)
            ASSERT_EQ(y[2 * n], 0.0f) << "case fs " << fs << " frame " << n;
        for (int n = 0; n < right; ++n)
            ASSERT_EQ(y[2 * n + 1], 0.0f) << "case fs " << fs << " frame " << n;
        // At the tap's frame the combs and the cross-feed have not yet produced anything. The
        // sample is the tap gain times the output shelf's b0, computed from the float gain widened
        // to double.
        EXPECT_FLOAT_EQ(y[2 * left], static_cast<float>(static_cast<double>(-0.42f) * b0))
            << "case fs " << fs;
        EXPECT_FLOAT_EQ(y[2 * right + 1], static_cast<float>(static_cast<double>(0.37f) * b0))
            << "case fs " << fs;

        // A click on the left alone: the right side hears it first through the cross-feed or
        // its own combs, whichever is shorter.
        const ReverbSettings s = Derive(p, fs);
        // A left-only click reaches the combs through the summed feed. The right side then hears
        // it through combs 2 or 3 (the right pair in stereo), or through the cross-feed from the
        // left output one lag later.
        const int first = left + std::min(crossFeedFrames(fs) - 1, std::min(s.combDelay[2], s.combDelay[3]));
        std::vector<float> xl(2 * (first + 2), 0.0f);
        xl[0] = 1.0f;
        const std::vector<float> yl = run(p, fs, 2, 2, xl, 4096);
        for (int n = 0; n < first; ++n)
            ASSERT_EQ(yl[2 * n + 1], 0.0f) << "case left only fs " << fs << " frame " << n;
        EXPECT_NE(yl[2 * first + 1], 0.0f) << "case left only fs " << fs;
    }
}

TEST(ReverbDsp, StereoSidesSumToTheMonoOutputPlusItsCrossFeed) {
    struct Case {
        double fs;
        int type;
    } cases[] = {{44100, 3}, {8000, 5}, {96000, 0}};
    for (const Case& c : cases) {
        const ReverbProgram p = wetProgram(c.type);
        const int frames = static_cast<int>(0.4 * c.fs);
        const std::vector<float> x = noise(frames, 3);
        const std::vector<float> st = run(p, c.fs, 1, 2, x);
        const std::vector<float> mono = run(p, c.fs, 1, 1, x);
        // The stereo output filter is linear in the taps and both diffusers share their
        // coefficients. So left + right equals the mono output, plus each side's cross-feed, which
        // together is the mono output delayed by lag.
        const int lag = crossFeedFrames(c.fs) - 1;
        double worst = 0.0, peak = 0.0;
        for (int n = 0; n < frames; ++n) {
            const double m = mono[n] + (n >= lag ? mono[n - lag] : 0.0);
            worst = std::max(worst, std::fabs(st[2 * n] + st[2 * n + 1] - m));
            peak = std::max(peak, std::fabs(m));
        }
        EXPECT_GT(peak, 0.01) << "case fs " << c.fs;
        // The identity holds exactly only in real arithmetic; float rounding must stay below 1e-5
        // of the peak.
        EXPECT_LT(worst, 1e-5 * peak) << "case fs " << c.fs << " type " << c.type;
    }
}

TEST(ReverbDsp, SchroederDecayFollowsTheReverbTime) {
    const double fs = 44100;
    for (double ms : {500.0, 1000.0, 3000.0}) {
        ReverbProgram p = wetProgram(3);
        // Inverts T = 100 + 4900 x: 500 ms gives 400/4900.
        p.time = static_cast<float>((ms - 100) / 4900);
        // Long enough for the energy to fall past -25 dB: 1.6 times the decay time plus 300 ms.
        const int frames = static_cast<int>(fs * (1.6 * ms / 1000 + 0.3));
        // The 700 Hz band-pass measures a middle band, clear of the bass shelf near 50 Hz and the
        // treble shelf at 5500 Hz.
        const double t60 = schroederT60Ms(impulseResponse(p, fs, frames, bandpass(700, 1.4, fs)), fs);
        EXPECT_NEAR(t60, ms, 0.2 * ms) << "case " << ms << " ms";
    }
    // Damping shortens the band above 6 kHz.
    double high[2];
    for (int damp = 0; damp < 2; ++damp) {
        ReverbProgram p = wetProgram(3);
        p.damp = static_cast<float>(damp);
        // Two seconds at damp 0 and at damp 1, measured only above 6 kHz.
        high[damp] = schroederT60Ms(impulseResponse(p, fs, static_cast<int>(fs * 2), highpass(6000, fs)), fs);
    }
    EXPECT_LT(high[1], 0.8 * high[0]) << "Damp 0: " << high[0] << " ms, Damp 1: " << high[1] << " ms";
}

TEST(ReverbDsp, MixZeroIsGainTimesInputAndMixOneHasNoDryPart) {
    for (float gain : {0.0f, 0.3f, 0.5f, 1.0f}) {
        ReverbProgram p = wetProgram(4);
        p.gain = gain;
        p.mix = 0.0f;
        const std::vector<float> x = noise(2 * 20000, 5);
        const std::vector<float> y = run(p, 44100, 2, 2, x, 37, 3000);
        // Gain maps to ±15 dB: 0.3 gives -6 dB, about 0.501; 1.0 gives about 5.62.
        const double g = std::pow(10.0, (gain - 0.5) * 30.0 / 20.0);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(y[i], static_cast<float>(g * x[i])) << "case gain " << gain << " sample " << i;
        // The 3000 tail frames carry no dry signal and no wet one.
        for (size_t i = x.size(); i < y.size(); ++i)
            ASSERT_EQ(y[i], 0.0f) << "case gain " << gain << " tail sample " << i;
    }
    // All wet: nothing before the first reflection of "Hall 2" (9.56 ms left, 34.76 ms right).
    const std::vector<float> x = noise(2 * 2000, 6);
    const std::vector<float> y = run(wetProgram(5), 44100, 2, 2, x);
    // trunc(44100 * 9.56 / 1000) = 421 frames; only the left channel is checked here.
    for (int n = 0; n < static_cast<int>(44100 * 9.56 / 1000); ++n)
        ASSERT_EQ(y[2 * n], 0.0f) << "frame " << n;
}

TEST(ReverbDsp, BlockSizesAgreeBitForBit) {
    ReverbProgram p = wetProgram(5);
    p.mix = 0.5f;
    p.time = 0.6f;
    const std::vector<float> x = noise(2 * 30000, 9);
    for (int outCh : {1, 2}) {
        const std::vector<float> ref = run(p, 48000, 2, outCh, x, 4096, 5000);
        // Blocks of 1 and 37 against 4096, with both mono and stereo output. Any state kept per
        // block instead of per frame would differ here.
        for (int block : {1, 37}) {
            const std::vector<float> y = run(p, 48000, 2, outCh, x, block, 5000);
            ASSERT_EQ(y, ref) << "case block " << block << " out " << outCh;
        }
    }
}

// The x86-64 baseline kernel and the AVX2 one (where the processor has it) give the same output,
// in every channel layout, at a rate whose comb delays are shorter than a run, across blocks that
// leave frames outside the four-frame steps, and across the output widened while streaming.
TEST(ReverbDsp, BaselineKernelAgreesBitForBit) {
    struct Case {
        double fs;
        int inCh, outCh, block;
        bool widen; // mono output for the first half, then stereo
    } cases[] = {
        {48000, 2, 2, 4096, false}, {48000, 1, 2, 37, false}, {48000, 2, 1, 4096, false},
        {48000, 1, 1, 37, false},   {8000, 2, 2, 301, false}, {44100, 1, 1, 509, true},
    };
    ReverbProgram p = wetProgram(5);
    p.mix = 0.5f;
    p.time = 0.6f;
    for (const Case& c : cases) {
        const int frames = 20000, tail = 5000;
        const std::vector<float> x = noise(c.inCh * frames, 5);
        std::vector<float> y[2];
        for (int width = 0; width < 2; ++width) {
            ReverbDsp dsp;
            // Index 0 runs whatever kernel the machine allows, index 1 the baseline. The two
            // concatenated outputs are compared.
            if (width == 1) dsp.limitSimd(SimdLevel::Baseline);
            ASSERT_TRUE(dsp.prepare(c.fs, c.inCh, c.outCh));
            dsp.configure(Derive(p, c.fs));
            auto block = [&](const float* in, int n) {
                // Sized from outChannels() at each call, so blocks after widening hold two samples
                // per frame.
                std::vector<float> out(static_cast<size_t>(n) * dsp.outChannels());
                dsp.process(in, out.data(), n);
                y[width].insert(y[width].end(), out.begin(), out.end());
            };
            for (int done = 0; done < frames; done += c.block) {
                // With block 509 the switch happens at the first block at or after frame 10000,
                // which is frame 10180.
                if (c.widen && done >= frames / 2) dsp.setOutChannels(2);
                block(x.data() + done * c.inCh, std::min(c.block, frames - done));
            }
            for (int done = 0; done < tail; done += c.block)
                block(nullptr, std::min(c.block, tail - done));
        }
        EXPECT_EQ(y[0], y[1]) << "case fs " << c.fs << " in " << c.inCh << " out " << c.outCh << " block "
                              << c.block;
    }
}

TEST(ReverbDsp, LowRatesStayFiniteAndDecay) {
    struct Case {
        double fs;
        float diffusion, color;
    } cases[] = {{8000, 0.5f, 0.5f}, {11025, 0.5f, 0.5f}, {8000, 0.0f, 1.0f}, {11025, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        // Mix 0.5 and 1000 ms. Color 1 puts the output shelf's 8000 Hz corner and the treble
        // shelf's 8000 Hz corner above fs / 2.1, so the clamp is exercised.
        ReverbProgram p{0.5f, 0.5f, 3, 0.18367347f, c.diffusion, c.color, 0.5f, 1};
        const int frames = static_cast<int>(10 * c.fs);
        const int tail = static_cast<int>(c.fs); // the 1000 ms tail
        const std::vector<float> x = noise(2 * frames, 11);
        const std::vector<float> y = run(p, c.fs, 2, 2, x, 512, tail);
        double loud = 0.0, last = 0.0;
        for (size_t i = 0; i < y.size(); ++i) {
            ASSERT_TRUE(std::isfinite(y[i])) << "case fs " << c.fs << " sample " << i;
            if (i < x.size()) loud = std::max(loud, static_cast<double>(std::fabs(y[i])));
            // The last 0.1 s of the one-second tail, both channels.
            if (i >= y.size() - static_cast<size_t>(c.fs / 10) * 2)
                last = std::max(last, static_cast<double>(std::fabs(y[i])));
        }
        EXPECT_GT(loud, 0.1) << "case fs " << c.fs;
        // A decaying tail ends below 1% of the loudest sample heard while the input played.
        EXPECT_LT(last, 0.01 * loud) << "case fs " << c.fs << " color " << c.color;
    }
}

namespace {

// The whole reverb as a naive double-precision model: every signal a full-length array indexed
// by frame, every coefficient from the formulas here.
struct Model {
    struct Biquad {
        double b0, b1, b2, a1, a2;
        std::vector<double> run(const std::vector<double>& x) const {
            std::vector<double> y(x.size());
            for (size_t n = 0; n < x.size(); ++n) {
                auto at = [](const std::vector<double>& v, size_t n, size_t back) {
                    return n >= back ? v[n - back] : 0.0;
                };
                y[n] = b0 * x[n] + b1 * at(x, n, 1) + b2 * at(x, n, 2) + a1 * at(y, n, 1) + a2 * at(y, n, 2);
            }
            return y;
        }
    };
    static Biquad highShelf(double f, double fs, double g, double a) {
        const double k = std::tan(kPi * std::min(f, fs / 2.1) / fs), r = std::sqrt(2.0) * k,
                     ra = std::sqrt(2 * a) * k;
        const double n = 1 / (a + ra + k * k);
        return {g * (1 + r + k * k) * n, 2 * g * (k * k - 1) * n, g * (1 - r + k * k) * n,
                2 * (a - k * k) * n, -(a - ra + k * k) * n};
    }
    static Biquad lowShelf(double f, double fs, double a) {
        const double k = std::tan(kPi * std::min(f, fs / 2.1) / fs), r = std::sqrt(2.0) * k,
                     ra = std::sqrt(2 * a) * k;
        const double n = 1 / (1 + ra + a * k * k);
        return {(1 + r + k * k) * n, 2 * (k * k - 1) * n, (1 - r + k * k) * n, 2 * (1 - a * k * k) * n,
                -(1 - ra + a * k * k) * n};
    }

    static std::vector<double> run(const ReverbProgram& p, double fs, int outCh,
                                   const std::vector<float>& in) {
        const size_t frames = in.size() / 2;
        const reverb::RoomType& room = reverb::kRoomTypeTable[p.type];
        // Dry and wet are both scaled by the same gain g, split by mix.
        const double g = std::pow(10.0, (p.gain - 0.5) * 30 / 20), wet = g * p.mix, dry = g * (1 - p.mix);
        // T is computed in float before widening, matching the reverb's single-precision time.
        const double D = p.diffusion, C = p.color, P = p.damp, T = 100.0f + 4900.0f * p.time;
        // One corner shared by the feed shelf and the output shelf.
        const double f1 = 6000 - 3000 * D + 2000 * C;
        std::vector<double> x[2], e[2];
        for (int j = 0; j < 2; ++j) {
            x[j].resize(frames);
            e[j].assign(frames, 0.0);
            for (size_t n = 0; n < frames; ++n)
                x[j][n] = in[2 * n + j];
            for (int i = 0; i < 8; ++i) {
                // Tap delays truncate, as Derive must.
                const size_t d = static_cast<size_t>(fs * room.taps[8 * j + i].ms / 1000);
                for (size_t n = d; n < frames; ++n)
                    e[j][n] += static_cast<double>(room.taps[8 * j + i].gain) * x[j][n - d];
            }
        }
        // Both sides' early taps are summed into one feed for all four combs.
        std::vector<double> u(frames);
        for (size_t n = 0; n < frames; ++n)
            u[n] = e[0][n] + e[1][n];
        // The feed shelf carries 0.3 of the wet gain, with A = 1 / (0.4 - 0.1 D + 0.5 C).
        const std::vector<double> feed = highShelf(f1, fs, 0.3 * wet, 1 / (0.4 - 0.1 * D + 0.5 * C)).run(u);
        std::vector<double> sum[2] = {std::vector<double>(frames, 0.0), std::vector<double>(frames, 0.0)};
        for (int k = 0; k < 4; ++k) {
            const double m = room.combMs[k];
            const size_t d = static_cast<size_t>(fs * m / 1000);
            const Biquad bass = lowShelf(70 - 40 * C, fs, 1 / std::pow(0.7 - 0.4 * P, m / 60));
            // Each pass of a comb scales by 10^(-3m/T), so T/m passes fall 60 dB: m = 30 ms at T =
            // 1000 gives about 0.813 per pass. Odd combs are inverted, and damp raises the
            // shelves' A.
            const Biquad treble =
                highShelf(3000 + 5000 * C, fs, (k % 2 ? -1 : 1) * std::pow(10.0, -3 * m / T),
                          1 / std::pow(0.9 - 0.8 * P, m / 60));
            // The loop sample by sample: line[n] = feed[n] + t[n], read d frames later.
            std::vector<double> line(frames), r(frames), b(frames), t(frames);
            for (size_t n = 0; n < frames; ++n) {
                auto at = [n](const std::vector<double>& v, size_t back) {
                    return n >= back ? v[n - back] : 0.0;
                };
                // The value that entered the line d frames ago; zero before the line has filled.
                r[n] = at(line, d);
                b[n] = bass.b0 * r[n] + bass.b1 * at(r, 1) + bass.b2 * at(r, 2) + bass.a1 * at(b, 1) +
                       bass.a2 * at(b, 2);
                t[n] = treble.b0 * b[n] + treble.b1 * at(b, 1) + treble.b2 * at(b, 2) + treble.a1 * at(t, 1) +
                       treble.a2 * at(t, 2);
                line[n] = feed[n] + t[n];
                // In stereo combs 0 and 1 feed the left diffuser and 2 and 3 the right; in mono
                // all four feed one.
                sum[outCh == 2 && k >= 2 ? 1 : 0][n] += t[n];
            }
        }
        // A mono output runs the summed taps of both sides through the output shelf.
        if (outCh == 1) e[0] = u;
        // Allpass diffuser: z is its state ld frames back. The output adds (1 - c^2) z - c x, with
        // c from 0.2 up to 0.7 as diffusion rises.
        const double c = 0.2 + 0.5 * D;
        const size_t ld = static_cast<size_t>(std::ceil(0.0055 * fs)), lag = crossFeedFrames(fs) - 1;
        const Biquad output = highShelf(f1, fs, wet, 1 / (0.9 - 0.8 * D));
        std::vector<double> s[2];
        for (int ch = 0; ch < outCh; ++ch) {
            std::vector<double> w(frames);
            s[ch] = output.run(e[ch]);
            for (size_t n = 0; n < frames; ++n) {
                const double z = n >= ld ? w[n - ld] : 0.0;
                w[n] = sum[ch][n] + c * z;
                s[ch][n] += (1 - c * c) * z - c * sum[ch][n];
            }
        }
        std::vector<double> y(frames * outCh);
        for (size_t n = 0; n < frames; ++n)
            for (int ch = 0; ch < outCh; ++ch) {
                // Each side hears the other's wet signal lag frames later; a mono output has no
                // cross term.
                const double cross = outCh == 2 && n >= lag ? s[1 - ch][n - lag] : 0.0;
                y[n * outCh + ch] = dry * x[ch][n] + s[ch][n] + cross;
            }
        return y;
    }
};

} // namespace

TEST(ReverbDsp, WholeProgramsMatchANaiveDoubleModel) {
    struct Case {
        const char* name;
        double fs;
        int outCh;
        ReverbProgram p;
    } cases[] = {
        {"default, mono", 44100, 1, {0.5f, 0.5f, 3, 0.18367347f, 0.5f, 0.5f, 0.5f, 0}},
        {"cathedral, stereo", 44100, 2, {0.5f, 0.5f, 5, 0.59183675f, 0.9f, 0.6f, 0.7f, 1}},
        {"room 1 hot, stereo", 48000, 2, {0.8f, 0.7f, 1, 0.3f, 0.1f, 0.9f, 0.2f, 1}},
        {"plate at 8 kHz, stereo", 8000, 2, {0.5f, 1.0f, 0, 0.4f, 0.0f, 1.0f, 0.0f, 1}},
        {"hall 1 at 11025 Hz, mono", 11025, 1, {0.3f, 0.9f, 4, 0.2f, 0.6f, 0.8f, 1.0f, 0}},
    };
    for (const Case& c : cases) {
        // Half a second of stereo noise; the outCh in each case chooses mono or stereo output.
        const int frames = static_cast<int>(0.5 * c.fs);
        const std::vector<float> x = noise(2 * frames, 17);
        // 1000-frame blocks, so the comparison also spans block boundaries.
        const std::vector<float> y = run(c.p, c.fs, 2, c.outCh, x, 1000);
        const std::vector<double> ref = Model::run(c.p, c.fs, c.outCh, x);
        double peak = 0.0, worst = 0.0;
        for (size_t i = 0; i < ref.size(); ++i) {
            peak = std::max(peak, std::fabs(ref[i]));
            worst = std::max(worst, std::fabs(y[i] - ref[i]));
        }
        EXPECT_GT(peak, 0.05) << "case " << c.name;
        // Float processing may drift from the double model by at most 1e-4 of the model's peak
        // over the whole run.
        EXPECT_LT(worst, 1e-4 * peak) << "case " << c.name;
    }
}
