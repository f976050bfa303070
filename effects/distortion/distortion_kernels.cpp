// The distortion's shaping of a block of samples on one curve without transition ranges
// (distortion_kernels.h), one template body built four samples a step for the baseline processor,
// eight for AVX2 and sixteen for AVX-512.
//
// The block routine's vectors never cross a call: everything that takes them is inlined (before the
// headers: the kit's reading of non-finite input takes them too).
#include "simd/vector_kernel.h"
#include "distortion_kernels.h"

#include <cmath>
#include <cstring>

#include "finite_or_zero.h"
#include "simd/lanes.h"
#include "simd/target.h"

using distortion::ShapeSingle;
using distortion::SingleCurve;

namespace {

ZEPH_SIMD_INLINE float Larger(float a, float b) {
    return a > b ? a : b;
}

// ShapeSingle on `count` samples, W of them a step: the same operations in the same order, so
// every build gives the same bits (no multiply-add fused: -ffp-contract=off). With Measure, the
// largest input and output magnitudes of each channel (`channels` 1 or 2, interleaved) come out
// in peaks[0..1] and peaks[2..3]. The wider builds carry a target attribute and take this body
// inline.
template <class V, bool Measure>
ZEPH_SIMD_INLINE void shapeSamples(const SingleCurve& curve, const float* in, float* out, int count,
                                   int channels, float* peaks) {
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
    float p[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // in left, in right, out left, out right
    if (Measure) {
        // W is even: a lane keeps its channel. The peaks are never NaN.
        const Float4 in4 = LargestOfEachFour(inPeak), out4 = LargestOfEachFour(outPeak);
        p[0] = Larger(in4[0], in4[2]);
        p[1] = Larger(in4[1], in4[3]);
        p[2] = Larger(out4[0], out4[2]);
        p[3] = Larger(out4[1], out4[3]);
        if (channels != 2) { // every lane of a mono block is its one channel
            p[0] = Larger(p[0], p[1]);
            p[2] = Larger(p[2], p[3]);
        }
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
ZEPH_SIMD_INLINE void shapeBlock(const SingleCurve& k, const float* in, float* out, int count, int channels,
                                 float* peaks) {
    if (peaks)
        shapeSamples<V, true>(k, in, out, count, channels, peaks);
    else
        shapeSamples<V, false>(k, in, out, count, channels, nullptr);
}

void shapeSamples4(const SingleCurve& k, const float* in, float* out, int count, int channels, float* peaks) {
    shapeBlock<Float4>(k, in, out, count, channels, peaks);
}
ZEPH_TARGET_AVX2 void shapeSamples8(const SingleCurve& k, const float* in, float* out, int count,
                                    int channels, float* peaks) {
    shapeBlock<Float8>(k, in, out, count, channels, peaks);
}
ZEPH_TARGET_AVX512 void shapeSamples16(const SingleCurve& k, const float* in, float* out, int count,
                                       int channels, float* peaks) {
    shapeBlock<Float16>(k, in, out, count, channels, peaks);
}

} // namespace

ShapeRoutine ShapeRoutineOf(SimdLevel level) {
    return level >= SimdLevel::Avx512 ? shapeSamples16
           : level >= SimdLevel::Avx2 ? shapeSamples8
                                      : shapeSamples4;
}
