// The block routine's vectors never cross a call: everything that takes them is inlined (before the
// headers: the kit's reading of non-finite input takes them too).
#include "vector_kernel.h"
#include "distortion_dsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "channel_map.h"
#include "cpu_features.h"

using distortion::Shape;
using distortion::ShapeSingle;
using distortion::SingleCurve;

bool DistortionDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz;
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    reset();
    m_prepared = true;
    return true;
}

void DistortionDsp::setOutChannels(int outChannels) {
    if (outChannels == 1 || outChannels == 2) m_outChannels = outChannels;
}

namespace distortion {

namespace {

// The search for a threshold starts at limit / gain rounded, at most an ulp or two away. A limit
// is 0 (an empty side) or far above the denormal range, where the streaming thread's
// denormals-are-zero would stop the steps; the bound on the steps keeps the search short whatever
// the mode.
constexpr int kThresholdSteps = 8;

// The largest float t with t * gain <= limit in double (gain > 0), so that for every float x,
// x * gain > limit exactly when x > t.
float LastAtOrBelow(double limit, double gain) {
    if (limit == 0.0) return 0.0f;
    const float inf = std::numeric_limits<float>::infinity();
    float t = static_cast<float>(limit / gain);
    for (int i = 0; i<kThresholdSteps&& static_cast<double>(t) * gain> limit; ++i)
        t = std::nextafter(t, -inf);
    for (int i = 0; i < kThresholdSteps && std::nextafter(t, inf) * gain <= limit; ++i)
        t = std::nextafter(t, inf);
    return t;
}

// The smallest float t with t * gain >= limit in double: x * gain < limit exactly when x < t.
float FirstAtOrAbove(double limit, double gain) {
    if (limit == 0.0) return 0.0f;
    const float inf = std::numeric_limits<float>::infinity();
    float t = static_cast<float>(limit / gain);
    for (int i = 0; i < kThresholdSteps && static_cast<double>(t) * gain < limit; ++i)
        t = std::nextafter(t, inf);
    for (int i = 0; i < kThresholdSteps && std::nextafter(t, -inf) * gain >= limit; ++i)
        t = std::nextafter(t, -inf);
    return t;
}

} // namespace

SingleCurve SingleCurveOf(const DistortionSettings& s) {
    SingleCurve k;
    const double gi = s.inputGain, go = s.outputGain;
    k.negativeBelow = LastAtOrBelow(s.xn1, gi);
    k.positiveFrom = FirstAtOrAbove(s.xp1, gi);
    k.negativeClip = static_cast<float>(s.yn2 * go);
    k.positiveClip = static_cast<float>(s.yp2 * go);
    k.negativeA = static_cast<float>((s.yn1 - s.xn1 * s.sn) * go);
    k.negativeB = static_cast<float>(s.sn * gi * go);
    k.positiveA = static_cast<float>(s.y0 * go);
    k.positiveB = static_cast<float>(s.sp * gi * go);
    return k;
}

} // namespace distortion

namespace {

typedef float Float4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));
typedef float Float16 __attribute__((vector_size(64)));

// ShapeSingle on `count` samples, W of them a step: the same operations in the same order, so
// every build gives the same bits (no multiply-add fused: -ffp-contract=off). With Measure, the
// largest input and output magnitudes of each channel (`channels` 1 or 2, interleaved) come out
// in peaks[0..1] and peaks[2..3]. The wider builds carry a target attribute and take this body
// inline.
template <class V, bool Measure>
inline __attribute__((always_inline)) void shapeSamples(const SingleCurve& curve, const float* in, float* out,
                                                        int count, int channels, float* peaks) {
    using Mask = decltype(V{} < V{});
    constexpr int W = sizeof(V) / sizeof(float);
    const SingleCurve k = curve;
    const V negativeBelow = V{} + k.negativeBelow, positiveFrom = V{} + k.positiveFrom,
            negativeClip = V{} + k.negativeClip, positiveClip = V{} + k.positiveClip,
            negativeA = V{} + k.negativeA, negativeB = V{} + k.negativeB, positiveA = V{} + k.positiveA,
            positiveB = V{} + k.positiveB, zero = V{};
    const Mask magnitude = Mask{} + 0x7FFFFFFF;
    V inPeak = zero, outPeak = zero;
    int i = 0;
    for (; i + W <= count; i += W) {
        V x;
        // The input usually comes straight from memory (the filter hands its block over as it
        // is); a line asked for 4 KB ahead arrives before the loop needs it.
        __builtin_prefetch(in + i + kInputPrefetchSamples);
        std::memcpy(&x, in + i, sizeof x);
        // NaN and infinities read as 0.
        x = reinterpret_cast<V>(FiniteOrZeroBits(reinterpret_cast<Mask>(x)));
        if (Measure) {
            const V a = reinterpret_cast<V>(reinterpret_cast<Mask>(x) & magnitude);
            inPeak = a > inPeak ? a : inPeak;
        }
        const V positive = x < positiveFrom ? positiveA + positiveB * x : positiveClip;
        const V negative = x > negativeBelow ? negativeA + negativeB * x : negativeClip;
        const V y = x >= zero ? positive : negative;
        if (Measure) {
            const V a = reinterpret_cast<V>(reinterpret_cast<Mask>(y) & magnitude);
            outPeak = a > outPeak ? a : outPeak;
        }
        std::memcpy(out + i, &y, sizeof y);
    }
    float inLanes[W], outLanes[W];
    std::memcpy(inLanes, &inPeak, sizeof inLanes);
    std::memcpy(outLanes, &outPeak, sizeof outLanes);
    float p[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // in left, in right, out left, out right
    for (int lane = 0; Measure && lane < W; ++lane) {
        const int c = channels == 2 ? lane & 1 : 0; // W is even: a lane keeps its channel
        p[c] = inLanes[lane] > p[c] ? inLanes[lane] : p[c];
        p[2 + c] = outLanes[lane] > p[2 + c] ? outLanes[lane] : p[2 + c];
    }
    for (; i < count; ++i) {
        const float x = FiniteOrZero(in[i]);
        const float y = ShapeSingle(k, x);
        out[i] = y;
        if (Measure) {
            const int c = channels == 2 ? i & 1 : 0;
            p[c] = std::fabs(x) > p[c] ? std::fabs(x) : p[c];
            p[2 + c] = std::fabs(y) > p[2 + c] ? std::fabs(y) : p[2 + c];
        }
    }
    if (Measure) {
        if (channels == 1) {
            p[1] = p[0];
            p[3] = p[2];
        }
        std::memcpy(peaks, p, sizeof p);
    }
}

template <class V>
inline __attribute__((always_inline)) void shapeBlock(const SingleCurve& k, const float* in, float* out,
                                                      int count, int channels, float* peaks) {
    if (peaks)
        shapeSamples<V, true>(k, in, out, count, channels, peaks);
    else
        shapeSamples<V, false>(k, in, out, count, channels, nullptr);
}

void shapeSamples4(const SingleCurve& k, const float* in, float* out, int count, int channels, float* peaks) {
    shapeBlock<Float4>(k, in, out, count, channels, peaks);
}
__attribute__((target("avx2"))) void shapeSamples8(const SingleCurve& k, const float* in, float* out,
                                                   int count, int channels, float* peaks) {
    shapeBlock<Float8>(k, in, out, count, channels, peaks);
}
__attribute__((target("avx512f"))) void shapeSamples16(const SingleCurve& k, const float* in, float* out,
                                                       int count, int channels, float* peaks) {
    shapeBlock<Float16>(k, in, out, count, channels, peaks);
}

using ShapeRoutine = void (*)(const SingleCurve&, const float*, float*, int, int, float*);

ShapeRoutine routineOfWidth(int width) {
    if (width == 4) return shapeSamples4;
    if (width == 8 && CpuHasAvx2()) return shapeSamples8;
    if (width == 16 && CpuHasAvx512()) return shapeSamples16;
    return nullptr;
}

int defaultWidth() {
    return CpuHasAvx512() ? 16 : CpuHasAvx2() ? 8 : 4;
}

} // namespace

void DistortionDsp::configure(const DistortionSettings& settings) {
    m_settings = settings;
    m_transitions = !distortion::TransitionsEmpty(settings);
    if (!m_transitions) m_single = distortion::SingleCurveOf(settings);
}

void DistortionDsp::process(const float* in, float* out, int frames) {
    run(routineOfWidth(defaultWidth()), in, out, frames, nullptr);
}

void DistortionDsp::processMeasuring(const float* in, float* out, int frames, BlockPeaks* peaks) {
    run(routineOfWidth(defaultWidth()), in, out, frames, peaks);
}

bool DistortionDsp::processOfWidth(int width, const float* in, float* out, int frames, BlockPeaks* peaks) {
    const ShapeRoutine shape = routineOfWidth(width);
    if (!shape) return false;
    run(shape, in, out, frames, peaks);
    return true;
}

void DistortionDsp::run(ShapeRoutine shape, const float* in, float* out, int frames, BlockPeaks* peaks) {
    if (peaks) *peaks = BlockPeaks{0.0f, 0.0f, 0.0f, 0.0f};
    if (!in || frames <= 0) return;
    const int inCh = m_inChannels, outCh = m_outChannels;
    if (inCh == outCh && !m_transitions) {
        float p[4];
        shape(m_single, in, out, frames * outCh, outCh, peaks ? p : nullptr);
        if (peaks) *peaks = BlockPeaks{p[0], p[1], p[2], p[3]};
        return;
    }
    // Output channel c shapes input channel InputChannelOf(c, inCh); a curve with transitions
    // takes the full evaluation.
    float p[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // in left, in right, out left, out right
    for (int k = 0; k < frames; ++k) {
        for (int c = 0; c < inCh; ++c)
            p[c] = std::max(p[c], std::fabs(FiniteOrZero(in[k * inCh + c])));
        for (int c = 0; c < outCh; ++c) {
            const float x = FiniteOrZero(in[k * inCh + InputChannelOf(c, inCh)]);
            const float y = m_transitions ? Shape<true>(m_settings, x) : ShapeSingle(m_single, x);
            out[k * outCh + c] = y;
            p[2 + c] = std::max(p[2 + c], std::fabs(y));
        }
    }
    if (inCh == 1) p[1] = p[0];
    if (outCh == 1) p[3] = p[2];
    if (peaks) *peaks = BlockPeaks{p[0], p[1], p[2], p[3]};
}
