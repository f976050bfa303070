// The delay's signal processing: two one-second rings (one per output channel), a feedback path
// through an optional high-pass and low-pass section, dry/wet mixing with per-channel gain, and
// the tail after the end of the stream. Settings in (delay_derive.h), float buffers through.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "delay_derive.h"
#include "delay_line.h"
#include "tail_counter.h"
#include "simd/simd_level.h"

class DelayDsp {
public:
    // Streaming set-up: allocates and clears both lines for `sampleRateHz` and the channel counts
    // (1 or 2). False, with nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release();
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();
    bool prepared() const { return m_line[0].allocated(); }
    int inChannels() const { return m_inChannels; }
    int outChannels() const { return m_outChannels; }
    // Follows a change of the output channel count while streaming (the Output switch). Widening a
    // mono output gives the right channel the left one's ring and filter state, so the echoes
    // already under way continue on both sides.
    void setOutChannels(int outChannels);

    // New coefficients; the tail counter is left as it is.
    void configure(const DelaySettings& settings);
    const DelaySettings& settings() const { return m_settings; }

    // Sets the tail counter from the settings: the left channel's tail for a mono output, the
    // longer one for stereo.
    void armTail();
    int64_t tailLeft() const { return m_tail.left(); }
    // Takes up to `frames` tail frames off the counter; returns how many were taken.
    int takeTail(int frames) { return m_tail.take(frames); }

    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence, the tail),
    // out has outChannels. No allocation, no lock, no transcendental call.
    void process(const float* in, float* out, int frames);

    // The width hook (simd/simd_level.h): the block routine has a baseline and an AVX2 build, which
    // give the same output bit for bit.
    void limitSimd(SimdLevel widest);

private:
    // Both channels of a stereo output in one pass.
    void processPair(const float* in, float* out, int frames);
    // The same without feedback sections, four frames at a time.
    void processQuads(const float* in, float* out, int frames);

    DelayLine m_line[2];
    BiquadState m_state[2][2] = {};
    DelaySettings m_settings{};
    int m_inChannels = 2;
    int m_outChannels = 2;
    SimdLevel m_widestSimd = SimdLevel::Avx512;
    bool m_wide = false; // the AVX2 loop runs
    TailCounter m_tail;
};
