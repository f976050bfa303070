// The reverb's kernel on one run of frames (reverb_kernels.cpp): what ReverbDsp hands it and its
// builds.
#pragma once

#include "reverb_dsp.h"
#include "schroeder_allpass.h"
#include "simd/lanes.h"

namespace reverb_kernels {

// Frames of one run at most: the early reflections of a run are held on the stack.
constexpr int kRunFrames = 256;

// One run of frames: its input and output, the positions of its lines and the settings it runs.
// Every line pointer is the position of the run's first frame; frame i of the run lies i below.
struct Run {
    const float* in;
    int inStep; // floats from one input frame to the next
    int second; // offset of the input channel the right side reads
    float* out;
    int frames;
    const float* tap[2][reverb::kTapsPerChannel];
    double tapGain[2][reverb::kTapsPerChannel];
    float* earlyOut[2];
    const float* combRead[reverb::kCombs];
    float* combOut[reverb::kCombs];
    float* diffuser[2];
    float* crossWrite[2];
    const float* crossRead[2];
    double dry;
    AllpassCoefficients diffuserK;
    double (*early)[kRunFrames]; // the run's early reflections per side
    // The combs' delayed samples of the run, then their new ones, one frame of four a row.
    Float4* combFrames;
};

// The sections of the run and their histories, carried from run to run.
struct Sections {
    const ReverbDsp::SectionLanes& front;
    const ReverbDsp::SectionLanes& bass;
    const ReverbDsp::SectionLanes& treble;
    ReverbDsp::HistoryLanes& frontHistory;
    ReverbDsp::HistoryLanes& bassHistory;
    ReverbDsp::Lanes& trebleY1;
    ReverbDsp::Lanes& trebleY2;
};

// The kernel on one run: two pairs of doubles a step for the baseline, one register of four with
// AVX2 (`wide`); the same operations lane by lane, so the same output to the bit.
using Kernel = void (*)(const Run&, const Sections&);
Kernel KernelFor(bool stereo, bool wide);

} // namespace reverb_kernels
