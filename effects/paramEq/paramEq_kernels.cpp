// The cascade with its bands skewed: at step t, section k of every channel filters frame t - k,
// whose input section k - 1 made at step t - 1. All lanes of a step are independent, so a step
// costs one section's recursion where the plain loop waits on four in a row. The lanes are
// band-major (lane k * C + c: section k of channel c); sections past the settings' count run on
// zero coefficients and are never read. The first count - 1 steps and the last count - 1 leave
// the lanes of frames outside the block as they are (the skew's fill and drain).
//
// Between the fill and the drain the steps run first on the sections' unflushed sums, which keeps
// the flush's compare and select out of each recursion; a run of steps in which a used section's
// output was flushed is taken back and run again with the flush, which silence needs at every step.
//
// The lanes' vectors never cross a call: everything that takes them is inlined into the builds.
#include "simd/vector_kernel.h"
#include "paramEq_kernels.h"

#include <cstddef>
#include <cstring>

#include "simd/lanes.h"
#include "simd/target.h"

namespace {

constexpr double kSectionFlush = 1e-12;

// The four sections of C channels as two vectors of 2 C lanes: `even` holds sections 0 and 2,
// `odd` sections 1 and 3, each section's C channels side by side. Section k + 1 takes the output
// of section k: odd takes even's lanes as they are, even takes the block's frame and odd's
// section 1 (its first C lanes).
//
// A section's newest output is kept as its sum before the flush (s1; y1 = Zeroed(s1, Flushed(s1))), so that
// the products of y1 are taken while the flush's compare runs: a * y1 is a * s1, or a * 0.0 where
// s1 is flushed, the same bits as the product of the flushed value.
template <class V> struct Half {
    V b0, b1, b2, a1, a2;
    V a1Zero;         // a1 * 0.0
    V b0Next, b0Zero; // even: b0 of section 2 in the lanes of section 1 (in odd), and times 0.0
    V x1, x2, s1, y2;
    V band; // each lane's section, for the masks of the fill and the drain
};
template <class V> struct Lanes { Half<V> even, odd; };

// Where FlushBelow of denormal.h makes s 0 (|s| < the flush level; NaN kept), and s so flushed.
template <class V> ZEPH_SIMD_INLINE MaskOf<V> Flushed(V s) {
    return reinterpret_cast<V>(reinterpret_cast<MaskOf<V>>(s) & 0x7fffffffffffffffLL) < kSectionFlush;
}
template <class V> ZEPH_SIMD_INLINE V Zeroed(V s, MaskOf<V> flushed) {
    return reinterpret_cast<V>(reinterpret_cast<MaskOf<V>>(s) & ~flushed);
}

template <int C> constexpr int SectionOf(int half, int lane) {
    return 2 * (lane / C) + half;
}

template <class V, int C, int N>
ZEPH_SIMD_INLINE void LoadHalf(Half<V>& l, int half, const EqSettings& s, const eq::CascadeHistory& h) {
    constexpr int W = 2 * C;
    constexpr int kFields = 11;
    double f[kFields][W];
    for (int j = 0; j < W; ++j) {
        const int k = SectionOf<C>(half, j), c = j % C;
        const bool used = k < N;
        const BiquadSection& section = s.sections[used ? k : 0];
        // Section 2's b0 where odd holds section 1: even's input from odd's first lanes.
        const int next = SectionOf<C>(0, j + C);
        const double b0Next = half == 0 && j < C && next < N ? s.sections[next].b0 : 0.0;
        const double values[kFields] = {section.b0,
                                        section.b1,
                                        section.b2,
                                        section.a1,
                                        section.a2,
                                        b0Next,
                                        h.last[c][k],
                                        h.before[c][k],
                                        h.last[c][used ? k + 1 : 0],
                                        h.before[c][used ? k + 1 : 0],
                                        static_cast<double>(k)};
        for (int field = 0; field < kFields; ++field)
            f[field][j] = used || field == 5 || field == kFields - 1 ? values[field] : 0.0;
    }
    V* fields[kFields] = {&l.b0, &l.b1, &l.b2, &l.a1, &l.a2, &l.b0Next, &l.x1, &l.x2, &l.s1, &l.y2, &l.band};
    for (int field = 0; field < kFields; ++field)
        std::memcpy(fields[field], f[field], sizeof(V));
    l.a1Zero = l.a1 * 0.0;
    l.b0Zero = l.b0Next * 0.0;
}

template <class V, int C, int N> ZEPH_SIMD_INLINE void Store(const Lanes<V>& l, eq::CascadeHistory& h) {
    const V y1[2] = {Zeroed(l.even.s1, Flushed(l.even.s1)), Zeroed(l.odd.s1, Flushed(l.odd.s1))};
    for (int c = 0; c < C; ++c) {
        for (int k = 0; k < N; ++k) {
            const Half<V>& half = k % 2 ? l.odd : l.even;
            const int j = (k / 2) * C + c;
            h.last[c][k] = half.x1[j];
            h.before[c][k] = half.x2[j];
        }
        const Half<V>& half = (N - 1) % 2 ? l.odd : l.even;
        const int j = ((N - 1) / 2) * C + c;
        h.last[c][N] = y1[(N - 1) % 2][j];
        h.before[c][N] = half.y2[j];
    }
}

// One section update of a half with the arithmetic of the plain loop (the history terms summed
// first, the newest input's product `input` added last); `a1y1` is a1 times the section's output
// y1. Masked, only the lanes of `active` move on.
template <class V, bool Masked>
ZEPH_SIMD_INLINE void Update(Half<V>& l, V x, V input, V y1, V a1y1, MaskOf<V> active) {
    const V s = l.b1 * l.x1 + l.b2 * l.x2 + (a1y1 + l.a2 * l.y2) + input;
    if (Masked) {
        l.x2 = active ? l.x1 : l.x2;
        l.x1 = active ? x : l.x1;
        l.y2 = active ? y1 : l.y2;
        l.s1 = active ? s : l.s1;
    } else {
        l.x2 = l.x1;
        l.x1 = x;
        l.y2 = y1;
        l.s1 = s;
    }
}

// Section 0's input `frame` (its first C lanes) and section 2's, the first C lanes of `odd`.
template <class V> ZEPH_SIMD_INLINE V EvenInput(V frame, V odd);
template <> ZEPH_SIMD_INLINE Double4 EvenInput(Double4 frame, Double4 odd) {
    return __builtin_shufflevector(frame, odd, 0, 1, 4, 5);
}
template <> ZEPH_SIMD_INLINE Double2 EvenInput(Double2 frame, Double2 odd) {
    return __builtin_shufflevector(frame, odd, 0, 2);
}

// One step of every section; masked, only the lanes of `even` and `odd` that are set.
template <class V, bool Masked>
ZEPH_SIMD_INLINE void Step(Lanes<V>& l, V frame, MaskOf<V> even, MaskOf<V> odd) {
    const MaskOf<V> evenFlushed = Flushed(l.even.s1), oddFlushed = Flushed(l.odd.s1);
    const V evenY = Zeroed(l.even.s1, evenFlushed), oddY = Zeroed(l.odd.s1, oddFlushed);
    // b0 * x of each section, the products of the section before's output taken from its sum.
    const V nextProduct = oddFlushed ? l.even.b0Zero : l.even.b0Next * l.odd.s1;
    const V evenInput = EvenInput(l.even.b0 * frame, nextProduct);
    const V oddInput = evenFlushed ? l.odd.b0 * 0.0 : l.odd.b0 * l.even.s1;
    const V evenA1Y1 = evenFlushed ? l.even.a1Zero : l.even.a1 * l.even.s1;
    const V oddA1Y1 = oddFlushed ? l.odd.a1Zero : l.odd.a1 * l.odd.s1;
    Update<V, Masked>(l.even, EvenInput(frame, oddY), evenInput, evenY, evenA1Y1, even);
    Update<V, Masked>(l.odd, evenY, oddInput, oddY, oddA1Y1, odd);
}

// Step where no output it reads is flushed: each y1 is its sum s1, and the flush's compares
// leave the recursion. The caller checks the sums (Flushed) and runs the steps again with Step
// where one was.
template <class V> ZEPH_SIMD_INLINE void UnflushedStep(Lanes<V>& l, V frame) {
    const V evenInput = EvenInput(l.even.b0 * frame, l.even.b0Next * l.odd.s1);
    const V oddInput = l.odd.b0 * l.even.s1;
    const V evenY = l.even.s1, oddY = l.odd.s1;
    Update<V, false>(l.even, EvenInput(frame, oddY), evenInput, evenY, l.even.a1 * evenY, MaskOf<V>{});
    Update<V, false>(l.odd, evenY, oddInput, oddY, l.odd.a1 * oddY, MaskOf<V>{});
}

template <class V, int C> ZEPH_SIMD_INLINE V FrameAt(const float* in, int inChannels, int right, int i) {
    const float* f = in + static_cast<ptrdiff_t>(i) * inChannels;
    V frame{};
    frame[0] = f[0];
    if (C == 2) frame[1] = f[right];
    return frame;
}

// The newest output of the last section: frame t - (N - 1). Unflushed: its sum, as UnflushedStep takes it.
template <class V, int C, int N, bool Unflushed = false>
ZEPH_SIMD_INLINE void Emit(const Lanes<V>& l, float* out, int i) {
    const V s1 = (N - 1) % 2 ? l.odd.s1 : l.even.s1;
    const V y1 = Unflushed ? s1 : Zeroed(s1, Flushed(s1));
    for (int c = 0; c < C; ++c)
        out[static_cast<ptrdiff_t>(i) * C + c] = static_cast<float>(y1[((N - 1) / 2) * C + c]);
}

// The fill or the drain: step t with the lanes of frames 0..frames-1 moving on.
template <class V, int C, int N>
ZEPH_SIMD_INLINE void EdgeStep(Lanes<V>& l, const float* in, int inChannels, int right, float* out,
                               int frames, int t) {
    const V frame = t < frames ? FrameAt<V, C>(in, inChannels, right, t) : V{};
    const double now = t, first = t - frames;
    Step<V, true>(l, frame, (l.even.band <= now) & (l.even.band > first),
                  (l.odd.band <= now) & (l.odd.band > first));
    if (t >= N - 1) Emit<V, C, N>(l, out, t - (N - 1));
}

template <class V> ZEPH_SIMD_INLINE bool AnyOf(MaskOf<V> m) {
    bool any = false;
    for (int j = 0; j < kLanesOf<V>; ++j)
        any = any || m[j];
    return any;
}

// Where a used section's output was flushed: the sums s1 of both halves, lanes past the count left out.
template <class V, int N> ZEPH_SIMD_INLINE MaskOf<V> FlushedUsed(const Lanes<V>& l) {
    return (Flushed(l.even.s1) & (l.even.band < N)) | (Flushed(l.odd.s1) & (l.odd.band < N));
}

// The part of a half that the steps move on, kept to take a run of them back.
template <class V> struct HalfHistory { V x1, x2, s1, y2; };
template <class V> ZEPH_SIMD_INLINE HalfHistory<V> Save(const Half<V>& l) {
    return {l.x1, l.x2, l.s1, l.y2};
}
template <class V> ZEPH_SIMD_INLINE void Restore(Half<V>& l, const HalfHistory<V>& s) {
    l.x1 = s.x1, l.x2 = s.x2, l.s1 = s.s1, l.y2 = s.y2;
}

// Steps first..end-1, in which every section has a frame of the block, with UnflushedStep or
// Step; where the used sections' outputs were flushed after any of them.
template <class V, int C, int N, bool Unflushed>
ZEPH_SIMD_INLINE MaskOf<V> RunSteps(Lanes<V>& l, const float* in, int inChannels, int right, float* out,
                                    int first, int end) {
    MaskOf<V> flushed{};
    for (int t = first; t < end; ++t) {
        const V frame = FrameAt<V, C>(in, inChannels, right, t);
        if (Unflushed)
            UnflushedStep(l, frame);
        else
            Step<V, false>(l, frame, MaskOf<V>{}, MaskOf<V>{});
        flushed |= FlushedUsed<V, N>(l);
        Emit<V, C, N, Unflushed>(l, out, t - (N - 1));
    }
    return flushed;
}

// The same in runs of kRun steps, each with UnflushedStep and again with Step where an output it
// read or made was flushed. After a run that flushed, and from a flushed start, the next run
// takes Step at once: silence flushes every step.
template <class V, int C, int N>
ZEPH_SIMD_INLINE void RunFull(Lanes<V>& l, const float* in, int inChannels, int right, float* out, int first,
                              int end) {
    constexpr int kRun = 32;
    bool flushing = AnyOf<V>(FlushedUsed<V, N>(l));
    for (int t = first; t < end; t += kRun) {
        const int stop = end - t < kRun ? end : t + kRun;
        if (!flushing) {
            const HalfHistory<V> even = Save(l.even), odd = Save(l.odd);
            if (!AnyOf<V>(RunSteps<V, C, N, true>(l, in, inChannels, right, out, t, stop))) continue;
            Restore(l.even, even);
            Restore(l.odd, odd);
        }
        flushing = AnyOf<V>(RunSteps<V, C, N, false>(l, in, inChannels, right, out, t, stop));
    }
}

template <class V, int C, int N>
ZEPH_SIMD_INLINE void RunSkewed(const EqSettings& s, const float* in, int inChannels, float* out, int frames,
                                eq::CascadeHistory& h) {
    const int right = inChannels == 2 ? 1 : 0;
    Lanes<V> l;
    LoadHalf<V, C, N>(l.even, 0, s, h);
    LoadHalf<V, C, N>(l.odd, 1, s, h);
    const int steps = frames + N - 1;
    int t = 0;
    for (; t < N - 1; ++t)
        EdgeStep<V, C, N>(l, in, inChannels, right, out, frames, t);
    if (t < frames) {
        RunFull<V, C, N>(l, in, inChannels, right, out, t, frames);
        t = frames;
    }
    for (; t < steps; ++t)
        EdgeStep<V, C, N>(l, in, inChannels, right, out, frames, t);
    Store<V, C, N>(l, h);
}

template <class V, int C>
ZEPH_SIMD_INLINE void RunCount(const EqSettings& s, const float* in, int inChannels, float* out, int frames,
                               eq::CascadeHistory& h) {
    switch (s.sectionCount) {
    case 1:
        RunSkewed<V, C, 1>(s, in, inChannels, out, frames, h);
        break;
    case 2:
        RunSkewed<V, C, 2>(s, in, inChannels, out, frames, h);
        break;
    case 3:
        RunSkewed<V, C, 3>(s, in, inChannels, out, frames, h);
        break;
    default:
        RunSkewed<V, C, 4>(s, in, inChannels, out, frames, h);
        break;
    }
}

ZEPH_SIMD_INLINE void RunChannels(const EqSettings& s, const float* in, int inChannels, float* out,
                                  int outChannels, int frames, eq::CascadeHistory& h) {
    if (outChannels == 2)
        RunCount<Double4, 2>(s, in, inChannels, out, frames, h);
    else
        RunCount<Double2, 1>(s, in, inChannels, out, frames, h);
}

ZEPH_TARGET_AVX void RunAvx(const EqSettings& s, const float* in, int inChannels, float* out, int outChannels,
                            int frames, eq::CascadeHistory& h) {
    RunChannels(s, in, inChannels, out, outChannels, frames, h);
}

// The same vectors with AVX-512's thirty-two registers: every coefficient stays in one.
ZEPH_TARGET_AVX512_YMM void RunAvx512(const EqSettings& s, const float* in, int inChannels, float* out,
                                      int outChannels, int frames, eq::CascadeHistory& h) {
    RunChannels(s, in, inChannels, out, outChannels, frames, h);
}

} // namespace

namespace eq {

bool RunCascadeWide(SimdLevel level, const EqSettings& settings, const float* in, int inChannels, float* out,
                    int outChannels, int frames, CascadeHistory& history) {
    if (level >= SimdLevel::Avx512)
        RunAvx512(settings, in, inChannels, out, outChannels, frames, history);
    else if (level >= SimdLevel::Avx)
        RunAvx(settings, in, inChannels, out, outChannels, frames, history);
    else
        return false;
    return true;
}

} // namespace eq
