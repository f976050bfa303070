// The multi-tap delay's derive step and block routine against references computed here: impulse
// positions, gains and pan factors of the taps, the dry path, the feed filters against their
// prewarped analog prototypes, widening while streaming, block partitioning, and a naive
// double-precision model of a whole program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "multitap_derive.h"
#include "multitap_dsp.h"
#include "signals.h"

namespace {

using testkit::noise;

using testkit::kPi;

// 0 dB, all wet, filters off, one tap at 0.1 s, every tap at full level and centred.
MultiTapProgram wetProgram() {
    MultiTapProgram p{};
    for (int c = 0; c < 2; ++c) {
        // With gain word 0.5, refGain gives 10^0 = 1, so both channels start at unity gain and the
        // other tests' expected values need no gain factor.
        p.gain[c] = 0.5f;
        p.mix[c] = 1.0f;
    }
    // taps holds the index of the last active tap, as the loops `t <= p.taps` show, so 0 means one
    // tap is heard and 7 means all eight.
    p.taps = 0;
    for (int t = 0; t < kMultiTapTaps; ++t) {
        // Tap words 0.1, 0.2, ... 0.8 all differ, so a test that activates more taps gets distinct
        // delays without further setup.
        p.tapTime[t] = 0.1f * (t + 1);
        p.tapLevel[t] = 1.0f;
        p.tapPan[t] = 0.5f;
    }
    p.tempo = 120.0f;
    // Word 0.5 gives a high-pass corner of 50 × 16^0.5 = 200 Hz, and word 0.6666667 a low-pass
    // corner of 8^0.6667 × 1000 ≈ 4000 Hz (see the feed-filter test); both matter only when a mode
    // is set.
    p.highpass = 0.5f;
    p.lowpass = 0.6666667f;
    return p;
}

// Prepares, configures from Derive, then streams the interleaved input in chunks of `block` frames
// with the last chunk shorter; e.g. 10000 frames at 4096 go as 4096, 4096 and 1808. The frame
// count is in.size() / inCh, truncated.
std::vector<float> run(const MultiTapProgram& p, double fs, int inCh, int outCh, const std::vector<float>& in,
                       int block = 4096) {
    MultiTapDsp dsp;
    // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that yields a
    // value; a failed prepare is recorded and the run goes on.
    EXPECT_TRUE(dsp.prepare(fs, inCh, outCh));
    dsp.configure(Derive(p, fs));
    const int frames = static_cast<int>(in.size()) / inCh;
    std::vector<float> out(static_cast<size_t>(frames) * outCh);
    // Offsets are in samples: `done` frames times the channel count of each side, so input and
    // output can have different widths.
    for (int done = 0; done < frames; done += block)
        dsp.process(in.data() + done * inCh, out.data() + done * outCh, std::min(block, frames - done));
    return out;
}

// The tap delay from the mapping: ms = max(1000 w, 0.1) as a 32-bit float, trunc(fs ms / 1000),
// at most fs - 1.
int refTapFrames(float word, double fs) {
    // Kept as a float product like the mapping: 0.7f × 1000 rounds to exactly 700, giving
    // trunc(30870.0) = 30870, whereas 0.7f taken directly in double is 0.69999998 and gives
    // 30869.99... → 30869.
    float ms = word * 1000.0f;
    // The 0.1 ms floor: at 44.1 kHz it yields trunc(4.41) = 4 frames, and at 8 kHz trunc(0.8) = 0,
    // so the tap reads the current frame.
    if (ms < 0.1f) ms = 0.1f;
    // The cap keeps the delay below one second of line: word 1.0 at 44.1 kHz would be 44100 and
    // becomes 44099. floor(fs) keeps the cap whole for a fractional rate.
    return static_cast<int>(std::min(std::trunc(fs * ms * 0.001), std::floor(fs) - 1));
}

double refGain(float word) {
    // ±15 dB around word 0.5: word 0 gives -15 dB, word 1 gives +15 dB, and word 0.6 gives +3 dB,
    // about 1.4125.
    return std::pow(10.0, (word - 0.5) * 30.0 / 20.0);
}

// Pan factor of channel c: sin(pi/2 pan) sqrt2 on the left, cos on the right.
double refPan(float pan, int c) {
    // A centred pan of 0.5 gives sin(π/4)·√2 = cos(π/4)·√2 = 1 on both sides. Pan 1 sends √2 left
    // and 0 right, and pan 0 the reverse.
    return (c == 0 ? std::sin(kPi / 2 * pan) : std::cos(kPi / 2 * pan)) * std::sqrt(2.0);
}

} // namespace

TEST(MultiTapDsp, TapDelaysFollowTheRate) {
    struct Case {
        float word;
        double fs;
        int frames;
    } cases[] = {
        {0.7f, 44100, 30870}, // 700 ms as the 32-bit float, not 30869
        {1.0f, 44100, 44099}, // the longest usable delay
        {0.0f, 44100, 4},     // the 0.1 ms floor
        {0.0f, 8000, 0},      // below one frame: this frame's sample
        {0.5f, 96000, 48000},
    };
    for (const Case& c : cases) {
        MultiTapProgram p = wetProgram();
        // Tap 3 lies beyond taps = 0 yet its frames are checked, so Derive computes tapFrames for
        // inactive taps as well.
        p.tapTime[3] = c.word;
        EXPECT_EQ(Derive(p, c.fs).tapFrames[3], c.frames) << c.word << " at " << c.fs;
        // Checking the reference against the table too keeps refTapFrames, which the other tests
        // rely on, tied to the same numbers.
        EXPECT_EQ(refTapFrames(c.word, c.fs), c.frames);
    }
}

TEST(MultiTapDsp, ImpulseGivesTheDryPathAndEachActiveTap) {
    struct Case {
        const char* name;
        double fs;
        int inCh, outCh;
    } cases[] = {
        {"mono 44.1 kHz", 44100, 1, 1},    {"mono to stereo 8 kHz", 8000, 1, 2},
        {"stereo 22.05 kHz", 22050, 2, 2}, {"stereo 96 kHz", 96000, 2, 2},
        {"mono 11.025 kHz", 11025, 1, 1},
    };
    for (const Case& c : cases) {
        MultiTapProgram p = wetProgram();
        p.gain[0] = 0.6f; // +3 dB
        p.gain[1] = 0.4f;
        p.mix[0] = 0.7f;
        p.mix[1] = 0.25f;
        // Taps 0 to 4. Two of them (2 and 3) share 0.3 s, and tap 0 at word 0 falls on frame 0 at
        // 8 kHz together with the dry path, so the reference must add rather than assign.
        p.taps = 4; // five taps heard
        const float times[kMultiTapTaps] = {0.0f, 1.0f, 0.3f, 0.3f, 0.55f, 0.2f, 0.4f, 0.6f};
        const float levels[kMultiTapTaps] = {0.9f, 0.5f, 0.25f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f};
        const float pans[kMultiTapTaps] = {0.5f, 1.0f, 0.0f, 0.2f, 0.85f, 0.5f, 0.5f, 0.5f};
        std::copy(times, times + 8, p.tapTime);
        std::copy(levels, levels + 8, p.tapLevel);
        std::copy(pans, pans + 8, p.tapPan);
        // One second plus a margin, so the tap at word 1.0 (fs - 1 frames) lands inside the
        // buffer.
        const int frames = static_cast<int>(c.fs) + 16;
        std::vector<float> x(static_cast<size_t>(frames) * c.inCh, 0.0f);
        // A unit impulse on every input channel at frame 0 only.
        for (int ch = 0; ch < c.inCh; ++ch)
            x[ch] = 1.0f;
        const std::vector<float> y = run(p, c.fs, c.inCh, c.outCh, x, 4096);
        for (int ch = 0; ch < c.outCh; ++ch) {
            std::vector<double> ref(frames, 0.0);
            const double g = refGain(p.gain[ch]);
            // The dry part of the impulse: gain times (1 - mix) at frame 0, with no pan factor.
            ref[0] += g * (1.0 - p.mix[ch]);
            for (int t = 0; t <= p.taps; ++t) {
                // A mono output takes no pan factor, so a mono-to-stereo run and a mono run differ
                // only here.
                const double pan = c.outCh == 2 ? refPan(p.tapPan[t], ch) : 1.0;
                // Accumulating with += covers coinciding taps, e.g. both 0.3 s taps land on
                // trunc(0.3 fs), and at 8 kHz tap 0 lands on frame 0 with the dry impulse.
                ref[refTapFrames(p.tapTime[t], c.fs)] += g * p.mix[ch] * p.tapLevel[t] * pan;
            }
            for (int n = 0; n < frames; ++n)
                ASSERT_NEAR(y[static_cast<size_t>(n) * c.outCh + ch], ref[n], 1e-6)
                    << c.name << " channel " << ch << " frame " << n;
        }
    }
}

TEST(MultiTapDsp, MixZeroGivesTheGainTimesTheInput) {
    MultiTapProgram p = wetProgram();
    p.taps = 7;
    // Mix 0 must silence every tap even with all eight active and both filters at 12 dB, leaving
    // only the dry path.
    p.mix[0] = p.mix[1] = 0.0f;
    p.gain[0] = 0.8f;
    p.gain[1] = 0.1f;
    p.hpMode = 2;
    p.lpMode = 2;
    const std::vector<float> x = noise(2 * 20000, 3);
    const std::vector<float> y = run(p, 44100, 2, 2, x);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i] * refGain(p.gain[i % 2]), 1e-6) << i;
}

TEST(MultiTapDsp, WideningWhileStreamingSendsTheTapsUnderWayToBothSides) {
    MultiTapProgram p = wetProgram();
    // Tap 0 at 10 ms is d = 441 frames at 44.1 kHz, longer than the first 100-frame block, so its
    // echo is still in the line when the width changes.
    p.tapTime[0] = 0.01f;
    p.tapPan[0] = 0.75f;
    const double fs = 44100;
    MultiTapDsp dsp;
    ASSERT_TRUE(dsp.prepare(fs, 1, 1));
    dsp.configure(Derive(p, fs));
    const int d = refTapFrames(0.01f, fs);
    std::vector<float> x(100, 0.0f), mono(100);
    x[0] = 1.0f;
    dsp.process(x.data(), mono.data(), 100);
    // Switched to two outputs between process calls, without preparing again.
    dsp.setOutChannels(2);
    std::vector<float> silence(d, 0.0f), stereo(2 * d);
    // The echo is due at overall frame d, i.e. frame d - 100 = 341 of this block. With pan 0.75 it
    // should appear as sin(3π/8)·√2 ≈ 1.307 left and cos(3π/8)·√2 ≈ 0.541 right.
    dsp.process(silence.data(), stereo.data(), d);
    for (int ch = 0; ch < 2; ++ch) {
        for (int n = 0; n < d; ++n) {
            const double expected = n == d - 100 ? refPan(0.75f, ch) : 0.0;
            ASSERT_NEAR(stereo[2 * n + ch], expected, 1e-6) << "channel " << ch << " frame " << n;
        }
    }
}

TEST(MultiTapDsp, FeedFiltersMatchTheirPrewarpedPrototypes) {
    struct Case {
        const char* name;
        int hp, lp;
    } cases[] = {
        {"HP 6 dB", 1, 0},  {"HP 12 dB", 2, 0},   {"LP 6 dB", 0, 1},
        {"LP 12 dB", 0, 2}, {"both 12 dB", 2, 2}, {"HP 6 LP 12", 1, 2},
    };
    const double fs = 44100;
    for (const Case& c : cases) {
        MultiTapProgram p = wetProgram();
        // Mix 0.5 and tap level 0.6 make the tap path 0.5 × 0.6 = tapGain and the dry impulse 0.5,
        // so the two can be told apart.
        p.mix[0] = 0.5f;
        p.tapTime[0] = 0.01f;
        p.tapLevel[0] = 0.6f;
        p.hpMode = c.hp;
        p.lpMode = c.lp;
        const int d = refTapFrames(0.01f, fs);
        const int length = 32768;
        // d leading frames for the delay, then `length` frames of the filtered tap response, which
        // are analysed.
        std::vector<float> x(d + length, 0.0f);
        x[0] = 1.0f;
        const std::vector<float> y = run(p, fs, 1, 1, x);
        const double tapGain = 0.5 * 0.6;
        const double hpCorner = 50.0 * std::pow(16.0, 0.5);
        // Word 0.6666667 taken as the same float the program holds, giving about 4000 Hz; hpCorner
        // from word 0.5 is 200 Hz.
        const double lpCorner = std::pow(8.0, static_cast<double>(0.6666667f)) * 1000.0;
        for (double f : {100.0, 200.0, 400.0, 1000.0, 2000.0, 4000.0, 8000.0}) {
            std::complex<double> sum = 0;
            for (int n = 0; n < length; ++n)
                sum += static_cast<double>(y[d + n]) * std::polar(1.0, -2 * kPi * f / fs * n);
            const double measured = std::abs(sum) / tapGain;
            // The analog prototypes at the prewarped frequency.
            double ref = 1.0;
            if (c.hp) {
                // Bilinear prewarping: w = tan(π f / fs) / tan(π fc / fs). The 6 dB high-pass is
                // w/√(1+w²) and the 12 dB Butterworth is w²/√(1+w⁴).
                const double w = std::tan(kPi * f / fs) / std::tan(kPi * hpCorner / fs);
                ref *= c.hp == 1 ? w / std::sqrt(1 + w * w) : w * w / std::sqrt(1 + w * w * w * w);
            }
            if (c.lp) {
                const double w = std::tan(kPi * f / fs) / std::tan(kPi * lpCorner / fs);
                // The low-pass counterparts, 1/√(1+w²) and 1/√(1+w⁴). With both modes set, the
                // magnitudes multiply.
                ref *= c.lp == 1 ? 1 / std::sqrt(1 + w * w) : 1 / std::sqrt(1 + w * w * w * w);
            }
            // Compared in dB to 0.01 dB, so deep stopband values are checked relative to their
            // size.
            EXPECT_NEAR(20 * std::log10(measured), 20 * std::log10(ref), 0.01)
                << c.name << " at " << f << " Hz";
        }
        // The dry path stays unfiltered: the first frame is the dry impulse alone.
        EXPECT_NEAR(y[0], 0.5, 1e-7) << c.name;
    }
}

TEST(MultiTapDsp, BlockSizesAgreeBitForBit) {
    MultiTapProgram p = wetProgram();
    p.taps = 7;
    p.mix[0] = 0.4f;
    p.mix[1] = 0.6f;
    p.hpMode = 1;
    p.lpMode = 2;
    // Tap 2 at word 0 is trunc(32000 × 0.1 × 0.001) = 3 frames, shorter than the 37-frame block,
    // so that tap reads samples written within the same call.
    p.tapTime[2] = 0.0f;
    p.tapPan[1] = 0.1f;
    const double fs = 32000;
    const std::vector<float> x = noise(2 * 70000, 7);
    const std::vector<float> whole = run(p, fs, 2, 2, x, 4096);
    // One frame and 37 frames, neither of which divides 4096 or 70000, against a single 4096-frame
    // partition.
    for (int block : {1, 37}) {
        const std::vector<float> y = run(p, fs, 2, 2, x, block);
        // memcmp demands identical bits, not closeness, so block partitioning must not change any
        // rounding.
        EXPECT_EQ(std::memcmp(y.data(), whole.data(), y.size() * sizeof(float)), 0) << "block " << block;
    }
}

TEST(MultiTapDsp, MatchesANaiveDoublePrecisionModel) {
    MultiTapProgram p = wetProgram();
    p.taps = 5;
    p.gain[0] = 0.55f;
    p.gain[1] = 0.45f;
    p.mix[0] = 0.3f;
    p.mix[1] = 0.8f;
    p.hpMode = 2;
    p.lpMode = 1;
    // Word 0.25 gives a high-pass corner of 50 × 16^0.25 = 100 Hz.
    p.highpass = 0.25f;
    // Word 0.9 gives 8^0.9 × 1000 ≈ 6498 Hz, under the limit of 22050 / 2100 × 1000 = 10500 Hz
    // applied in lpK, so the limit does not bind here.
    p.lowpass = 0.9f;
    // 0.001 gives trunc(22.05) = 22 frames and 0.999 gives trunc(22027.95) = 22027 frames, both
    // inside the line's fs - 1 cap.
    const float times[kMultiTapTaps] = {0.125f, 0.25f, 0.375f, 0.001f, 0.999f, 0.5f, 0.6f, 0.7f};
    std::copy(times, times + 8, p.tapTime);
    for (int t = 0; t < kMultiTapTaps; ++t) {
        // Levels 0.3 to 1.0 and pans 0 to 0.875; tap 0 at pan 0 is silent on the left and √2 on
        // the right.
        p.tapLevel[t] = 0.3f + 0.1f * t;
        p.tapPan[t] = 0.125f * t;
    }
    const double fs = 22050;
    const int frames = 50000;
    const std::vector<float> x = noise(2 * frames, 11);
    // A 1000-frame block, so the model is also checked across call boundaries.
    const std::vector<float> y = run(p, fs, 2, 2, x, 1000);

    // The model: the filters as direct difference equations from the prewarped designs, the line
    // as the whole history of filtered samples (stored as floats, as the line holds them).
    const double hpK = std::tan(kPi * 50.0 * std::pow(16.0, 0.25) / fs);
    const double lpK =
        std::tan(kPi * 1000.0 * std::min(std::pow(8.0, static_cast<double>(0.9f)), fs / 2100.0) / fs);
    // The normalisation 1 / (1 + √2 K + K²) of the bilinear second-order Butterworth, shared by
    // all its coefficients below.
    const double n2 = 1 / (1 + std::sqrt(2.0) * hpK + hpK * hpK);
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<double> in(frames), mid(frames), filtered(frames);
        for (int n = 0; n < frames; ++n)
            in[n] = x[2 * n + ch];
        // Samples before frame 0 read as zero, which matches filters and a line that start from
        // silence.
        auto at = [](const std::vector<double>& v, int n) { return n >= 0 ? v[n] : 0.0; };
        // The high-pass recurrence: feedforward n2 (1, -2, 1), feedback 2 (K² - 1) n2 and (1 - √2
        // K + K²) n2.
        for (int n = 0; n < frames; ++n) // high-pass, two poles
            mid[n] = n2 * (at(in, n) - 2 * at(in, n - 1) + at(in, n - 2)) -
                     2 * (hpK * hpK - 1) * n2 * at(mid, n - 1) -
                     (1 - std::sqrt(2.0) * hpK + hpK * hpK) * n2 * at(mid, n - 2);
        // The bilinear first-order low-pass: feedforward K/(1+K) on the current and previous
        // sample, and feedback (1-K)/(1+K).
        for (int n = 0; n < frames; ++n) // low-pass, one pole
            filtered[n] =
                lpK / (1 + lpK) * (at(mid, n) + at(mid, n - 1)) + (1 - lpK) / (1 + lpK) * at(filtered, n - 1);
        const double g = refGain(p.gain[ch]);
        for (int n = 0; n < frames; ++n) {
            // The dry term uses the unfiltered input; only the taps hear the filtered signal.
            double ref = g * (1 - p.mix[ch]) * in[n];
            for (int t = 0; t <= p.taps; ++t) {
                const int k = n - refTapFrames(p.tapTime[t], fs);
                // A negative k means the tap's delay has not yet passed, and the empty line
                // contributes nothing.
                if (k >= 0)
                    ref += static_cast<float>(filtered[k]) * g * p.mix[ch] * p.tapLevel[t] *
                           refPan(p.tapPan[t], ch);
            }
            // 2e-6 allows for float accumulation in the processor against this double model.
            ASSERT_NEAR(y[2 * n + ch], ref, 2e-6) << "channel " << ch << " frame " << n;
        }
    }
}
