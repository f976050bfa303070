// The distortion's derive step: the waveshaper's coefficients from one program snapshot, through
// the rows' mappings. Pure: no lock, no allocation, no state.
#pragma once

#include "distortion_program.h"

// The memoryless transfer curve, for c = x * inputGain:
//   c >= 0:  c < xp1: y0 + c * sp;  xp1 <= c < xp2: yp1 + (c - xp1) * tp;  c >= xp2: yp2
//   c < 0:   c > xn1: yn1 + (c - xn1) * sn;  xn2 < c <= xn1: yn2 + (c - xn2) * tn;  c <= xn2: yn2
// and the output (e * outputGain) as a 32-bit float. The transition ranges (between the inner and
// outer breakpoints) are empty with these coefficients; Clipback and Softclip do not reach them.
struct DistortionSettings {
    double inputGain;  // 10^(Gain dB / 20)
    double outputGain; // 10^(Volume dB / 20)
    double xn2, xn1;   // -2 (1 - A) (1 - 0.95 D), both
    double xp1, xp2;   // 2 A (1 - 0.95 D), both
    double yn2, yn1;   // -2 (1 - A), both
    double y0;         // -0.1 Z (the positive side starts here)
    double yp1, yp2;   // 2 A, both
    double tn, tp;     // transition slopes: 0
    // Rise of the negative and the positive inner range. A range that is empty (A = 1 on the
    // negative side, A = 0 on the positive) has slope 0, not the quotient by its zero width.
    double sn, sp;
};

// Every word is clamped (NaN-safe) before use. The sample rate plays no part.
DistortionSettings Derive(const DistortionProgram& program, double sampleRateHz);
