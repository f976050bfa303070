/*
 * Turns one gate program snapshot and the sample rate into GateSettings: each stored word goes
 * through its row's mapping as the 32-bit float the parameter object shows, then becomes linear
 * thresholds, gains and frame counts.
 */
#include "gate_derive.h"

#include <cmath>

#include "clamp.h"
#include "decibels.h"
#include "stream_rate.h"

namespace gate {

float DisplayFloat(int row, float stored) {
    return static_cast<float>(RowValue(kRows[row], stored));
}

int SegmentFrames(double sampleRateHz, double milliseconds) {
    // For example 44100 Hz and 5 ms give trunc(220.5) = 220 frames, while 0.01 ms gives 0, which
    // the clamp raises to 1.
    const double frames = std::trunc(sampleRateHz * milliseconds * 0.001);
    return static_cast<int>(ClampValue(frames, 1.0, static_cast<double>(1 << 30)));
}

} // namespace gate

GateSettings Derive(const GateProgram& p, double sampleRateHz) {
    using R = GateRows;
    using gate::DisplayFloat;
    GateSettings s{};
    const double fs = StreamRateHz(sampleRateHz);
    s.sampleRateHz = fs;

    // The display values as the parameter object holds them (32-bit floats), then doubles.
    const double gainDb = DisplayFloat(R::kRowGain, p.gain);
    const double openDb = DisplayFloat(R::kRowOpen, p.open);
    const double closeDb = DisplayFloat(R::kRowClose, p.close);
    const double volumeDb = DisplayFloat(R::kRowVolume, p.volume);
    // The detector sees the input before its gain, so Gain is taken off both thresholds here and
    // put back into outGain.
    s.openLevel = DecibelsToGain(-gainDb - openDb);
    s.closeLevel = DecibelsToGain(-gainDb - closeDb);
    s.outGain = DecibelsToGain(gainDb + volumeDb);
    s.sustainGain = s.outGain * ClampValue(static_cast<double>(p.sustain), 0.0, 1.0);

    s.attackLen = gate::SegmentFrames(fs, DisplayFloat(R::kRowAttack, p.attack));
    s.decayLen = gate::SegmentFrames(fs, DisplayFloat(R::kRowDecay, p.decay));
    s.releaseLen = gate::SegmentFrames(fs, DisplayFloat(R::kRowRelease, p.release));
    return s;
}
