// The block routine's vectors never cross a call: everything that takes them is inlined (before the
// headers: the kit's reading of non-finite input takes them too).
#include "vector_kernel.h"
#include "stereo_dsp.h"

#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include <emmintrin.h>

#include "cpu_features.h"
#include "finite_or_zero.h"

namespace {

constexpr int kStep = StereoDsp::kLowpassStep;
constexpr int kChunk = 1024; // frames a pass of the block routine takes at most, whole steps

} // namespace

bool StereoDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const double fs = sampleRateHz > 0.0 ? sampleRateHz : 44100.0;
    const int phaseFrames = stereo::PhaseLineFrames(fs);
    const int spatialFrames = stereo::SpatialLineFrames(fs);
    // A window holds the line's delay (at most its length) and a pass, and a step past it.
    const size_t highFloats = static_cast<size_t>(phaseFrames) + kChunk + kStep;
    const size_t sideFloats = static_cast<size_t>(spatialFrames) + kChunk + kStep;
    if (!m_phase.allocate(phaseFrames) || !m_spatial[0].allocate(spatialFrames) ||
        !m_spatial[1].allocate(spatialFrames)) {
        release();
        return false;
    }
    m_window.reset(new (std::nothrow) float[highFloats + 2 * sideFloats]());
    if (!m_window) {
        release();
        return false;
    }
    m_windowFloats = highFloats + 2 * sideFloats;
    m_windowBase[0] = m_window.get();
    m_windowBase[1] = m_windowBase[0] + highFloats;
    m_windowBase[2] = m_windowBase[1] + sideFloats;
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    reset();
    return true;
}

void StereoDsp::reset() {
    m_phase.clear();
    m_spatial[0].clear();
    m_spatial[1].clear();
    if (m_window) memset(m_window.get(), 0, sizeof(float) * m_windowFloats);
    memset(m_history, 0, sizeof m_history);
    m_windowDelays[0] = m_windowDelays[1] = m_windowDelays[2] = -1;
    m_tail.arm(0);
}

void StereoDsp::release() {
    m_phase.release();
    m_spatial[0].release();
    m_spatial[1].release();
    m_window.reset();
    m_windowFloats = 0;
    m_windowBase[0] = m_windowBase[1] = m_windowBase[2] = nullptr;
}

void StereoDsp::setOutChannels(int outChannels) {
    if (outChannels == 1 || outChannels == 2) m_outChannels = outChannels;
}

void StereoDsp::configure(const StereoSettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    const int phaseMax = m_phase.length();
    const int spatialMax = m_spatial[0].length() - 1;
    if (m_settings.phaseDelay > phaseMax) m_settings.phaseDelay = phaseMax;
    for (int& d : m_settings.spatialDelay)
        if (d > spatialMax) d = spatialMax > 0 ? spatialMax : 0;

    const double a1 = m_settings.lowpass.a1;
    // The derive step's one-pole design has b1 = b0, and its sides take opposite gains: the block
    // routine weighs x[n] + x[n-1] by b0, and takes the left side's gain for both.
    m_lowpass.b0 = m_settings.lowpass.b0;
    m_lowpass.reach[0] = a1;
    for (int i = 1; i <= kLowpassStages; ++i)
        m_lowpass.reach[i] = m_lowpass.reach[i - 1] * m_lowpass.reach[i - 1];
    // dry x + low g low + high g (x - low) = (dry + high g) x + (low g - high g) low.
    m_lowpass.centreOfInput = m_settings.dryGain + m_settings.highGain;
    m_lowpass.centreOfLow = m_settings.lowGain - m_settings.highGain;
}

namespace {

constexpr double kLowpassFlush = 1e-12;

constexpr int kStages = StereoDsp::kLowpassStages;
// The histories: the input, the sums, the low band.
enum History { kInput, kFirstSum, kLow = kFirstSum + kStages };

// The split's coefficients and the centre's.
struct Split {
    double b0, reach[kStages + 1], centreOfInput, centreOfLow;
};

// One call of the block routine: the buffers, the split, the lines at its start and their
// windows (high band and sides, each after as many frames as its delay).
struct Call {
    const float* in; // nullptr: silence
    float* out;
    int frames;
    double (*history)[kStep];
    Split split;
    double side; // the left's gain, the right's negated
    float* phase;
    int phaseLength, phaseWrite, phaseDelay; // 1..phaseLength frames
    float* spatial[2];
    int spatialLength, spatialWrite, spatialDelay[2]; // 0..spatialLength - 1 frames
    float* windowBase[3];                             // the windows: high band, left, right
    bool loadWindows;                                 // the windows hold other delays' frames
};

int smallest(int a, int b) {
    return a < b ? a : b;
}

// A line's position of the frame `framesAfter` frames after the one at `position`, the line
// running downwards.
int ringPosition(int position, int framesAfter, int length) {
    const int p = (position - framesAfter) % length;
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
__attribute__((always_inline)) inline void WriteRing(float* line, int length, int write, const float* src,
                                                     int count) {
    typedef float Eight __attribute__((vector_size(32)));
    for (int done = 0; done < count;) {
        const int m = smallest(count - done, write + 1);
        int k = 0;
        for (; k + 8 <= m; k += 8) {
            Eight v;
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

// W frames side by side: their doubles, a mask of them, their floats.
template <int W> struct Lanes;
template <> struct Lanes<2> {
    typedef double Doubles __attribute__((vector_size(16)));
    typedef long long Mask __attribute__((vector_size(16)));
    typedef float Floats __attribute__((vector_size(8)));
    typedef int FloatBits __attribute__((vector_size(8)));
    typedef float Pairs __attribute__((vector_size(16))); // W frames of two channels
    typedef int PairBits __attribute__((vector_size(16)));
};
template <> struct Lanes<4> {
    typedef double Doubles __attribute__((vector_size(32)));
    typedef long long Mask __attribute__((vector_size(32)));
    typedef float Floats __attribute__((vector_size(16)));
    typedef int FloatBits __attribute__((vector_size(16)));
    typedef float Pairs __attribute__((vector_size(32))); // W frames of two channels
    typedef int PairBits __attribute__((vector_size(32)));
};
template <> struct Lanes<8> {
    typedef double Doubles __attribute__((vector_size(64)));
    typedef long long Mask __attribute__((vector_size(64)));
    typedef float Floats __attribute__((vector_size(32)));
    typedef int FloatBits __attribute__((vector_size(32)));
    typedef float Pairs __attribute__((vector_size(64))); // W frames of two channels
    typedef int PairBits __attribute__((vector_size(64)));
};

// The split's sums and low band over two steps (the one before and this one), W frames a vector.
template <int W> struct SplitWindow {
    static constexpr int R = kStep / W;
    typename Lanes<W>::Doubles sum[kStages][2 * R], low[2 * R];
};

// The lanes Offset, Offset + 1 ... of two vectors side by side.
template <int Offset, class V, size_t... J>
__attribute__((always_inline)) inline void Splice(const V& a, const V& b, V& spliced,
                                                  std::index_sequence<J...>) {
    spliced = __builtin_shufflevector(a, b, (Offset + static_cast<int>(J))...);
}

// The frames of vector r of this step, `D` frames earlier, from a window of two steps: a vector
// of the window or two of them spliced, kept in registers.
template <int W, int D, int r, class V>
__attribute__((always_inline)) inline void Earlier(const V* window, V& earlier) {
    constexpr int first = kStep + r * W - D;
    constexpr int q = first / W, offset = first % W;
    if constexpr (offset == 0) {
        earlier = window[q];
    } else {
        Splice<offset>(window[q], window[q + 1], earlier, std::make_index_sequence<W>());
    }
}

// From sum j of vector r (in `s`), the ones after it: sum j + 1 reaches 2^j frames further back.
template <int W, int r, int j, class V>
__attribute__((always_inline)) inline void Sums(const Split& p, SplitWindow<W>& w, V& s) {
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
__attribute__((always_inline)) inline void SplitVector(const Split& p, const double* xk, SplitWindow<W>& w,
                                                       int at, Frames& frames) {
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
__attribute__((always_inline)) inline void SplitStep(const Split& p, const double* xk, SplitWindow<W>& w,
                                                     int k, Frames& frames, std::index_sequence<J...>) {
    (SplitVector<W, static_cast<int>(J)>(p, xk + J * W, w, k + static_cast<int>(J) * W, frames), ...);
}

// The split of n frames (1..kChunk) from xs[-1..n) and the history of the others, step by step,
// each vector of frames handed on to `frames`; the frames of the last step past n are computed from
// zeros and handed on too. Leaves the histories of the chunk's last frames.
template <int W, class Frames>
__attribute__((always_inline)) inline void SplitChunk(const Split& split, const double* xs,
                                                      double (*history)[kStep], int n, Frames& frames) {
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
template <int W, class V>
__attribute__((always_inline)) inline void WidenFloats(const typename Lanes<W>::Floats& f, V& wide) {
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
template <int W, class V> __attribute__((always_inline)) inline void Widen(const float* p, V& wide) {
    typename Lanes<W>::Floats f;
    memcpy(&f, p, sizeof f);
    WidenFloats<W>(f, wide);
}

// n frames of the input (interleaved, InChannels) widened to xs, the mean of a stereo frame; a NaN
// or infinite sample reads as 0.
template <int InChannels, int W>
__attribute__((always_inline)) inline void ReadInput(const float* in, double* xs, int n) {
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
template <int W, class F>
__attribute__((always_inline)) inline void StorePairs(float* out, const F& l, const F& r) {
    if constexpr (W == 2) {
        typedef float Pairs __attribute__((vector_size(16)));
        const Pairs v = __builtin_shufflevector(l, r, 0, 2, 1, 3);
        memcpy(out, &v, sizeof v);
    } else if constexpr (W == 4) {
        typedef float Pairs __attribute__((vector_size(32)));
        const Pairs v = __builtin_shufflevector(l, r, 0, 4, 1, 5, 2, 6, 3, 7);
        memcpy(out, &v, sizeof v);
    } else {
        typedef float Pairs __attribute__((vector_size(64)));
        const Pairs v = __builtin_shufflevector(l, r, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
        memcpy(out, &v, sizeof v);
    }
}

// The block routine for the baseline, the AVX2 and the AVX-512 builds alike, one call at a time in
// chunks. Each pass is a loop over independent frames, the low band's included (it reaches 16
// frames back), with the same operations in every build (no fused multiply-add is enabled) and in
// the one-pass and the three-pass forms, so all give the same samples to the bit, whatever the
// width and the partitioning of the blocks.
template <int InChannels, int OutChannels, int W>
__attribute__((always_inline)) inline void RunCall(Call& c) {
    typedef typename Lanes<W>::Doubles V;
    typedef typename Lanes<W>::Floats F;
    alignas(64) double x[kStep + kChunk + kStep];
    alignas(64) double centre[kChunk + kStep];
    double* const xs = x + kStep;
    const int delay = c.phaseDelay;
    const int spatialDelay[2] = {c.spatialDelay[0], c.spatialDelay[1]};
    // With no spatial delay and a phase delay of at least a vector, one pass takes each frame
    // from the input to the output.
    const bool direct = delay >= W && spatialDelay[0] == 0 && spatialDelay[1] == 0;

    // The windows start with the lines' frames before this call: as the last call left them,
    // unless the delays changed since.
    const int windowDelay[3] = {delay, spatialDelay[0], spatialDelay[1]};
    if (c.loadWindows) {
        ReadRing(c.phase, c.phaseLength, c.phaseWrite, c.windowBase[0], delay);
        for (int side = 0; side < 2; ++side)
            ReadRing(c.spatial[side], c.spatialLength, c.spatialWrite, c.windowBase[1 + side],
                     spatialDelay[side]);
    }

    for (int done = 0; done < c.frames;) {
        const int n = smallest(c.frames - done, kChunk);
        float* const highWindow = c.windowBase[0];
        float* const sideWindow[2] = {c.windowBase[1], c.windowBase[2]};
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

        const int phaseFrom =
            smallest(n, c.frames - c.phaseLength - done > 0 ? c.frames - c.phaseLength - done : 0);
        const int spatialFrom =
            smallest(n, c.frames - c.spatialLength - done > 0 ? c.frames - c.spatialLength - done : 0);

        // The split, and the centre: dry + low + 0.6 high, scaled. The high band goes to the
        // window after the phase line's last `delay` frames, where the sides read it `delay`
        // frames later. The sides: the centre and that high band with opposite signs.
        float* const high = highWindow + delay;
        const double centreOfInput = c.split.centreOfInput, centreOfLow = c.split.centreOfLow;
        const double side = c.side;
        float* const out = c.out + done * OutChannels;
        // The next pass's input is asked for while this one computes, a vector's frames (a line of
        // stereo input at eight frames) a vector, so that its reading waits on no memory.
        const float* const next = c.in && done + n < c.frames ? c.in + (done + n) * InChannels : nullptr;
        if (direct && n % kStep == 0) {
            // Every vector's high band `delay` frames back is in the window already, and the
            // sides are heard at once: the frames of whole steps go out as they are split. The sides are kept
            // only where the spatial lines keep them.
            const bool keepSides = spatialFrom < n;
            const float* const delayed = highWindow;
            float* const keptLeft = sideWindow[0];
            float* const keptRight = sideWindow[1];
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
            SplitChunk<W>(c.split, xs, c.history, n, frames);
        } else {
            auto frames = [&](int at, const V& xv, const V& l) {
                if (next) __builtin_prefetch(next + InChannels * at);
                const F hf = __builtin_convertvector(xv - l, F);
                const V cv = centreOfInput * xv + centreOfLow * l;
                memcpy(high + at, &hf, sizeof hf);
                memcpy(centre + at, &cv, sizeof cv);
            };
            SplitChunk<W>(c.split, xs, c.history, n, frames);

            // Each side into its window after the spatial line's last frames.
            float* const left = sideWindow[0] + spatialDelay[0];
            float* const right = sideWindow[1] + spatialDelay[1];
            for (int k = 0; k < n; k += W) {
                V cv;
                memcpy(&cv, centre + k, sizeof cv);
                V d;
                Widen<W>(highWindow + k, d);
                const V t = side * d;
                const F l = __builtin_convertvector(cv + t, F);
                const F r = __builtin_convertvector(cv - t, F);
                memcpy(left + k, &l, sizeof l);
                memcpy(right + k, &r, sizeof r);
            }

            // Each side heard its spatial delay late: the window's start.
            const float* const heardLeft = sideWindow[0];
            const float* const heardRight = sideWindow[1];
            if (OutChannels == 2) {
                for (int k = 0; k < n; ++k) {
                    out[2 * k] = heardLeft[k];
                    out[2 * k + 1] = heardRight[k];
                }
            } else {
                for (int k = 0; k < n; ++k)
                    out[k] = heardLeft[k];
            }
        }

        // The lines keep what the frames of this call leave in them: of a line of N frames, only
        // the last N frames of the call need writing.
        WriteRing(c.phase, c.phaseLength, ringPosition(c.phaseWrite, done + phaseFrom, c.phaseLength),
                  high + phaseFrom, n - phaseFrom);
        for (int side = 0; side < 2; ++side)
            WriteRing(c.spatial[side], c.spatialLength,
                      ringPosition(c.spatialWrite, done + spatialFrom, c.spatialLength),
                      sideWindow[side] + spatialDelay[side] + spatialFrom, n - spatialFrom);

        // The windows move on by the pass.
        for (int i = 0; i < 3; ++i)
            memmove(c.windowBase[i], c.windowBase[i] + n, sizeof(float) * windowDelay[i]);
        done += n;
    }
}

using CallRoutine = void (*)(Call&);

template <int InChannels, int OutChannels> void RunCallBaseline(Call& c) {
    RunCall<InChannels, OutChannels, 2>(c);
}

template <int InChannels, int OutChannels> __attribute__((target("avx2"))) void RunCallAvx2(Call& c) {
    RunCall<InChannels, OutChannels, 4>(c);
}

template <int InChannels, int OutChannels> __attribute__((target("avx512f"))) void RunCallAvx512(Call& c) {
    RunCall<InChannels, OutChannels, 8>(c);
}

// The build of `width` frames a step, by input and output channels; nullptr where there is none.
CallRoutine RoutineOfWidth(int width, bool stereoIn, bool stereoOut) {
    static const CallRoutine baseline[2][2] = {{&RunCallBaseline<1, 1>, &RunCallBaseline<1, 2>},
                                               {&RunCallBaseline<2, 1>, &RunCallBaseline<2, 2>}};
    static const CallRoutine avx2[2][2] = {{&RunCallAvx2<1, 1>, &RunCallAvx2<1, 2>},
                                           {&RunCallAvx2<2, 1>, &RunCallAvx2<2, 2>}};
    static const CallRoutine avx512[2][2] = {{&RunCallAvx512<1, 1>, &RunCallAvx512<1, 2>},
                                             {&RunCallAvx512<2, 1>, &RunCallAvx512<2, 2>}};
    if (width == 8 && CpuHasAvx512()) return avx512[stereoIn][stereoOut];
    if (width == 4 && CpuHasAvx2()) return avx2[stereoIn][stereoOut];
    if (width == 2) return baseline[stereoIn][stereoOut];
    return nullptr;
}

} // namespace

void StereoDsp::process(const float* in, float* out, int frames) {
    processOfWidth(CpuHasAvx512() ? 8 : CpuHasAvx2() ? 4 : 2, in, out, frames);
}

bool StereoDsp::processOfWidth(int width, const float* in, float* out, int frames) {
    const CallRoutine run = RoutineOfWidth(width, m_inChannels == 2, m_outChannels == 2);
    if (!run) return false;
    if (frames <= 0) return true;
    const StereoSettings& s = m_settings;
    Call c{};
    c.in = in;
    c.out = out;
    c.frames = frames;
    c.history = m_history;
    c.split.b0 = m_lowpass.b0;
    memcpy(c.split.reach, m_lowpass.reach, sizeof c.split.reach);
    c.split.centreOfInput = m_lowpass.centreOfInput;
    c.split.centreOfLow = m_lowpass.centreOfLow;
    c.side = s.sideGain[0];
    c.phase = m_phase.data();
    c.phaseLength = m_phase.length();
    c.phaseWrite = m_phase.writePosition();
    // A phase delay of 0 reads the whole line back, as one of its length does.
    c.phaseDelay = s.phaseDelay > 0 ? s.phaseDelay : c.phaseLength;
    c.spatial[0] = m_spatial[0].data();
    c.spatial[1] = m_spatial[1].data();
    c.spatialLength = m_spatial[0].length();
    c.spatialWrite = m_spatial[0].writePosition();
    c.spatialDelay[0] = s.spatialDelay[0];
    c.spatialDelay[1] = s.spatialDelay[1];
    for (int i = 0; i < 3; ++i)
        c.windowBase[i] = m_windowBase[i];
    c.loadWindows = c.phaseDelay != m_windowDelays[0] || c.spatialDelay[0] != m_windowDelays[1] ||
                    c.spatialDelay[1] != m_windowDelays[2];
    run(c);
    m_windowDelays[0] = c.phaseDelay;
    m_windowDelays[1] = c.spatialDelay[0];
    m_windowDelays[2] = c.spatialDelay[1];
    m_phase.advance(frames % c.phaseLength);
    m_spatial[0].advance(frames % c.spatialLength);
    m_spatial[1].advance(frames % c.spatialLength);
    return true;
}
