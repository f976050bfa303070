// The delay's signal processing: two one-second rings (one per output channel), a feedback path
// through an optional high-pass and low-pass section, dry/wet mixing with per-channel gain, and
// the tail after the end of the stream. Settings in (delay_derive.h), float buffers through.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "delay_derive.h"
#include "delay_line.h"
#include "dsp_stream.h"
#include "settings_glide.h"
#include "toned_lines.h"
#include "tail_counter.h"
#include "simd/simd_level.h"

namespace delay {

// Below these a line's input and a section's output are flushed to zero.
constexpr double kLineFlush = 1e-9;
constexpr double kSectionFlush = 1e-12;

} // namespace delay

// A move of the gains or the delays while audio plays takes kRideSeconds: the gains glide and each
// changed delay crossfades from its old read point to its new one. 20 ms keeps the crossfade of a
// full-scale sine at either end below -85 dBc above 8 kHz.
template <> struct GlidingFields<DelaySettings> {
    template <class Fields> static void visit(Fields& f) {
        using Channel = DelaySettings::Channel;
        f.in(&DelaySettings::channel)
            .line(&Channel::dryGain, &Channel::wetGain, &Channel::feedbackGain)
            .crossfaded(&Channel::delayFrames);
    }
};

class DelayDsp : public DspStream<DelaySettings>, public TonedLines {
public:
    // Streaming set-up: allocates and clears both lines for `sampleRateHz` and the channel counts
    // (1 or 2). False, with nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();
    // Follows a change of the output channel count while streaming (the Output switch). Widening a
    // mono output gives the right channel the left one's ring and filter state, so the echoes
    // already under way continue on both sides.
    void setOutChannels(int outChannels);

    // New coefficients at once; the tail counter is left as it is.
    void configure(const DelaySettings& settings);
    // Settings of a program changed while streaming: after audio since prepare or reset, a change
    // of a gain or a delay moves over kRideSeconds (a move under way ends first); before
    // any, and for the feedback sections, at once.
    void glideTo(const DelaySettings& settings);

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
    // Both channels of a stereo output in one pass (delay_kernels.cpp).
    void processPair(const float* in, float* out, int frames);
    // The same without feedback sections, four frames at a time.
    void processQuads(const float* in, float* out, int frames);
    // One frame of a move: the gains in between, each changed delay read at both points.
    void processGlidingFrame(const float* in, float* out);
    void processSteady(const float* in, float* out, int frames);

    SimdLevel m_widestSimd = SimdLevel::Avx512;
    bool m_wide = false; // the AVX2 loop runs
    TailCounter m_tail;
    SettingsGlide<DelaySettings> m_glide;
    bool m_streamed = false; // audio since prepare or reset
};
