// The vocoder's signal processing: a carrier oscillator (saw, triangle or trapezoid) through a
// bank of eleven fourth-order band-passes; each band weighted by the smoothed envelope of the same
// band of the input channel and by its level; the band sum, the dry input and the bare carrier
// mixed into the output. Settings in (vocoder_derive.h), interleaved float buffers through.
//
// The carrier, its band-passes and their states are the same for every channel (one carrier,
// the same coefficients, the same start), so they run once per frame for all channels. The
// eleven bands run side by side in pairs of doubles (a GCC/Clang vector extension: SSE2 on
// x86-64), flushes as selects.
#pragma once

#include <cstdint>

#include "vocoder_derive.h"

// Two doubles: one SSE2 register.
typedef double VocoderPair __attribute__((vector_size(16)));

class VocoderDsp {
public:
    // The bands in pairs: lanes 0..10, lane 11 a silent band with zero coefficients.
    static constexpr int kPairs = (vocoder::kBandCount + 1) / 2;

    // Streaming set-up: phase 0, every history, envelope and smoother state cleared. Channel
    // counts 1 or 2. Nothing is allocated.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release() { m_prepared = false; }
    bool prepared() const { return m_prepared; }
    int inChannels() const { return m_inChannels; }
    int outChannels() const { return m_outChannels; }
    // The output follows the input; a host may still hand a different count (1 or 2).
    void setOutChannels(int outChannels);

    // New settings; every state goes on from where it is.
    void configure(const VocoderSettings& settings);
    const VocoderSettings& settings() const { return m_settings; }

    // The vocoder rings for nothing after its input.
    void armTail() {}
    int64_t tailLeft() const { return 0; }
    int takeTail(int) { return 0; }

    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence), out has
    // outChannels. Output channel c analyses input channel InputChannelOf(c, inChannels()). No
    // allocation, no lock, no transcendental call.
    void process(const float* in, float* out, int frames);

    // The carrier's phase (0..1) and a band's smoothed envelope (tests).
    double phase() const { return m_phase; }
    double envelope(int channel, int band) const { return m_analysis[channel].e1[band / 2][band % 2]; }

    // One second-order section per band for all bands, b1 = 0 (band-passes): y = b0 x + b2 x2 +
    // a1 y1 + a2 y2.
    struct Sections {
        VocoderPair b0[kPairs], b2[kPairs], a1[kPairs], a2[kPairs];
    };
    // The carrier's band-passes: first-section and second-section output histories.
    struct Synthesis {
        VocoderPair f1[kPairs], f2[kPairs], g1[kPairs], g2[kPairs];
        double m1, m2; // carrier history
    };
    // One channel's analysis: section histories, raw envelope, smoother histories (e1 = E).
    struct Analysis {
        VocoderPair a1[kPairs], a2[kPairs], b1[kPairs], b2[kPairs];
        VocoderPair env[kPairs];
        VocoderPair s1[kPairs], s2[kPairs]; // smoother input history (past env)
        VocoderPair e1[kPairs], e2[kPairs]; // smoother output history
        double x1, x2;                      // input history
        bool resting;                       // every state above is exactly zero
    };

private:
    VocoderSettings m_settings{};
    Sections m_first{}, m_second{};
    VocoderPair m_level[kPairs]{};
    double m_phase = 0.0;
    Synthesis m_synthesis{};
    Analysis m_analysis[2]{};
    int m_inChannels = 2;
    int m_outChannels = 2;
    bool m_prepared = false;
};
