// The second flanger's derive step: everything the per-frame loop uses, from one program snapshot
// and the sample rate, through the rows' mappings. Pure: no lock, no allocation, no state.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "flange_sweep.h"
#include "flanger2_program.h"

// The sweep and its loop (FlangeLoop), then the waveshaper and the low pass inside the loop.
struct AmbrotFlangerSettings : FlangeLoop {
    double shapeExponent;  // 1 - 0.3 Distortion: the waveshaper's sign(y) |y|^e, 0.7..1
    double cutoffHz;       // 1000 min(8^LowPass, fs / 2100)
    BiquadSection lowPass; // second-order Butterworth low pass at the cutoff
    int64_t tailFrames;
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
AmbrotFlangerSettings Derive(const AmbrotFlangerProgram& program, double sampleRateHz);

namespace flanger2 {

// The LowPass display value in kHz: 8^x, limited to fs / 2100 where a rate is known (fs > 0).
double LowPassKHz(float lowPass, double sampleRateHz);
// The frames the low pass takes to settle after the loop's last input: ceil(1.6 fs / fc).
double LowPassSettleFrames(double cutoffHz, double sampleRateHz);

} // namespace flanger2
