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

using namespace testkit;

namespace {

const double kPi = 3.14159265358979323846;

// The two sides' response to a unit click at 44.1 kHz, from the formulas.
struct Reference {
    long long tail;
    std::vector<double> side[2];
    Reference(const StereoProgram& p, int frames) {
        const double fs = 44100;
        const int n5 = 221, n30 = 1323;
        const double g = std::pow(10.0, (p.gain - 0.5) * 1.5), m = (p.mix - 0.5) * 2.0, w = std::fabs(m);
        const int phase = static_cast<int>(std::trunc(n5 * (1.0 + 4.0 * p.phase) * 0.2));
        const double spatialMs = (p.spatial - 0.5) * 60.0;
        const int s = static_cast<int>(std::trunc(std::fabs(spatialMs) * (n30 - 1) / 30.0));
        const int shift[2] = {spatialMs >= 0 ? s : 0, spatialMs >= 0 ? 0 : s};
        tail = phase + s;
        const double k = std::tan(kPi * 50.0 * std::pow(16.0, p.lowFreq) / fs);
        const double b0 = k / (1 + k), a1 = (1 - k) / (1 + k);
        auto high = [&](int n) {
            if (n < 0) return 0.0;
            return n == 0 ? 1.0 - b0 : -b0 * (1 + a1) * std::pow(a1, n - 1);
        };
        const double sideGain[2] = {0.6 * g * m, -0.6 * g * m};
        for (int c = 0; c < 2; ++c) {
            side[c].assign(frames, 0.0);
            for (int n = shift[c]; n < frames; ++n) {
                const int t = n - shift[c];
                const double delta = t == 0 ? 1.0 : 0.0;
                side[c][n] = g * (1 - w) * delta + g * w * (delta - high(t)) + 0.6 * g * w * high(t) +
                             sideGain[c] * high(t - phase);
            }
        }
    }
};

} // namespace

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

        const Reference ref(c.program, inFrames + 4000);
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
