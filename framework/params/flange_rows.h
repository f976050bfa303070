// The sweep and feedback loop of a flanger's program, read through its rows: both flangers name
// the rows Gain, Mix, Feedback, Delay, Speed and Phase and the program's words gain, mix,
// feedback, delay, speed, phase, the mode bytes (the effect phase one of them) and lfoShape
// (1 sine, anything else a triangle). Pure, as a derive step is.
#pragma once

#include "clamp.h"
#include "flange_sweep.h"
#include "param_mapping.h"

template <class Rows, class Program>
FlangeLoop FlangeLoopOfProgram(const ParamRow* rows, const Program& p, int fxPhaseByte, double sampleRateHz) {
    const LfoShape shape = ClampValue(p.lfoShape, 0, 1) == 1 ? LfoShape::Sine : LfoShape::Triangle;
    return MakeFlangeLoop(RowValue(rows[Rows::kRowGain], p.gain), RowValue(rows[Rows::kRowMix], p.mix),
                          p.mode[fxPhaseByte] != 0, RowValue(rows[Rows::kRowFeedback], p.feedback),
                          RowValue(rows[Rows::kRowDelay], p.delay), RowValue(rows[Rows::kRowSpeed], p.speed),
                          RowValue(rows[Rows::kRowPhase], p.phase), shape, sampleRateHz);
}
