// The flanger's derive step: everything the per-frame loop uses, from one program snapshot and the
// sample rate, through the rows' mappings. Pure: no lock, no allocation, no state.
#pragma once

#include <cstdint>

#include "flanger_program.h"
#include "folding_lfo.h"

struct FlangerSettings {
    double sampleRateHz;
    int lineFrames;   // each channel's line: ceil(4 ms of frames), at least 2
    double dryGain;   // g (1 - mix)
    double wetGain;   // g mix, negated for the inverted effect phase
    double feedback;  // -1..1, applied as it is
    double baseDelay; // centre delay in frames
    double depth;     // sweep depth in frames (0.48 ms)
    LfoShape shape;
    double lfoIncrement; // LFO units per frame
    double phaseOffset;  // channel 1's lead in LFO units
    int64_t tailFrames;
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
FlangerSettings Derive(const FlangerProgram& program, double sampleRateHz);

namespace flanger {

// The line length for a sample rate: ceil(fs * 4 * 0.001) with single-precision constants (177
// frames at 44.1 kHz), at least two frames so that the shortest read (one frame ago and the frame
// before) lies inside it.
int LineFrames(double sampleRateHz);

} // namespace flanger
