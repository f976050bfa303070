// The stereo processor's signal processing: a one-pole split at Low Freq, the high band through a
// 5 ms phase line added with opposite signs to the two sides, and a 30 ms spatial line per side
// that delays one of them. Mono or stereo in (a stereo frame is reduced to its mean), two
// channels out. Settings in (stereo_derive.h), float buffers through.
#pragma once

#include <cstdint>

#include "delay_line.h"
#include "stereo_derive.h"
#include "tail_counter.h"

class StereoDsp {
public:
    // Streaming set-up: allocates and clears the three lines for `sampleRateHz`; channel counts 1
    // or 2. False, with nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release();
    bool prepared() const { return m_phase.allocated(); }
    int inChannels() const { return m_inChannels; }
    int outChannels() const { return m_outChannels; }
    // The output is two channels by the plug-in's rule; a one-channel output gets the left side.
    void setOutChannels(int outChannels);

    // New coefficients; the tail counter and the line contents are left as they are.
    void configure(const StereoSettings& settings);
    const StereoSettings& settings() const { return m_settings; }

    // Sets the tail counter from the settings: phase delay + spatial delay.
    void armTail() { m_tail.arm(m_settings.tailFrames); }
    int64_t tailLeft() const { return m_tail.left(); }
    int takeTail(int frames) { return m_tail.take(frames); }

    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence, the tail), out
    // has outChannels. No allocation, no lock, no transcendental call.
    void process(const float* in, float* out, int frames);
    // As process, by the block routine's build that takes `width` frames a step: 2 (the baseline),
    // 4 (AVX2), 8 (AVX-512). False, with nothing done, where the processor has no such build.
    bool processOfWidth(int width, const float* in, float* out, int frames);

    // The split's low band, unrolled to reach eight frames back: low[n] = a1^8 low[n-8] + the nine
    // inputs x[n-8..n] weighted by taps. No eight successive outputs depend on one another, so the
    // block routine takes them side by side.
    static constexpr int kLowpassStep = 8;

private:
    struct Lowpass {
        double taps[kLowpassStep + 1]; // of x[n], x[n-1] ... x[n-8]
        double feedback;               // a1^8, of low[n-8]
    };

    DelayLine m_phase;
    DelayLine m_spatial[2]; // advanced together, so they share one write position
    Lowpass m_lowpass{};
    // The last eight inputs and low outputs, oldest first.
    double m_xHistory[kLowpassStep]{};
    double m_lowHistory[kLowpassStep]{};
    StereoSettings m_settings{};
    int m_inChannels = 2;
    int m_outChannels = 2;
    TailCounter m_tail;
};
