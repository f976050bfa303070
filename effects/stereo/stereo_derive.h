// The stereo processor's derive step: everything the per-frame loop uses, from one program
// snapshot and the sample rate, through the rows' mappings. Pure: no lock, no allocation, no state.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "stereo_program.h"

struct StereoSettings {
    double sampleRateHz;
    int phaseLineFrames;   // ceil(0.005 fs)
    int spatialLineFrames; // ceil(0.03 fs)
    // One-pole low-pass at Low Freq (b2 = a2 = 0); the high band is the input minus it.
    BiquadSection lowpass;
    int phaseDelay;      // 0..phaseLineFrames: frames the high band is delayed by for the sides
    int spatialDelay[2]; // left, right: 0..spatialLineFrames - 1, at most one of them nonzero
    double dryGain, lowGain, highGain;
    double sideGain[2]; // left +0.6 g M, right -0.6 g M
    int64_t tailFrames; // phase delay + spatial delay
    // While a move of the delays runs (stereo_dsp.h): each line is read at the delay it leaves
    // too, that point weighed 1 - fadeIn and the delay above fadeIn. Derive leaves it off.
    struct Fade {
        bool on;
        int phaseDelay, spatialDelay[2];
        double fadeIn;
    } fade;
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
StereoSettings Derive(const StereoProgram& program, double sampleRateHz);

namespace stereo {

// Line lengths for a sample rate: 5 ms and 30 ms, rounded up, at least one frame.
int PhaseLineFrames(double sampleRateHz);
int SpatialLineFrames(double sampleRateHz);

} // namespace stereo
