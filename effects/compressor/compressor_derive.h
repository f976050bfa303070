// The compressor's derive step: everything the per-frame loop uses, from one program snapshot and
// the sample rate, through the rows' mappings; and the static curve that the signal processing and
// the editor's transfer plot share. Pure: no lock, no allocation, no state.
#pragma once

#include "biquad.h"
#include "compressor_program.h"
#include "simd/simd_level.h"

// The static gain computer in the log domain, levels in dB of the input before the Gain.
struct CompressorCurve {
    double threshold; // t = -T - G
    double lo, hi;    // the knee t -+ 0.2 S
    double slope;     // s = 1 - 1 / R
    double knee;      // s / (0.8 S) inside the knee; 0 without one (S = 0)
};

struct CompressorSettings {
    double gainDb, depthDb, ratio, softness, attackMs, releaseMs, volumeDb;
    CompressorCurve curve;
    double loLevel;   // 10^(lo / 20): a smoothed level below it is not compressed
    double makeupDb;  // M = 6 s |t / 20|^1.5
    double outFactor; // F = 10^((G + V + M) / 20)
    BiquadSection smoother;
    double attackCoeff, releaseCoeff; // exp(-2200 / (fs ms)): 10-to-90 % rise times
    // Changes of the static gain per sample that switch the smoothing to attack (a fall larger
    // than attackStep) and to release (a rise larger than releaseStep); scaled by 44100 / fs, so
    // the switching follows the same change per second at every rate.
    double attackStep, releaseStep;
    int lookaheadFrames; // trunc(fs * 0.0048), at least 1
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
CompressorSettings Derive(const CompressorProgram& program, double sampleRateHz);

namespace compressor {

// The Gain in dB and the threshold depth T in dB below full scale: (1 - x) * 60, raised to -G
// when T + G < 0, so the threshold of the gained signal stays at or below 0 dB.
double GainDb(float gainWord);
double ThresholdDepthDb(float gainWord, float thresholdWord);
// The curve of a Gain G, depth T, ratio R and softness S (percent).
CompressorCurve CurveOf(double gainDb, double depthDb, double ratio, double softness);
// The make-up gain in dB: 6 s |t / 20|^1.5.
double MakeupDb(const CompressorCurve& curve);
// The look-ahead length for a rate.
int LookaheadFrames(double sampleRateHz);

// Gain in dB at a finite input level of xDb: 0 below the knee, -s (x - lo)^2 / (0.8 S) inside it,
// -s (x - t) from its upper end. Both sides of each bound give the same value. All three are
// worked out and one is chosen, without a branch: levels near a bound do not stall the frame loop.
inline double StaticGainDb(const CompressorCurve& c, double xDb) {
    const double d = xDb - c.lo;
    const double knee = -c.knee * d * d;
    const double above = -c.slope * (xDb - c.threshold);
    const double upper = xDb < c.hi ? knee : above;
    return xDb < c.lo ? 0.0 : upper;
}

// The gains 10^(StaticGainDb(20 log10 y) / 20) of `count` smoothed levels y, 1 for y <= loLevel
// (zero and negative levels included), through one branch-free logarithm and power of two each.
// A loop over independent frames: it vectorises, and the frame loop's recursions stay out of it.
// Built for the baseline, AVX2 and AVX-512, all giving the same gains to the bit; it runs the
// widest of them up to `widest` (the DSP's width hook, simd/simd_level.h).
void StaticGains(SimdLevel widest, const CompressorCurve& curve, double loLevel, const double* level,
                 double* gain, int count);

} // namespace compressor
