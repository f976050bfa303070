// The second flanger's signal processing: per output channel a 4 ms line read at a delay swept by
// a folding LFO around the centre delay; the delayed copy is bent by a power-law waveshaper and
// low-pass filtered, and the filtered copy is both the effect signal and the feedback into the
// line; dry/wet mixing; channel 1's LFO runs ahead of channel 0's by the phase offset. Settings in
// (flanger2_derive.h), float buffers through.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "flange_glide.h"
#include "gliding_dsp.h"
#include "flanger2_derive.h"
#include "flanger2_shaper.h"
#include "power_shaper.h"
#include "section_glide.h"
#include "simd/simd_level.h"
#include "simd/target.h"
#include "tail_counter.h"

// A move of the gains, the feedback, the delay, the lead or the low pass while audio plays takes
// kRideSeconds.
template <> struct GlidingFields<AmbrotFlangerSettings> {
    template <class Fields> static void visit(Fields& f) {
        FlangeLoopFields(f);
        f.line(&AmbrotFlangerSettings::lowPass);
    }
};

class AmbrotFlangerDsp : public GlidingDsp<AmbrotFlangerDsp, AmbrotFlangerSettings> {
public:
    // Streaming set-up: allocates and clears both lines for `sampleRateHz` and the channel counts
    // (1 or 2); both LFOs start at position 0, rising; the low-pass states are cleared. False, with
    // nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release() { m_channels.release(); }
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();
    bool prepared() const { return m_channels.prepared(); }
    int inChannels() const { return m_channels.inChannels(); }
    int outChannels() const { return m_channels.outChannels(); }
    // Follows a change of the output channel count while streaming (the Output switch). Widening a
    // mono output gives channel 1 channel 0's line and low-pass state and re-aligns its LFO, so the
    // delayed copy under way continues on both sides.
    void setOutChannels(int outChannels);

    const AmbrotFlangerSettings& settings() const { return m_settings; }
    const FoldingLfo& lfo(int channel) const { return m_channels.lfo(channel); }

    void armTail() { m_tail.arm(m_settings.tailFrames); }
    int64_t tailLeft() const { return m_tail.left(); }
    int takeTail(int frames) { return m_tail.take(frames); }

    // The width hook (simd/simd_level.h): the stereo loop has baseline (SSE2), AVX2 and AVX-512
    // builds. Kept across prepare.
    void limitSimd(SimdLevel widest);

    // Line writes below this magnitude are written as 0, and low-pass outputs below the other.
    static constexpr double kLineFlush = 1e-9;
    static constexpr double kLowPassFlush = 1e-12;

private:
    friend class GlidingDsp<AmbrotFlangerDsp, AmbrotFlangerSettings>;

    // A move runs on one settings record 16 frames at a time: the steps it takes stay below the
    // effect's own output above 8 kHz (its shaper's harmonics), and the move costs a sixteenth.
    int glidePiece() const { return 16; }
    // New coefficients: both LFOs take the new depth in their current direction and channel 1 is
    // re-aligned to channel 0; the low-pass states are kept; the shaper's tables are renewed when
    // the exponent changes. The tail counter is left as it is.
    void use(const AmbrotFlangerSettings& settings);
    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence, the tail),
    // out has outChannels. No allocation, no lock, no library call. A mono output runs the plain
    // loop below; a stereo one runs both channels in the two lanes of a register
    // (flanger2_kernels.cpp), to the bit what the plain loop gives each channel.
    void processBlock(const float* in, float* out, int frames);
    // The plain loop: channel c of the output through its own line, LFO and low pass.
    template <LfoShape Shape, bool Shaped> void run(const float* in, float* out, int frames, int c);
    // The stereo loop's builds and the choice among them (flanger2_kernels.cpp).
    template <LfoShape Shape, bool Shaped, SimdLevel Level>
    void runStereo(const float* in, float* out, int frames);
    template <LfoShape Shape, bool Shaped> void runStereoBaseline(const float* in, float* out, int frames);
    template <LfoShape Shape, bool Shaped>
    ZEPH_TARGET_AVX2 void runStereoAvx2(const float* in, float* out, int frames);
    template <LfoShape Shape, bool Shaped>
    ZEPH_TARGET_AVX512 void runStereoAvx512(const float* in, float* out, int frames);
    // The most frames of a chunk whose reads all lie before it (at least 1).
    template <LfoShape Shape> int shortestWholeRead() const;
    // The stereo loop without feedback can run on this block.
    template <LfoShape Shape> bool openLoopRuns(const float* in, int frames);
    template <LfoShape Shape, bool Shaped> void runStereoFor(const float* in, float* out, int frames);
    template <LfoShape Shape> void runShape(const float* in, float* out, int frames);

    FlangeChannels m_channels;
    BiquadState m_lowPass[2] = {};
    PowerShaper m_shaper;
    EightLaneShaper m_wideShaper; // the same shaper for the AVX-512 loop
    AmbrotFlangerSettings m_settings{};
    TailCounter m_tail;
    SimdLevel m_widestSimd = SimdLevel::Avx512;
    SimdLevel m_simdLevel = SimdLevel::Baseline; // the stereo loop's build
};
