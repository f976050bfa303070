#include "distortion_dsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "channel_map.h"
#include "distortion_kernels.h"
#include "finite_or_zero.h"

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

void DistortionDsp::configure(const DistortionSettings& settings) {
    m_settings = settings;
    m_transitions = !distortion::TransitionsEmpty(settings);
    if (!m_transitions) m_single = distortion::SingleCurveOf(settings);
}

void DistortionDsp::process(const float* in, float* out, int frames) {
    run(ShapeRoutineOf(UsableSimdLevel(m_widestSimd)), in, out, frames, nullptr);
}

void DistortionDsp::processMeasuring(const float* in, float* out, int frames, BlockPeaks* peaks) {
    run(ShapeRoutineOf(UsableSimdLevel(m_widestSimd)), in, out, frames, peaks);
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
