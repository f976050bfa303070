#include "vocoder_dsp.h"

#include <cstring>

#include "channel_map.h"
#include "cpu_features.h"
#include "vector_kernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// GCC and Clang vector extensions: the loops below are written once over a vector type V and
// compiled for two widths. The AVX entry points carry a target attribute and take the kernel
// inline, so the rest of the file stays SSE2.
#define VOCODER_INLINE inline __attribute__((always_inline))

namespace {

constexpr int kLanes = VocoderDsp::kLanes;

typedef double Double2 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));
#if defined(__x86_64__) || defined(__i386__)
#define VOCODER_AVX 1
typedef double Double4 __attribute__((vector_size(32)));
typedef float Float4 __attribute__((vector_size(16)));
#endif

template <class V> struct Narrow;
template <> struct Narrow<Double2> { using type = Float2; };
#ifdef VOCODER_AVX
template <> struct Narrow<Double4> { using type = Float4; };
#endif

// The raw envelope decays by 0.65 a frame and would settle on the smallest denormal number; below
// this it is zero, far under anything the smoother's flushed output can show.
constexpr double kEnvelopeFlush = 1e-30;

template <class V> VOCODER_INLINE V load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V> VOCODER_INLINE void store(double* p, V v) {
    std::memcpy(p, &v, sizeof v);
}
template <class V> VOCODER_INLINE V splat(double x) {
    return V{} + x;
}
template <class V> VOCODER_INLINE V absOf(V v) {
    using Mask = decltype(v < v);
    return reinterpret_cast<V>(reinterpret_cast<Mask>(v) & (Mask{} + 0x7FFFFFFFFFFFFFFFLL));
}
// Lanes below `threshold` in magnitude become exact zero.
template <class V> VOCODER_INLINE V flush(V v, V threshold) {
    using Mask = decltype(v < v);
    return reinterpret_cast<V>(reinterpret_cast<Mask>(v) & ~(absOf(v) < threshold));
}
// Rounded to single precision and back.
template <class V> VOCODER_INLINE V single(V v) {
    return __builtin_convertvector(__builtin_convertvector(v, typename Narrow<V>::type), V);
}

VOCODER_INLINE bool allZero(const double* v) {
    uint64_t any = 0;
    for (int i = 0; i < kLanes; ++i) {
        uint64_t bits;
        std::memcpy(&bits, &v[i], sizeof bits);
        any |= bits;
    }
    return any == 0;
}

// The carrier at phase p; the thresholds 0.1, 0.6 and 0.9 are single-precision values.
VOCODER_INLINE double carrier(int shape, double p) {
    switch (shape) {
    case 0:
        return p < static_cast<double>(0.9f) ? -1 + 2.2222222222222223 * p : 19 - 20 * p;
    case 1:
        return p < 0.5 ? -1 + 4 * p : 3 - 4 * p;
    default:
        if (p < 0.5) return p < static_cast<double>(0.1f) ? -1 + 20 * p : 1;
        return p < static_cast<double>(0.6f) ? 11 - 20 * p : -1;
    }
}

struct Block {
    const VocoderDsp::Sections& first;
    const VocoderDsp::Sections& second;
    const double* level;
    const VocoderSettings& settings;
    double& phase;
    int& latest;
    VocoderDsp::Synthesis& synthesis;
    VocoderDsp::Analysis* analysis;
    // The sections and levels per band and channel, as the AVX-512 loop takes them.
    const VocoderDsp::PairedSections& pairFirst;
    const VocoderDsp::PairedSections& pairSecond;
    const double* pairLevel;
};

// One channel's analysis of x, and its band sum with the carrier's band outputs g. L is the slot
// of the last frame's values (the other one takes this frame's).
template <class V, int L>
VOCODER_INLINE double analyse(const Block& b, VocoderDsp::Analysis& a, double x, const double* g) {
    constexpr int O = 1 - L;
    if (x == 0.0 && a.resting) return 0.0; // every band's envelope is 0
    constexpr int kWidth = sizeof(V) / sizeof(double);
    const VocoderDsp::Sections &f = b.first, &s = b.second;
    const BiquadSection& sm = b.settings.smoother;
    const V flushAt = splat<V>(vocoder::kFlush), envFlushAt = splat<V>(kEnvelopeFlush);
    const V xv = splat<V>(x), x2 = splat<V>(a.x[O]);
    const V s0 = splat<V>(sm.b0), s1 = splat<V>(sm.b1), s2 = splat<V>(sm.b2), s3 = splat<V>(sm.a1),
            s4 = splat<V>(sm.a2);
    double product[kLanes];
    for (int i = 0; i < kLanes; i += kWidth) {
        const V a1 = load<V>(a.a[L] + i), a2 = load<V>(a.a[O] + i);
        const V A = flush(load<V>(f.b0 + i) * xv + load<V>(f.b2 + i) * x2 + load<V>(f.a1 + i) * a1 +
                              load<V>(f.a2 + i) * a2,
                          flushAt);
        const V B =
            flush(load<V>(s.b0 + i) * A + load<V>(s.b2 + i) * a2 + load<V>(s.a1 + i) * load<V>(a.b[L] + i) +
                      load<V>(s.a2 + i) * load<V>(a.b[O] + i),
                  flushAt);
        store(a.a[O] + i, A);
        store(a.b[O] + i, B);
        const V env1 = load<V>(a.env[L] + i);
        const V env = flush(0.3 * (absOf(B) - env1) + 0.95 * env1, envFlushAt);
        const V E = flush(s0 * env + s1 * env1 + s2 * load<V>(a.env[O] + i) + s3 * load<V>(a.e[L] + i) +
                              s4 * load<V>(a.e[O] + i),
                          flushAt);
        store(a.env[O] + i, env);
        store(a.e[O] + i, E);
        store(product + i, load<V>(g + i) * E * load<V>(b.level + i));
    }
    a.x[O] = x;
    if (x == 0.0)
        a.resting = a.x[L] == 0.0 && allZero(a.a[0]) && allZero(a.a[1]) && allZero(a.b[0]) &&
                    allZero(a.b[1]) && allZero(a.env[0]) && allZero(a.env[1]) && allZero(a.e[0]) &&
                    allZero(a.e[1]);
    else
        a.resting = false;
    // The bands in order, as one running sum.
    double sum = 0.0;
    for (int k = 0; k < vocoder::kBandCount; ++k)
        sum += product[k];
    return sum;
}

struct Mix {
    double dry, vocoded, carrier, step;
    int shape;
};

// One frame with slot L holding the last frame's values.
template <class V, int L, int InChannels, int OutChannels>
VOCODER_INLINE void runFrame(const Block& b, const Mix& mix, double& phase, const float* frame, float* out) {
    constexpr int O = 1 - L;
    constexpr int kWidth = sizeof(V) / sizeof(double);
    const VocoderDsp::Sections &f = b.first, &s = b.second;
    VocoderDsp::Synthesis& syn = b.synthesis;
    const V flushAt = splat<V>(vocoder::kFlush);
    phase += mix.step;
    if (phase > 1) phase -= 1;
    const double m = carrier(mix.shape, phase);

    // The carrier's band-passes, once for every channel.
    double g[kLanes];
    const V mv = splat<V>(m), m2 = splat<V>(syn.m[O]);
    for (int i = 0; i < kLanes; i += kWidth) {
        const V f1 = load<V>(syn.f[L] + i), f2 = load<V>(syn.f[O] + i);
        const V F = flush(load<V>(f.b0 + i) * mv + load<V>(f.b2 + i) * m2 + load<V>(f.a1 + i) * f1 +
                              load<V>(f.a2 + i) * f2,
                          flushAt);
        const V G = flush(single(load<V>(s.b0 + i) * F + load<V>(s.b2 + i) * f2 +
                                 load<V>(s.a1 + i) * load<V>(syn.g[L] + i) +
                                 load<V>(s.a2 + i) * load<V>(syn.g[O] + i)),
                          flushAt);
        store(syn.f[O] + i, F);
        store(syn.g[O] + i, G);
        store(g + i, G);
    }
    syn.m[O] = m;

    for (int c = 0; c < OutChannels; ++c) {
        const double x = frame[InputChannelOf(c, InChannels)];
        const double sum = analyse<V, L>(b, b.analysis[c], x, g);
        out[c] = static_cast<float>(x * mix.dry + sum * mix.vocoded + m * mix.carrier);
    }
}

// `InStep` 0 reads one silent frame over and over (the tail call's missing input). Frames go in
// pairs, so that the slots' roles are constants.
template <class V, int InChannels, int InStep, int OutChannels>
VOCODER_INLINE void runFrames(const Block& b, const float* in, float* out, int frames) {
    const VocoderSettings& s = b.settings;
    const Mix mix{s.dryFactor, s.vocodedFactor, s.carrierFactor, s.phaseStep, s.shape};
    double phase = b.phase;
    int n = 0;
    if (b.latest == 1 && frames > 0) {
        runFrame<V, 1, InChannels, OutChannels>(b, mix, phase, in, out);
        n = 1;
    }
    for (; n + 1 < frames; n += 2) {
        runFrame<V, 0, InChannels, OutChannels>(b, mix, phase, in + n * InStep, out + n * OutChannels);
        runFrame<V, 1, InChannels, OutChannels>(b, mix, phase, in + (n + 1) * InStep,
                                                out + (n + 1) * OutChannels);
    }
    if (n < frames)
        runFrame<V, 0, InChannels, OutChannels>(b, mix, phase, in + n * InStep, out + n * OutChannels);
    b.latest ^= frames & 1;
    b.phase = phase;
}

#ifdef VOCODER_AVX
// ---- both channels side by side (AVX-512) ------------------------------------------------------
// The analysis of both channels in three vectors of eight lanes, a band's two channels next to each
// other: [L0 R0 L1 R1 L2 R2 L3 R3], [L4 R4 .. L7 R7], [L8 R8 L9 R9 L10 R10, the silent lane twice];
// the carrier's band-passes in eight lanes and four. Every state is a local of the block loop
// (registers as far as they go; the compiler spills the rest), read from and written back to the
// slots once a block; the operations per lane are those of the loops above, in the same order.
#define VOCODER_AVX512 __attribute__((target("avx512f,avx512vl")))

constexpr int kPairLanes = 2 * kLanes;
static_assert(kPairLanes == 3 * 8, "both channels' bands fill three vectors of eight lanes");

// One vector's histories: the last frame's (1) and the one's before (2).
struct Octet {
    __m512d a1, a2, b1, b2, env1, env2, e1, e2;
};

VOCODER_AVX512 VOCODER_INLINE __m512d flush8(__m512d v, __m512d threshold) {
    return _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(_mm512_abs_pd(v), threshold, _CMP_NLT_UQ), v);
}
VOCODER_AVX512 VOCODER_INLINE __m256d flush4(__m256d v, __m256d threshold) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_maskz_mov_pd(_mm256_cmp_pd_mask(magnitude, threshold, _CMP_NLT_UQ), v);
}

// Both channels' values of one history in the three vectors, paired lane by lane.
struct Octets {
    __m512d low, high, top;
};
VOCODER_AVX512 VOCODER_INLINE Octets pairsOf(const double* left, const double* right) {
    double pairs[kPairLanes];
    for (int k = 0; k < kLanes; ++k) {
        pairs[2 * k] = left[k];
        pairs[2 * k + 1] = right[k];
    }
    return {_mm512_loadu_pd(pairs), _mm512_loadu_pd(pairs + 8), _mm512_loadu_pd(pairs + 16)};
}
VOCODER_AVX512 VOCODER_INLINE void storePairs(Octets v, double* left, double* right) {
    double pairs[kPairLanes];
    _mm512_storeu_pd(pairs, v.low);
    _mm512_storeu_pd(pairs + 8, v.high);
    _mm512_storeu_pd(pairs + 16, v.top);
    for (int k = 0; k < kLanes; ++k) {
        left[k] = pairs[2 * k];
        right[k] = pairs[2 * k + 1];
    }
}
VOCODER_AVX512 VOCODER_INLINE __m512i bitsOf(__m512d v) {
    return _mm512_castpd_si512(v);
}
// Whether the last frame left every state of the vector at exact zero.
VOCODER_AVX512 VOCODER_INLINE __m512i lastBits(const Octet& o) {
    return _mm512_or_si512(_mm512_or_si512(bitsOf(o.a1), bitsOf(o.b1)),
                           _mm512_or_si512(bitsOf(o.env1), bitsOf(o.e1)));
}

// sum + the first `count` lane pairs of v, one pair after the other.
VOCODER_AVX512 VOCODER_INLINE __m128d addPairs(__m128d sum, __m512d v, int count) {
    const __m256d lower = _mm512_castpd512_pd256(v), upper = _mm512_extractf64x4_pd(v, 1);
    sum += _mm256_castpd256_pd128(lower);
    sum += _mm256_extractf128_pd(lower, 1);
    sum += _mm256_castpd256_pd128(upper);
    if (count > 3) sum += _mm256_extractf128_pd(upper, 1);
    return sum;
}

struct OctetCoefficients {
    const VocoderDsp::PairedSections &first, &second;
    const double* level;
    __m512d flushAt, envFlushAt, s0, s1, s2, s3, s4, rise, keep;
};

// The first step of one vector's analysis of a frame: both sections on input x (x2 two frames
// back), lanes i..i+7.
VOCODER_AVX512 VOCODER_INLINE void filterOctet(const OctetCoefficients& c, int i, Octet& h, __m512d x,
                                               __m512d x2) {
    const VocoderDsp::PairedSections &f = c.first, &s = c.second;
    const __m512d A = flush8(_mm512_loadu_pd(f.b0 + i) * x + _mm512_loadu_pd(f.b2 + i) * x2 +
                                 _mm512_loadu_pd(f.a1 + i) * h.a1 + _mm512_loadu_pd(f.a2 + i) * h.a2,
                             c.flushAt);
    const __m512d B = flush8(_mm512_loadu_pd(s.b0 + i) * A + _mm512_loadu_pd(s.b2 + i) * h.a2 +
                                 _mm512_loadu_pd(s.a1 + i) * h.b1 + _mm512_loadu_pd(s.a2 + i) * h.b2,
                             c.flushAt);
    h.a2 = h.a1;
    h.a1 = A;
    h.b2 = h.b1;
    h.b1 = B;
}
// The second step, for the frame whose sections ran last: the envelope of the second section's
// output, its smoothed value, and the lanes' band products with the carrier's band outputs g.
VOCODER_AVX512 VOCODER_INLINE __m512d envelopeOctet(const OctetCoefficients& c, int i, Octet& h, __m512d g) {
    const __m512d env1 = h.env1;
    const __m512d env = flush8(c.rise * (_mm512_abs_pd(h.b1) - env1) + c.keep * env1, c.envFlushAt);
    const __m512d E = flush8(c.s0 * env + c.s1 * env1 + c.s2 * h.env2 + c.s3 * h.e1 + c.s4 * h.e2, c.flushAt);
    h.env2 = env1;
    h.env1 = env;
    h.e2 = h.e1;
    h.e1 = E;
    return g * E * _mm512_loadu_pd(c.level + i);
}

// `InStep` 0 reads one silent frame over and over; output channel c analyses input channel
// InputChannelOf(c, InChannels).
template <int InChannels, int InStep>
VOCODER_AVX512 void runOctets(const Block& b, const float* in, float* out, int frames) {
    const VocoderSettings& st = b.settings;
    const VocoderDsp::PairedSections &pf = b.pairFirst, &ps = b.pairSecond;
    const double* pairLevel = b.pairLevel;
    const int L = b.latest, O = 1 - L;
    VocoderDsp::Synthesis& syn = b.synthesis;
    VocoderDsp::Analysis &left = b.analysis[0], &right = b.analysis[1];
    const VocoderDsp::Sections &f = b.first, &s = b.second;

    const Octets a1 = pairsOf(left.a[L], right.a[L]), a2 = pairsOf(left.a[O], right.a[O]);
    const Octets b1 = pairsOf(left.b[L], right.b[L]), b2 = pairsOf(left.b[O], right.b[O]);
    const Octets env1 = pairsOf(left.env[L], right.env[L]), env2 = pairsOf(left.env[O], right.env[O]);
    const Octets e1 = pairsOf(left.e[L], right.e[L]), e2 = pairsOf(left.e[O], right.e[O]);
    Octet low{a1.low, a2.low, b1.low, b2.low, env1.low, env2.low, e1.low, e2.low};
    Octet high{a1.high, a2.high, b1.high, b2.high, env1.high, env2.high, e1.high, e2.high};
    Octet top{a1.top, a2.top, b1.top, b2.top, env1.top, env2.top, e1.top, e2.top};
    // The inputs of the last two frames, both channels in each half.
    __m512d x1 = _mm512_broadcast_f64x4(_mm256_set_pd(right.x[L], left.x[L], right.x[L], left.x[L]));
    __m512d x2 = _mm512_broadcast_f64x4(_mm256_set_pd(right.x[O], left.x[O], right.x[O], left.x[O]));
    __m512d f1 = _mm512_loadu_pd(syn.f[L]), f2 = _mm512_loadu_pd(syn.f[O]);
    __m512d g1 = _mm512_loadu_pd(syn.g[L]), g2 = _mm512_loadu_pd(syn.g[O]);
    __m256d fh1 = _mm256_loadu_pd(syn.f[L] + 8), fh2 = _mm256_loadu_pd(syn.f[O] + 8);
    __m256d gh1 = _mm256_loadu_pd(syn.g[L] + 8), gh2 = _mm256_loadu_pd(syn.g[O] + 8);
    double m1 = syn.m[L], m2 = syn.m[O];
    // Frames in a row whose inputs and new states were all zero; from two on, every state is.
    int zeroFrames = left.resting && right.resting ? 2 : 0;

    const BiquadSection& sm = st.smoother;
    const OctetCoefficients c{pf,
                              ps,
                              pairLevel,
                              _mm512_set1_pd(vocoder::kFlush),
                              _mm512_set1_pd(kEnvelopeFlush),
                              _mm512_set1_pd(sm.b0),
                              _mm512_set1_pd(sm.b1),
                              _mm512_set1_pd(sm.b2),
                              _mm512_set1_pd(sm.a1),
                              _mm512_set1_pd(sm.a2),
                              _mm512_set1_pd(0.3),
                              _mm512_set1_pd(0.95)};
    const __m512d flushAt = c.flushAt;
    const __m256d flushAt4 = _mm256_set1_pd(vocoder::kFlush);
    const __m512i lowPairs = _mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0);
    const __m512i highPairs = _mm512_set_epi64(7, 7, 6, 6, 5, 5, 4, 4);
    const __m128d dry = _mm_set1_pd(st.dryFactor), vocoded = _mm_set1_pd(st.vocodedFactor),
                  carrierLevel = _mm_set1_pd(st.carrierFactor);
    const int shape = st.shape;
    const double step = st.phaseStep;
    double phase = b.phase;

    // Each frame's analysis runs in two steps, the second in the next frame's turn, so that the
    // two steps of neighbouring frames, which do not depend on each other, lie side by side. A
    // frame of silent inputs on resting states skips the first step (its states stay zero); the
    // second then adds nothing.
    bool lastSilent = false, lastResting = false, earlierResting = false;
    __m512d p0 = _mm512_setzero_pd(), p1 = p0, p2 = p0;
    for (int n = 0;; ++n) {
        if (n > 1) {
            // The output of the frame before the last, with its input x2, carrier m2 and band
            // products p0-p2; each channel's bands in order, as one running sum: band k of both
            // channels at once.
            // (After the block's last frame no new frame moved the histories on.)
            const bool moved = n <= frames;
            const __m128d x = _mm256_castpd256_pd128(_mm512_castpd512_pd256(moved ? x2 : x1));
            const double m = moved ? m2 : m1;
            __m128d sum = _mm_setzero_pd();
            if (!earlierResting) sum = addPairs(addPairs(addPairs(sum, p0, 4), p1, 4), p2, 3);
            const __m128d y = x * dry + sum * vocoded + _mm_set1_pd(m) * carrierLevel;
            _mm_storel_pi(reinterpret_cast<__m64*>(out + 2 * (n - 2)), _mm_cvtpd_ps(y));
        }
        if (n > frames) break;
        if (n > 0) {
            // The second step of the last frame, with the carrier's band outputs g1, gh1.
            if (!lastResting) {
                p0 = envelopeOctet(c, 0, low, _mm512_permutexvar_pd(lowPairs, g1));
                p1 = envelopeOctet(c, 8, high, _mm512_permutexvar_pd(highPairs, g1));
                p2 = envelopeOctet(c, 16, top, _mm512_permutexvar_pd(lowPairs, _mm512_castpd256_pd512(gh1)));
                if (lastSilent) {
                    const __m512i any =
                        _mm512_or_si512(_mm512_or_si512(lastBits(low), lastBits(high)), lastBits(top));
                    zeroFrames = _mm512_test_epi64_mask(any, any) == 0 ? zeroFrames + 1 : 0;
                } else {
                    zeroFrames = 0;
                }
            }
            earlierResting = lastResting;
        }
        if (n == frames) continue; // the last frame's output in the next turn
        const float* frame = in + n * InStep;
        phase += step;
        if (phase > 1) phase -= 1;
        const double m = carrier(shape, phase);

        // The carrier's band-passes, bands 0-7 and 8-11.
        const __m512d mv = _mm512_set1_pd(m), mv2 = _mm512_set1_pd(m2);
        const __m512d F = flush8(_mm512_loadu_pd(f.b0) * mv + _mm512_loadu_pd(f.b2) * mv2 +
                                     _mm512_loadu_pd(f.a1) * f1 + _mm512_loadu_pd(f.a2) * f2,
                                 flushAt);
        const __m512d G =
            flush8(_mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_loadu_pd(s.b0) * F + _mm512_loadu_pd(s.b2) * f2 +
                                                   _mm512_loadu_pd(s.a1) * g1 + _mm512_loadu_pd(s.a2) * g2)),
                   flushAt);
        const __m256d mh = _mm256_set1_pd(m), mh2 = _mm256_set1_pd(m2);
        const __m256d Fh = flush4(_mm256_loadu_pd(f.b0 + 8) * mh + _mm256_loadu_pd(f.b2 + 8) * mh2 +
                                      _mm256_loadu_pd(f.a1 + 8) * fh1 + _mm256_loadu_pd(f.a2 + 8) * fh2,
                                  flushAt4);
        const __m256d Gh = flush4(_mm256_cvtps_pd(_mm256_cvtpd_ps(
                                      _mm256_loadu_pd(s.b0 + 8) * Fh + _mm256_loadu_pd(s.b2 + 8) * fh2 +
                                      _mm256_loadu_pd(s.a1 + 8) * gh1 + _mm256_loadu_pd(s.a2 + 8) * gh2)),
                                  flushAt4);
        f2 = f1;
        f1 = F;
        g2 = g1;
        g1 = G;
        fh2 = fh1;
        fh1 = Fh;
        gh2 = gh1;
        gh1 = Gh;
        m2 = m1;
        m1 = m;

        __m128d x;
        if (InChannels == 1)
            x = _mm_set1_pd(frame[0]);
        else
            x = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frame))));
        const __m512d xv = _mm512_broadcast_f64x4(_mm256_insertf128_pd(_mm256_castpd128_pd256(x), x, 1));
        lastSilent = _mm_movemask_pd(_mm_cmpneq_pd(x, _mm_setzero_pd())) == 0;
        lastResting = lastSilent && zeroFrames >= 2;
        if (!lastResting) {
            filterOctet(c, 0, low, xv, x2);
            filterOctet(c, 8, high, xv, x2);
            filterOctet(c, 16, top, xv, x2);
        }
        x2 = x1;
        x1 = xv;
    }

    storePairs({low.a1, high.a1, top.a1}, left.a[0], right.a[0]);
    storePairs({low.a2, high.a2, top.a2}, left.a[1], right.a[1]);
    storePairs({low.b1, high.b1, top.b1}, left.b[0], right.b[0]);
    storePairs({low.b2, high.b2, top.b2}, left.b[1], right.b[1]);
    storePairs({low.env1, high.env1, top.env1}, left.env[0], right.env[0]);
    storePairs({low.env2, high.env2, top.env2}, left.env[1], right.env[1]);
    storePairs({low.e1, high.e1, top.e1}, left.e[0], right.e[0]);
    storePairs({low.e2, high.e2, top.e2}, left.e[1], right.e[1]);
    double last[8], before[8];
    _mm512_storeu_pd(last, x1);
    _mm512_storeu_pd(before, x2);
    left.x[0] = last[0];
    right.x[0] = last[1];
    left.x[1] = before[0];
    right.x[1] = before[1];
    _mm512_storeu_pd(syn.f[0], f1);
    _mm512_storeu_pd(syn.f[1], f2);
    _mm512_storeu_pd(syn.g[0], g1);
    _mm512_storeu_pd(syn.g[1], g2);
    _mm256_storeu_pd(syn.f[0] + 8, fh1);
    _mm256_storeu_pd(syn.f[1] + 8, fh2);
    _mm256_storeu_pd(syn.g[0] + 8, gh1);
    _mm256_storeu_pd(syn.g[1] + 8, gh2);
    syn.m[0] = m1;
    syn.m[1] = m2;
    b.latest = 0;
    b.phase = phase;
    for (VocoderDsp::Analysis* a : {&left, &right})
        a->resting = a->x[0] == 0.0 && a->x[1] == 0.0 && allZero(a->a[0]) && allZero(a->a[1]) &&
                     allZero(a->b[0]) && allZero(a->b[1]) && allZero(a->env[0]) && allZero(a->env[1]) &&
                     allZero(a->e[0]) && allZero(a->e[1]);
}
#endif

using RunFrames = void (*)(const Block&, const float*, float*, int);

template <int InChannels, int InStep, int OutChannels>
void runPairs(const Block& b, const float* in, float* out, int n) {
    runFrames<Double2, InChannels, InStep, OutChannels>(b, in, out, n);
}
#ifdef VOCODER_AVX
template <int InChannels, int InStep, int OutChannels>
__attribute__((target("avx"))) void runQuads(const Block& b, const float* in, float* out, int n) {
    runFrames<Double4, InChannels, InStep, OutChannels>(b, in, out, n);
}
#endif

template <int InChannels, int InStep, int OutChannels> RunFrames pickWidth(int width) {
#ifdef VOCODER_AVX
    // A single output channel fills only half the lanes of the AVX-512 loop; it runs four wide.
    if (width == 8 && OutChannels == 2) return &runOctets<InChannels, InStep>;
    if (width >= 4) return &runQuads<InChannels, InStep, OutChannels>;
#endif
    (void)width;
    return &runPairs<InChannels, InStep, OutChannels>;
}

template <int OutChannels> RunFrames pick(int inChannels, bool silent, int width) {
    if (inChannels == 1)
        return silent ? pickWidth<1, 0, OutChannels>(width) : pickWidth<1, 1, OutChannels>(width);
    return silent ? pickWidth<2, 0, OutChannels>(width) : pickWidth<2, 2, OutChannels>(width);
}

void loadSections(VocoderDsp::Sections& dst, VocoderDsp::PairedSections& pairs, const BiquadSection* src) {
    dst = VocoderDsp::Sections{};
    for (int k = 0; k < vocoder::kBandCount; ++k) {
        dst.b0[k] = src[k].b0;
        dst.b2[k] = src[k].b2;
        dst.a1[k] = src[k].a1;
        dst.a2[k] = src[k].a2;
    }
    for (int i = 0; i < 2 * kLanes; ++i) {
        pairs.b0[i] = dst.b0[i / 2];
        pairs.b2[i] = dst.b2[i / 2];
        pairs.a1[i] = dst.a1[i / 2];
        pairs.a2[i] = dst.a2[i / 2];
    }
}

} // namespace

int VocoderDsp::WidestVectors() {
#ifdef VOCODER_AVX
    if (CpuHasAvx512()) return 8;
    return CpuHasAvx() ? 4 : 2;
#else
    return 2;
#endif
}

bool VocoderDsp::setVectorWidth(int width) {
    if ((width != 2 && width != 4 && width != 8) || width > WidestVectors()) return false;
    m_width = width;
    return true;
}

bool VocoderDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz; // the coefficients come with the settings
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    reset();
    if (!m_prepared) m_width = WidestVectors();
    m_prepared = true;
    return true;
}

void VocoderDsp::reset() {
    m_phase = 0.0;
    m_latest = 0;
    m_synthesis = Synthesis{};
    for (Analysis& a : m_analysis) {
        a = Analysis{};
        a.resting = true;
    }
}

void VocoderDsp::setOutChannels(int outChannels) {
    if (outChannels == 1 || outChannels == 2) m_outChannels = outChannels;
}

void VocoderDsp::configure(const VocoderSettings& settings) {
    m_settings = settings;
    loadSections(m_first, m_pairFirst, settings.first);
    loadSections(m_second, m_pairSecond, settings.second);
    for (int k = 0; k < kLanes; ++k)
        m_level[k] = k < vocoder::kBandCount ? settings.bandLevel[k] : 0.0;
    for (int i = 0; i < 2 * kLanes; ++i)
        m_pairLevel[i] = m_level[i / 2];
}

void VocoderDsp::process(const float* in, float* out, int frames) {
    if (frames <= 0) return;
    static const float kSilentFrame[2] = {0.0f, 0.0f};
    const bool silent = in == nullptr;
    const RunFrames run =
        m_outChannels == 1 ? pick<1>(m_inChannels, silent, m_width) : pick<2>(m_inChannels, silent, m_width);
    const Block b{m_first,     m_second,   m_level,     m_settings,   m_phase,    m_latest,
                  m_synthesis, m_analysis, m_pairFirst, m_pairSecond, m_pairLevel};
    run(b, silent ? kSilentFrame : in, out, frames);
}
