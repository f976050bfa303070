// An effect's block routine streamed as the filter streams it: interleaved float frames, block by
// block. Header only and Win32-free, for the DSP tests of both builds.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace testkit {

// dsp.process(in, out, n) over the frames of `input` (`inChannels` samples a frame) in blocks of
// at most `block` frames; the output has `outChannels` samples a frame.
template <class Dsp>
std::vector<float> runBlocks(Dsp& dsp, const std::vector<float>& input, int inChannels, int outChannels,
                             int block) {
    const int frames = static_cast<int>(input.size()) / inChannels;
    std::vector<float> output(static_cast<size_t>(frames) * outChannels);
    for (int done = 0; done < frames; done += block) {
        const int n = frames - done < block ? frames - done : block;
        dsp.process(input.data() + static_cast<size_t>(done) * inChannels,
                    output.data() + static_cast<size_t>(done) * outChannels, n);
    }
    return output;
}

// A `Dsp` prepared for `fs` and the channel counts (the preparation must succeed) and configured
// with Derive(program, fs).
template <class Dsp> struct DspRig {
    Dsp dsp;
    int in, out;
    template <class Program>
    DspRig(const Program& program, double fs, int inChannels, int outChannels)
        : in(inChannels), out(outChannels) {
        EXPECT_TRUE(dsp.prepare(fs, inChannels, outChannels));
        dsp.configure(Derive(program, fs));
    }
    std::vector<float> run(const std::vector<float>& input, int block) {
        return runBlocks(dsp, input, in, out, block);
    }
};

// `out`, `frames` frames of `outChannels` (1 or 2), against a model: `expect(n, expected)` writes
// the expected sample of each channel of frame n, in order of n. Each sample within 1e-5 of its
// expected value relative to 1 + |expected|; the first five misses are named, then the walk stops.
template <class Expect>
void ExpectFramesNear(const std::vector<float>& out, int frames, int outChannels, Expect expect,
                      const std::string& name) {
    int bad = 0;
    for (int n = 0; n < frames && bad < 5; ++n) {
        double expected[2];
        expect(n, expected);
        for (int ch = 0; ch < outChannels; ++ch) {
            const float got = out[static_cast<size_t>(n) * outChannels + ch];
            if (std::fabs(got - expected[ch]) > 1e-5 * (1 + std::fabs(expected[ch]))) {
                ++bad;
                ADD_FAILURE() << "case " << name << " ch " << ch << " frame " << n << ": " << got
                              << ", expected " << expected[ch];
            }
        }
    }
}

} // namespace testkit
