// The flanger's derive step: everything the per-frame loop uses, from one program snapshot and the
// sample rate, through the rows' mappings. Pure: no lock, no allocation, no state.
#pragma once

#include <cstdint>

#include "flange_sweep.h"
#include "flanger_program.h"

// The sweep and its loop (FlangeLoop), then what is the flanger's own.
struct FlangerSettings : FlangeLoop {
    int64_t tailFrames;
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
FlangerSettings Derive(const FlangerProgram& program, double sampleRateHz);
