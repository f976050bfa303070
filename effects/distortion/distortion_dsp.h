// The distortion's signal processing: an input gain, the memoryless piecewise-linear transfer
// curve of distortion_derive.h and an output volume, sample by sample. Mono or stereo; the output
// normally has the input's channels, and when the counts differ output channel c takes input
// channel InputChannelOf(c, inChannels()). No state carries from one sample to the next, no tail.
#pragma once

#include <cstdint>

#include "distortion_derive.h"
#include "finite_or_zero.h"
#include "peak_scan.h"
#include "dsp_stream.h"
#include "simd/simd_level.h"

namespace distortion {

// The curve and the volume for one input sample (NaN lands on the negative clip level, like
// every c at or below the outer negative breakpoint). Transitions false: the caller knows both
// transition ranges are empty (xp1 = xp2, xn1 = xn2), so a c past an inner breakpoint is past the
// outer one too and takes the clip level, as the full evaluation gives.
template <bool Transitions = true> inline float Shape(const DistortionSettings& s, float x) {
    const double c = static_cast<double>(x) * s.inputGain;
    // Every range's value is computed and one is selected, so the loop has no data-dependent
    // branch and vectorises.
    const double innerPositive = s.y0 + c * s.sp;
    const double innerNegative = s.yn1 + (c - s.xn1) * s.sn;
    double positive = s.yp2, negative = s.yn2;
    if (Transitions) {
        const double transitionPositive = s.yp1 + (c - s.xp1) * s.tp;
        const double transitionNegative = s.yn2 + (c - s.xn2) * s.tn;
        positive = c < s.xp2 ? transitionPositive : positive;
        negative = c > s.xn2 ? transitionNegative : negative;
    }
    positive = c < s.xp1 ? innerPositive : positive;
    negative = c > s.xn1 ? innerNegative : negative;
    return static_cast<float>((c >= 0.0 ? positive : negative) * s.outputGain);
}

// Whether both transition ranges are empty.
inline bool TransitionsEmpty(const DistortionSettings& s) {
    return !(s.xp2 > s.xp1) && !(s.xn2 < s.xn1);
}

// The curve without transitions, gains folded in, for the block routine in single precision.
// Which range a sample takes is decided on the input by thresholds found so that every float x
// falls where Shape<false> puts it (c = x * inputGain >= 0 exactly when x >= 0, as inputGain > 0
// and a float times it never underflows in double); the clip levels are Shape's own output values;
// the two lines are a + b x in floats, within a few units in the last place of Shape's double
// evaluation. Double evaluation of every sample costs about twice as much, for nothing a float
// output can show.
struct SingleCurve {
    float negativeBelow;        // x <= this clips negative (NaN clips negative too)
    float positiveFrom;         // x >= this clips positive
    float negativeClip;         // (yn2 * outputGain) as a float
    float positiveClip;         // (yp2 * outputGain) as a float
    float negativeA, negativeB; // (yn1 - xn1 sn + sn inputGain x) * outputGain
    float positiveA, positiveB; // (y0 + sp inputGain x) * outputGain
};

// From settings whose transition ranges are empty.
SingleCurve SingleCurveOf(const DistortionSettings& s);

inline float ShapeSingle(const SingleCurve& k, float x) {
    const float positive = x < k.positiveFrom ? k.positiveA + k.positiveB * x : k.positiveClip;
    const float negative = x > k.negativeBelow ? k.negativeA + k.negativeB * x : k.negativeClip;
    return x >= 0.0f ? positive : negative;
}

} // namespace distortion

class DistortionDsp : public FixedDspStream<DistortionSettings>, public NoTail {
public:
    static constexpr bool kReadsNonFiniteAsZero = true;

    // Nothing to allocate: records the channel counts (1 or 2 each).
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    // The shaping keeps no state and rings for nothing: nothing to do (a flush while streaming).
    void reset() {}

    void configure(const DistortionSettings& settings);

    // `frames` interleaved frames: in has inChannels per frame (nullptr: nothing to shape, and the
    // block adapter asks for no frames then), out has outChannels. A NaN or infinite input sample
    // is read as 0, as the filter's copy of such a block would give it, so the filter hands every
    // block over as it is. No allocation, no lock, no transcendental call. `in` may equal `out`
    // when the counts are equal.
    void process(const float* in, float* out, int frames);
    // As process, and the block's input and output peaks measured on the way (the block adapter's
    // meters take them instead of passes of their own). `in` not nullptr.
    void processMeasuring(const float* in, float* out, int frames, BlockPeaks* peaks);
    // The width hook (simd/simd_level.h): the shaping of a curve without transitions
    // (distortion_kernels.cpp) takes four samples a step in the baseline build, eight with AVX2
    // and sixteen with AVX-512, the same samples and peaks to the bit.
    void limitSimd(SimdLevel widest) { m_widestSimd = widest; }

private:
    using ShapeRoutine = void (*)(const distortion::SingleCurve&, const float*, float*, int, int, float*);
    void run(ShapeRoutine shape, const float* in, float* out, int frames, BlockPeaks* peaks);

    distortion::SingleCurve m_single{};
    bool m_transitions = false; // the settings have transition ranges: Shape<true> per sample
    SimdLevel m_widestSimd = SimdLevel::Avx512;
};
