// The flanger's DLL in Wine's own graph: File Source -> WAVE Parser -> ZephFlanger -> capturing
// sink, a 16-bit mono ramp widened to stereo. The read delay recovered from the ramp follows the
// sweep on both channels, before and after the end of the stream, and the output is the input
// plus the tail of the rule.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <vector>

#include "descriptor.h"
#include "flanger_model.h"
#include "flanger_program.h"
#include "plugin_graph.h"

using namespace testkit;

TEST(FlangerGraph, SweepAndTailInWinesGraph) {
    const int rate = 44100, inFrames = 30000, step = 8; // the ramp rises by 8 / 32768 = 1 / 4096 a frame
    std::vector<int16_t> data(inFrames);
    for (int n = 0; n < inFrames; ++n)
        data[n] = static_cast<int16_t>(step * (n % 4096));
    const std::wstring wav = WriteWav16(L"zeph_flanger_ramp", 1, rate, data);

    // 0 dB, all wet, 2 Hz, no feedback, 180 degrees, stereo, triangle.
    FlangerProgram program{0.5f, 1.0f, 1.0f, 0.2f, 0.5f, 1.0f, {1, 0, 0, 0}, 0};
    const GraphRun run = RunPluginProgram(kZephFlanger, wav, "sweep", program);
    ASSERT_EQ(run.built, S_OK);
    ASSERT_EQ(run.channels, 2);

    const flanger_model::Values v = flanger_model::FromProgram(program, rate);
    // No feedback: the tail is the copy's longest read, floor(base + 1.0046 depth) + 1.
    const long long tail =
        static_cast<long long>(std::floor(v.delayMs * rate / 1000 + 1.0046 * rate * 0.00048) + 1);
    const size_t outFrames = run.samples.size() / 2;
    EXPECT_EQ(static_cast<long long>(outFrames), inFrames + tail);

    const double inc = 4.0 * v.speedHz / rate, offset = v.phaseDegrees * 4.0 / 370;
    int checked = 0, inTail = 0, bad = 0;
    for (size_t n = 0; n < outFrames && bad < 5; ++n)
        for (int c = 0; c < 2; ++c) {
            const double expected = flanger_model::readDelay(v, (n + 1) * inc + (c ? offset : 0.0));
            // Both frames read lie inside the input, on one ramp.
            const double first = n - expected - 1;
            if (first < 0 || n - std::floor(expected) >= inFrames ||
                std::floor(first / 4096) != std::floor((n - std::floor(expected)) / 4096.0))
                continue;
            // The frame read, on ramp j: 4096 j + out / step. The output is truncated to 16 bits, so
            // at most one step (1/8 frame) off.
            const double ramps = std::floor((n - expected) / 4096) * 4096;
            const double got = n - (ramps + run.samples[2 * n + c] / static_cast<double>(step));
            ++checked;
            if (n >= static_cast<size_t>(inFrames)) ++inTail;
            if (std::fabs(got - expected) > 0.2) {
                ++bad;
                ADD_FAILURE() << "channel " << c << " frame " << n << ": delay " << got << ", expected "
                              << expected;
            }
        }
    EXPECT_GT(checked, inFrames);
    EXPECT_GT(inTail, 10) << "the delayed copy plays on after the end of the stream";
}
