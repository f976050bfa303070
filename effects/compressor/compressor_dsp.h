// The compressor's signal processing: a linked peak detector over all channels, a 50 Hz low-pass
// smoother, the static gain of compressor_derive.h in the log domain, attack and release smoothing
// of the gain with hysteresis between the two, a 4.8 ms look-ahead on the audio path and the output
// factor of Gain, Volume and make-up. Settings in (compressor_derive.h), float buffers through.
#pragma once

#include <atomic>
#include <cstdint>

#include "biquad.h"
#include "compressor_derive.h"
#include "delay_line.h"
#include "dsp_stream.h"
#include "gliding_dsp.h"
#include "simd/simd_level.h"
#include "simd/target.h"
#include "stream_rate.h"

// A move of the Gain, the threshold, the ratio, the softness or the Volume while audio plays takes
// kRideSeconds: the output factor and the static curve glide.
template <> struct GlidingFields<CompressorSettings> {
    template <class Fields> static void visit(Fields& f) {
        f.line(&CompressorSettings::outFactor, &CompressorSettings::loLevel);
        f.in(&CompressorSettings::curve)
            .line(&CompressorCurve::threshold, &CompressorCurve::lo, &CompressorCurve::hi,
                  &CompressorCurve::slope, &CompressorCurve::knee);
    }
};

class CompressorDsp : public DspStream<CompressorSettings>,
                      public NoTail,
                      public GlidingDsp<CompressorDsp, CompressorSettings> {
public:
    // Streaming set-up: allocates and clears the two look-ahead lines for `sampleRateHz` and starts
    // the detector, the smoother and the gain from rest (attack, gain 1). Channel counts 1 or 2.
    // False, with nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release();
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();
    bool prepared() const { return m_lines[0].allocated(); }

    // No tail (NoTail): the look-ahead is not played out after the end of the stream.

    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence), out has
    // outChannels. No allocation, no lock; at most one logarithm and one exponential per frame.
    void process(const float* in, float* out, int frames);
    // The width hook (simd/simd_level.h): the frame loop has a baseline and an AVX-512 build and
    // its static gains a baseline, an AVX2 and an AVX-512 one, which give the same output and state
    // to the bit.
    void limitSimd(SimdLevel widest) { m_widestSimd = widest; }

    // The smallest smoothed gain of the last block (all of it, a move under way too), linear; 1.0 (no
    // reduction) while no stream runs: before the first block and from release on. Any thread.
    float gainReduction() const { return m_reduction.load(std::memory_order_relaxed); }
    // The state between blocks (tests).
    double smoothedGain() const { return m_gs; }
    bool attacking() const { return m_attack; }

private:
    friend class GlidingDsp<CompressorDsp, CompressorSettings>;

    // New coefficients; the envelope, the smoother, the gain, the attack/release flag and the
    // lines are kept; the smoothing coefficient follows the flag.
    void use(const CompressorSettings& settings);
    int glideFrames(const CompressorSettings&) const {
        return GlideFrames(kRideSeconds, StreamRateHz(m_sampleRateHz));
    }
    void processBlock(const float* in, float* out, int frames);
    // The block routine for a channel layout: the frame loop built for the baseline and for
    // AVX-512, whose more registers hold every state of the recursions; the same operations.
    template <int InChannels, int OutChannels> void runFrames(const float* in, float* out, int frames);
    template <int InChannels, int OutChannels> void run(const float* in, float* out, int frames);
    template <int InChannels, int OutChannels>
    ZEPH_TARGET_AVX512 void runAvx512(const float* in, float* out, int frames);
    template <int InChannels, int OutChannels>
    void runWith(bool avx512, const float* in, float* out, int frames);

    DelayLine m_lines[2]; // walked together: one position
    BiquadState m_smoother{};
    double m_envelope = 0.0;
    double m_coeff = 0.0;
    double m_gPrev = 1.0, m_gs = 1.0;
    bool m_attack = true;
    SimdLevel m_widestSimd = SimdLevel::Avx512;
    std::atomic<float> m_reduction{1.0f};
    double m_leastGain = 1.0; // the smallest smoothed gain of the block so far
    double m_sampleRateHz = 44100.0;
};
