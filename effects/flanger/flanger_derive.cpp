#include "flanger_derive.h"

#include <cmath>

#include "clamp.h"
#include "decibels.h"
#include "sweep_tail.h"

namespace flanger {

int LineFrames(double sampleRateHz) {
    // The constants as the stored program's rate arithmetic has them: 4.0f and 0.001f.
    const double frames = std::ceil(sampleRateHz * static_cast<double>(4.0f) * static_cast<double>(0.001f));
    return static_cast<int>(ClampValue(frames, 2.0, static_cast<double>(1 << 24)));
}

} // namespace flanger

FlangerSettings Derive(const FlangerProgram& p, double sampleRateHz) {
    using R = FlangerRows;
    const ParamRow* rows = flanger::kRows;
    FlangerSettings s{};
    const double fs = sampleRateHz > 0.0 ? sampleRateHz : 44100.0;
    s.sampleRateHz = fs;
    s.lineFrames = flanger::LineFrames(fs);
    const double g = DecibelsToGain(RowValue(rows[R::kRowGain], p.gain));
    const double mix = RowValue(rows[R::kRowMix], p.mix) * 0.01;
    const bool invert = p.mode[flanger::kByteFxPhase] != 0;
    s.dryGain = g * (1.0 - mix);
    s.wetGain = invert ? -g * mix : g * mix;
    s.feedback = RowValue(rows[R::kRowFeedback], p.feedback) * 0.01;
    s.baseDelay = RowValue(rows[R::kRowDelay], p.delay) * fs * 0.001;
    s.depth = fs * 0.48 * 0.001;
    s.shape = ClampValue(p.lfoShape, 0, 1) == 1 ? LfoShape::Sine : LfoShape::Triangle;
    const double speedHz = RowValue(rows[R::kRowSpeed], p.speed);
    const double degrees = RowValue(rows[R::kRowPhase], p.phase);
    // A period is 4 units of the triangle's position and 2 pi of the sine's; the lead is taken per
    // 370 degrees, so 180 degrees lead by a little less than half a period.
    const double period = s.shape == LfoShape::Sine ? 6.28318530718 : 4.0;
    s.lfoIncrement = period * speedHz / fs;
    s.phaseOffset = degrees * period / 370.0;
    s.tailFrames = SweptDelayTail(s.baseDelay, s.depth, s.wetGain, s.feedback, fs);
    return s;
}
