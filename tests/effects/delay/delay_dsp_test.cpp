// The delay's block routine against references computed here: impulse positions and feedback
// decay, dry gain, the feedback filters against their analog prototypes, the tail count, the
// partitioning of blocks, and a naive double-precision model of the whole effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "delay_derive.h"
#include "delay_dsp.h"
#include "delay_program.h"
#include "signals.h"

namespace {

using testkit::kPi;

DelayProgram baseProgram() {
    DelayProgram p = kDelayPresets[0].program;
    for (int c = 0; c < 2; ++c) {
        p.gain[c] = 0.5f; // 0 dB
        p.mix[c] = 1.0f;  // wet only
        p.feedback[c] = 0.0f;
    }
    p.hpMode = p.lpMode = 0;
    return p;
}

// One delay, streamed block by block as the framework's block adapter does: the settings derived
// once, the tail armed at every input block and taken off by the tail calls after the end.
struct Rig {
    DelayDsp dsp;
    int inChannels, outChannels;
    Rig(double rate, int inChannels, int outChannels, const DelayProgram& program)
        : inChannels(inChannels), outChannels(outChannels) {
        EXPECT_TRUE(dsp.prepare(rate, inChannels, outChannels));
        dsp.configure(Derive(program, rate));
        dsp.armTail();
    }
    ~Rig() { dsp.release(); }
    // The output turned mono or stereo while streaming (the filter's Output switch).
    void setOutChannels(int channels) {
        outChannels = channels;
        dsp.setOutChannels(channels);
    }
    std::vector<float> run(const std::vector<float>& input, int block) {
        const int frames = static_cast<int>(input.size()) / inChannels;
        std::vector<float> output(static_cast<size_t>(frames) * outChannels);
        for (int done = 0; done < frames; done += block) {
            const int n = std::min(block, frames - done);
            dsp.armTail();
            dsp.process(input.data() + done * inChannels, output.data() + done * outChannels, n);
        }
        return output;
    }
    // Frames delivered by tail calls until the counter runs out.
    long long drainTail(int block, std::vector<float>* tail = nullptr) {
        std::vector<float> buffer(static_cast<size_t>(block) * outChannels);
        long long total = 0;
        for (int calls = 0; calls < 1000000; ++calls) {
            const int frames = dsp.takeTail(block);
            dsp.process(nullptr, buffer.data(), frames);
            total += frames;
            if (tail) tail->insert(tail->end(), buffer.begin(), buffer.begin() + frames * outChannels);
            if (dsp.tailLeft() == 0) return total;
        }
        ADD_FAILURE() << "tail never ended";
        return total;
    }
};

// A channel's delay in frames from the mapping: at least 0.1 ms, at least one frame, at most the line.
int expectedDelayFrames(float word, double rate) {
    const double ms = std::max(static_cast<double>(word) * 1000.0, 0.1);
    const double frames = std::trunc(rate * ms * 0.001);
    return static_cast<int>(std::min(std::max(frames, 1.0), rate));
}

} // namespace

TEST(DelayDsp, ImpulseReturnsAtTheDelayAndDecaysByTheFeedback) {
    const int rates[] = {8000, 11025, 22050, 44100, 48000, 96000, 192000};
    const float delays[] = {0.0f, 0.0001f, 0.0625f, 0.25f};
    for (int rate : rates)
        for (float word : delays) {
            DelayProgram p = baseProgram();
            p.delay[0] = p.delay[1] = word;
            p.feedback[0] = p.feedback[1] = 0.5f;
            Rig rig(rate, 1, 1, p);
            const int d = expectedDelayFrames(word, rate);
            const int frames = 4 * d + 10;
            std::vector<float> x(frames, 0.0f);
            x[0] = 1.0f;
            const std::vector<float> y = rig.run(x, 4096);
            for (int n = 0; n < frames; ++n) {
                const double expected = (n > 0 && n % d == 0) ? std::pow(0.5, n / d - 1) : 0.0;
                ASSERT_EQ(y[n], expected) << "case rate " << rate << " delay " << word << " frame " << n;
            }
        }
}

TEST(DelayDsp, FullLineDelayIsOneSecond) {
    DelayProgram p = baseProgram();
    p.delay[0] = p.delay[1] = 1.0f;
    Rig rig(48000, 2, 2, p);
    std::vector<float> x(2 * 48010, 0.0f);
    x[0] = 1.0f;  // left impulse
    x[3] = -1.0f; // right impulse one frame later
    const std::vector<float> y = rig.run(x, 512);
    for (int n = 0; n < 48010; ++n) {
        EXPECT_EQ(y[2 * n], n == 48000 ? 1.0f : 0.0f) << "case frame " << n;
        EXPECT_EQ(y[2 * n + 1], n == 48001 ? -1.0f : 0.0f) << "case frame " << n;
    }
}

TEST(DelayDsp, MixZeroGivesGainTimesInputAndNoTail) {
    const float gains[] = {0.0f, 0.3f, 0.5f, 1.0f};
    for (float g : gains) {
        DelayProgram p = baseProgram();
        p.mix[0] = p.mix[1] = 0.0f;
        p.gain[0] = g;
        p.gain[1] = 1.0f - g;
        p.feedback[0] = p.feedback[1] = 0.7f;
        Rig rig(44100, 2, 2, p);
        testkit::NoiseSource noise(7, 1.0f);
        std::vector<float> x(2 * 3000);
        for (float& v : x)
            v = noise.next();
        const std::vector<float> y = rig.run(x, 441);
        const double gl = std::pow(10.0, (g - 0.5) * 30.0 / 20.0);
        const double gr = std::pow(10.0, (0.5 - g) * 30.0 / 20.0);
        for (size_t i = 0; i < y.size(); i += 2) {
            ASSERT_NEAR(y[i], gl * x[i], 1e-6 * gl) << "case gain " << g;
            ASSERT_NEAR(y[i + 1], gr * x[i + 1], 1e-6 * gr) << "case gain " << g;
        }
        EXPECT_EQ(rig.drainTail(512), 0) << "case gain " << g;
    }
}

TEST(DelayDsp, MonoInputFeedsBothChannelsWithTheirOwnSettings) {
    DelayProgram p = baseProgram();
    p.delay[0] = 0.0625f;
    p.delay[1] = 0.125f;
    p.gain[1] = 0.0f; // -15 dB
    Rig rig(16000, 1, 2, p);
    std::vector<float> x(3000, 0.0f);
    x[5] = 1.0f;
    const std::vector<float> y = rig.run(x, 64);
    const double right = std::pow(10.0, -15.0 / 20.0);
    for (int n = 0; n < 3000; ++n) {
        EXPECT_EQ(y[2 * n], n == 1005 ? 1.0f : 0.0f) << "case frame " << n;
        EXPECT_NEAR(y[2 * n + 1], n == 2005 ? right : 0.0, 1e-7) << "case frame " << n;
    }
}

TEST(DelayDsp, OutputWidenedWhileStreamingCarriesTheEchoesOnBothSides) {
    // Mono in, mono out; the impulse's echoes (fb 0.5, every 1000 frames) are under way when the
    // held output format turns stereo, as the filter does once downstream accepts the Output switch.
    DelayProgram p = baseProgram();
    p.delay[0] = p.delay[1] = 0.0625f; // 1000 frames at 16 kHz
    p.feedback[0] = p.feedback[1] = 0.5f;
    Rig rig(16000, 1, 1, p);
    std::vector<float> x(2500, 0.0f);
    x[0] = 1.0f;
    const std::vector<float> before = rig.run(x, 64);
    EXPECT_EQ(before[1000], 1.0f);
    EXPECT_EQ(before[2000], 0.5f);

    rig.setOutChannels(2);
    const std::vector<float> after = rig.run(std::vector<float>(1000, 0.0f), 64);
    ASSERT_EQ(after.size(), 2000u);
    for (int n = 0; n < 1000; ++n) {
        const float expected = n == 500 ? 0.25f : 0.0f; // the third echo, at frame 3000
        EXPECT_EQ(after[2 * n], expected) << "case left frame " << n;
        EXPECT_EQ(after[2 * n + 1], expected) << "case right frame " << n;
    }
}

TEST(DelayDsp, FeedbackFiltersMatchTheAnalogPrototypeAtTheCorner) {
    struct Case {
        const char* name;
        int hp, lp;
        float highpass, lowpass;
        int rate;
    } cases[] = {
        {"HP 6 dB", 1, 0, 0.5f, 0.5f, 44100},
        {"HP 12 dB", 2, 0, 0.5f, 0.5f, 44100},
        {"LP 6 dB", 0, 1, 0.5f, 0.6666667f, 44100},
        {"LP 12 dB", 0, 2, 0.5f, 0.6666667f, 44100},
        {"HP 12 dB 800 Hz at 8 kHz", 2, 0, 1.0f, 0.5f, 8000},
        {"LP 12 dB capped at 8 kHz", 0, 2, 0.5f, 1.0f, 8000},
        {"LP 6 dB at 192 kHz", 0, 1, 0.5f, 1.0f, 192000},
    };
    for (const Case& c : cases) {
        DelayProgram p = baseProgram();
        p.delay[0] = p.delay[1] = 0.0625f;
        p.hpMode = c.hp;
        p.lpMode = c.lp;
        p.highpass = c.highpass;
        p.lowpass = c.lowpass;
        Rig rig(c.rate, 1, 1, p);
        const int d = expectedDelayFrames(0.0625f, c.rate);
        const int length = static_cast<int>(c.rate) / 2;
        std::vector<float> x(d + length, 0.0f);
        x[0] = 1.0f;
        const std::vector<float> y = rig.run(x, 4096);
        // Corner from the mapping; the low-pass is capped at rate / 2100 kHz.
        const double corner = c.hp ? 50.0 * std::pow(16.0, c.highpass)
                                   : std::min(std::pow(8.0, c.lowpass), c.rate / 2100.0) * 1000.0;
        std::complex<double> sum = 0;
        for (int n = 0; n < length; ++n)
            sum += static_cast<double>(y[d + n]) * std::polar(1.0, -2 * kPi * corner / c.rate * n);
        EXPECT_NEAR(std::abs(sum), std::sqrt(0.5), 2e-4) << "case " << c.name;
        // Far in the stop band the magnitude follows the prototype's slope: 6 or 12 dB per octave.
        const int order = (c.hp == 2 || c.lp == 2) ? 2 : 1;
        const double f = c.hp ? corner / 8 : corner / 8; // low-pass: pass band at corner / 8
        std::complex<double> s2 = 0;
        for (int n = 0; n < length; ++n)
            s2 += static_cast<double>(y[d + n]) * std::polar(1.0, -2 * kPi * f / c.rate * n);
        // Prototype at the prewarped analog frequency.
        const double w = std::tan(kPi * f / c.rate) / std::tan(kPi * corner / c.rate);
        const std::complex<double> s(0, w);
        const std::complex<double> den = order == 1 ? s + 1.0 : s * s + std::sqrt(2.0) * s + 1.0;
        const std::complex<double> h = c.hp ? (order == 1 ? s : s * s) / den : 1.0 / den;
        EXPECT_NEAR(std::abs(s2), std::abs(h), 2e-4) << "case " << c.name << " at corner / 8";
    }
}

TEST(DelayDsp, TailCounts) {
    struct Case {
        const char* name;
        float mix, feedback, delay;
        int outChannels;
        long long expected;
    } cases[] = {
        // -ln(1000 * 0.5) / ln(0.5) * 22050, truncated.
        {"mix 50 fb 50 500 ms", 0.5f, 0.5f, 0.5f, 2, 197695},
        // ln(0.99) used for full feedback; capped at 60 s.
        {"feedback 100", 0.5f, 1.0f, 0.5f, 2, 60LL * 44100},
        {"mix 0", 0.0f, 0.5f, 0.5f, 2, 0},
        // No feedback: the single echo still needs the delay itself.
        {"no feedback", 0.5f, 0.0f, 0.5f, 2, 22050},
        {"no feedback 0.1 ms", 0.5f, 0.0f, 0.0f, 2, 4},
    };
    for (const Case& c : cases) {
        DelayProgram p = baseProgram();
        for (int ch = 0; ch < 2; ++ch) {
            p.mix[ch] = c.mix;
            p.feedback[ch] = c.feedback;
            p.delay[ch] = c.delay;
        }
        Rig rig(44100, 2, c.outChannels, p);
        EXPECT_EQ(rig.dsp.tailLeft(), c.expected) << "case " << c.name;
        if (c.expected < 300000) {
            EXPECT_EQ(rig.drainTail(4096), c.expected) << "case " << c.name;
        }
    }
    // Mono output takes the left channel's tail, stereo the longer one.
    for (int outChannels : {1, 2}) {
        DelayProgram p = baseProgram();
        p.mix[0] = p.mix[1] = 0.5f;
        p.delay[0] = 0.1f;
        p.delay[1] = 0.3f;
        Rig rig(44100, 1, outChannels, p);
        EXPECT_EQ(rig.dsp.tailLeft(), outChannels == 1 ? 4410 : 13230) << "case out " << outChannels;
    }
}

TEST(DelayDsp, TailCarriesTheLastEcho) {
    // Without feedback the whole echo of the last input frames comes out of the tail.
    DelayProgram p = baseProgram();
    p.delay[0] = p.delay[1] = 0.0625f;
    Rig rig(8000, 1, 1, p);
    std::vector<float> x(1000, 0.0f);
    x[999] = 1.0f;
    const std::vector<float> y = rig.run(x, 256);
    std::vector<float> tail;
    EXPECT_EQ(rig.drainTail(100, &tail), 500);
    ASSERT_EQ(tail.size(), 500u);
    EXPECT_EQ(tail[499], 1.0f);
}

TEST(DelayDsp, PartitioningDoesNotChangeTheOutput) {
    testkit::NoiseSource noise(3, 1.0f);
    for (int preset = 0; preset < 4; ++preset) {
        DelayProgram p = kDelayPresets[preset].program;
        p.delay[0] = 0.011f;
        p.delay[1] = 0.017f;
        p.feedback[1] = 0.9f;
        std::vector<float> x(2 * 12000);
        for (float& v : x)
            v = noise.next();
        std::vector<float> reference;
        for (int block : {1, 7, 64, 441, 4096}) {
            Rig rig(44100, 2, 2, p);
            std::vector<float> y = rig.run(x, block);
            std::vector<float> tail;
            rig.drainTail(block, &tail);
            y.insert(y.end(), tail.begin(), tail.end());
            if (reference.empty())
                reference = y;
            else {
                ASSERT_EQ(y.size(), reference.size()) << "case preset " << preset << " block " << block;
                EXPECT_EQ(memcmp(y.data(), reference.data(), y.size() * sizeof(float)), 0)
                    << "case preset " << preset << " block " << block;
            }
        }
    }
}

TEST(DelayDsp, MatchesANaiveDoublePrecisionModel) {
    // Tape Delay with uneven channels: 12 dB high-pass at 100 Hz and 6 dB low-pass at 6 kHz in the
    // feedback loop, modelled directly from the transfer functions' bilinear forms.
    DelayProgram p = kDelayPresets[2].program;
    p.delay[1] = 0.05f;
    p.feedback[1] = 0.8f;
    p.gain[1] = 0.7f;
    const double fs = 48000;
    Rig rig(48000, 2, 2, p);
    testkit::NoiseSource noise(11, 1.0f);
    const int frames = 40000;
    std::vector<float> x(2 * frames);
    for (float& v : x)
        v = noise.next();
    const std::vector<float> y = rig.run(x, 512);

    for (int c = 0; c < 2; ++c) {
        const double g = std::pow(10.0, (p.gain[c] - 0.5) * 1.5);
        const double wet = g * p.mix[c], dry = g * (1 - p.mix[c]), fb = p.feedback[c];
        const int d = static_cast<int>(std::trunc(fs * p.delay[c]));
        // High-pass: (1 - z^-1)^2 / ((1 + sqrt2 K + K^2) - 2 (1 - K^2) z^-1 + (1 - sqrt2 K + K^2) z^-2).
        const double kh = std::tan(kPi * 50 * std::pow(16.0, p.highpass) / fs);
        const double h0 = 1 + std::sqrt(2.0) * kh + kh * kh, h1 = -2 * (1 - kh * kh),
                     h2 = 1 - std::sqrt(2.0) * kh + kh * kh;
        // Low-pass: K (1 + z^-1) / ((1 + K) - (1 - K) z^-1).
        const double kl = std::tan(kPi * 1000 * std::pow(8.0, p.lowpass) / fs);
        std::vector<double> line(frames + d, 0.0);
        double hx1 = 0, hx2 = 0, hy1 = 0, hy2 = 0, lx1 = 0, ly1 = 0;
        double worst = 0;
        for (int n = 0; n < frames; ++n) {
            const double in = x[2 * n + c];
            const double u = n >= d ? line[n - d] : 0.0;
            const double hy = ((u - 2 * hx1 + hx2) - h1 * hy1 - h2 * hy2) / h0;
            hx2 = hx1, hx1 = u, hy2 = hy1, hy1 = hy;
            const double ly = (kl * (hy + lx1) + (1 - kl) * ly1) / (1 + kl);
            lx1 = hy, ly1 = ly;
            line[n] = in + fb * ly;
            const double expected = wet * ly + dry * in;
            worst = std::max(worst, std::fabs(y[2 * n + c] - expected));
        }
        EXPECT_LT(worst, 2e-5) << "case channel " << c;
    }
}

TEST(DelayDsp, EveryEndOfStreamGetsTheWholeTail) {
    // Mix 50 %, no feedback, 100 ms at 8 kHz: each end of stream rings for the delay, 800 frames,
    // also after the input resumed following an earlier end (a seek) with no program change.
    DelayProgram p = baseProgram();
    p.mix[0] = p.mix[1] = 0.5f;
    p.delay[0] = p.delay[1] = 0.1f;
    Rig rig(8000, 1, 1, p);
    for (int round = 0; round < 3; ++round) {
        std::vector<float> x(100, 0.0f);
        x[99] = 1.0f;
        rig.run(x, 64);
        std::vector<float> tail;
        EXPECT_EQ(rig.drainTail(300, &tail), 800) << "case end of stream " << round;
        ASSERT_EQ(tail.size(), 800u);
        EXPECT_EQ(tail[799], 0.5f) << "case the last input frame's echo, end of stream " << round;
    }
}
