#include "phaser_derive.h"

#include <cmath>

#include "clamp.h"
#include "decibels.h"
#include "stream_rate.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

namespace phaser {

double SinePoly(double x) {
    const double x2 = x * x;
    return x * (1.0 - x2 / 6.0 + x2 * x2 / 120.0);
}

} // namespace phaser

PhaserSettings Derive(const PhaserProgram& p, double sampleRateHz) {
    using R = PhaserRows;
    const ParamRow* rows = phaser::kRows;
    PhaserSettings s{};
    const double fs = StreamRateHz(sampleRateHz);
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
