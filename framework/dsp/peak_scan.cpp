#include "peak_scan.h"

#include <cmath>
#include <cstring>

#include "simd/cpu_features.h"
#include "finite_or_zero.h"
#include "simd/vector_kernel.h"
#include "simd/lanes.h"
#include "simd/target.h"

namespace {

// b when it is larger than a; a when b is NaN.
inline float Larger(float a, float b) {
    return b > a ? b : a;
}

template <class V> ZEPH_SIMD_INLINE V larger(V acc, V m) {
    return m > acc ? m : acc;
}
// The magnitudes of W samples; with Zero, 0 for a NaN or an infinity (neither is below infinity).
template <class V, bool Zero> ZEPH_SIMD_INLINE V magnitudeAt(const float* p) {
    using Mask = decltype(V{} < V{});
    V x;
    std::memcpy(&x, p, sizeof x);
    const V m = reinterpret_cast<V>(reinterpret_cast<Mask>(x) & (Mask{} + 0x7FFFFFFF));
    if constexpr (Zero) {
        const V infinity = V{} + __builtin_inff();
        return reinterpret_cast<V>(reinterpret_cast<Mask>(m) & (m < infinity));
    }
    return m;
}
template <bool Zero> inline float magnitudeOf(float x) {
    return std::fabs(Zero ? FiniteOrZero(x) : x);
}

// The peaks of `count` samples in four lanes: lane i holds the samples at positions i mod 4, so for
// stereo the even lanes are left. W samples a step, in four accumulators so no step waits on the
// one before; `m > acc ? m : acc` keeps acc where m is NaN, as Larger does, and compiles to one
// maximum. The wider builds carry a target attribute and take this body inline.
template <class V, bool Zero> ZEPH_SIMD_INLINE void scanLanes(const float* p, int count, float lanes[4]) {
    constexpr int W = sizeof(V) / sizeof(float);
    V a{}, b{}, c{}, d{};
    int i = 0;
    for (; i + 4 * W <= count; i += 4 * W) {
        a = larger(a, magnitudeAt<V, Zero>(p + i));
        b = larger(b, magnitudeAt<V, Zero>(p + i + W));
        c = larger(c, magnitudeAt<V, Zero>(p + i + 2 * W));
        d = larger(d, magnitudeAt<V, Zero>(p + i + 3 * W));
    }
    for (; i + W <= count; i += W)
        a = larger(a, magnitudeAt<V, Zero>(p + i));
    // W is a multiple of 4: lane j holds the samples at positions j mod 4 too. No lane is NaN (a
    // NaN never replaces an accumulator).
    const Float4 four = LargestOfEachFour(larger(larger(a, b), larger(c, d)));
    std::memcpy(lanes, &four, sizeof four);
    // The samples from the last whole step on.
    for (; i < count; ++i)
        lanes[i & 3] = Larger(lanes[i & 3], magnitudeOf<Zero>(p[i]));
}

template <bool Zero> void scanLanes4(const float* p, int count, float lanes[4]) {
    scanLanes<Float4, Zero>(p, count, lanes);
}
template <bool Zero> ZEPH_TARGET_AVX2 void scanLanes8(const float* p, int count, float lanes[4]) {
    scanLanes<Float8, Zero>(p, count, lanes);
}
template <bool Zero> ZEPH_TARGET_AVX512 void scanLanes16(const float* p, int count, float lanes[4]) {
    scanLanes<Float16, Zero>(p, count, lanes);
}

template <bool Zero>
void scanPeaks(int width, const float* samples, int frames, int channels, float* left, float* right) {
    float l = *left, r = *right;
    if (channels <= 2) {
        const int count = frames * channels;
        float lanes[4];
        if (width == 16)
            scanLanes16<Zero>(samples, count, lanes);
        else if (width == 8)
            scanLanes8<Zero>(samples, count, lanes);
        else
            scanLanes4<Zero>(samples, count, lanes);
        if (channels == 1) {
            const float peak = Larger(Larger(lanes[0], lanes[1]), Larger(lanes[2], lanes[3]));
            l = Larger(l, peak);
            r = Larger(r, peak);
        } else {
            l = Larger(l, Larger(lanes[0], lanes[2]));
            r = Larger(r, Larger(lanes[1], lanes[3]));
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            l = Larger(l, magnitudeOf<Zero>(samples[channels * i]));
            r = Larger(r, magnitudeOf<Zero>(samples[channels * i + 1]));
        }
    }
    *left = l;
    *right = r;
}

} // namespace

bool ScanPeaksOfWidth(int width, const float* samples, int frames, int channels, float* left, float* right,
                      bool nonFiniteAsZero) {
    if (width != 4 && !(width == 8 && CpuHasAvx2()) && !(width == 16 && CpuHasAvx512())) return false;
    if (frames <= 0 || channels < 1) return true;
    if (nonFiniteAsZero)
        scanPeaks<true>(width, samples, frames, channels, left, right);
    else
        scanPeaks<false>(width, samples, frames, channels, left, right);
    return true;
}

void ScanPeaks(const float* samples, int frames, int channels, float* left, float* right,
               bool nonFiniteAsZero) {
    ScanPeaksOfWidth(CpuHasAvx512() ? 16
                     : CpuHasAvx2() ? 8
                                    : 4,
                     samples, frames, channels, left, right, nonFiniteAsZero);
}
