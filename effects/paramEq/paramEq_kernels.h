// The equaliser's wide build of the cascade (paramEq_kernels.cpp): the sections of both channels
// side by side in one set of registers, each band a frame behind the one before it, so that the
// four sections' recursions overlap instead of waiting on each other frame by frame. Each lane
// does what EqDsp's plain loop does for its channel and section, to the bit.
#pragma once

#include "paramEq_derive.h"
#include "simd/simd_level.h"

namespace eq {

constexpr int kPositions = kBandCount + 1;

// The history by position of EqDsp, [channel][position]: position k holds the last two inputs of
// section k, position count the last two outputs.
struct CascadeHistory {
    double last[2][kPositions];
    double before[2][kPositions];
};

// `frames` interleaved frames through the settings' sections from `history`: output channel c
// (of outChannels, 1 or 2) takes input channel c of a stereo input and channel 0 of a mono one.
// Positions 0..sectionCount of each output channel are read from `history` and written back;
// the caller decides what to keep of them (a non-finite sample). Returns false, having done
// nothing, where `level` (UsableSimdLevel) has no build: below AVX.
bool RunCascadeWide(SimdLevel level, const EqSettings& settings, const float* in, int inChannels, float* out,
                    int outChannels, int frames, CascadeHistory& history);

} // namespace eq
