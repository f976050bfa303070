// The noise gate's derive step: the thresholds, gains and segment lengths the per-frame loop uses,
// from one program snapshot and the sample rate, through the rows' mappings. Pure: no lock, no
// allocation, no state.
#pragma once

#include "gate_program.h"

struct GateSettings {
    double sampleRateHz;
    // Linear thresholds for the input before its gain: the detector opens the gate above
    // openLevel and closes it below closeLevel (both comparisons strict).
    double openLevel, closeLevel;
    double outGain;     // Gain and Volume together: the level the attack reaches
    double sustainGain; // outGain times the Sustain word: the level the decay falls to
    // Segment lengths in frames: trunc(fs * ms / 1000), at least 1.
    int attackLen, decayLen, releaseLen;
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
GateSettings Derive(const GateProgram& program, double sampleRateHz);

namespace gate {

// The value a row's text shows, as the 32-bit float the parameter object keeps: the stored word
// clamped to 0..1 and mapped.
float DisplayFloat(int row, float stored);

// Frames of a segment of `milliseconds` at `sampleRateHz`: trunc(fs * ms * 0.001), at least 1,
// limited in floating point before the conversion so no rate or time can overflow the integer.
int SegmentFrames(double sampleRateHz, double milliseconds);

} // namespace gate
