// The delay's signal processing: two one-second rings (one per output channel), a feedback path
// through an optional high-pass and low-pass section, dry/wet mixing with per-channel gain, and
// the tail count after the end of the stream. Plain data in, float buffers through.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "delay_line.h"
#include "delay_program.h"

// Everything the per-frame loop uses, derived from one program snapshot and the sample rate.
struct DelaySettings {
    struct Channel {
        int delayFrames; // 1..line length
        double dryGain, wetGain, feedbackGain;
        int64_t tailFrames;
    };
    double sampleRateHz;
    int lineFrames;
    Channel channel[2];
    int sectionCount; // active feedback sections: the high-pass first, then the low-pass
    BiquadSection sections[2];
};

// Coefficient update. Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
DelaySettings DeriveDelaySettings(const DelayProgram& program, double sampleRateHz);

class DelayDsp {
public:
    // Line length for a sample rate: one second, at least one frame.
    static int LineFramesFor(double sampleRateHz);

    // Streaming set-up: allocates and clears both lines for `sampleRateHz` and the channel counts
    // (1 or 2). False, with nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release();
    bool prepared() const { return m_line[0].allocated(); }
    int inChannels() const { return m_inChannels; }
    int outChannels() const { return m_outChannels; }
    // Follows a change of the output channel count while streaming (the Output switch). Widening a
    // mono output gives the right channel the left one's ring and filter state, so the echoes
    // already under way continue on both sides. updateTail as for configure.
    void setOutChannels(int outChannels, bool updateTail);

    // New coefficients. updateTail: set the tail counter from them (every update outside the tail).
    void configure(const DelaySettings& settings, bool updateTail);
    const DelaySettings& settings() const { return m_settings; }

    int64_t tailLeft() const { return m_tailLeft; }
    // Takes up to `frames` tail frames off the counter; returns how many were taken.
    int takeTail(int frames);

    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence, the tail),
    // out has outChannels. No allocation, no lock, no transcendental call.
    void process(const float* in, float* out, int frames);

private:
    void resetTail();

    DelayLine m_line[2];
    BiquadState m_state[2][2] = {};
    DelaySettings m_settings{};
    int m_inChannels = 2;
    int m_outChannels = 2;
    int64_t m_tailLeft = 0;
};
