// The distortion's DLL in Wine's own graph: File Source -> WAVE Parser -> PyrelDistortion ->
// capturing sink. A 16-bit ramp, mono and stereo, comes out shaped by the program's curve (the
// geometric model of distortion_model.h), with the input's channel count and no tail.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <vector>

#include "descriptor.h"
#include "distortion_model.h"
#include "plugin_graph.h"

using namespace testkit;

TEST(DistortionGraph, RampThroughWinesGraph) {
    const int rate = 44100, frames = 8000;
    struct Case {
        const char* name;
        int channels;
        DistortionProgram program;
    } cases[] = {
        {"mono, (Default)", 1, {0.5f, 0.5f, 0.4f, 0.5f, 0.4247425f, 0.5f, 0.5f}},
        {"stereo, Drums", 2, {0.5f, 0.6666667f, 0.3169925f, 0.3f, 0.3692803f, 0.400515f, 0.5333333f}},
        {"stereo, quiet identity", 2, {0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.3f}},
    };
    for (const Case& c : cases) {
        // A ramp over the whole 16-bit range; the right channel runs the other way.
        std::vector<int16_t> data(static_cast<size_t>(frames) * c.channels);
        for (int n = 0; n < frames; ++n)
            for (int ch = 0; ch < c.channels; ++ch) {
                const int v = -32768 + (65535 * n) / (frames - 1);
                data[c.channels * n + ch] = static_cast<int16_t>(ch == 0 ? v : -1 - v);
            }
        const std::wstring wav = WriteWav16(L"zeph_distortion_ramp", c.channels, rate, data);

        const GraphRun run = RunPluginProgram(kPyrelDistortion, wav, c.name, c.program);
        ASSERT_EQ(run.built, S_OK) << "case " << c.name;
        ASSERT_EQ(run.channels, c.channels) << "case " << c.name << ": the output follows the input";
        ASSERT_EQ(run.samples.size(), data.size()) << "case " << c.name << ": no tail";
        const distortion_test::Model model(c.program);
        ExpectSamplesNear(run, 1.0, c.name, [&](size_t n, int ch) {
            // 16-bit in as x / 32768, out clipped to the 16-bit range; one step of rounding allowed.
            const double expected =
                model.out(static_cast<float>(data[n * c.channels + ch] / 32768.0)) * 32768.0;
            return expected > 32767.0 ? 32767.0 : expected < -32768.0 ? -32768.0 : expected;
        });
    }
}
