// The vocoder's signal processing: a carrier oscillator (saw, triangle or trapezoid) through a
// bank of eleven fourth-order band-passes; each band weighted by the smoothed envelope of the same
// band of the input channel and by its level; the band sum, the dry input and the bare carrier
// mixed into the output. Settings in (vocoder_derive.h), interleaved float buffers through.
//
// The carrier, its band-passes and their states are the same for every channel (one carrier,
// the same coefficients, the same start), so they run once per frame for all channels. The
// eleven bands run side by side as twelve lanes (the twelfth a silent band with zero
// coefficients) in vectors of two doubles (SSE2) or, where the processor has them, four (AVX).
// With AVX-512 and two output channels, both channels' bands go side by side in three vectors of
// eight doubles and the carrier's in one of eight and one of four, every state a local of the
// block loop (in registers as far as they go, the rest spilled by the compiler) rather than
// written back each frame. Flushes are selects. Every width gives the same bits.
#pragma once

#include <cstdint>

#include "dsp_stream.h"
#include "gliding_dsp.h"
#include "simd/simd_level.h"
#include "vocoder_derive.h"

// A move of a level (the Gain, the dry, carrier and vocoded levels, a band's) while audio plays
// takes kRideSeconds.
template <> struct GlidingFields<VocoderSettings> {
    template <class Fields> static void visit(Fields& f) {
        f.line(&VocoderSettings::dryFactor, &VocoderSettings::carrierFactor, &VocoderSettings::vocodedFactor,
               &VocoderSettings::bandLevel);
    }
};

class VocoderDsp : public FixedDspStream<VocoderSettings>,
                   public NoTail,
                   public GlidingDsp<VocoderDsp, VocoderSettings> {
public:
    static constexpr int kLanes = 12;

    // Streaming set-up: phase 0, every history, envelope and smoother state cleared. Channel
    // counts 1 or 2. Nothing is allocated.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();

    // The width hook (simd/simd_level.h): the block routine (vocoder_kernels.cpp) runs two
    // doubles a step in the baseline build, four from AVX on, and both channels side by side with
    // AVX-512 (F and VL); a single output channel runs four wide there.
    void limitSimd(SimdLevel widest) { m_widestSimd = widest; }

    // The carrier's phase (0..1) and a band's smoothed envelope (tests).
    double phase() const { return m_phase; }
    double envelope(int channel, int band) const { return m_analysis[channel].e[m_latest][band]; }

    // One second-order section per band for all bands, b1 = 0 (band-passes): y = b0 x + b2 x2 +
    // a1 y1 + a2 y2.
    struct Sections {
        double b0[kLanes], b2[kLanes], a1[kLanes], a2[kLanes];
    };
    // The same with each band twice in a row, once per channel (the AVX-512 loop's lanes).
    struct PairedSections {
        double b0[2 * kLanes], b2[2 * kLanes], a1[2 * kLanes], a2[2 * kLanes];
    };
    // Every history below is a pair of slots: slot m_latest holds the last frame's values (x1,
    // y1), the other the frame before (x2, y2), which the next frame overwrites; so each value is
    // stored once.
    // The carrier's band-passes: first-section and second-section outputs, and the carrier.
    struct Synthesis {
        double f[2][kLanes], g[2][kLanes];
        double m[2];
    };
    // One channel's analysis: section outputs, the raw envelope (also the smoother's input
    // history), the smoother's output E, the input.
    struct Analysis {
        double a[2][kLanes], b[2][kLanes], env[2][kLanes], e[2][kLanes];
        double x[2];
        bool resting; // every state above is exactly zero
    };

private:
    friend class GlidingDsp<VocoderDsp, VocoderSettings>;

    // A move runs on one settings record 4 frames at a time: the levels' steps stay below the
    // vocoder's own output above 8 kHz (16 frames do not), and the move costs a quarter.
    int glidePiece() const { return 4; }
    // New settings; every state goes on from where it is.
    void use(const VocoderSettings& settings);
    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence), out has
    // outChannels. Output channel c analyses input channel InputChannelOf(c, inChannels()). No
    // allocation, no lock, no transcendental call.
    void processBlock(const float* in, float* out, int frames);
    Sections m_first{}, m_second{};
    double m_level[kLanes]{};
    PairedSections m_pairFirst{}, m_pairSecond{};
    double m_pairLevel[2 * kLanes]{};
    double m_phase = 0.0;
    Synthesis m_synthesis{};
    Analysis m_analysis[2]{};
    SimdLevel m_widestSimd = SimdLevel::Avx512;
    int m_latest = 0;
};
