// The vocoder's derive step: mixing factors, the carrier's phase step and the sections of the
// eleven bands and of the envelope smoother, from one program snapshot and the sample rate.
// Pure: no lock, no allocation, no state.
#pragma once

#include "biquad.h"
#include "vocoder_program.h"

namespace vocoder {

// Centre frequency (Hz) and quality of each band, as single-precision constants.
extern const float kBandCentreHz[kBandCount];
extern const float kBandQ[kBandCount];

// Magnitudes below this are stored as exact zero in every section and smoother state.
constexpr double kFlush = 1e-9;

// The sections at `sampleRateHz`: the envelope smoother (second-order low-pass, corner 20 Hz)
// and, per band, the two sections of its fourth-order band-pass (first, second). A band whose
// centre is not below half the rate has no stable design: its sections are all zero, so it
// passes nothing.
void DesignSections(double sampleRateHz, BiquadSection* smoother, BiquadSection* first,
                    BiquadSection* second);

} // namespace vocoder

struct VocoderSettings {
    double sampleRateHz;
    // Output = input * dryFactor + band sum * vocodedFactor + carrier * carrierFactor.
    double dryFactor, carrierFactor, vocodedFactor;
    // Stored and derived like the other levels; no step of the block routine uses it.
    double unvoicedFactor;
    double bandLevel[vocoder::kBandCount]; // the band words, 0..1
    int shape;                             // 0 saw, 1 triangle, 2 trapezoid
    double phaseStep;                      // carrier frequency / fs
    BiquadSection smoother;
    BiquadSection first[vocoder::kBandCount], second[vocoder::kBandCount];
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
VocoderSettings Derive(const VocoderProgram& program, double sampleRateHz);
