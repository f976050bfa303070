// The phaser's signal processing: per output channel a cascade of one to eight identical
// second-order all-pass sections whose centre and width an LFO sweeps, mixed with the dry input.
// The sweep runs at a control rate, one update every four frames counted across blocks; the
// samples run through the sections in double precision. No tail. Settings in (phaser_derive.h),
// float buffers through.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "dsp_stream.h"
#include "phaser_derive.h"
#include "gliding_dsp.h"
#include "simd/simd_level.h"

// A move of the Gain or the Mix while audio plays takes kRideSeconds.
template <> struct GlidingFields<PhaserSettings> {
    template <class Fields> static void visit(Fields& f) {
        f.line(&PhaserSettings::dryGain, &PhaserSettings::wetGain);
    }
};

class PhaserDsp : public FixedDspStream<PhaserSettings>,
                  public NoTail,
                  public GlidingDsp<PhaserDsp, PhaserSettings> {
public:
    // Stream start: the first sweep update falls on the first frame; channel 0's LFO starts at
    // phase 0 in direction 0 (so two runs of one input agree); the sections are cleared.
    // Allocates nothing; always true.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();
    // Widening a mono output while streaming re-derives channel 1's LFO from channel 0's and gives
    // its sections channel 0's coefficients and states, so the sweep continues on both sides.
    void setOutChannels(int outChannels);
    // The width hook (simd/simd_level.h): the block routine has baseline (SSE2), AVX2 and AVX-512
    // builds, each giving the same output bit for bit.
    void limitSimd(SimdLevel widest);

    // No tail: end of stream passes at once.

    // One channel's LFO: phase, the half-period flag of the triangle and the sine, the depths it
    // gives and the channel's current section.
    struct Lfo {
        double phase;
        int direction;
        double freqDepth, notchDepth;
        BiquadSection section;
    };
    const Lfo& lfo(int channel) const { return m_lfo[channel]; }

private:
    friend class GlidingDsp<PhaserDsp, PhaserSettings>;

    // New settings: the depths follow each channel's own direction, channel 1's phase is channel
    // 0's plus the offset, wrapped once. The LFO phases and the states of the sections that keep
    // running run on; sections added to the cascade start cleared.
    void use(const PhaserSettings& settings);
    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence), out has
    // outChannels. A mono input feeds both output channels. No allocation, no lock; one tangent
    // per sweep update and channel.
    void processBlock(const float* in, float* out, int frames);
    void setDepths(Lfo& lfo) const;
    void alignChannel1();
    // The LFO steps of the updates on frames first, first + kUpdateFrames, ... < frames: each
    // channel's exponents of the centre's and the width's factors (a mono output's second lane
    // repeats channel 0's). Returns the count.
    int advanceChunk(int first, int frames, double (*freqExponent)[2], double (*notchExponent)[2]);
    // The sweep's updates on a chunk, designed into tables of coefficients (both channels side by
    // side); the count.
    int designChunk(int first, int n, double* tableB0, double* tableB1);
    bool historiesShared(int sections) const;
    template <int N, bool Shared> void runSections(const float* in, float* out, int frames);
    template <int N, bool Shared> void processSections(const float* in, float* out, int frames);
    template <int N, bool Shared> void processSectionsAvx2(const float* in, float* out, int frames);
    template <int N, bool Shared> void processSectionsAvx512(const float* in, float* out, int frames);
    template <int N, bool Shared> void runBlock(const float* in, float* out, int frames);
    template <int N> void processCascade(const float* in, float* out, int frames);

    Lfo m_lfo[2] = {};
    BiquadState m_state[2][phaser::kMaxSections] = {};
    int m_counter = 1;                           // frames left until the next sweep update
    SimdLevel m_simdLevel = SimdLevel::Baseline; // the block routine's build
    SimdLevel m_widestSimd = SimdLevel::Avx512;
};
