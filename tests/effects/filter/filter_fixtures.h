// The filter's programs and a stream of its DSP as its DSP tests build them: a static design, an
// LFO sweep, a wah with LFO and level tracking, and a comparison of two sections' coefficients.
// Win32-free.
#pragma once

#include <cmath>
#include <vector>

#include "dsp_rig.h"
#include "filter_derive.h"
#include "filter_dsp.h"

inline FilterProgram program(int mode, int poles, float freq = 0.629488289f, float q = 0.125f,
                             float mix = 1.0f) {
    FilterProgram p{};
    p.gain = 0.5f;
    p.mix = mix;
    p.frequency = freq;
    p.q = q;
    p.mode = mode;
    p.poles = poles;
    p.lfoFrequency = 0.5f;
    p.lfoAmount = 0.5f;
    p.lfoPhase = 0.5f;
    p.trackSlope = 0.444444448f;
    p.trackAmount = 0.5f;
    return p;
}

// LP 2 pol swept by the LFO over the frequency at 100 %, LfoPhase 90 degrees.
inline FilterProgram lfoProgram(int shape, float lfoFrequency) {
    FilterProgram p = program(0, 1, 0.6f, 0.5f);
    p.lfoDest = filter::kDestFrequency;
    p.lfoShape = shape;
    p.lfoAmount = 1.0f;
    p.lfoFrequency = lfoFrequency;
    return p;
}

// The Wabbering Wah: LFO (triangle, 150 degrees) and tracking on the frequency, stereo.
inline FilterProgram wah() {
    FilterProgram p = program(0, 1, 0.547290742f, 0.75f, 0.850000024f);
    p.gain = 0.323333323f;
    p.lfoFrequency = 0.333333343f;
    p.lfoPhase = 0.833333313f;
    p.lfoDest = 1;
    p.lfoShape = 2;
    p.output = 1;
    p.trackSlope = 0.166666672f;
    p.trackAmount = 0.850000024f;
    p.trackDest = 1;
    return p;
}

struct Stream {
    FilterDsp dsp;
    int in, out;
    Stream(const FilterProgram& p, double fs, int inCh, int outCh) : in(inCh), out(outCh) {
        dsp.prepare(fs, inCh, outCh);
        dsp.configure(Derive(p, fs));
    }
    std::vector<float> run(const std::vector<float>& input, int block = 4096) {
        return testkit::runBlocks(dsp, input, in, out, block);
    }
};

inline bool sameSections(const BiquadSection* a, const BiquadSection* b, double tol) {
    for (int k = 0; k < 2; ++k) {
        const double d[5] = {a[k].b0 - b[k].b0, a[k].b1 - b[k].b1, a[k].b2 - b[k].b2, a[k].a1 - b[k].a1,
                             a[k].a2 - b[k].a2};
        for (double v : d)
            if (!(std::fabs(v) <= tol)) return false;
    }
    return true;
}
