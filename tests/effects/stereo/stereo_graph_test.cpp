// The stereo processor's DLL in Wine's own graph: File Source -> WAVE Parser -> ZephStereo ->
// capturing sink. A mono or a stereo click comes out as two channels shaped by the split, the
// phase delay and the spatial delay, and the output is the input plus the tail (phase plus
// spatial delay).
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <vector>

#include "descriptor.h"
#include "plugin_graph.h"
#include "stereo_program.h"
#include "stereo_reference.h"

using namespace testkit;

TEST(StereoGraph, ClickThroughWinesGraph) {
    const int rate = 44100, inFrames = 20000, clickAt = 500;
    const int16_t click = 12000;
    struct Case {
        const char* name;
        int channels;
        StereoProgram program;
    } cases[] = {
        {"mono, (Default)", 1, {0.5f, 1.0f, 0.5f, 0.5f, 0.5f}},
        {"mono, To Right", 1, {0.5f, 0.5f, 0.5f, 0.533333302f, 0.5f}},
        {"stereo, Bass with -10 ms", 2, {0.5f, 1.0f, 0.75f, 1.0f / 3.0f, 0.75f}},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> data(static_cast<size_t>(inFrames) * c.channels, 0);
        for (int ch = 0; ch < c.channels; ++ch)
            data[c.channels * clickAt + ch] = click;
        const std::wstring wav = WriteWav16(L"zeph_stereo_click", c.channels, rate, data);

        const GraphRun run = RunPluginProgram(kZephStereo, wav, c.name, c.program);
        ASSERT_EQ(run.built, S_OK) << "case " << c.name;
        ASSERT_EQ(run.channels, 2) << "case " << c.name << ": always two channels out";

        const StereoReference ref(c.program, rate, inFrames + 4000);
        EXPECT_EQ(static_cast<long long>(run.samples.size() / 2), inFrames + ref.tail) << "case " << c.name;
        ExpectSamplesNear(run, 1.0, c.name, [&](size_t n, int ch) {
            const long long since = static_cast<long long>(n) - clickAt;
            return since >= 0 ? click * ref.side[ch][since] : 0.0;
        });
    }
}
