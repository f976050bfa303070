// The multi-tap delay's signal processing: per output channel an optional high-pass and low-pass
// feed section into a one-second line, up to eight taps read from it with their own gains (and
// pan factors for a stereo output), added to the unfiltered dry signal; the tail after the end of
// the stream. Settings in (multitap_derive.h), float buffers through.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "delay_line.h"
#include "dsp_stream.h"
#include "multitap_derive.h"
#include "gliding_dsp.h"
#include "toned_lines.h"

// A move of the Gain or a tap's level or pan while audio plays takes kRideSeconds: the gains glide.
template <> struct GlidingFields<MultiTapSettings> {
    template <class Fields> static void visit(Fields& f) {
        f.line(&MultiTapSettings::dryGain, &MultiTapSettings::monoGain, &MultiTapSettings::stereoGain);
    }
};

class MultiTapDsp : public RingingDspStream<MultiTapSettings>,
                    public TonedLines,
                    public GlidingDsp<MultiTapDsp, MultiTapSettings> {
public:
    // Streaming set-up: allocates and clears both lines for `sampleRateHz` and the channel counts
    // (1 or 2). False, with nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();
    // Follows a change of the output channel count while streaming (the Output switch). Widening a
    // mono output gives the right channel the left one's line and filter state, so the taps already
    // under way sound on both sides.
    void setOutChannels(int outChannels);

    // The tail (armTail): the longest of the eight tap delays.

private:
    friend class GlidingDsp<MultiTapDsp, MultiTapSettings>;

    // New coefficients; the lines, filter states and the tail counter are left as they are.
    void use(const MultiTapSettings& settings);
    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence, the tail),
    // out has outChannels. No allocation, no lock, no transcendental call.
    void processBlock(const float* in, float* out, int frames);
};
