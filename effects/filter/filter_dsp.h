// The filter's signal processing: per output channel a cascade of one or two sections (each
// output flushed below 1e-12) plus the dry path; while modulation is on, every fourth frame
// (counted across blocks from prepare, the first at frame index 3) the frequency or Q is moved by
// the LFO (channel 1 at the phase offset) and by the input level, and the channel's sections are
// designed again. Settings in (filter_derive.h), float buffers through. No tail.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "biquad_pair.h"
#include "double_pair.h"
#include "dsp_stream.h"
#include "filter_derive.h"
#include "settings_glide.h"
#include "simd/simd_level.h"

// A move of a fader while audio plays takes kRideSeconds: the gains, and what the sections are
// designed from (the frequency and Q on a ratio scale, the LFO's amount, rate and phase offset,
// the tracking's amount and slope); the sections of each frame are designed from the values in
// between. A new form (mode, pole count, LFO shape or destination, tracking destination) applies
// at once.
FilterSettings Blend(const FilterSettings& from, const FilterSettings& to, double t);
bool Glides(const FilterSettings& from, const FilterSettings& to);

class FilterDsp : public FixedDspStream<FilterSettings>, public NoTail {
public:
    // Clears the histories, levels and envelopes and restarts the update count; the LFO phase runs
    // on across stream restarts. Allocates nothing.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    // The state of a new filter's first stream (a flush while streaming): the histories and levels
    // as prepare clears them, and the LFO phase at 0, where a restart lets it run on. No allocation.
    void reset();
    // A channel widened while streaming starts from channel 0's sections, history and tracking.
    void setOutChannels(int outChannels);

    // New static sections for both channels (the modulation redesigns them from the next update).
    void configure(const FilterSettings& settings);
    // Settings of a program changed while streaming: what glides moves there from the settings in
    // use (at once before any audio since prepare or reset). A new form starts from silence while
    // the sections that ran fade out beside it over kRideSeconds, on their last design.
    void glideTo(const FilterSettings& settings);
    const BiquadSection* channelSections(int c) const { return m_sections[c]; }
    double lfoPhase() const { return m_lfoPhase; }

    // `frames` interleaved frames: in has inChannels per frame (nullptr: nothing to do), out has
    // outChannels. No allocation, no lock; transcendental calls only in the modulation update.
    // A block with a NaN or infinite sample may give non-finite output; the next block is clean.
    void process(const float* in, float* out, int frames);

    // The width hook (simd/simd_level.h): the block routine has a baseline and an AVX2 build, which
    // give the same output bit for bit.
    void limitSimd(SimdLevel widest);

private:
    // The settings in use on a glide's frame. While modulation is on, the sweep owns the sections
    // and redesigns them at its next update from these settings; else they are these settings'.
    void follow(const FilterSettings& settings);
    void processBlock(const float* in, float* out, int frames);
    // The form that ran before the last new one on `frames` frames of the input, mixed into `out`
    // at its share while it fades.
    void fadeOutgoing(const float* in, float* out, int frames);
    // The next `updates` steps of the LFO phase: channel 0's phase (kept) and channel 1's at the
    // offset, both wrapped into the period.
    void lfoPhases(int updates, DoublePair* phase);
    // The exponents e of the factors 4^e of the frequency and of Q at the next `updates` updates,
    // both channels lane by lane (the LFO advanced by an update each, the envelopes by the input
    // levels `levelAt` of the frames before each); 0 for a destination nothing moves. A mono
    // output's second lane runs channel 0's phase and envelope (and keeps neither).
    void exponents(const DoublePair* levelAt, int updates, DoublePair* freqExponent, DoublePair* qExponent);
    // `frames` frames on each channel's current sections.
    void runChannels(const float* in, float* out, int frames);
    // The input levels of `frames` frames, both channels lane by lane: before each of the updates
    // at frame `first` and every kUpdateFrames after it into levelAt, the last kept.
    void levels(const float* in, int frames, int first, int updates, DoublePair* levelAt);
    // `frames` frames per channel; from frame `first` on, every kUpdateFrames, both channels take
    // the next of the `updates` designs table[u] (sections 0 and 1, lane by lane; the last one
    // stays the channels' sections). Ahead: the levels of the next `aheadFrames` frames `ahead`
    // at the same time, as levels() with the same updates would give them.
    template <bool TwoSections, bool Ahead>
    void run(const float* in, float* out, int frames, const BiquadSectionPair (*table)[2], int first,
             int updates, const float* ahead, int aheadFrames, DoublePair* aheadLevelAt);
    void processModulated(const float* in, float* out, int frames);
    // A non-finite input sample (or an overflow) would stay in a recursion for good: a channel
    // whose history or tracking is no longer finite after a block starts again from silence.
    void recoverChannels();
    // The section states, levels and envelopes at 0 and the control counter at its start.
    void clearHistories();

    BiquadSection m_sections[2][2] = {};
    BiquadState m_state[2][2] = {};
    double m_level[2] = {};
    double m_envelope[2] = {};
    double m_lfoPhase = 0.0;
    int m_counter = 4;
    SimdLevel m_widestSimd = SimdLevel::Avx512;
    bool m_wide = false; // the AVX2 loop runs
    SettingsRide<FilterSettings> m_ride;
    bool m_streamed = false; // audio since prepare or reset
    // The form that ran before the last new one, fading out: its sections, their states, its dry
    // gain; m_fade its share of the output, 1 down to 0.
    BiquadSection m_fadeSections[2][2] = {};
    BiquadState m_fadeState[2][2] = {};
    double m_fadeDry = 0.0;
    bool m_fadeTwo = false;
    Glide m_fade;
};
