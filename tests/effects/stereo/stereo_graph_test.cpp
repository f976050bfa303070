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

        IBaseFilter* filter = CreatePluginFilter(L"ZephStereo.dll", kZephStereo.filterClsid);
        ASSERT_NE(filter, nullptr);
        ASSERT_EQ(SetProgramRecord(filter, kZephStereo.paramsIid, c.program), S_OK);

        const GraphRun run = RunWavThroughFilter(filter, wav);
        ASSERT_EQ(run.built, S_OK) << "case " << c.name;
        EXPECT_EQ(run.completion, S_OK) << "case " << c.name;
        EXPECT_EQ(run.endOfStreamCount, 1) << "case " << c.name;
        ASSERT_EQ(run.channels, 2) << "case " << c.name << ": always two channels out";

        const StereoReference ref(c.program, rate, inFrames + 4000);
        const size_t outFrames = run.samples.size() / 2;
        EXPECT_EQ(static_cast<long long>(outFrames), inFrames + ref.tail) << "case " << c.name;
        for (int ch = 0; ch < 2; ++ch) {
            int mismatches = 0;
            for (size_t n = 0; n < outFrames && mismatches < 5; ++n) {
                const long long since = static_cast<long long>(n) - clickAt;
                const double expected = since >= 0 ? click * ref.side[ch][since] : 0.0;
                if (std::fabs(run.samples[2 * n + ch] - expected) > 1.0) {
                    ++mismatches;
                    ADD_FAILURE() << "case " << c.name << " channel " << ch << " frame " << n << ": "
                                  << run.samples[2 * n + ch] << ", expected " << expected;
                }
            }
        }
        EXPECT_EQ(filter->Release(), 0u) << "case " << c.name;
        DeleteFileW(wav.c_str());
    }
}
