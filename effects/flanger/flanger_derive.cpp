#include "flanger_derive.h"

#include "clamp.h"
#include "sweep_tail.h"

FlangerSettings Derive(const FlangerProgram& p, double sampleRateHz) {
    using R = FlangerRows;
    const ParamRow* rows = flanger::kRows;
    FlangerSettings s{};
    const LfoShape shape = ClampValue(p.lfoShape, 0, 1) == 1 ? LfoShape::Sine : LfoShape::Triangle;
    static_cast<FlangeLoop&>(s) =
        MakeFlangeLoop(RowValue(rows[R::kRowGain], p.gain), RowValue(rows[R::kRowMix], p.mix),
                       p.mode[flanger::kByteFxPhase] != 0, RowValue(rows[R::kRowFeedback], p.feedback),
                       RowValue(rows[R::kRowDelay], p.delay), RowValue(rows[R::kRowSpeed], p.speed),
                       RowValue(rows[R::kRowPhase], p.phase), shape, sampleRateHz);
    const double fs = s.sampleRateHz;
    s.tailFrames = SweptDelayTail(s.baseDelay, s.depth, s.wetGain, s.feedback, fs);
    return s;
}
