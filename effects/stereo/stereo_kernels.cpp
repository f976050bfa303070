// The stereo processor's block routine (stereo_kernels.h), one template body built for the baseline
// processor (SSE2, two frames a step), for AVX2 (four) and for AVX-512 (eight).
//
// The block routine's vectors never cross a call: everything that takes them is inlined (before the
// headers: the kit's reading of non-finite input takes them too).
#include "simd/vector_kernel.h"
#include "stereo_kernels.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include <emmintrin.h>

#include "finite_or_zero.h"
#include "simd/lanes.h"
#include "simd/target.h"

namespace stereo_kernels {
namespace {

constexpr double kLowpassFlush = 1e-12;

// The histories: the input, the sums, the low band.
enum History { kInput, kFirstSum, kLow = kFirstSum + kStages };

int smallest(int a, int b) {
    return a < b ? a : b;
}

// A line's position of the frame `framesAfter` frames after the one at `position`, the line
// running downwards.
int ringPosition(int position, int framesAfter, int length) {
    const int p = position - (framesAfter < length ? framesAfter : framesAfter % length);
    return p < 0 ? p + length : p;
}

// The `count` frames (count <= length) before the one about to be written at `write`, oldest first.
void ReadRing(const float* line, int length, int write, float* dst, int count) {
    // The frame d frames ago lies at write + d: positions run down as the frames get newer.
    for (int i = 0; i < count;) {
        int at = write + count - i;
        if (at >= length) at -= length;
        const int m = smallest(count - i, at + 1);
        for (int k = 0; k < m; ++k)
            dst[i + k] = line[at - k];
        i += m;
    }
}

// `count` frames (count <= length) written from `write` downwards.
// Eight frames at a time, reversed, where they fit before the line's start.
ZEPH_SIMD_INLINE void WriteRing(float* line, int length, int write, const float* src, int count) {
    for (int done = 0; done < count;) {
        const int m = smallest(count - done, write + 1);
        int k = 0;
        for (; k + 8 <= m; k += 8) {
            Float8 v;
            memcpy(&v, src + done + k, sizeof v);
            v = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
            memcpy(line + write - k - 7, &v, sizeof v);
        }
        for (; k < m; ++k)
            line[write - k] = src[done + k];
        done += m;
        write = write - m < 0 ? write - m + length : write - m;
    }
}

// W frames side by side: their doubles, a mask of them, their floats; W frames of two channels as
// floats and as their bits.
template <int W> struct Lanes {
    using Doubles = Vector<double, W>;
    using Mask = MaskOf<Doubles>;
    using Floats = Vector<float, W>;
    using FloatBits = MaskOf<Floats>;
    using Pairs = Vector<float, 2 * W>;
    using PairBits = MaskOf<Pairs>;
};

// The split's sums and low band over two steps (the one before and this one), W frames a vector.
template <int W> struct SplitWindow {
    static constexpr int R = kStep / W;
    typename Lanes<W>::Doubles sum[kStages][2 * R], low[2 * R];
};

// The lanes Offset, Offset + 1 ... of two vectors side by side.
template <int Offset, class V, size_t... J>
ZEPH_SIMD_INLINE void Splice(const V& a, const V& b, V& spliced, std::index_sequence<J...>) {
    spliced = __builtin_shufflevector(a, b, (Offset + static_cast<int>(J))...);
}

// The frames of vector r of this step, `D` frames earlier, from a window of two steps: a vector
// of the window or two of them spliced, kept in registers.
template <int W, int D, int r, class V> ZEPH_SIMD_INLINE void Earlier(const V* window, V& earlier) {
    constexpr int first = kStep + r * W - D;
    constexpr int q = first / W, offset = first % W;
    if constexpr (offset == 0) {
        earlier = window[q];
    } else {
        Splice<offset>(window[q], window[q + 1], earlier, std::make_index_sequence<W>());
    }
}

// From sum j of vector r (in `s`), the ones after it: sum j + 1 reaches 2^j frames further back.
template <int W, int r, int j, class V> ZEPH_SIMD_INLINE void Sums(const Split& p, SplitWindow<W>& w, V& s) {
    if constexpr (j < kStages) {
        constexpr int R = SplitWindow<W>::R;
        w.sum[j][R + r] = s;
        V earlier;
        Earlier<W, (1 << j), r>(w.sum[j], earlier);
        s = s + p.reach[j] * earlier;
        Sums<W, r, j + 1>(p, w, s);
    }
}

// Vector r of a step: the split of W frames from x (xk, with x[k - 1] before it); their input and
// low band go to `frames` (at, x, low).
template <int W, int r, class Frames>
ZEPH_SIMD_INLINE void SplitVector(const Split& p, const double* xk, SplitWindow<W>& w, int at,
                                  Frames& frames) {
    typedef typename Lanes<W>::Doubles V;
    typedef typename Lanes<W>::Mask M;
    constexpr int R = SplitWindow<W>::R;
    V x, x1;
    memcpy(&x, xk, sizeof x);
    memcpy(&x1, xk - 1, sizeof x1);
    V s = p.b0 * (x + x1);
    Sums<W, r, 0>(p, w, s);
    const V v = s + p.reach[kStages] * w.low[r];
    const M magnitude = M{} + 0x7fffffffffffffffLL;
    const M tiny = reinterpret_cast<V>(reinterpret_cast<M>(v) & magnitude) < kLowpassFlush;
    const V l = reinterpret_cast<V>(reinterpret_cast<M>(v) & ~tiny);
    w.low[R + r] = l;
    frames(at, x, l);
}

template <int W, class Frames, size_t... J>
ZEPH_SIMD_INLINE void SplitStep(const Split& p, const double* xk, SplitWindow<W>& w, int k, Frames& frames,
                                std::index_sequence<J...>) {
    (SplitVector<W, static_cast<int>(J)>(p, xk + J * W, w, k + static_cast<int>(J) * W, frames), ...);
}

// The split of n frames (1..kChunk) from xs[-1..n) and the history of the others, step by step,
// each vector of frames handed on to `frames`; the frames of the last step past n are computed from
// zeros and handed on too. Leaves the histories of the chunk's last frames.
template <int W, class Frames>
ZEPH_SIMD_INLINE void SplitChunk(const Split& split, const double* xs, double (*history)[kStep], int n,
                                 Frames& frames) {
    constexpr int R = SplitWindow<W>::R;
    const Split p = split; // in registers: the stores of the loop cannot reach a copy of our own
    SplitWindow<W> w;
    for (int j = 0; j < kStages; ++j)
        memcpy(w.sum[j], history[kFirstSum + j], sizeof(double) * kStep);
    memcpy(w.low, history[kLow], sizeof(double) * kStep);
    int k = 0;
    for (;; k += kStep) {
        SplitStep<W>(p, xs + k, w, k, frames, std::make_index_sequence<R>());
        if (k + kStep >= n) break;
        for (int q = 0; q < R; ++q) {
            for (int j = 0; j < kStages; ++j)
                w.sum[j][q] = w.sum[j][R + q];
            w.low[q] = w.low[R + q];
        }
    }
    // The chunk's last frames end `n - k` frames into the last step: most often at its end, taken
    // from the registers as they are.
    const int last = n - k;
    if (last == kStep) {
        for (int j = 0; j < kStages; ++j)
            memcpy(history[kFirstSum + j], &w.sum[j][R], sizeof(double) * kStep);
        memcpy(history[kLow], &w.low[R], sizeof(double) * kStep);
    } else {
        for (int j = 0; j < kStages; ++j)
            memcpy(history[kFirstSum + j], reinterpret_cast<const double*>(w.sum[j]) + last,
                   sizeof(double) * kStep);
        memcpy(history[kLow], reinterpret_cast<const double*>(w.low) + last, sizeof(double) * kStep);
    }
}

// W floats, widened.
template <int W, class V> ZEPH_SIMD_INLINE void WidenFloats(const typename Lanes<W>::Floats& f, V& wide) {
    if constexpr (W == 2) {
        // From the low half of a register: the compilers' generic conversion of a two-float
        // vector takes it sample by sample.
        __m128 v = _mm_setzero_ps();
        memcpy(&v, &f, sizeof f);
        wide = reinterpret_cast<V>(_mm_cvtps_pd(v));
        return;
    }
#if defined(__GNUC__) && !defined(__clang__)
    if constexpr (W == 8) {
        // One instruction for the eight, which GCC's generic conversion takes in halves (only the
        // AVX-512 build has this width).
        __asm__("vcvtps2pd %1, %0" : "=v"(wide) : "v"(f));
        return;
    }
#endif
    wide = __builtin_convertvector(f, V);
}

// W floats from `p`, widened.
template <int W, class V> ZEPH_SIMD_INLINE void Widen(const float* p, V& wide) {
    typename Lanes<W>::Floats f;
    memcpy(&f, p, sizeof f);
    WidenFloats<W>(f, wide);
}

// n frames of the input (interleaved, InChannels) widened to xs, the mean of a stereo frame; a NaN
// or infinite sample reads as 0.
template <int InChannels, int W> ZEPH_SIMD_INLINE void ReadInput(const float* in, double* xs, int n) {
    typedef typename Lanes<W>::Doubles V;
    typedef typename Lanes<W>::Floats F;
    // W frames of the input, as floats and as their bits.
    typedef std::conditional_t<InChannels == 1, F, typename Lanes<W>::Pairs> Samples;
    typedef std::conditional_t<InChannels == 1, typename Lanes<W>::FloatBits, typename Lanes<W>::PairBits>
        Bits;
    // The frames of a 64-byte line, whole steps of W.
    constexpr int kLineFrames = 16 / InChannels > W ? 16 / InChannels : W;
    int k = 0;
    for (; k + kLineFrames <= n; k += kLineFrames) {
        __builtin_prefetch(in + InChannels * k + kInputPrefetchSamples);
        for (int i = k; i < k + kLineFrames; i += W) {
            Bits b;
            memcpy(&b, in + InChannels * i, sizeof b);
            b = FiniteOrZeroBits(b);
            Samples samples;
            memcpy(&samples, &b, sizeof samples);
            V x;
            if constexpr (InChannels == 1) {
                WidenFloats<W>(samples, x);
            } else if constexpr (W == 2) {
                // Both frames widened as they lie, then paired: one conversion for each half.
                const V first = reinterpret_cast<V>(_mm_cvtps_pd(samples));
                const V second = reinterpret_cast<V>(_mm_cvtps_pd(_mm_movehl_ps(samples, samples)));
                x = 0.5 * (__builtin_shufflevector(first, second, 0, 2) +
                           __builtin_shufflevector(first, second, 1, 3));
            } else {
                F left, right;
                if constexpr (W == 4) {
                    left = __builtin_shufflevector(samples, samples, 0, 2, 4, 6);
                    right = __builtin_shufflevector(samples, samples, 1, 3, 5, 7);
                } else {
                    left = __builtin_shufflevector(samples, samples, 0, 2, 4, 6, 8, 10, 12, 14);
                    right = __builtin_shufflevector(samples, samples, 1, 3, 5, 7, 9, 11, 13, 15);
                }
                V l, r;
                WidenFloats<W>(left, l);
                WidenFloats<W>(right, r);
                x = 0.5 * (l + r);
            }
            memcpy(xs + i, &x, sizeof x);
        }
    }
    for (; k < n; ++k)
        xs[k] = InChannels == 1
                    ? FiniteOrZero(in[k])
                    : 0.5 * (static_cast<double>(FiniteOrZero(in[2 * k])) + FiniteOrZero(in[2 * k + 1]));
}

// W frames of the two sides, interleaved.
template <int W, class F> ZEPH_SIMD_INLINE void StorePairs(float* out, const F& l, const F& r) {
    typename Lanes<W>::Pairs v;
    if constexpr (W == 2)
        v = __builtin_shufflevector(l, r, 0, 2, 1, 3);
    else if constexpr (W == 4)
        v = __builtin_shufflevector(l, r, 0, 4, 1, 5, 2, 6, 3, 7);
    else
        v = __builtin_shufflevector(l, r, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    memcpy(out, &v, sizeof v);
}

// One pass of a call: its frames, the windows it writes and reads, the centre's and the sides'
// gains, where its output goes and the input of the next pass.
struct Pass {
    int n;       // frames, 1..kChunk
    float* high; // the pass's high band, in the phase window after the line's last frames
    float* highWindow;
    float* sideWindow[2];
    float* out;
    const float* next; // the next pass's input, or nullptr
    int spatialFrom;   // the first frame the spatial lines keep
};

// The pass's input, widened, after the history's last frames; the history keeps its last frames.
template <int InChannels, int W> ZEPH_SIMD_INLINE void ReadPass(const Call& c, int done, int n, double* x) {
    double* const xs = x + kStep;
    memcpy(x, c.history[kInput], sizeof(double) * kStep);
    if (c.in) {
        ReadInput<InChannels, W>(c.in + done * InChannels, xs, n);
    } else {
        for (int k = 0; k < n; ++k)
            xs[k] = 0.0;
    }
    for (int k = n; k < n + kStep; ++k)
        xs[k] = 0.0;
    memcpy(c.history[kInput], xs + n - kStep, sizeof(double) * kStep);
}

// With no spatial delay and every vector's high band `delay` frames back in the window already, the
// sides are heard at once: the frames of whole steps go out as they are split. The sides are kept
// only where the spatial lines keep them.
template <int InChannels, int OutChannels, int W>
ZEPH_SIMD_INLINE void RunDirectPass(const Call& c, const Pass& p, const double* xs) {
    typedef typename Lanes<W>::Doubles V;
    typedef typename Lanes<W>::Floats F;
    const bool keepSides = p.spatialFrom < p.n;
    const double centreOfInput = c.split.centreOfInput, centreOfLow = c.split.centreOfLow;
    const double side = c.side;
    float* const high = p.high;
    const float* const delayed = p.highWindow;
    float* const keptLeft = p.sideWindow[0];
    float* const keptRight = p.sideWindow[1];
    float* const out = p.out;
    const float* const next = p.next;
    auto frames = [&](int at, const V& xv, const V& l) {
        if (next) __builtin_prefetch(next + InChannels * at);
        const F hf = __builtin_convertvector(xv - l, F);
        memcpy(high + at, &hf, sizeof hf);
        const V cv = centreOfInput * xv + centreOfLow * l;
        V d;
        Widen<W>(delayed + at, d);
        const V t = side * d;
        const F lf = __builtin_convertvector(cv + t, F);
        const F rf = __builtin_convertvector(cv - t, F);
        if (keepSides) {
            memcpy(keptLeft + at, &lf, sizeof lf);
            memcpy(keptRight + at, &rf, sizeof rf);
        }
        if (OutChannels == 2)
            StorePairs<W>(out + 2 * at, lf, rf);
        else
            memcpy(out + at, &lf, sizeof lf);
    };
    SplitChunk<W>(c.split, xs, c.history, p.n, frames);
}

// A fading call's one frame, after its pass: the sides take the high band from both of the phase
// line's read points, and each side is heard from both of its spatial line's, each pair weighed
// 1 - fadeIn and fadeIn. `centre` is the frame's centre.
template <int OutChannels> inline void FadeFrame(const Call& c, const Pass& p, double centre) {
    const StereoSettings::Fade& f = c.fade;
    auto between = [&f](double from, double to) { return from + (to - from) * f.fadeIn; };
    // The frame d frames ago (1 <= d <= length) of a line as the call found it.
    auto ago = [](const float* line, int write, int length, int d) {
        return static_cast<double>(line[write + d < length ? write + d : write + d - length]);
    };
    if (f.phaseDelay != c.phaseDelay) {
        const double t =
            c.side * between(ago(c.phase, c.phaseWrite, c.phaseLength, f.phaseDelay), p.highWindow[0]);
        p.sideWindow[0][c.spatialDelay[0]] = static_cast<float>(centre + t);
        p.sideWindow[1][c.spatialDelay[1]] = static_cast<float>(centre - t);
    }
    float heard[2];
    for (int side = 0; side < 2; ++side) {
        const float now = p.sideWindow[side][0];
        const int from = f.spatialDelay[side];
        if (from == c.spatialDelay[side]) {
            heard[side] = now;
            continue;
        }
        const double then = from == 0 ? p.sideWindow[side][c.spatialDelay[side]]
                                      : ago(c.spatial[side], c.spatialWrite, c.spatialLength, from);
        heard[side] = static_cast<float>(between(then, now));
    }
    p.out[0] = heard[0];
    if (OutChannels == 2) p.out[1] = heard[1];
}

// The pass in three: the split with the high band and the centre kept, each side into its window
// after the spatial line's last frames, and each side heard its spatial delay late (the window's
// start).
template <int InChannels, int OutChannels, int W>
ZEPH_SIMD_INLINE void RunThreePasses(const Call& c, const Pass& p, const double* xs) {
    typedef typename Lanes<W>::Doubles V;
    typedef typename Lanes<W>::Floats F;
    alignas(64) double centre[kChunk + kStep];
    const double centreOfInput = c.split.centreOfInput, centreOfLow = c.split.centreOfLow;
    const double side = c.side;
    float* const high = p.high;
    const float* const next = p.next;
    const int n = p.n;
    auto frames = [&](int at, const V& xv, const V& l) {
        if (next) __builtin_prefetch(next + InChannels * at);
        const F hf = __builtin_convertvector(xv - l, F);
        const V cv = centreOfInput * xv + centreOfLow * l;
        memcpy(high + at, &hf, sizeof hf);
        memcpy(centre + at, &cv, sizeof cv);
    };
    SplitChunk<W>(c.split, xs, c.history, n, frames);

    float* const left = p.sideWindow[0] + c.spatialDelay[0];
    float* const right = p.sideWindow[1] + c.spatialDelay[1];
    for (int k = 0; k < n; k += W) {
        V cv;
        memcpy(&cv, centre + k, sizeof cv);
        V d;
        Widen<W>(p.highWindow + k, d);
        const V t = side * d;
        const F l = __builtin_convertvector(cv + t, F);
        const F r = __builtin_convertvector(cv - t, F);
        memcpy(left + k, &l, sizeof l);
        memcpy(right + k, &r, sizeof r);
    }

    const float* const heardLeft = p.sideWindow[0];
    const float* const heardRight = p.sideWindow[1];
    float* const out = p.out;
    if (OutChannels == 2) {
        for (int k = 0; k < n; ++k) {
            out[2 * k] = heardLeft[k];
            out[2 * k + 1] = heardRight[k];
        }
    } else {
        for (int k = 0; k < n; ++k)
            out[k] = heardLeft[k];
    }
    if (c.fade.on) FadeFrame<OutChannels>(c, p, centre[0]);
}

// The lines keep what the frames of the pass leave in them (of a line of N frames, only the last N
// frames of the call need writing), and the windows move on by the pass.
inline void KeepPass(Call& c, const Pass& p, int done, int phaseFrom) {
    const int n = p.n;
    WriteRing(c.phase, c.phaseLength, ringPosition(c.phaseWrite, done + phaseFrom, c.phaseLength),
              p.high + phaseFrom, n - phaseFrom);
    for (int side = 0; side < 2; ++side)
        WriteRing(c.spatial[side], c.spatialLength,
                  ringPosition(c.spatialWrite, done + p.spatialFrom, c.spatialLength),
                  p.sideWindow[side] + c.spatialDelay[side] + p.spatialFrom, n - p.spatialFrom);
    const int windowDelay[3] = {c.phaseDelay, c.spatialDelay[0], c.spatialDelay[1]};
    for (int i = 0; i < 3; ++i) {
        float* start = c.windowStart[i] + n;
        if (start + windowDelay[i] + kChunk + kStep > c.windowEnd[i]) {
            memmove(c.windowBase[i], start, sizeof(float) * windowDelay[i]);
            start = c.windowBase[i];
        }
        c.windowStart[i] = start;
    }
}

// The block routine for the baseline, the AVX2 and the AVX-512 builds alike, one call at a time in
// chunks. Each pass is a loop over independent frames, the low band's included (it reaches 16
// frames back), with the same operations in every build (no fused multiply-add is enabled) and in
// the one-pass and the three-pass forms, so all give the same samples to the bit, whatever the
// width and the partitioning of the blocks.
template <int InChannels, int OutChannels, int W> ZEPH_SIMD_INLINE void RunCall(Call& c) {
    alignas(64) double x[kStep + kChunk + kStep];
    const int delay = c.phaseDelay;
    // With no spatial delay and a phase delay of at least a vector, one pass takes each frame
    // from the input to the output.
    const bool direct = delay >= W && c.spatialDelay[0] == 0 && c.spatialDelay[1] == 0;

    // The windows start with the lines' frames before this call: as the last call left them,
    // unless the delays changed since.
    if (c.loadWindows) {
        for (int i = 0; i < 3; ++i)
            c.windowStart[i] = c.windowBase[i];
        ReadRing(c.phase, c.phaseLength, c.phaseWrite, c.windowStart[0], delay);
        for (int side = 0; side < 2; ++side)
            ReadRing(c.spatial[side], c.spatialLength, c.spatialWrite, c.windowStart[1 + side],
                     c.spatialDelay[side]);
    }

    for (int done = 0; done < c.frames;) {
        Pass p;
        p.n = smallest(c.frames - done, kChunk);
        const int n = p.n;
        ReadPass<InChannels, W>(c, done, n, x);
        const int phaseFrom =
            smallest(n, c.frames - c.phaseLength - done > 0 ? c.frames - c.phaseLength - done : 0);
        p.spatialFrom =
            smallest(n, c.frames - c.spatialLength - done > 0 ? c.frames - c.spatialLength - done : 0);
        // The split, and the centre: dry + low + 0.6 high, scaled. The high band goes to the
        // window after the phase line's last `delay` frames, where the sides read it `delay`
        // frames later. The sides: the centre and that high band with opposite signs.
        p.highWindow = c.windowStart[0];
        p.sideWindow[0] = c.windowStart[1];
        p.sideWindow[1] = c.windowStart[2];
        p.high = p.highWindow + delay;
        p.out = c.out + done * OutChannels;
        // The next pass's input is asked for while this one computes, a vector's frames (a line of
        // stereo input at eight frames) a vector, so that its reading waits on no memory.
        p.next = c.in && done + n < c.frames ? c.in + (done + n) * InChannels : nullptr;
        if (direct && n % kStep == 0)
            RunDirectPass<InChannels, OutChannels, W>(c, p, x + kStep);
        else
            RunThreePasses<InChannels, OutChannels, W>(c, p, x + kStep);
        KeepPass(c, p, done, phaseFrom);
        done += n;
    }
}

using CallRoutine = void (*)(Call&);

template <int InChannels, int OutChannels> void RunCallBaseline(Call& c) {
    RunCall<InChannels, OutChannels, 2>(c);
}

template <int InChannels, int OutChannels> ZEPH_TARGET_AVX2 void RunCallAvx2(Call& c) {
    RunCall<InChannels, OutChannels, 4>(c);
}

template <int InChannels, int OutChannels> ZEPH_TARGET_AVX512 void RunCallAvx512(Call& c) {
    RunCall<InChannels, OutChannels, 8>(c);
}

} // namespace

void RunStereoCall(SimdLevel level, Call& c) {
    static const CallRoutine baseline[2][2] = {{&RunCallBaseline<1, 1>, &RunCallBaseline<1, 2>},
                                               {&RunCallBaseline<2, 1>, &RunCallBaseline<2, 2>}};
    static const CallRoutine avx2[2][2] = {{&RunCallAvx2<1, 1>, &RunCallAvx2<1, 2>},
                                           {&RunCallAvx2<2, 1>, &RunCallAvx2<2, 2>}};
    static const CallRoutine avx512[2][2] = {{&RunCallAvx512<1, 1>, &RunCallAvx512<1, 2>},
                                             {&RunCallAvx512<2, 1>, &RunCallAvx512<2, 2>}};
    const bool stereoIn = c.inChannels == 2, stereoOut = c.outChannels == 2;
    const CallRoutine run = level >= SimdLevel::Avx512 ? avx512[stereoIn][stereoOut]
                            : level >= SimdLevel::Avx2 ? avx2[stereoIn][stereoOut]
                                                       : baseline[stereoIn][stereoOut];
    run(c);
}

} // namespace stereo_kernels
