// The phaser's DLL in Wine's own graph: File Source -> WAVE Parser -> ZephPhaser -> capturing
// sink. With the sweep frozen (no intensities) every output channel is the input through the
// cascade of all-pass sections, computed here in double precision; the output channels follow the
// Output switch and a stereo input; the output is exactly as long as the input (no tail).
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <random>
#include <vector>

#include "descriptor.h"
#include "phaser_program.h"
#include "plugin_graph.h"
#include "signals.h"

using namespace testkit;

namespace {

// The frozen cascade of `sections` all-passes at `centreHz` with width `width`, dry/wet mixed.
std::vector<double> frozenPhaser(const std::vector<double>& x, double fs, double centreHz, double width,
                                 int sections, double mix) {
    const double k = std::tan(kPi * centreHz / fs);
    const double d = 1.0 + width * k + k * k;
    const double b0 = (1.0 - width * k + k * k) / d, b1 = (2.0 * k * k - 2.0) / d;
    std::vector<double> y = x;
    for (int s = 0; s < sections; ++s) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = b0 * v + b1 * x1 + x2 - b1 * y1 - b0 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = out;
            v = out;
        }
    }
    for (size_t n = 0; n < y.size(); ++n)
        y[n] = (1.0 - mix) * x[n] + mix * y[n];
    return y;
}

} // namespace

TEST(PhaserGraph, FrozenCascadeAndChannelsInWinesGraph) {
    const int rate = 44100, frames = 20000;
    struct Case {
        const char* name;
        int inChannels;
        uint32_t output;
        int outChannels;
    } cases[] = {
        {"mono in, Output stereo", 1, 1, 2},
        {"mono in, Output mono", 1, 0, 1},
        {"stereo in, Output mono", 2, 0, 2},
    };
    for (const Case& c : cases) {
        std::mt19937 gen(9);
        std::uniform_int_distribution<int> u(-8000, 8000);
        std::vector<int16_t> data(static_cast<size_t>(frames) * c.inChannels);
        for (int16_t& v : data)
            v = static_cast<int16_t>(u(gen));
        const std::wstring wav = WriteWav16(L"zeph_phaser_noise", c.inChannels, rate, data);

        const GraphRun run =
            RunPluginCase<PhaserProgram>(kZephPhaser, wav, c.name, [&](PhaserProgram& program) {
                program.gain = 0.5f; // 0 dB
                program.mix = 0.5f;
                program.frequency = 0.5f; // 400 Hz
                program.notch = 0.5f;
                program.stages = 3;
                program.freqInt = program.notchInt = 0.0f;
                program.output = c.output;
            });
        ASSERT_EQ(run.built, S_OK) << "case " << c.name;
        ASSERT_EQ(run.channels, c.outChannels) << "case " << c.name;
        ASSERT_EQ(run.samples.size(), static_cast<size_t>(frames) * c.outChannels) << "case " << c.name;
        std::vector<std::vector<double>> y;
        for (int ch = 0; ch < c.outChannels; ++ch) {
            std::vector<double> x(frames);
            for (int n = 0; n < frames; ++n)
                x[n] = data[static_cast<size_t>(n) * c.inChannels + (c.inChannels == 1 ? 0 : ch)];
            y.push_back(frozenPhaser(x, rate, 400.0, std::sqrt(10.0), 4, 0.5));
        }
        ExpectSamplesNear(run, 1.5, c.name, [&](size_t n, int ch) { return y[ch][n]; });
    }
}
