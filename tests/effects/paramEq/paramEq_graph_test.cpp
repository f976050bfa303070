// The equaliser's DLL in Wine's own graph: File Source -> WAVE Parser -> ZephParamEQ -> capturing
// sink. Mono stays mono and stereo stereo; every channel is its input through the program's
// cascade (its sections checked against the analog prototypes in paramEq_dsp_test), run here as
// a naive double-precision direct form; the output is exactly as long as the input.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <random>
#include <vector>

#include "descriptor.h"
#include "paramEq_derive.h"
#include "paramEq_params.h"
#include "plugin_graph.h"

using namespace testkit;

namespace {

std::vector<double> cascade(const EqSettings& s, std::vector<double> x) {
    for (int k = 0; k < s.sectionCount; ++k) {
        const BiquadSection& c = s.sections[k];
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = c.b0 * v + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = y;
        }
    }
    return x;
}

} // namespace

TEST(EqGraph, ChannelsFollowTheInputThroughTheCascade) {
    const int frames = 20000;
    struct Case {
        const char* name;
        int rate, channels;
    } cases[] = {{"mono 44.1 kHz", 44100, 1}, {"stereo 48 kHz", 48000, 2}, {"stereo 11.025 kHz", 11025, 2}};
    for (const Case& c : cases) {
        std::mt19937 gen(5);
        std::uniform_int_distribution<int> u(-3000, 3000);
        std::vector<int16_t> data(static_cast<size_t>(frames) * c.channels);
        for (int16_t& v : data)
            v = static_cast<int16_t>(u(gen));
        const std::wstring wav = WriteWav16(L"zeph_parameq_noise", c.channels, c.rate, data);

        // "Warm Accoustic" with Bass on too; Treble at 16 kHz, capped by 11,025 Hz where it streams.
        EqProgram program = kEqPresets[4].program;
        program.bandOn[0] = 1;
        program.bandGain[0] = 0.6f;
        program.bandFrequency[3] = 1.0f;
        const GraphRun run = RunPluginProgram(kZephParamEQ, wav, c.name, program);
        ASSERT_EQ(run.built, S_OK) << "case " << c.name;
        ASSERT_EQ(run.channels, c.channels) << "case " << c.name;
        ASSERT_EQ(run.samples.size(), data.size()) << "case " << c.name;
        const EqSettings s = Derive(program, c.rate);
        std::vector<std::vector<double>> y;
        for (int ch = 0; ch < c.channels; ++ch) {
            std::vector<double> x(frames);
            for (int n = 0; n < frames; ++n)
                x[n] = data[static_cast<size_t>(n) * c.channels + ch];
            y.push_back(cascade(s, x));
        }
        ExpectSamplesNear(run, 1.5, c.name, [&](size_t n, int ch) { return y[ch][n]; });
    }
}
