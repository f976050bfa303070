// The flanger's derive step: everything the per-frame loop uses, from one program snapshot and the
// sample rate, through the rows' mappings. Pure: no lock, no allocation, no state.
#pragma once

#include <cstdint>

#include "flange_sweep.h"
#include "flanger_program.h"

// The sweep (centre delay, depth, shape, LFO increment and lead), then the loop.
struct FlangerSettings : FlangeSweep {
    double sampleRateHz;
    int lineFrames;  // each channel's line (FlangeLineFrames)
    double dryGain;  // g (1 - mix)
    double wetGain;  // g mix, negated for the inverted effect phase
    double feedback; // -1..1, applied as it is
    int64_t tailFrames;
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
FlangerSettings Derive(const FlangerProgram& program, double sampleRateHz);
