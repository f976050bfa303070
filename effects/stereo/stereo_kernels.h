// The stereo processor's block routine, one call at a time (stereo_kernels.cpp): what StereoDsp
// hands it and the builds it has.
#pragma once

#include "simd/simd_level.h"
#include "stereo_dsp.h"

namespace stereo_kernels {

constexpr int kStep = StereoDsp::kLowpassStep;
constexpr int kChunk = 1024; // frames a pass of the block routine takes at most, whole steps
// The frames a window's start moves on by before its frames go back to its base.
constexpr int kWindowSlide = 1024;
constexpr int kStages = StereoDsp::kLowpassStages;

// The split's coefficients and the centre's.
struct Split {
    double b0, reach[kStages + 1], centreOfInput, centreOfLow;
};

// One call of the block routine: the buffers, the split, the lines at its start and their
// windows (high band and sides, each after as many frames as its delay).
struct Call {
    const float* in; // nullptr: silence
    float* out;
    int frames;
    int inChannels, outChannels;
    double (*history)[kStep];
    Split split;
    double side; // the left's gain, the right's negated
    float* phase;
    int phaseLength, phaseWrite, phaseDelay; // 1..phaseLength frames
    float* spatial[2];
    int spatialLength, spatialWrite, spatialDelay[2]; // 0..spatialLength - 1 frames
    // The windows (high band, left, right): each from its base to its end, its frames from its
    // start, which each pass moves on; the start goes back to the base, the frames with it, where
    // a pass would not fit after them.
    float* windowBase[3];
    float* windowEnd[3];
    float* windowStart[3];
    bool loadWindows; // the windows hold other delays' frames
    // A call of one frame while a move of the delays runs (fade.on): each line read at both
    // points, phase 1..phaseLength and spatial 0..spatialLength - 1 frames back at the old one.
    StereoSettings::Fade fade;
};

// The call through the build of `level` the machine has (UsableSimdLevel): two frames a step for
// the baseline and AVX, four for AVX2, eight for AVX-512; each gives the same samples to the bit.
void RunStereoCall(SimdLevel level, Call& c);

} // namespace stereo_kernels
