// The flanger's signal processing: per output channel a 4 ms line read at a delay swept by a
// folding LFO around the centre delay, with signed feedback of the delayed copy into the line and
// dry/wet mixing; channel 1's LFO runs ahead of channel 0's by the phase offset. Settings in
// (flanger_derive.h), float buffers through.
#pragma once

#include <cstdint>

#include "flange_glide.h"
#include "gliding_dsp.h"
#include "flanger_derive.h"
#include "tail_counter.h"

// A move of the gains, the feedback, the delay or the lead while audio plays takes kRideSeconds.
template <> struct GlidingFields<FlangerSettings> {
    template <class Fields> static void visit(Fields& f) { FlangeLoopFields(f); }
};

class FlangerDsp : public GlidingDsp<FlangerDsp, FlangerSettings> {
public:
    // Streaming set-up: allocates and clears both lines for `sampleRateHz` and the channel counts
    // (1 or 2); both LFOs start at position 0, rising. False, with nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release() { m_channels.release(); }
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset() {
        m_channels.reset();
        m_tail.arm(0);
        restGlide();
    }
    bool prepared() const { return m_channels.prepared(); }
    int inChannels() const { return m_channels.inChannels(); }
    int outChannels() const { return m_channels.outChannels(); }
    // Follows a change of the output channel count while streaming (the Output switch). Widening a
    // mono output gives channel 1 channel 0's line and re-aligns its LFO, so the delayed copy
    // under way continues on both sides.
    void setOutChannels(int outChannels);

    const FlangerSettings& settings() const { return m_settings; }
    const FoldingLfo& lfo(int channel) const { return m_channels.lfo(channel); }

    void armTail() { m_tail.arm(m_settings.tailFrames); }
    int64_t tailLeft() const { return m_tail.left(); }
    int takeTail(int frames) { return m_tail.take(frames); }

private:
    friend class GlidingDsp<FlangerDsp, FlangerSettings>;

    template <LfoShape Shape> void run(const float* in, float* out, int frames, int c);
    // New coefficients: both LFOs take the new depth in their current direction and channel 1 is
    // re-aligned to channel 0. The tail counter is left as it is.
    void use(const FlangerSettings& settings);
    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence, the tail),
    // out has outChannels. No allocation, no lock, no library call.
    void processBlock(const float* in, float* out, int frames);

    FlangeChannels m_channels;
    FlangerSettings m_settings{};
    TailCounter m_tail;
};
