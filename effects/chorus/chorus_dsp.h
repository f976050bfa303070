// The chorus's signal processing: one to four voices read from two 300 ms lines (one per output
// channel, one common write position) at delays swept by folding sine LFOs, no feedback. Channel
// voices run in each channel with channel 1's LFO ahead by the Width lead; the panned pair steps
// one LFO per voice and reads both lines at the same delay with per-channel gains. Settings in
// (chorus_derive.h), float buffers through.
#pragma once

#include <cstdint>

#include "chorus_derive.h"
#include "delay_line.h"
#include "dsp_stream.h"
#include "folding_lfo.h"
#include "gliding_dsp.h"
#include "simd/simd_level.h"

namespace chorus {

// A move of the mix, the voices' gains, their base delays, channel 1's lead or the sweep's depth
// (Depth and Speed) while audio plays takes this long: the delays glide, eased in and out, a short
// pitch bend rather than a jump of the read point; channel 1's voices are re-aligned and every
// LFO takes the depth frame by frame.
constexpr double kGlideSeconds = 0.050;
// A delay's glide lasts at least this many frames for each frame of its way, so that its read point
// moves at most 1.5 / 30 of a frame a frame at the peak of the eased move: a bend of 5 % in pitch,
// which keeps the images of the lines' linear interpolation below 8 kHz.
constexpr double kGlideFramesPerDelayFrame = 30.0;

} // namespace chorus

// The gains, the base delays, the leads and the depth glide; every other field jumps.
template <> struct GlidingFields<ChorusSettings> {
    template <class Fields> static void visit(Fields& f) {
        f.kept(&ChorusSettings::voiceCount)
            .line(&ChorusSettings::dryGain, &ChorusSettings::modDepth, &ChorusSettings::channelPhase,
                  &ChorusSettings::gains)
            .eased(&ChorusSettings::channelDelay, &ChorusSettings::pannedDelay);
    }
};

class ChorusDsp : public RingingDspStream<ChorusSettings>, public GlidingDsp<ChorusDsp, ChorusSettings> {
public:
    // Streaming set-up: allocates and clears both lines for `sampleRateHz` and the channel counts
    // (1 or 2); every LFO starts at position 0, rising, and takes its signed depth from the first
    // settings configured after it. False, with nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release();
    // Back to the state prepare leaves: both lines (attached ones too) cleared, every LFO as a new
    // stream has it and no tail, for the same rate and channels. No allocation (a flush while
    // streaming).
    void reset();
    bool prepared() const { return m_line[0] != nullptr; }
    int lineFrames() const { return m_length; }
    // Streams on the caller's lines in place of its own from now on: two cleared buffers of
    // lineFrames() floats that outlive the stream (a test reads them between guard pages).
    void attachLines(float* line0, float* line1);
    // Follows a change of the output channel count while streaming (the Output switch). Widening
    // a mono output gives channel 1 channel 0's line and re-aligns its channel voices, so the
    // voices under way continue on both sides.
    void setOutChannels(int outChannels);

    const FoldingLfo& channelLfo(int channel, int voice) const { return m_channelLfo[channel][voice]; }
    const FoldingLfo& pannedLfo(int voice) const { return m_pannedLfo[voice]; }

    // The width hook (simd/simd_level.h): the block routine has a baseline and an AVX2 build.
    void limitSimd(SimdLevel widest);

private:
    friend class GlidingDsp<ChorusDsp, ChorusSettings>;

    template <int ChannelVoices, int PannedVoices, int OutChannels>
    void run(const float* in, int inStride, int inOffset1, float* out, int frames);
    template <int ChannelVoices, int PannedVoices, int OutChannels>
    void runBaseline(const float* in, int inStride, int inOffset1, float* out, int frames);
    template <int ChannelVoices, int PannedVoices, int OutChannels>
    void runWide(const float* in, int inStride, int inOffset1, float* out, int frames);
    template <int ChannelVoices, int PannedVoices, int OutChannels>
    void runFor(const float* in, int inStride, int inOffset1, float* out, int frames);
    void realign();
    // New coefficients. The signed depths stay as they are (a new depth reaches each LFO at its
    // next fold), except right after prepare, where every LFO takes the new depth rising; channel
    // 1's channel voices are re-aligned to channel 0's. The tail counter is left as it is.
    void use(const ChorusSettings& settings);
    // While a move runs every LFO takes the depth in use frame by frame (at rest a new depth waits
    // for each LFO's fold, where a changed depth would step the read point).
    void useInMove(const ChorusSettings& settings);
    // A move's length: a long way of a delay takes longer, so that no read point moves faster than
    // its bound.
    int glideFrames(const ChorusSettings& settings) const;
    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence, the tail),
    // out has outChannels. No allocation, no lock, no library call.
    void processBlock(const float* in, float* out, int frames);

    DelayLine m_storage[2];
    float* m_line[2] = {nullptr, nullptr};
    int m_length = 0;
    int m_write = 0;
    FoldingLfo m_channelLfo[2][2];
    FoldingLfo m_pannedLfo[2];
    bool m_fresh = false;
    SimdLevel m_widestSimd = SimdLevel::Avx512;
    bool m_wide = false; // the AVX2 block routine
};
