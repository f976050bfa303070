// An effect's block routine streamed as the filter streams it: interleaved float frames, block by
// block. Header only and Win32-free, for the DSP tests of both builds.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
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

} // namespace testkit
