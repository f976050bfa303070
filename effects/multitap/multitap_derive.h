// The multi-tap delay's derive step: everything the per-frame loop uses, from one program
// snapshot and the sample rate, through the rows' mappings. Pure: no lock, no allocation, no state.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "multitap_program.h"

struct MultiTapSettings {
    double sampleRateHz;
    int lineFrames;    // one second of frames
    int activeTaps;    // 1..8: taps 0 .. activeTaps - 1 are heard
    double dryGain[2]; // per channel, on the unfiltered input
    // Per channel and tap: the gain of a mono output, and of a stereo output (the pan factor
    // sin(pi/2 pan) sqrt2 on the left, cos(pi/2 pan) sqrt2 on the right applied).
    double monoGain[2][kMultiTapTaps];
    double stereoGain[2][kMultiTapTaps];
    int tapFrames[kMultiTapTaps]; // 0..lineFrames - 1
    int64_t tailFrames;           // the longest of all eight tap delays, active or not
    int sectionCount;             // feed sections: the high-pass first, then the low-pass
    BiquadSection sections[2];
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
MultiTapSettings Derive(const MultiTapProgram& program, double sampleRateHz);

namespace multitap {

// A tap's time in ms as the 32-bit float the texts and the delay use: 1000 x word, at least 0.1.
float TapMs(float word);
// The tap's delay in frames: trunc(fs x ms x 0.001), limited to 0..lineFrames - 1.
int TapFrames(float word, double sampleRateHz, int lineFrames);
// The grid's divisions of a whole note, 3..16, from a stored Grid word (0 gives 16, 1 gives 3).
int GridSteps(float grid);
// Low-pass corner in kHz, below sampleRate / 2.1 (sampleRate <= 0: not limited).
double LowpassKHz(float lowpass, double sampleRateHz);

} // namespace multitap
