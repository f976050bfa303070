// The stereo processor's signal processing: a one-pole split at Low Freq, the high band through a
// 5 ms phase line added with opposite signs to the two sides, and a 30 ms spatial line per side
// that delays one of them. Mono or stereo in (a stereo frame is reduced to its mean), two
// channels out. Settings in (stereo_derive.h), float buffers through.
#pragma once

#include <cstdint>
#include <memory>

#include "delay_line.h"
#include "dsp_stream.h"
#include "section_glide.h"
#include "simd/simd_level.h"
#include "stereo_derive.h"

// A move of the Gain, the Mix, the width, the band split, the Phase or the Spatial while audio
// plays takes kRideSeconds: the gains glide, the split's low pass moves on the line between its
// designs, and each line whose delay changed crossfades from its old read point to its new one. A
// move under way ends before the next starts, since a crossfade's in-between state has two points.
StereoSettings Blend(const StereoSettings& from, const StereoSettings& to, double t);
bool Glides(const StereoSettings& from, const StereoSettings& to);

class StereoDsp : public RingingDspStream<StereoSettings> {
public:
    // Streaming set-up: allocates and clears the three lines for `sampleRateHz`; channel counts 1
    // or 2. False, with nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release();
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();
    bool prepared() const { return m_phase.allocated(); }
    // The output is two channels by the plug-in's rule; a one-channel output (setOutChannels)
    // gets the left side.

    // New coefficients; the tail counter and the line contents are left as they are.
    void configure(const StereoSettings& settings);
    // Settings of a program changed while streaming: what glides moves there from the settings in
    // use (at once before any audio since prepare or reset).
    void glideTo(const StereoSettings& settings);

    // The tail (armTail): phase delay + spatial delay.

    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence, the tail), out
    // has outChannels. A NaN or infinite input sample reads as 0. No allocation, no lock, no
    // transcendental call.
    static constexpr bool kReadsNonFiniteAsZero = true;
    void process(const float* in, float* out, int frames);
    // The width hook (simd/simd_level.h): the block routine (stereo_kernels.cpp) takes two frames
    // a step in the baseline build, four with AVX2 and eight with AVX-512.
    void limitSimd(SimdLevel widest) { m_widestSimd = widest; }

    // The split's low band reaches 16 frames back, so that no 16 successive outputs depend on one
    // another and the block routine takes them side by side: from u[n] = b0 (x[n] + x[n-1]) (b1 = b0), sums
    // reaching twice as far back each time, u[n] + a1 u[n-1], then + a1^2 (that)[n-2], + a1^4
    // (that)[n-4] and + a1^8 (that)[n-8], 15 frames back, and the band is that sum + a1^16 low[n-16].
    static constexpr int kLowpassStages = 4;
    static constexpr int kLowpassStep = 1 << kLowpassStages;

private:
    void use(const StereoSettings& settings);
    void processBlock(const float* in, float* out, int frames);
    struct Lowpass {
        double b0;                        // of x[n] + x[n-1]
        double reach[kLowpassStages + 1]; // a1, a1^2, a1^4, a1^8, a1^16
        double centreOfInput;             // the centre as dry x + low g low + high g (x - low), by x
        double centreOfLow;               // and by low
    };

    DelayLine m_phase;
    DelayLine m_spatial[2]; // advanced together, so they share one write position
    // The block routine's windows on the lines, in time order: the phase line's last frames
    // (as many as its delay) and then a pass's high band; each side's last frames (as many as its
    // spatial delay) and then a pass's side. Sized by prepare; each window's frames start at
    // m_windowStart, which moves on by each pass and goes back to its base only where a pass
    // would not fit (stereo_kernels.h), so that a short block moves no window's frames.
    std::unique_ptr<float[]> m_window;
    size_t m_windowFloats = 0;
    float* m_windowBase[3] = {}; // phase, left, right
    float* m_windowEnd[3] = {};
    float* m_windowStart[3] = {};
    // The delays whose frames the windows hold from the last call (phase, left, right); -1: none.
    int m_windowDelays[3] = {-1, -1, -1};
    Lowpass m_lowpass{};
    // The last values of the input, the sums and the low band, oldest first.
    double m_history[kLowpassStages + 2][kLowpassStep]{};
    SimdLevel m_widestSimd = SimdLevel::Avx512;
    SettingsRide<StereoSettings> m_ride;
};
