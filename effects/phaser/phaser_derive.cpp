#include "phaser_derive.h"

#include <cmath>

#include "clamp.h"
#include "decibels.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

namespace phaser {

double PhaseBound(int shape) {
    return shape == kShapeSine ? kPi / 2.0 : 1.0;
}

double PhaseSpan(int shape) {
    return shape == kShapeSine ? kPi : 2.0;
}

double Exp4Poly(double a) {
    // (ln 4)^k / k!
    constexpr double p1 = 1.38629436, p2 = 0.96090603, p3 = 0.44403287, p4 = 0.15389007, p5 = 0.04266739;
    return 1.0 + a * (p1 + a * (p2 + a * (p3 + a * (p4 + a * p5))));
}

double Exp10Poly(double b) {
    // (ln 10)^k / k!
    constexpr double q1 = 2.30258509, q2 = 2.65094906, q3 = 2.03467859, q4 = 1.17125515, q5 = 0.53938293,
                     q6 = 0.20699585, q7 = 0.06808937;
    return 1.0 + b * (q1 + b * (q2 + b * (q3 + b * (q4 + b * (q5 + b * (q6 + b * q7))))));
}

double SinePoly(double x) {
    const double x2 = x * x;
    return x * (1.0 - x2 / 6.0 + x2 * x2 / 120.0);
}

} // namespace phaser

PhaserSettings Derive(const PhaserProgram& p, double sampleRateHz) {
    using R = PhaserRows;
    const ParamRow* rows = phaser::kRows;
    PhaserSettings s{};
    const double fs = sampleRateHz > 0.0 ? sampleRateHz : 44100.0;
    s.sampleRateHz = fs;
    const double g = DecibelsToGain(RowValue(rows[R::kRowGain], p.gain));
    const double mix = RowValue(rows[R::kRowMix], p.mix) * 0.01;
    s.dryGain = g * (1.0 - mix);
    s.wetGain = g * mix;
    s.frequencyHz = RowValue(rows[R::kRowFrequency], p.frequency);
    s.maxFrequencyHz = phaser::kMaxCentreRatio * fs;
    s.angleFactor = kPi / fs;
    s.baseWidth = std::pow(10.0, RowValue(rows[R::kRowNotch], p.notch) * 0.01);
    s.freqIntensity = RowValue(rows[R::kRowFreqInt], p.freqInt) * 0.01;
    s.notchIntensity = RowValue(rows[R::kRowNotchInt], p.notchInt) * 0.01;
    s.sectionCount = ClampValue(p.stages, 0, phaser::kMaxSections - 1) + 1;
    s.shape = ClampValue(p.shape, 0, rows[R::kRowShape].steps - 1);
    const double speedHz = RowValue(rows[R::kRowSpeed], p.speed);
    const double degrees = RowValue(rows[R::kRowPhase], p.phase);
    // One full period lasts 1 / speed seconds at one update every four frames: the saw crosses
    // its span once, the triangle and the sine twice (each wrap turns the depths over). The
    // offset is Phase / 370 of a period.
    switch (s.shape) {
    case phaser::kShapeSaw:
        s.lfoIncrement = 8.0 * speedHz / fs;
        s.channelOffset = degrees * 2.0 / 370.0;
        break;
    case phaser::kShapeTriangle:
        s.lfoIncrement = 16.0 * speedHz / fs;
        s.channelOffset = degrees * 4.0 / 370.0;
        break;
    default:
        s.lfoIncrement = 8.0 * kPi * speedHz / fs;
        s.channelOffset = degrees * 2.0 * kPi / 370.0;
        break;
    }
    return s;
}
