// The reverb's kernel on one run of frames (reverb_kernels.h).
#include "reverb_kernels.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "denormal.h"
#include "double_pair.h"
#include "simd/target.h"

using namespace reverb_kernels;

namespace {

constexpr double kLineFlush = 1e-9;
constexpr double kSectionFlush = 1e-12;

} // namespace

// GCC and Clang vector extensions: the kernel below is written once over four doubles and compiled
// for two widths, as two pairs for the x86-64 baseline (SSE2) and as one register for AVX2, with
// the same operations lane by lane, so which of them runs does not change the output.

namespace {

using V2 = DoublePair;

// Four doubles as two pairs (the baseline width).
struct Pairs {
    V2 lo, hi;
};
ZEPH_SIMD_INLINE Pairs operator+(Pairs a, Pairs b) {
    return {a.lo + b.lo, a.hi + b.hi};
}
ZEPH_SIMD_INLINE Pairs operator*(Pairs a, Pairs b) {
    return {a.lo * b.lo, a.hi * b.hi};
}
ZEPH_SIMD_INLINE Pairs operator*(double a, Pairs b) {
    return {a * b.lo, a * b.hi};
}
ZEPH_SIMD_INLINE Pairs& operator+=(Pairs& a, Pairs b) {
    return a = a + b;
}
ZEPH_SIMD_INLINE double lane(Pairs v, int k) {
    return k < 2 ? v.lo[k] : v.hi[k - 2];
}
ZEPH_SIMD_INLINE Pairs flush(Pairs v, double threshold) {
    return {FlushBelow(v.lo, threshold), FlushBelow(v.hi, threshold)};
}
ZEPH_SIMD_INLINE Pairs widen(Pairs, Float4 f) {
    return {__builtin_convertvector(Float2{f[0], f[1]}, V2), __builtin_convertvector(Float2{f[2], f[3]}, V2)};
}
ZEPH_SIMD_INLINE Float4 narrow(Pairs v) {
    const Float2 lo = __builtin_convertvector(v.lo, Float2), hi = __builtin_convertvector(v.hi, Float2);
    return Float4{lo[0], lo[1], hi[0], hi[1]};
}
ZEPH_SIMD_INLINE Pairs reversed(Pairs v) {
    return {__builtin_shufflevector(v.hi, v.hi, 1, 0), __builtin_shufflevector(v.lo, v.lo, 1, 0)};
}
ZEPH_SIMD_INLINE void load(Pairs& v, const double* p) {
    memcpy(&v.lo, p, sizeof v.lo);
    memcpy(&v.hi, p + 2, sizeof v.hi);
}
ZEPH_SIMD_INLINE void store(double* p, Pairs v) {
    memcpy(p, &v.lo, sizeof v.lo);
    memcpy(p + 2, &v.hi, sizeof v.hi);
}
ZEPH_SIMD_INLINE Pairs broadcast(Pairs, double x) {
    return {V2{x, x}, V2{x, x}};
}
ZEPH_SIMD_INLINE Pairs quad(Pairs, double a, double b, double c, double d) {
    return {V2{a, b}, V2{c, d}};
}

#if defined(__x86_64__) || defined(__i386__)
#define REVERB_WIDE 1
// Four doubles in one register (AVX).
using Mask4 = Double4Mask;
ZEPH_SIMD_INLINE double lane(Double4 v, int k) {
    return v[k];
}
ZEPH_SIMD_INLINE Double4 flush(Double4 v, double threshold) {
    const Mask4 bits = reinterpret_cast<Mask4>(v);
    const Mask4 magnitude = bits & 0x7fffffffffffffffLL;
    const Mask4 small = reinterpret_cast<Double4>(magnitude) < threshold;
    return reinterpret_cast<Double4>(bits & ~small);
}
ZEPH_SIMD_INLINE Double4 widen(Double4, Float4 f) {
#if defined(__clang__)
    return __builtin_convertvector(f, Double4);
#else
    // GCC takes the conversion apart into halves; the instruction itself, expanded in the AVX2
    // entry points the kernel is inlined into.
    return __builtin_ia32_cvtps2pd256(f);
#endif
}
ZEPH_SIMD_INLINE Float4 narrow(Double4 v) {
    return __builtin_convertvector(v, Float4);
}
ZEPH_SIMD_INLINE Double4 reversed(Double4 v) {
    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}
ZEPH_SIMD_INLINE void load(Double4& v, const double* p) {
    memcpy(&v, p, sizeof v);
}
ZEPH_SIMD_INLINE void store(double* p, Double4 v) {
    memcpy(p, &v, sizeof v);
}
ZEPH_SIMD_INLINE Double4 broadcast(Double4, double x) {
    return Double4{x, x, x, x};
}
ZEPH_SIMD_INLINE Double4 quad(Double4, double a, double b, double c, double d) {
    return Double4{a, b, c, d};
}
#endif

ZEPH_SIMD_INLINE Float4 loadFloats(const float* p) {
    Float4 f;
    memcpy(&f, p, sizeof f);
    return f;
}
ZEPH_SIMD_INLINE void storeFloats(float* p, Float4 f) {
    memcpy(p, &f, sizeof f);
}
ZEPH_SIMD_INLINE Float4 reversed(Float4 f) {
    return __builtin_shufflevector(f, f, 3, 2, 1, 0);
}

template <class V> struct Section4 { V b0, b1, b2, a1, a2; };

template <class V> ZEPH_SIMD_INLINE Section4<V> load(const ReverbDsp::SectionLanes& s) {
    Section4<V> q;
    load(q.b0, s.b0.v);
    load(q.b1, s.b1.v);
    load(q.b2, s.b2.v);
    load(q.a1, s.a1.v);
    load(q.a2, s.a2.v);
    return q;
}

// One sample through four sections, lane by lane, as ProcessBiquadPair: the terms of the frames
// before and the new input first, a1 y1 last; the output below the section flush is exact zero.
template <class V> ZEPH_SIMD_INLINE V section(const Section4<V>& s, V x, V x1, V x2, V y1, V y2) {
    return flush((s.b1 * x1 + s.b2 * x2 + s.a2 * y2 + s.b0 * x) + s.a1 * y1, kSectionFlush);
}

// The front sections (feed, left and right output filter, an empty lane). A mono output uses the
// first two lanes alone: the baseline width leaves the other pair as it is (the right output
// filter starts from the left one's state when the output is widened).
template <bool Stereo, class V>
ZEPH_SIMD_INLINE V frontSection(const Section4<V>& s, V x, V x1, V x2, V y1, V y2) {
    return section(s, x, x1, x2, y1, y2);
}
template <>
ZEPH_SIMD_INLINE Pairs frontSection<false, Pairs>(const Section4<Pairs>& s, Pairs x, Pairs x1, Pairs x2,
                                                  Pairs y1, Pairs y2) {
    const V2 lo = (s.b1.lo * x1.lo + s.b2.lo * x2.lo + s.a2.lo * y2.lo + s.b0.lo * x.lo) + s.a1.lo * y1.lo;
    return {FlushBelow(lo, kSectionFlush), y1.hi};
}

// Frames i + 3, i + 2, i + 1, i of a line that runs downwards, `frameI` at frame i.
ZEPH_SIMD_INLINE Float4 downwardQuad(const float* frameI) {
    return loadFloats(frameI - 3);
}

// The early reflections on the unfiltered input, four frames at a time, each frame's taps summed in
// the order of the table; then the input into the early lines.
template <class V> ZEPH_SIMD_INLINE void earlyReflections(const Run& r) {
    using reverb::kTapsPerChannel;
    const int n = r.frames;
    const int quads = n & ~3;
    const V zero{};
    for (int j = 0; j < 2; ++j) {
        double* e = r.early[j];
        const float* const* tap = r.tap[j];
        const double* g = r.tapGain[j];
        for (int i = 0; i < quads; i += 4) {
            V sum = g[0] * widen(zero, downwardQuad(tap[0] - i));
            for (int t = 1; t < kTapsPerChannel; ++t)
                sum += g[t] * widen(zero, downwardQuad(tap[t] - i));
            store(e + i, reversed(sum));
        }
        for (int i = quads; i < n; ++i) {
            double sum = g[0] * tap[0][-i];
            for (int t = 1; t < kTapsPerChannel; ++t)
                sum += g[t] * tap[t][-i];
            e[i] = sum;
        }
    }
    if (r.inStep == 2 && r.second == 1) {
        for (int i = 0; i < quads; i += 4) {
            const Float4 a = loadFloats(r.in + 2 * i), b = loadFloats(r.in + 2 * i + 4);
            storeFloats(r.earlyOut[0] - i - 3, __builtin_shufflevector(a, b, 6, 4, 2, 0));
            storeFloats(r.earlyOut[1] - i - 3, __builtin_shufflevector(a, b, 7, 5, 3, 1));
        }
    } else {
        for (int i = 0; i < quads; i += 4) {
            const Float4 a = reversed(loadFloats(r.in + i));
            storeFloats(r.earlyOut[0] - i - 3, a);
            storeFloats(r.earlyOut[1] - i - 3, a);
        }
    }
    for (int i = quads; i < n; ++i) {
        r.earlyOut[0][-i] = r.in[i * r.inStep];
        r.earlyOut[1][-i] = r.in[i * r.inStep + r.second];
    }
}

// The combs' delayed samples of the run, frame by frame (no comb delay is shorter than the run, so
// none of them is written in it).
ZEPH_SIMD_INLINE void readCombs(const Run& r) {
    const int n = r.frames;
    const int quads = n & ~3;
    Float4* const delayed = r.combFrames;
    for (int i = 0; i < quads; i += 4) {
        const Float4 q0 = downwardQuad(r.combRead[0] - i), q1 = downwardQuad(r.combRead[1] - i);
        const Float4 q2 = downwardQuad(r.combRead[2] - i), q3 = downwardQuad(r.combRead[3] - i);
        const Float4 t0 = __builtin_shufflevector(q0, q1, 0, 4, 1, 5);
        const Float4 t1 = __builtin_shufflevector(q0, q1, 2, 6, 3, 7);
        const Float4 t2 = __builtin_shufflevector(q2, q3, 0, 4, 1, 5);
        const Float4 t3 = __builtin_shufflevector(q2, q3, 2, 6, 3, 7);
        delayed[i] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
        delayed[i + 1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
        delayed[i + 2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
        delayed[i + 3] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    }
    for (int i = quads; i < n; ++i)
        delayed[i] = Float4{r.combRead[0][-i], r.combRead[1][-i], r.combRead[2][-i], r.combRead[3][-i]};
}

// The combs' new samples into their lines.
ZEPH_SIMD_INLINE void writeCombs(const Run& r) {
    using reverb::kCombs;
    const int n = r.frames;
    const int quads = n & ~3;
    Float4* const fed = r.combFrames;
    for (int i = 0; i < quads; i += 4) {
        const Float4 a = fed[i + 3], b = fed[i + 2], cc = fed[i + 1], dd = fed[i];
        const Float4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
        const Float4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
        const Float4 t2 = __builtin_shufflevector(cc, dd, 0, 4, 1, 5);
        const Float4 t3 = __builtin_shufflevector(cc, dd, 2, 6, 3, 7);
        storeFloats(r.combOut[0] - i - 3, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
        storeFloats(r.combOut[1] - i - 3, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
        storeFloats(r.combOut[2] - i - 3, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
        storeFloats(r.combOut[3] - i - 3, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
    }
    for (int i = quads; i < n; ++i)
        for (int comb = 0; comb < kCombs; ++comb)
            r.combOut[comb][-i] = fed[i][comb];
}

template <class V, bool Stereo> ZEPH_SIMD_INLINE void runKernel(const Run& r, const Sections& k) {
    const int n = r.frames;
    const V zero{};
    earlyReflections<V>(r);
    readCombs(r);
    Float4* const delayed = r.combFrames;
    const Section4<V> front = load<V>(k.front), bass = load<V>(k.bass), treble = load<V>(k.treble);
    V fx1, fx2, fy1, fy2, bx1, bx2, by1, by2, ty1, ty2;
    load(fx1, k.frontHistory.x1.v);
    load(fx2, k.frontHistory.x2.v);
    load(fy1, k.frontHistory.y1.v);
    load(fy2, k.frontHistory.y2.v);
    load(bx1, k.bassHistory.x1.v);
    load(bx2, k.bassHistory.x2.v);
    load(by1, k.bassHistory.y1.v);
    load(by2, k.bassHistory.y2.v);
    load(ty1, k.trebleY1.v);
    load(ty2, k.trebleY2.v);
    const V2 dry = {r.dry, r.dry};
    const V2 c = {r.diffuserK.c, r.diffuserK.c};
    const V2 oneMinusC2 = {r.diffuserK.oneMinusC2, r.diffuserK.oneMinusC2};
    const double* early0 = r.early[0];
    const double* early1 = r.early[1];
    Float4* const fed = r.combFrames;
    for (int i = 0; i < n; ++i) {
        const float* x = r.in + i * r.inStep;
        const double e0 = early0[i], e1 = early1[i];
        const double u = e0 + e1;
        // The feed filter on u and the output filters on each side's early reflections (a mono
        // output filters u).
        const V frontIn = Stereo ? quad(zero, u, e0, e1, 0.0) : quad(zero, u, u, 0.0, 0.0);
        const V f = frontSection<Stereo>(front, frontIn, fx1, fx2, fy1, fy2);
        fx2 = fx1;
        fx1 = frontIn;
        fy2 = fy1;
        fy1 = f;

        // The four combs: 0 and 1 feed the left sum, 2 and 3 the right one (all four a mono output).
        const V d = widen(zero, delayed[i]);
        const V b = section(bass, d, bx1, bx2, by1, by2);
        const V t = section(treble, b, by1, by2, ty1, ty2);
        bx2 = bx1;
        bx1 = d;
        by2 = by1;
        by1 = b;
        ty2 = ty1;
        ty1 = t;
        fed[i] = narrow(flush(broadcast(zero, lane(f, 0)) + t, kLineFlush));

        if (Stereo) {
            // Both sides at once: ProcessAllpassAt lane by lane.
            V2 o = {lane(t, 0) + lane(t, 1), lane(t, 2) + lane(t, 3)};
            const V2 z = {r.diffuser[0][-i], r.diffuser[1][-i]};
            const V2 w = FlushBelow(o + c * z, kLineFlush);
            r.diffuser[0][-i] = static_cast<float>(w[0]);
            r.diffuser[1][-i] = static_cast<float>(w[1]);
            const V2 diffused = oneMinusC2 * z - c * o;
            o = diffused + V2{lane(f, 1), lane(f, 2)};
            r.crossWrite[0][-i] = static_cast<float>(o[0]);
            r.crossWrite[1][-i] = static_cast<float>(o[1]);
            o += V2{r.crossRead[1][-i], r.crossRead[0][-i]};
            const V2 y = dry * V2{x[0], x[r.second]} + o;
            r.out[2 * i] = static_cast<float>(y[0]);
            r.out[2 * i + 1] = static_cast<float>(y[1]);
        } else {
            const double o = lane(t, 0) + lane(t, 1) + lane(t, 2) + lane(t, 3);
            const double diffused = ProcessAllpassAt(r.diffuserK, r.diffuser[0][-i], o, kLineFlush);
            r.out[i] = static_cast<float>(r.dry * x[0] + (diffused + lane(f, 1)));
        }
    }
    store(k.frontHistory.x1.v, fx1);
    store(k.frontHistory.x2.v, fx2);
    store(k.frontHistory.y1.v, fy1);
    store(k.frontHistory.y2.v, fy2);
    store(k.bassHistory.x1.v, bx1);
    store(k.bassHistory.x2.v, bx2);
    store(k.bassHistory.y1.v, by1);
    store(k.bassHistory.y2.v, by2);
    store(k.trebleY1.v, ty1);
    store(k.trebleY2.v, ty2);

    writeCombs(r);
}

template <bool Stereo> void runNarrow(const Run& r, const Sections& k) {
    runKernel<Pairs, Stereo>(r, k);
}

#ifdef REVERB_WIDE
template <bool Stereo> ZEPH_TARGET_AVX2 void runWide(const Run& r, const Sections& k) {
    runKernel<Double4, Stereo>(r, k);
}
#endif

} // namespace

namespace reverb_kernels {

Kernel KernelFor(bool stereo, bool wide) {
#ifdef REVERB_WIDE
    if (wide) return stereo ? &runWide<true> : &runWide<false>;
#endif
    (void)wide;
    return stereo ? &runNarrow<true> : &runNarrow<false>;
}

} // namespace reverb_kernels
