// The equaliser's signal processing: per output channel the cascade of the derived sections
// (paramEq_derive.h), each section's output flushed to zero below 1e-12. The history is kept by
// position, as the cascade passes values on: position k holds the last two inputs of section k,
// which are the last two outputs of section k - 1, and position count the last two outputs. It
// is cleared by prepare only, not when the section count changes while streaming (positions are
// reused as they come). Settings in, float buffers through. No tail.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "paramEq_derive.h"

class EqDsp {
public:
    // Clears the histories. Allocates nothing.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release() { m_prepared = false; }
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();
    bool prepared() const { return m_prepared; }
    int inChannels() const { return m_inChannels; }
    int outChannels() const { return m_outChannels; }
    // A channel widened while streaming starts from channel 0's history.
    void setOutChannels(int outChannels);

    void configure(const EqSettings& settings) { m_settings = settings; }
    const EqSettings& settings() const { return m_settings; }

    // No tail: the end of the stream passes at once.
    void armTail() {}
    int64_t tailLeft() const { return 0; }
    int takeTail(int) { return 0; }

    // `frames` interleaved frames: in has inChannels per frame (nullptr: nothing to do), out has
    // outChannels; output channel c filters input channel InputChannelOf(c, inChannels). No
    // allocation, no lock, no transcendental call. A NaN or infinite sample may give non-finite
    // output for its block; the channel starts again from silence in the next.
    void process(const float* in, float* out, int frames);

private:
    static constexpr int kPositions = eq::kBandCount + 1;
    template <int N> void runMono(const float* in, float* out, int frames);
    template <int N> void runStereo(const float* in, float* out, int frames);
    template <int N> void runWidth(const float* in, float* out, int frames);
    void keepHistory(int c, const double* last, const double* before, int positions);

    EqSettings m_settings{44100.0, 1, {{1.0, 0.0, 0.0, 0.0, 0.0}}};
    // [channel][position]: the newest and the one before.
    double m_last[2][kPositions] = {};
    double m_before[2][kPositions] = {};
    int m_inChannels = 2;
    int m_outChannels = 2;
    bool m_prepared = false;
};
