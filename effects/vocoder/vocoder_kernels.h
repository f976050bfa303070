// The vocoder's block routine (vocoder_kernels.cpp): the state a block runs on and the choice of
// its build.
#pragma once

#include "simd/simd_level.h"
#include "vocoder_dsp.h"

// What one call of the block routine works on: the coefficients and every state, by reference.
struct Block {
    const VocoderDsp::Sections& first;
    const VocoderDsp::Sections& second;
    const double* level;
    const VocoderSettings& settings;
    double& phase;
    int& latest;
    VocoderDsp::Synthesis& synthesis;
    VocoderDsp::Analysis* analysis;
    // The sections and levels per band and channel, as the AVX-512 loop takes them.
    const VocoderDsp::PairedSections& pairFirst;
    const VocoderDsp::PairedSections& pairSecond;
    const double* pairLevel;
};

// `frames` frames of interleaved input (InChannels a frame; the tail's silent frame read over and
// over where `silent`) into the output.
using RunFrames = void (*)(const Block&, const float*, float*, int);

// The block routine for the layout, built for `level` (UsableSimdLevel): two doubles a step for the
// baseline, four from AVX on, and both channels side by side for AVX-512 with a stereo output.
RunFrames PickVocoderRun(int inChannels, int outChannels, bool silent, SimdLevel level);
