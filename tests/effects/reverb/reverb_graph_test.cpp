// The reverb's DLL in Wine's own graph: File Source -> WAVE Parser -> ZephReverb -> capturing
// sink. A click comes back at its first early reflection, the output channels follow the Output
// switch, and the stream is the input plus trunc(fs * T / 1000) tail frames that die away.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "descriptor.h"
#include "plugin_graph.h"
#include "reverb_program.h"

using namespace testkit;

TEST(ReverbGraph, ReflectionsOutputChannelsAndTailInWinesGraph) {
    const double kPi = 3.14159265358979323846;
    const int rate = 44100, inFrames = 20000, clickAt = 100;
    const int16_t click = 16000;
    struct Case {
        const char* name;
        int inChannels;
        uint32_t output;
        int outChannels;
    } cases[] = {{"stereo", 2, 0, 2}, {"mono, Output on", 1, 1, 2}, {"mono, Output off", 1, 0, 1}};
    for (const Case& c : cases) {
        std::vector<int16_t> data(static_cast<size_t>(inFrames) * c.inChannels, 0);
        for (int ch = 0; ch < c.inChannels; ++ch)
            data[clickAt * c.inChannels + ch] = click;
        const std::wstring wav = WriteWav16(L"zeph_reverb_click", c.inChannels, rate, data);

        // 0 dB, all wet, "Room 1", 1000 ms, the rest at half.
        const ReverbProgram program{0.5f, 1.0f, 1, 900.0f / 4900.0f, 0.5f, 0.5f, 0.5f, c.output};
        const GraphRun run = RunPluginProgram(kZephReverb, wav, c.name, program);
        ASSERT_EQ(run.built, S_OK) << "case " << c.name;
        ASSERT_EQ(run.channels, c.outChannels) << "case " << c.name;
        const int out = c.outChannels;
        const size_t frames = run.samples.size() / out;
        EXPECT_EQ(static_cast<long long>(frames), inFrames + static_cast<long long>(rate))
            << "case " << c.name;

        // The first left reflection: -0.42 through the output filter's first coefficient (a high
        // shelf at 5500 Hz with A = 2); a mono output hears both channels' taps summed.
        const double k = std::tan(kPi * 5500 / rate);
        const double b0 = (1 + std::sqrt(2.0) * k + k * k) / (2 + 2 * k + k * k);
        const int first = clickAt + static_cast<int>(std::trunc(rate * 1.78 / 1000));
        for (int n = 0; n < first; ++n)
            ASSERT_EQ(run.samples[n * out], 0) << "case " << c.name << " frame " << n;
        EXPECT_NEAR(run.samples[first * out], click * static_cast<double>(-0.42f) * b0, 1.0)
            << "case " << c.name;

        // The tail dies away: its last tenth of a second is far below the reflections.
        int loud = 0, last = 0;
        for (size_t i = 0; i < run.samples.size(); ++i) {
            const int v = std::abs(static_cast<int>(run.samples[i]));
            loud = std::max(loud, v);
            if (i >= run.samples.size() - static_cast<size_t>(rate / 10) * out) last = std::max(last, v);
        }
        EXPECT_GT(loud, 1000) << "case " << c.name;
        EXPECT_LT(last, loud / 100) << "case " << c.name;
    }
}
