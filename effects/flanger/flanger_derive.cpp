/*
 * Fills the shared flange loop from the rows, with the Fx-Phase byte, then adds a tail length from
 * the swept delay, depth, wet gain and feedback.
 */
#include "flanger_derive.h"

#include "flange_rows.h"
#include "sweep_tail.h"

FlangerSettings Derive(const FlangerProgram& p, double sampleRateHz) {
    FlangerSettings s{};
    static_cast<FlangeLoop&>(s) =
        FlangeLoopOfProgram<FlangerRows>(flanger::kRows, p, flanger::kByteFxPhase, sampleRateHz);
    const double fs = s.sampleRateHz;
    s.tailFrames = SweptDelayTail(s.baseDelay, s.depth, s.wetGain, s.feedback, fs);
    return s;
}
