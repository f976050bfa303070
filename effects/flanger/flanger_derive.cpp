#include "flanger_derive.h"

#include "clamp.h"
#include "decibels.h"
#include "sweep_tail.h"

FlangerSettings Derive(const FlangerProgram& p, double sampleRateHz) {
    using R = FlangerRows;
    const ParamRow* rows = flanger::kRows;
    FlangerSettings s{};
    const double fs = sampleRateHz > 0.0 ? sampleRateHz : 44100.0;
    s.sampleRateHz = fs;
    s.lineFrames = FlangeLineFrames(fs);
    const double g = DecibelsToGain(RowValue(rows[R::kRowGain], p.gain));
    const double mix = RowValue(rows[R::kRowMix], p.mix) * 0.01;
    const bool invert = p.mode[flanger::kByteFxPhase] != 0;
    s.dryGain = g * (1.0 - mix);
    s.wetGain = invert ? -g * mix : g * mix;
    s.feedback = RowValue(rows[R::kRowFeedback], p.feedback) * 0.01;
    const LfoShape shape = ClampValue(p.lfoShape, 0, 1) == 1 ? LfoShape::Sine : LfoShape::Triangle;
    static_cast<FlangeSweep&>(s) =
        MakeFlangeSweep(RowValue(rows[R::kRowDelay], p.delay), RowValue(rows[R::kRowSpeed], p.speed),
                        RowValue(rows[R::kRowPhase], p.phase), shape, fs);
    s.tailFrames = SweptDelayTail(s.baseDelay, s.depth, s.wetGain, s.feedback, fs);
    return s;
}
