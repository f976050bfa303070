// The flanger's derive step and DSP against references computed here: the read delay recovered
// from a ramp against the LFO formulas, DC levels against the loop gain, a naive double model of
// whole programs, bounds, block partitioning and widening while streaming. Win32-free.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "flanger_derive.h"
#include "flanger_dsp.h"
#include "flanger_model.h"
#include "dsp_rig.h"
#include "signals.h"

namespace {

using flanger_model::Model;
using flanger_model::Values;

FlangerProgram program(float gain, float mix, float speed, float delay, float feedback, float phase,
                       bool stereo, bool invert, int shape) {
    // Arguments follow FlangerProgram's member order. All four mode bytes start at 0, then byte 0
    // takes the stereo flag and byte 1 the invert flag.
    FlangerProgram p{gain, mix, speed, delay, feedback, phase, {0, 0, 0, 0}, shape};
    p.mode[0] = stereo ? 1 : 0;
    p.mode[1] = invert ? 1 : 0;
    return p;
}

using Rig = testkit::DspRig<FlangerDsp>;

} // namespace

TEST(FlangerDerive, LineLengthAndDefaultProgram) {
    struct Case {
        double fs;
        int frames;
    } cases[] = {{44100, 177}, {48000, 193}, {8000, 33}, {192000, 769}, {100, 2}};
    for (const Case& c : cases) {
        // ceil(fs * 4f * 0.001f) in double, at least two frames.
        const double expected =
            std::max(2.0, std::ceil(c.fs * static_cast<double>(4.0f) * static_cast<double>(0.001f)));
        EXPECT_EQ(FlangeLineFrames(c.fs), static_cast<int>(expected)) << "case " << c.fs;
        EXPECT_EQ(FlangeLineFrames(c.fs), c.frames) << "case " << c.fs;
    }
    const FlangerSettings s =
        Derive(program(0.5f, 0.5f, 0.33333334f, 0.2f, 0.5f, 0.5f, false, false, 0), 44100);
    // The longest read (Delay 1, the sine's peak) and the frame after it lie inside the line.
    for (double fs :
         {8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
        // Delay, feedback, speed and phase at 1 with the sine shape give the longest read the line
        // must hold.
        const FlangerSettings longest =
            Derive(program(0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, true, false, 1), fs);
        // At 44,100 Hz this is 132.3 + 21.168 × 1.00452485 ≈ 153.56 frames, so floor + 1 = 154
        // must be within the 177-frame line.
        const double reach = 3.0 * fs / 1000 + fs * 0.00048 * 1.00452485;
        EXPECT_NEAR(longest.baseDelay + longest.depth * 1.00452485, reach, 1e-6) << "case " << fs;
        EXPECT_LE(std::floor(reach) + 1, longest.lineFrames) << "case " << fs;
    }
    // A delay word of 0.2 gives 44.1 frames, which is 1 ms at 44,100 Hz, and the depth of 21.168
    // frames is 0.48 ms.
    EXPECT_NEAR(s.baseDelay, 44.1, 1e-5); // 0.2f as stored
    EXPECT_NEAR(s.depth, 21.168, 1e-9);
    EXPECT_NEAR(s.lfoIncrement * 88200, 4.0, 1e-6); // a full cycle every 88200 frames
    // The phase offset is degrees × period / 370, with phase 0.5 meaning 90 degrees and the
    // triangle's period of 4 units.
    EXPECT_NEAR(s.phaseOffset, 90 * 4.0 / 370, 1e-6);
}

// Ramp in, all wet, no feedback: the interpolation of a ramp is exact, so the output gives the
// read delay d(n) = (n mod 4096) - out[n] / s wherever both read frames lie on the same ramp.
TEST(FlangerDsp, ReadDelayFollowsTheSweep) {
    // With s = 1/4096, the input ramps from 0 to 4095/4096 and wraps every 4096 frames.
    const double s = 1.0 / 4096;
    const double rates[] = {8000, 44100, 192000};
    const float delays[] = {0.0f, 0.2f, 1.0f};
    for (int shape = 0; shape < 2; ++shape)
        for (double fs : rates)
            for (float delay : delays)
                for (float phase : {0.0f, 1.0f}) {
                    const FlangerProgram p =
                        program(0.5f, 1.0f, 1.0f, delay, 0.5f, phase, true, false, shape);
                    const Values v = flanger_model::FromProgram(p, fs);
                    const std::string name = std::string(shape ? "sine" : "triangle") + " fs " +
                                             std::to_string(fs) + " delay " + std::to_string(delay) +
                                             " phase " + std::to_string(phase);
                    Rig rig(p, fs, 1, 2);
                    // Runs for 1.25 LFO cycles, so the whole sweep is covered once.
                    const int frames = static_cast<int>(fs / v.speedHz * 1.25);
                    std::vector<float> input(frames);
                    for (int n = 0; n < frames; ++n)
                        input[n] = static_cast<float>(s * (n % 4096));
                    const std::vector<float> out = rig.run(input, 4096);
                    // Channel 1's offset and the per-frame increment repeat Derive's formulas in
                    // phase units.
                    const double offset = v.phaseDegrees * flanger_model::period(v.sine) / 370.0;
                    const double inc = flanger_model::period(v.sine) * v.speedHz / fs;
                    int checked = 0, bad = 0;
                    double lowest = 1e9;
                    for (int n = 0; n < frames && bad < 5; ++n)
                        for (int c = 0; c < 2; ++c) {
                            // The expected delay is taken at phase (n + 1) × inc, plus the offset
                            // on channel 1, so the LFO is checked as stepped once before the read
                            // of frame n.
                            const double expected =
                                flanger_model::readDelay(v, (n + 1) * inc + (c ? offset : 0.0));
                            // Both read frames on the current ramp, and written at all.
                            if (n % 4096 < expected + 2 || n < expected + 2) continue;
                            // out / s is the ramp index at the read position, and subtracting it
                            // from the current index leaves the delay in frames.
                            const double d = (n % 4096) - out[2 * n + c] / s;
                            lowest = std::min(lowest, d);
                            ++checked;
                            if (std::fabs(d - expected) > 1e-3) {
                                ++bad;
                                ADD_FAILURE() << "case " << name << " ch " << c << " frame " << n << ": d "
                                              << d << ", expected " << expected;
                            }
                        }
                    // checked counts channel samples, so exceeding frames means more than half of
                    // the 2 × frames samples passed the filter.
                    EXPECT_GT(checked, frames) << "case " << name;
                    // The delay never drops below one frame, so no read reaches the frame being
                    // written.
                    EXPECT_GE(lowest, 1.0 - 1e-3) << "case " << name;
                }
}

TEST(FlangerDsp, DcSettlesAtTheLoopGain) {
    const double fs = 44100, c = 0.25;
    for (float fbWord : {0.05f, 0.5f, 0.75f, 0.95f})
        for (bool invert : {false, true}) {
            const FlangerProgram p = program(0.6f, 0.3f, 0.5f, 0.3f, fbWord, 0.5f, false, invert, 0);
            Rig rig(p, fs, 1, 1);
            // Two seconds of constant 0.25 in 512-frame blocks, after which only the last sample
            // is compared.
            const std::vector<float> out = rig.run(std::vector<float>(88200, static_cast<float>(c)), 512);
            // Gain is (word − 0.5) × 30 dB, so 0.6 gives 3 dB and g ≈ 1.413; feedback maps its
            // word to the range −1 to 1.
            const double g = std::pow(10.0, (static_cast<double>(0.6f) - 0.5) * 30 / 20), mix = 0.3f;
            const double fb = (static_cast<double>(fbWord) - 0.5) * 2;
            // For feedback word 0.75 (fb 0.5), the level is g × (0.7 × 0.25 + 0.3 × 0.25 / 0.5) =
            // 0.325 g ≈ 0.459. Invert negates only the wet term, giving g × (0.175 − 0.15) ≈
            // 0.035.
            const double expected = g * (1 - mix) * c + (invert ? -1 : 1) * g * mix * c / (1 - fb);
            EXPECT_NEAR(out.back(), expected, 1e-5)
                << "case feedback " << fb << (invert ? " invert" : " normal");
        }
}

TEST(FlangerDsp, ProgramsMatchTheNaiveModel) {
    struct Case {
        const char* name;
        FlangerProgram p;
        double fs;
        int inChannels;
    } cases[] = {
        {"default", program(0.5f, 0.5f, 0.33333334f, 0.2f, 0.5f, 0.5f, false, false, 0), 44100, 1},
        {"deep modulation", program(0.43333334f, 0.5f, 0.6666667f, 0.4f, 0.1f, 0.5f, false, true, 0), 48000,
         2},
        {"moving drums", program(0.5f, 0.5f, 0.0f, 1.0f, 0.6f, 0.5f, true, false, 0), 8000, 1},
        {"psychedelic", program(0.43333334f, 0.7f, 1.0f, 0.2f, 0.9f, 0.5f, true, true, 1), 192000, 2},
        {"longest sweep", program(0.5f, 0.8f, 1.0f, 1.0f, 0.98f, 1.0f, true, false, 1), 8000, 1},
        {"shortest sweep, negative loop", program(0.5f, 0.8f, 1.0f, 0.0f, 0.02f, 0.3f, true, false, 0), 8000,
         2},
    };
    // One noise source runs across all cases, so each case gets its own stretch of noise.
    testkit::NoiseSource noise(7, 0.5f);
    for (const Case& c : cases) {
        const int frames = 20000;
        std::vector<float> input(static_cast<size_t>(frames) * c.inChannels);
        for (float& x : input)
            x = noise.next();
        Rig rig(c.p, c.fs, c.inChannels, 2);
        // 333-frame blocks split the stream at points that do not line up with the sweep or the
        // line length.
        const std::vector<float> out = rig.run(input, 333);
        Model model(flanger_model::FromProgram(c.p, c.fs));
        // The callback steps the model once per frame and fills both expected output channels for
        // frame n.
        testkit::ExpectFramesNear(
            out, frames, 2,
            [&](int n, double* expected) { model.stepFrame(input, c.inChannels, n, expected); }, c.name);
    }
}

TEST(FlangerDsp, WideningCarriesTheLineAndRealignsTheLfo) {
    const FlangerProgram p = program(0.5f, 0.6f, 0.8f, 0.5f, 0.8f, 0.7f, false, false, 1);
    const double fs = 44100;
    testkit::NoiseSource noise(3, 0.5f);
    Rig rig(p, fs, 1, 1);
    Model model(flanger_model::FromProgram(p, fs));
    std::vector<float> input(6000);
    for (float& x : input)
        x = noise.next();
    std::vector<float> mono(3000);
    rig.dsp.process(input.data(), mono.data(), 3000);
    for (int n = 0; n < 3000; ++n)
        EXPECT_NEAR(mono[n], model.step(0, input[n]), 1e-5) << "case mono frame " << n;
    // The output is widened after 3000 mono frames. copyLine and a fresh set from the same values
    // bring the model to the point the stereo half is compared against.
    rig.dsp.setOutChannels(2);
    model.copyLine();
    model.set(flanger_model::FromProgram(p, fs));
    std::vector<float> stereo(6000);
    rig.dsp.process(input.data() + 3000, stereo.data(), 3000);
    for (int n = 0; n < 3000; ++n)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(stereo[2 * n + c], model.step(c, input[3000 + n]), 1e-5)
                << "case stereo frame " << n << " ch " << c;
}

TEST(FlangerDsp, BlockSizesAgreeBitForBit) {
    const FlangerProgram p = program(0.5f, 0.7f, 0.9f, 0.6f, 0.85f, 0.4f, true, true, 1);
    testkit::NoiseSource noise(11, 1.0f);
    std::vector<float> input(2 * 30000);
    for (float& x : input)
        x = noise.next();
    Rig reference(p, 96000, 2, 2);
    const std::vector<float> whole = reference.run(input, 4096);
    for (int block : {1, 7}) {
        Rig rig(p, 96000, 2, 2);
        // Vector equality is exact, so blocks of 1 and 7 frames must reproduce the 4096-frame
        // output bit for bit.
        EXPECT_TRUE(rig.run(input, block) == whole) << "case block " << block;
    }
}

TEST(FlangerDsp, FullFeedbackStaysFinite) {
    for (double fs : {8000.0, 192000.0})
        for (float fbWord : {0.0f, 1.0f}) {
            // Feedback word 0 is −1 and word 1 is +1, with gain, mix, speed, delay and phase at
            // their maximum on DC input.
            const FlangerProgram p = program(1.0f, 1.0f, 1.0f, 1.0f, fbWord, 1.0f, true, false, 1);
            Rig rig(p, fs, 1, 2);
            const std::vector<float> dc(static_cast<size_t>(fs), 1.0f);
            std::vector<float> out(dc.size() * 2);
            bool finite = true;
            // Up to sixty one-second blocks are run, stopping after the first block that holds a
            // non-finite sample.
            for (int second = 0; second < 60 && finite; ++second) {
                rig.dsp.process(dc.data(), out.data(), static_cast<int>(dc.size()));
                for (float y : out)
                    finite = finite && std::isfinite(y);
            }
            EXPECT_TRUE(finite) << "case fs " << fs << " feedback " << (fbWord ? "+1" : "-1");
        }
}
