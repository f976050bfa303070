#include "flanger2_derive.h"

#include <cmath>

#include "clamp.h"
#include "flange_rows.h"
#include "corner_limit.h"
#include "sweep_tail.h"

namespace flanger2 {

double LowPassKHz(float lowPass, double sampleRateHz) {
    return LimitCorner(RowValue(kRows[AmbrotFlangerRows::kRowLowPass], lowPass), sampleRateHz, 1000.0);
}

double LowPassSettleFrames(double cutoffHz, double sampleRateHz) {
    return std::ceil(1.6 * sampleRateHz / cutoffHz);
}

} // namespace flanger2

AmbrotFlangerSettings Derive(const AmbrotFlangerProgram& p, double sampleRateHz) {
    using R = AmbrotFlangerRows;
    const ParamRow* rows = flanger2::kRows;
    AmbrotFlangerSettings s{};
    static_cast<FlangeLoop&>(s) = FlangeLoopOfProgram<R>(rows, p, flanger2::kByteFxPhase, sampleRateHz);
    const double fs = s.sampleRateHz;
    // From the normalised word, clamped: Distortion 0 gives exactly 1, the unchanged signal.
    s.shapeExponent = 1.0 - 0.3 * static_cast<double>(ClampStored(rows[R::kRowDistortion], p.distortion));
    s.cutoffHz = 1000.0 * flanger2::LowPassKHz(p.lowPass, fs);
    s.lowPass = DesignLowpass2(s.cutoffHz, fs);
    // The sweep's count, and never less than the delayed copy's round trips through the loop,
    // each the longest read plus the low pass's settling.
    s.tailFrames = SweptDelayTail(s.baseDelay, s.depth, s.wetGain, s.feedback, fs,
                                  flanger2::LowPassSettleFrames(s.cutoffHz, fs));
    return s;
}
