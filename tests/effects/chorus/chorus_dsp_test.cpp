// The chorus's derive step and DSP against references computed here: impulse responses of the
// frozen voices from the voice table, DC levels, the read delay recovered from a ramp against the
// LFO formulas, a naive double model of whole programs, the depth renewed at the folds, reads
// between guard pages, block partitioning and widening while streaming. Win32-free.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "chorus_derive.h"
#include "chorus_dsp.h"
#include "chorus_model.h"
#include "guard_page_buffer.h"
#include "dsp_rig.h"
#include "signals.h"

namespace {

using testkit::noise;

using chorus_model::Model;
using chorus_model::Values;

ChorusProgram program(float gain, float mix, float speed, float depth, float delay, float width, int voices,
                      bool stereo) {
    return ChorusProgram{gain, mix, speed, depth, delay, width, voices, static_cast<uint8_t>(stereo ? 1 : 0),
                         {}};
}

using Rig = testkit::DspRig<ChorusDsp>;

} // namespace

TEST(ChorusDerive, LineLengthAndDefaultProgram) {
    for (double fs : {8000.0, 11025.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0}) {
        EXPECT_EQ(chorus::LineFrames(fs), static_cast<int>(std::ceil(fs * 0.3 - 1e-9))) << "case " << fs;
        // The longest read (four voices, 200 ms, the deepest sweep at 0.125 Hz) and the frame after it.
        const ChorusSettings s = Derive(program(0.5f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 3, true), fs);
        const double reach = 1.3 * 0.2 * fs + 6.625e-3 * fs * 1.00452485;
        EXPECT_NEAR(s.pannedDelay[1] + s.modDepth * 1.00452485, reach, 1e-6) << "case " << fs;
        EXPECT_LE(std::floor(reach) + 1, s.lineFrames) << "case " << fs;
    }
    EXPECT_EQ(chorus::LineFrames(44100), 13230);
    const ChorusProgram def = program(0.5f, 0.5f, 0.33333334f, 0.5f, 0.0f, 0.5f, 2, false);
    const ChorusSettings s = Derive(def, 44100);
    const Values v = chorus_model::FromProgram(def, 44100);
    EXPECT_EQ(s.voiceCount, 3);
    EXPECT_NEAR(s.gains[0][2], 0.5 / std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(s.dryGain, 0.5, 1e-12);
    EXPECT_NEAR(s.channelDelay[0], 441.0, 1e-9);
    EXPECT_NEAR(s.modDepth, (7 - 3 * 0.25) * 50 * 0.441, 1e-4);
    EXPECT_NEAR(s.modDepth, chorus_model::modDepth(v), 1e-9);
    EXPECT_EQ(s.tailFrames, 668) << "floor(1.2 * 441 + 1.0046 * 137.8) + 1: the longest voice's deepest read";
}

// Depth 0 freezes every voice at its base delay: the impulse response has the dry tap at 0 and
// per voice a tap split (1 - f) / f over floor(d) and floor(d) + 1, weighted by the voice's gain
// in each channel.
TEST(ChorusDsp, FrozenVoicesTapAtTheirBaseDelays) {
    const double fs = 44100;
    for (int n = 1; n <= 4; ++n)
        for (float width : {0.0f, 0.5f, 1.0f})
            for (int outChannels : {1, 2}) {
                const ChorusProgram p = program(0.6f, 0.7f, 0.4f, 0.0f, 0.3f, width, n - 1, outChannels == 2);
                const Values v = chorus_model::FromProgram(p, fs);
                const std::string name = "voices " + std::to_string(n) + " width " + std::to_string(width) +
                                         " out " + std::to_string(outChannels);
                const int frames = 6000;
                std::vector<double> expected(static_cast<size_t>(frames) * outChannels, 0.0);
                for (int c = 0; c < outChannels; ++c) {
                    expected[c] += chorus_model::gain(v) * (1 - v.mix);
                    for (const chorus_model::Voice& voice : chorus_model::VoicesOf(n)) {
                        const double d = voice.delay * chorus_model::baseDelay(v);
                        const int i = static_cast<int>(std::floor(d));
                        const double f = d - i, g = chorus_model::voiceGain(v, voice, c);
                        expected[static_cast<size_t>(i) * outChannels + c] += (1 - f) * g;
                        expected[static_cast<size_t>(i + 1) * outChannels + c] += f * g;
                    }
                }
                std::vector<float> impulse(frames, 0.0f);
                impulse[0] = 1.0f;
                Rig rig(p, fs, 1, outChannels);
                const std::vector<float> out = rig.run(impulse, 512);
                int bad = 0;
                for (size_t k = 0; k < out.size() && bad < 5; ++k)
                    if (std::fabs(out[k] - expected[k]) > 1e-6) {
                        ++bad;
                        ADD_FAILURE() << "case " << name << " sample " << k << ": " << out[k] << ", expected "
                                      << expected[k];
                    }
            }
    // Delay 0 at 44.1 kHz: the single voice exactly 441 frames late.
    std::vector<float> impulse(1000, 0.0f);
    impulse[0] = 1.0f;
    Rig rig(program(0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0, false), fs, 1, 1);
    const std::vector<float> out = rig.run(impulse, 1000);
    EXPECT_FLOAT_EQ(out[441], 1.0f);
    EXPECT_EQ(out[440], 0.0f);
    EXPECT_EQ(out[442], 0.0f);
}

// Mono DC c on a stereo output: dry c plus c w per channel voice and c w (cos + sin) for the
// panned pair.
TEST(ChorusDsp, DcSettlesAtTheVoiceSum) {
    const double fs = 44100, c = 0.25;
    for (int n = 1; n <= 4; ++n)
        for (float width : {0.0f, 0.3f, 1.0f}) {
            const ChorusProgram p = program(0.4f, 0.6f, 0.9f, 0.8f, 0.2f, width, n - 1, true);
            const Values v = chorus_model::FromProgram(p, fs);
            Rig rig(p, fs, 1, 2);
            const std::vector<float> out = rig.run(std::vector<float>(20000, static_cast<float>(c)), 1024);
            const double g = chorus_model::gain(v), w = g * v.mix / std::sqrt(static_cast<double>(n));
            const double theta = (1 - width) * chorus_model::kPi / 4;
            const double expected =
                g * (1 - v.mix) * c +
                c * w * ((n % 2 == 1 ? 1 : 2) + (n >= 3 ? std::cos(theta) + std::sin(theta) : 0));
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR(out[out.size() - 2 + ch], expected, 1e-6)
                    << "case voices " << n << " width " << width << " ch " << ch;
        }
}

// Ramp in, all wet, one voice: the interpolation of a ramp is exact, so the output gives the read
// delay d(n) = (n mod 4096) - out[n] / s wherever both read frames lie on the same ramp.
TEST(ChorusDsp, ReadDelayFollowsTheSweep) {
    const double s = 1.0 / 4096;
    struct Case {
        double fs;
        float delay, width;
    } cases[] = {{8000, 1.0f, 1.0f},
                 {44100, 0.0f, 0.5f},
                 {44100, 0.3f, 1.0f},
                 {192000, 0.0f, 0.7f},
                 {44100, 0.1f, 0.0f}};
    for (const Case& k : cases) {
        const ChorusProgram p = program(0.5f, 1.0f, 1.0f, 1.0f, k.delay, k.width, 0, true);
        const Values v = chorus_model::FromProgram(p, k.fs);
        const std::string name = "fs " + std::to_string(k.fs) + " delay " + std::to_string(k.delay) +
                                 " width " + std::to_string(k.width);
        Rig rig(p, k.fs, 1, 2);
        const int frames = static_cast<int>(k.fs / v.speedHz * 1.25);
        std::vector<float> input(frames);
        for (int n = 0; n < frames; ++n)
            input[n] = static_cast<float>(s * (n % 4096));
        const std::vector<float> out = rig.run(input, 4096);
        const double inc = chorus_model::omega(v), phi = chorus_model::lead(v);
        int checked = 0, bad = 0, same = 0;
        for (int n = 0; n < frames && bad < 5; ++n) {
            same += out[2 * n] == out[2 * n + 1] ? 1 : 0;
            for (int c = 0; c < 2; ++c) {
                const double expected =
                    chorus_model::baseDelay(v) +
                    chorus_model::modDepth(v) * chorus_model::swept((n + 1) * inc + (c ? phi : 0.0));
                if (n % 4096 < expected + 2 || n < expected + 2) continue;
                const double d = (n % 4096) - out[2 * n + c] / s;
                ++checked;
                if (std::fabs(d - expected) > 2e-3) {
                    ++bad;
                    ADD_FAILURE() << "case " << name << " ch " << c << " frame " << n << ": d " << d
                                  << ", expected " << expected;
                }
            }
        }
        EXPECT_GT(checked, frames / 4) << "case " << name;
        if (k.width == 0.0f) {
            EXPECT_EQ(same, frames) << "case " << name << ": one voice at width 0 gives identical channels";
        }
    }
}

TEST(ChorusDsp, ProgramsMatchTheNaiveModel) {
    struct Case {
        const char* name;
        ChorusProgram p;
        double fs;
        int inChannels, outChannels;
    } cases[] = {
        {"default", program(0.5f, 0.5f, 0.33333334f, 0.5f, 0.0f, 0.5f, 2, false), 44100, 1, 1},
        {"rich voice", program(0.5f, 0.5f, 0.22602397f, 0.4f, 0.0f, 0.5f, 2, true), 48000, 1, 2},
        {"soft git", program(0.5f, 0.7f, 0.08767814f, 0.8f, 0.07894737f, 0.7f, 4, true), 44100, 2, 2},
        {"detune", program(0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1, false), 8000, 2, 2},
        {"sparkle", program(0.5f, 0.6f, 0.6666667f, 0.25f, 0.7368421f, 0.5f, 3, false), 192000, 1, 2},
        {"one voice, loud, narrow", program(0.9f, 0.3f, 0.8f, 0.6f, 0.5f, 0.1f, 0, true), 22050, 1, 2},
    };
    for (const Case& c : cases) {
        const int frames = 30000;
        const std::vector<float> input = noise(static_cast<size_t>(frames) * c.inChannels, 7);
        Rig rig(c.p, c.fs, c.inChannels, c.outChannels);
        const std::vector<float> out = rig.run(input, 333);
        Model model(chorus_model::FromProgram(c.p, c.fs));
        testkit::ExpectFramesNear(
            out, frames, c.outChannels,
            [&](int n, double* expected) {
                const float* x = &input[static_cast<size_t>(n) * c.inChannels];
                model.step(x[0], x[c.inChannels - 1], c.outChannels, expected);
            },
            c.name);
    }
}

// A new depth reaches each LFO at its next fold; right after prepare every LFO takes the depth of
// the settings configured, whatever ran before (a 192 kHz stream, then an 8 kHz one).
TEST(ChorusDsp, DepthIsRenewedAtTheFoldsAndAtStreamStart) {
    const ChorusProgram deep = program(0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.5f, 3, true);
    const ChorusProgram shallow = program(0.5f, 0.5f, 1.0f, 0.2f, 0.0f, 0.5f, 3, true);
    Rig rig(deep, 192000, 1, 2);
    const double deepDepth = Derive(deep, 192000).modDepth;
    EXPECT_EQ(rig.dsp.pannedLfo(0).signedDepth, deepDepth);
    rig.run(std::vector<float>(1000, 0.1f), 1000);
    rig.dsp.configure(Derive(shallow, 192000));
    EXPECT_EQ(rig.dsp.channelLfo(0, 0).signedDepth, deepDepth) << "no fold yet";
    // The channel voice's first fold: a quarter period at 1 Hz.
    std::vector<float> block(48000, 0.1f), out(96000);
    rig.dsp.process(block.data(), out.data(), 48000);
    const double shallowDepth = Derive(shallow, 192000).modDepth;
    EXPECT_EQ(rig.dsp.channelLfo(0, 0).signedDepth, -shallowDepth) << "folded once, falling";
    EXPECT_TRUE(rig.dsp.channelLfo(0, 0).falling);

    ASSERT_TRUE(rig.dsp.prepare(8000, 1, 2));
    rig.dsp.configure(Derive(deep, 8000));
    const double fresh = Derive(deep, 8000).modDepth;
    EXPECT_EQ(rig.dsp.channelLfo(0, 0).signedDepth, fresh);
    // Channel 1 runs ahead of channel 0, in the direction its lead gives it.
    EXPECT_EQ(std::fabs(rig.dsp.channelLfo(1, 0).signedDepth), fresh);
    EXPECT_EQ(rig.dsp.channelLfo(1, 0).falling, rig.dsp.channelLfo(1, 0).signedDepth < 0);
    EXPECT_EQ(rig.dsp.pannedLfo(0).signedDepth, fresh);
    EXPECT_EQ(rig.dsp.pannedLfo(1).signedDepth, fresh);
    EXPECT_EQ(rig.dsp.channelLfo(0, 0).position, 0.0);
}

// The lines between guard pages (after the end of one, before the start of the other, then the
// other way round): the longest and the shortest reads of four voices over a whole LFO period, at
// every rate, and an 8 kHz stream after a 192 kHz one on the same DSP; at 100 Hz a line is shorter
// than the frames the block routine takes at once.
TEST(ChorusDsp, ReadsStayInsideTheLines) {
    ChorusDsp dsp;
    for (double fs : {192000.0, 8000.0, 11025.0, 44100.0, 96000.0, 192000.0, 8000.0, 100.0})
        for (float delay : {0.0f, 1.0f})
            for (int orientation = 0; orientation < 2; ++orientation) {
                const ChorusProgram p = program(0.5f, 1.0f, 0.0f, 1.0f, delay, 1.0f, 3, true);
                ASSERT_TRUE(dsp.prepare(fs, 2, 2));
                const int length = dsp.lineFrames();
                GuardPageBuffer<float> a(length, orientation ? Guard::Before : Guard::After);
                GuardPageBuffer<float> b(length, orientation ? Guard::After : Guard::Before);
                dsp.attachLines(a.data(), b.data());
                dsp.configure(Derive(p, fs));
                const int period = static_cast<int>(fs * 8.0 / 0.77) + 1; // the slowest voice, 0.125 Hz
                const std::vector<float> input = noise(2 * 4096, 5);
                std::vector<float> out(2 * 4096);
                double peak = 0;
                for (int done = 0; done < period; done += 4096) {
                    dsp.process(input.data(), out.data(), 4096);
                    for (float y : out)
                        peak = std::max(peak, static_cast<double>(std::fabs(y)));
                }
                EXPECT_LT(peak, 4.0) << "case fs " << fs << " delay " << delay;
                EXPECT_GT(peak, 0.1) << "case fs " << fs << " delay " << delay;
                dsp.release();
            }
}

TEST(ChorusDsp, ClampedReadsStayInsideWhenTheSweepOverreaches) {
    // Settings no program gives: a sweep three lines deep, so that the delays run past both ends
    // of the line and are held at one frame and at the line's length less one.
    for (double fs : {8000.0, 44100.0})
        for (int voices : {0, 3}) {
            ChorusDsp dsp;
            ASSERT_TRUE(dsp.prepare(fs, 2, 2));
            const int length = dsp.lineFrames();
            GuardPageBuffer<float> a(length, Guard::After);
            GuardPageBuffer<float> b(length, Guard::Before);
            dsp.attachLines(a.data(), b.data());
            ChorusSettings st = Derive(program(0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 1.0f, voices, true), fs);
            st.modDepth = 3.0 * length;
            dsp.configure(st);
            const std::vector<float> input = noise(2 * 4096, 7);
            std::vector<float> out(2 * 4096);
            double peak = 0;
            for (int done = 0; done < static_cast<int>(fs); done += 4096) {
                dsp.process(input.data(), out.data(), 4096);
                for (float y : out)
                    peak = std::max(peak, static_cast<double>(std::fabs(y)));
            }
            // At most the dry input and every voice at full scale of the input.
            EXPECT_LT(peak,
                      0.5 * (st.dryGain + 2.0 * (st.gains[0][0] + st.gains[0][1] + 2.0 * st.gains[0][2])))
                << "case fs " << fs << " voices " << voices + 1;
        }
}

// Blocks of any size, and the baseline block routine against the one the processor chooses.
TEST(ChorusDsp, BlockSizesAgreeBitForBit) {
    for (int voices = 0; voices < 4; ++voices) {
        const ChorusProgram p = program(0.5f, 0.7f, 0.9f, 0.6f, 0.05f, 0.4f, voices, true);
        const std::vector<float> input = noise(2 * 30000, 11);
        Rig reference(p, 96000, 2, 2);
        const std::vector<float> whole = reference.run(input, 4096);
        for (int block : {1, 7}) {
            Rig rig(p, 96000, 2, 2);
            EXPECT_TRUE(rig.run(input, block) == whole) << "case voices " << voices + 1 << " block " << block;
        }
        // The block routine built for the baseline processor, where the AVX2 one would run.
        Rig baseline(p, 96000, 2, 2);
        baseline.dsp.limitSimd(SimdLevel::Baseline);
        EXPECT_TRUE(baseline.run(input, 4096) == whole) << "case voices " << voices + 1 << " baseline";
    }
}

TEST(ChorusDsp, WideningCarriesTheLineAndRealignsTheVoices) {
    for (int voices : {0, 3}) {
        const ChorusProgram p = program(0.5f, 0.6f, 0.8f, 0.5f, 0.02f, 0.7f, voices, false);
        const double fs = 44100;
        const std::vector<float> input = noise(6000, 3);
        Rig rig(p, fs, 1, 1);
        Model model(chorus_model::FromProgram(p, fs));
        std::vector<float> mono(3000);
        rig.dsp.process(input.data(), mono.data(), 3000);
        double y[2];
        for (int n = 0; n < 3000; ++n) {
            model.step(input[n], input[n], 1, y);
            ASSERT_NEAR(mono[n], y[0], 1e-5) << "case voices " << voices + 1 << " mono frame " << n;
        }
        rig.dsp.setOutChannels(2);
        model.copyLine();
        model.set(chorus_model::FromProgram(p, fs));
        std::vector<float> stereo(6000);
        rig.dsp.process(input.data() + 3000, stereo.data(), 3000);
        for (int n = 0; n < 3000; ++n) {
            model.step(input[3000 + n], input[3000 + n], 2, y);
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR(stereo[2 * n + c], y[c], 1e-5)
                    << "case voices " << voices + 1 << " stereo frame " << n << " ch " << c;
        }
    }
}
