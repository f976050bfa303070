// The gate's DLL in Wine's own graph: File Source -> WAVE Parser -> ZephGate -> capturing sink.
// A quiet hiss, a loud tone and silence come out gated as the gate's own block routine gates the
// same samples, with as many channels as went in and not one frame more.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <vector>

#include "descriptor.h"
#include "gate_dsp.h"
#include "plugin_graph.h"

using namespace testkit;

TEST(GateGraph, ToneBurstThroughWinesGraph) {
    const int rate = 44100, quiet = 3000, loud = 8000, silent = 6000;
    const int frames = quiet + loud + silent;
    struct Case {
        const char* name;
        int channels;
        GateProgram program;
    } cases[] = {
        {"mono, (Default)", 1, {0.5f, 0.25f, 1.0f / 6.0f, 0.4247425f, 0.5f, 1.0f, 0.5f, 0.5f}},
        {"stereo, Reject Noise, half sustain", 2, {0.5f, 0.5f, 0.25f, 0.4247425f, 0.3f, 0.5f, 0.4f, 0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> data;
        for (int n = 0; n < frames; ++n) {
            double v = 0.0;
            if (n < quiet)
                v = (n % 3 - 1) * 20.0; // about -64 dBFS: below either program's threshold
            else if (n < quiet + loud)
                v = 16000.0 * std::sin(0.07 * n);
            for (int ch = 0; ch < c.channels; ++ch)
                data.push_back(static_cast<int16_t>(ch == 0 ? v : -0.5 * v));
        }
        const std::wstring wav = WriteWav16(L"zeph_gate_burst", c.channels, rate, data);

        const GraphRun run = RunPluginProgram(kZephGate, wav, c.name, c.program);
        ASSERT_EQ(run.built, S_OK);
        ASSERT_EQ(run.channels, c.channels);
        ASSERT_EQ(run.samples.size(), data.size());

        // The same samples through the block routine in one block, in the sink's 16-bit scale.
        std::vector<float> in(data.size()), out(data.size());
        for (size_t i = 0; i < data.size(); ++i)
            in[i] = data[i] / 32768.0f;
        GateDsp dsp;
        ASSERT_TRUE(dsp.prepare(rate, c.channels, c.channels));
        dsp.configure(Derive(c.program, rate));
        dsp.process(in.data(), out.data(), frames);
        ExpectSamplesNear(run, 1.0, c.name,
                          [&](size_t n, int ch) { return out[n * c.channels + ch] * 32768.0; });
        // Shut over the hiss and after the release, open over the tone.
        for (int n = 0; n < quiet; ++n)
            ASSERT_EQ(run.samples[n * c.channels], 0.0f) << n;
        EXPECT_EQ(run.samples[(frames - 1) * c.channels], 0.0f);
        EXPECT_GT(std::fabs(run.samples[(quiet + 300) * c.channels]), 0.0f);
    }
}
