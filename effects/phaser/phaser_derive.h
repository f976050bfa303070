// The phaser's derive step: the gains, the sweep's centre and width, the section count and the
// LFO's step and channel offset, from one program snapshot and the sample rate, through the rows'
// mappings. Pure: no lock, no allocation, no state.
#pragma once

#include "phaser_program.h"

struct PhaserSettings {
    double sampleRateHz;
    double dryGain, wetGain; // g (1 - Mix), g Mix
    double frequencyHz;      // centre of the sweep, 100..1600 Hz
    double maxFrequencyHz;   // the swept centre is held at or below this (0.45 fs)
    double angleFactor;      // pi / fs
    double baseWidth;        // 10^Notch, 1..10
    double freqIntensity;    // FreqInt, 0..1
    double notchIntensity;   // NotchInt, 0..1
    int sectionCount;        // Stages + 1, 1..8
    int shape;               // phaser::kShapeSaw, kShapeTriangle, kShapeSine
    double lfoIncrement;     // LFO phase step per sweep update (one every four frames)
    double channelOffset;    // channel 1's phase ahead of channel 0's, in phase units
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
PhaserSettings Derive(const PhaserProgram& program, double sampleRateHz);

namespace phaser {

// Frames between two sweep updates.
constexpr int kUpdateFrames = 4;
// Highest swept centre as a fraction of the sample rate: tan(pi f / fs) stays far from its pole.
constexpr double kMaxCentreRatio = 0.45;

// The LFO phase's upper bound (where it wraps) and the span subtracted there, per shape.
inline double PhaseBound(int shape) {
    return shape == kShapeSine ? 1.57079632679489661923 : 1.0;
}
inline double PhaseSpan(int shape) {
    return shape == kShapeSine ? 3.14159265358979323846 : 2.0;
}

// 4^a by its Taylor polynomial of degree 5, and 10^b by its polynomial of degree 7 (|a|, |b| <= 1
// or a little above). T: double, or a vector of doubles (both channels' sweeps at once).
template <typename T> T Exp4Poly(T a) {
    // (ln 4)^k / k!
    constexpr double p1 = 1.38629436, p2 = 0.96090603, p3 = 0.44403287, p4 = 0.15389007, p5 = 0.04266739;
    return 1.0 + a * (p1 + a * (p2 + a * (p3 + a * (p4 + a * p5))));
}
template <typename T> T Exp10Poly(T b) {
    // (ln 10)^k / k!
    constexpr double q1 = 2.30258509, q2 = 2.65094906, q3 = 2.03467859, q4 = 1.17125515, q5 = 0.53938293,
                     q6 = 0.20699585, q7 = 0.06808937;
    return 1.0 + b * (q1 + b * (q2 + b * (q3 + b * (q4 + b * (q5 + b * (q6 + b * q7))))));
}
// The sine shape's LFO value x - x^3/6 + x^5/120.
double SinePoly(double x);

} // namespace phaser
