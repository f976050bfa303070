// The vocoder's block routine: one body over a vector type V built for the baseline processor
// (two doubles, SSE2) and for AVX (four), and for AVX-512 a loop that runs both channels side by
// side. Each gives what the naive per-band loop gives, to the bit.
#include "vocoder_kernels.h"

#include <cstring>

#include <immintrin.h>

#include "channel_map.h"
#include "simd/lanes.h"
#include "simd/target.h"

namespace {

constexpr int kLanes = VocoderDsp::kLanes;

template <class V> struct Narrow;
template <> struct Narrow<Double2> { using type = Float2; };
template <> struct Narrow<Double4> { using type = Float4; };

// The raw envelope decays by 0.65 a frame and would settle on the smallest denormal number; below
// this it is zero, far under anything the smoother's flushed output can show.
constexpr double kEnvelopeFlush = 1e-30;

template <class V> ZEPH_SIMD_INLINE V load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V> ZEPH_SIMD_INLINE void store(double* p, V v) {
    std::memcpy(p, &v, sizeof v);
}
template <class V> ZEPH_SIMD_INLINE V splat(double x) {
    return V{} + x;
}
template <class V> ZEPH_SIMD_INLINE V absOf(V v) {
    using Mask = decltype(v < v);
    return reinterpret_cast<V>(reinterpret_cast<Mask>(v) & (Mask{} + 0x7FFFFFFFFFFFFFFFLL));
}
// Lanes below `threshold` in magnitude become exact zero.
template <class V> ZEPH_SIMD_INLINE V flush(V v, V threshold) {
    using Mask = decltype(v < v);
    return reinterpret_cast<V>(reinterpret_cast<Mask>(v) & ~(absOf(v) < threshold));
}
// Rounded to single precision and back.
template <class V> ZEPH_SIMD_INLINE V single(V v) {
    return __builtin_convertvector(__builtin_convertvector(v, typename Narrow<V>::type), V);
}

ZEPH_SIMD_INLINE bool allZero(const double* v) {
    uint64_t any = 0;
    for (int i = 0; i < kLanes; ++i) {
        uint64_t bits;
        std::memcpy(&bits, &v[i], sizeof bits);
        any |= bits;
    }
    return any == 0;
}

// The carrier at phase p; the thresholds 0.1, 0.6 and 0.9 are single-precision values.
ZEPH_SIMD_INLINE double carrier(int shape, double p) {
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
// One channel's analysis of x, and its band sum with the carrier's band outputs g. L is the slot
// of the last frame's values (the other one takes this frame's).
template <class V, int L>
ZEPH_SIMD_INLINE double analyse(const Block& b, VocoderDsp::Analysis& a, double x, const double* g) {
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
ZEPH_SIMD_INLINE void runFrame(const Block& b, const Mix& mix, double& phase, const float* frame,
                               float* out) {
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
ZEPH_SIMD_INLINE void runFrames(const Block& b, const float* in, float* out, int frames) {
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
// ---- both channels side by side (AVX-512) ------------------------------------------------------
// The analysis of both channels in three vectors of eight lanes, a band's two channels next to each
// other: [L0 R0 L1 R1 L2 R2 L3 R3], [L4 R4 .. L7 R7], [L8 R8 L9 R9 L10 R10, the silent lane twice];
// the carrier's band-passes in eight lanes and four. Every state is a local of the block loop
// (registers as far as they go; the compiler spills the rest), read from and written back to the
// slots once a block; the operations per lane are those of the loops above, in the same order.
constexpr int kPairLanes = 2 * kLanes;
static_assert(kPairLanes == 3 * 8, "both channels' bands fill three vectors of eight lanes");

// One vector's histories: the last frame's (1) and the one's before (2).
struct Octet {
    __m512d a1, a2, b1, b2, env1, env2, e1, e2;
};

ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE __m512d flush8(__m512d v, __m512d threshold) {
    return _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(_mm512_abs_pd(v), threshold, _CMP_NLT_UQ), v);
}
ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE __m256d flush4(__m256d v, __m256d threshold) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_maskz_mov_pd(_mm256_cmp_pd_mask(magnitude, threshold, _CMP_NLT_UQ), v);
}

// Both channels' values of one history in the three vectors, paired lane by lane.
struct Octets {
    __m512d low, high, top;
};
ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE Octets pairsOf(const double* left, const double* right) {
    double pairs[kPairLanes];
    for (int k = 0; k < kLanes; ++k) {
        pairs[2 * k] = left[k];
        pairs[2 * k + 1] = right[k];
    }
    return {_mm512_loadu_pd(pairs), _mm512_loadu_pd(pairs + 8), _mm512_loadu_pd(pairs + 16)};
}
ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void storePairs(Octets v, double* left, double* right) {
    double pairs[kPairLanes];
    _mm512_storeu_pd(pairs, v.low);
    _mm512_storeu_pd(pairs + 8, v.high);
    _mm512_storeu_pd(pairs + 16, v.top);
    for (int k = 0; k < kLanes; ++k) {
        left[k] = pairs[2 * k];
        right[k] = pairs[2 * k + 1];
    }
}
ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE __m512i bitsOf(__m512d v) {
    return _mm512_castpd_si512(v);
}
// Whether the last frame left every state of the vector at exact zero.
ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE __m512i lastBits(const Octet& o) {
    return _mm512_or_si512(_mm512_or_si512(bitsOf(o.a1), bitsOf(o.b1)),
                           _mm512_or_si512(bitsOf(o.env1), bitsOf(o.e1)));
}

// sum + the first `count` lane pairs of v, one pair after the other.
ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE __m128d addPairs(__m128d sum, __m512d v, int count) {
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
ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void filterOctet(const OctetCoefficients& c, int i, Octet& h, __m512d x,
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
ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE __m512d envelopeOctet(const OctetCoefficients& c, int i, Octet& h,
                                                          __m512d g) {
    const __m512d env1 = h.env1;
    const __m512d env = flush8(c.rise * (_mm512_abs_pd(h.b1) - env1) + c.keep * env1, c.envFlushAt);
    const __m512d E = flush8(c.s0 * env + c.s1 * env1 + c.s2 * h.env2 + c.s3 * h.e1 + c.s4 * h.e2, c.flushAt);
    h.env2 = env1;
    h.env1 = env;
    h.e2 = h.e1;
    h.e1 = E;
    return g * E * _mm512_loadu_pd(c.level + i);
}
// Both channels' analysis through a block, one frame at a time. Each frame's analysis runs in two
// steps, the second in the next frame's turn, so that the two steps of neighbouring frames, which
// do not depend on each other, lie side by side. A frame of silent inputs on resting states skips
// the first step (its states stay zero); the second then adds nothing. `InStep` 0 reads one silent
// frame over and over; output channel c analyses input channel InputChannelOf(c, InChannels).
template <int InChannels, int InStep> class OctetLoop {
public:
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE explicit OctetLoop(const Block& b)
        : m_c{b.pairFirst,
              b.pairSecond,
              b.pairLevel,
              _mm512_set1_pd(vocoder::kFlush),
              _mm512_set1_pd(kEnvelopeFlush),
              _mm512_set1_pd(b.settings.smoother.b0),
              _mm512_set1_pd(b.settings.smoother.b1),
              _mm512_set1_pd(b.settings.smoother.b2),
              _mm512_set1_pd(b.settings.smoother.a1),
              _mm512_set1_pd(b.settings.smoother.a2),
              _mm512_set1_pd(0.3),
              _mm512_set1_pd(0.95)},
          m_first(b.first), m_second(b.second), m_dry(_mm_set1_pd(b.settings.dryFactor)),
          m_vocoded(_mm_set1_pd(b.settings.vocodedFactor)),
          m_carrierLevel(_mm_set1_pd(b.settings.carrierFactor)), m_step(b.settings.phaseStep),
          m_shape(b.settings.shape), m_phase(b.phase) {
        load(b);
    }

    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void run(const float* in, float* out, int frames) {
        for (int n = 0;; ++n) {
            if (n > 1) outputEarlier(out + 2 * (n - 2), n <= frames);
            if (n > frames) break;
            if (n > 0) envelopeStep();
            if (n == frames) continue; // the last frame's output in the next turn
            carrierStep();
            filterStep(in + n * InStep);
        }
    }

    // The states back into the slots (slot 0 the last frame's), the phase and the resting marks.
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void store(const Block& b) const;

private:
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void load(const Block& b);

    // The output of the frame before the last, with its input x2, carrier m2 and band products
    // p0-p2; each channel's bands in order, as one running sum: band k of both channels at once.
    // (After the block's last frame no new frame `moved` the histories on.)
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void outputEarlier(float* out, bool moved) {
        const __m128d x = _mm256_castpd256_pd128(_mm512_castpd512_pd256(moved ? m_x2 : m_x1));
        const double m = moved ? m_m2 : m_m1;
        __m128d sum = _mm_setzero_pd();
        if (!m_earlierResting) sum = addPairs(addPairs(addPairs(sum, m_p0, 4), m_p1, 4), m_p2, 3);
        const __m128d y = x * m_dry + sum * m_vocoded + _mm_set1_pd(m) * m_carrierLevel;
        _mm_storel_pi(reinterpret_cast<__m64*>(out), _mm_cvtpd_ps(y));
    }

    // The second step of the last frame, with the carrier's band outputs g1, gh1.
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void envelopeStep() {
        const __m512i lowPairs = _mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0);
        const __m512i highPairs = _mm512_set_epi64(7, 7, 6, 6, 5, 5, 4, 4);
        if (!m_lastResting) {
            m_p0 = envelopeOctet(m_c, 0, m_low, _mm512_permutexvar_pd(lowPairs, m_g1));
            m_p1 = envelopeOctet(m_c, 8, m_high, _mm512_permutexvar_pd(highPairs, m_g1));
            m_p2 =
                envelopeOctet(m_c, 16, m_top, _mm512_permutexvar_pd(lowPairs, _mm512_castpd256_pd512(m_gh1)));
            if (m_lastSilent) {
                const __m512i any =
                    _mm512_or_si512(_mm512_or_si512(lastBits(m_low), lastBits(m_high)), lastBits(m_top));
                m_zeroFrames = _mm512_test_epi64_mask(any, any) == 0 ? m_zeroFrames + 1 : 0;
            } else {
                m_zeroFrames = 0;
            }
        }
        m_earlierResting = m_lastResting;
    }

    // The carrier one frame on, and its band-passes, bands 0-7 and 8-11.
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void carrierStep() {
        const VocoderDsp::Sections &f = m_first, &s = m_second;
        const __m512d flushAt = m_c.flushAt;
        const __m256d flushAt4 = _mm256_set1_pd(vocoder::kFlush);
        m_phase += m_step;
        if (m_phase > 1) m_phase -= 1;
        const double m = carrier(m_shape, m_phase);
        const __m512d mv = _mm512_set1_pd(m), mv2 = _mm512_set1_pd(m_m2);
        const __m512d F = flush8(_mm512_loadu_pd(f.b0) * mv + _mm512_loadu_pd(f.b2) * mv2 +
                                     _mm512_loadu_pd(f.a1) * m_f1 + _mm512_loadu_pd(f.a2) * m_f2,
                                 flushAt);
        const __m512d G = flush8(
            _mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_loadu_pd(s.b0) * F + _mm512_loadu_pd(s.b2) * m_f2 +
                                            _mm512_loadu_pd(s.a1) * m_g1 + _mm512_loadu_pd(s.a2) * m_g2)),
            flushAt);
        const __m256d mh = _mm256_set1_pd(m), mh2 = _mm256_set1_pd(m_m2);
        const __m256d Fh = flush4(_mm256_loadu_pd(f.b0 + 8) * mh + _mm256_loadu_pd(f.b2 + 8) * mh2 +
                                      _mm256_loadu_pd(f.a1 + 8) * m_fh1 + _mm256_loadu_pd(f.a2 + 8) * m_fh2,
                                  flushAt4);
        const __m256d Gh = flush4(_mm256_cvtps_pd(_mm256_cvtpd_ps(
                                      _mm256_loadu_pd(s.b0 + 8) * Fh + _mm256_loadu_pd(s.b2 + 8) * m_fh2 +
                                      _mm256_loadu_pd(s.a1 + 8) * m_gh1 + _mm256_loadu_pd(s.a2 + 8) * m_gh2)),
                                  flushAt4);
        m_f2 = m_f1;
        m_f1 = F;
        m_g2 = m_g1;
        m_g1 = G;
        m_fh2 = m_fh1;
        m_fh1 = Fh;
        m_gh2 = m_gh1;
        m_gh1 = Gh;
        m_m2 = m_m1;
        m_m1 = m;
    }

    // The first step of the frame's analysis: the input, and both sections of every band unless
    // the frame is silent on resting states.
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void filterStep(const float* frame) {
        __m128d x;
        if (InChannels == 1)
            x = _mm_set1_pd(frame[0]);
        else
            x = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frame))));
        const __m512d xv = _mm512_broadcast_f64x4(_mm256_insertf128_pd(_mm256_castpd128_pd256(x), x, 1));
        m_lastSilent = _mm_movemask_pd(_mm_cmpneq_pd(x, _mm_setzero_pd())) == 0;
        m_lastResting = m_lastSilent && m_zeroFrames >= 2;
        if (!m_lastResting) {
            filterOctet(m_c, 0, m_low, xv, m_x2);
            filterOctet(m_c, 8, m_high, xv, m_x2);
            filterOctet(m_c, 16, m_top, xv, m_x2);
        }
        m_x2 = m_x1;
        m_x1 = xv;
    }

    const OctetCoefficients m_c;
    const VocoderDsp::Sections &m_first, &m_second;
    const __m128d m_dry, m_vocoded, m_carrierLevel;
    const double m_step;
    const int m_shape;
    double m_phase;
    Octet m_low, m_high, m_top;
    // The inputs of the last two frames, both channels in each half.
    __m512d m_x1, m_x2;
    __m512d m_f1, m_f2, m_g1, m_g2;
    __m256d m_fh1, m_fh2, m_gh1, m_gh2;
    double m_m1, m_m2;
    // Frames in a row whose inputs and new states were all zero; from two on, every state is.
    int m_zeroFrames;
    bool m_lastSilent = false, m_lastResting = false, m_earlierResting = false;
    __m512d m_p0 = _mm512_setzero_pd(), m_p1 = m_p0, m_p2 = m_p0;
};

template <int InChannels, int InStep>
ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void OctetLoop<InChannels, InStep>::load(const Block& b) {
    const int L = b.latest, O = 1 - L;
    VocoderDsp::Synthesis& syn = b.synthesis;
    VocoderDsp::Analysis &left = b.analysis[0], &right = b.analysis[1];
    const Octets a1 = pairsOf(left.a[L], right.a[L]), a2 = pairsOf(left.a[O], right.a[O]);
    const Octets b1 = pairsOf(left.b[L], right.b[L]), b2 = pairsOf(left.b[O], right.b[O]);
    const Octets env1 = pairsOf(left.env[L], right.env[L]), env2 = pairsOf(left.env[O], right.env[O]);
    const Octets e1 = pairsOf(left.e[L], right.e[L]), e2 = pairsOf(left.e[O], right.e[O]);
    m_low = Octet{a1.low, a2.low, b1.low, b2.low, env1.low, env2.low, e1.low, e2.low};
    m_high = Octet{a1.high, a2.high, b1.high, b2.high, env1.high, env2.high, e1.high, e2.high};
    m_top = Octet{a1.top, a2.top, b1.top, b2.top, env1.top, env2.top, e1.top, e2.top};
    m_x1 = _mm512_broadcast_f64x4(_mm256_set_pd(right.x[L], left.x[L], right.x[L], left.x[L]));
    m_x2 = _mm512_broadcast_f64x4(_mm256_set_pd(right.x[O], left.x[O], right.x[O], left.x[O]));
    m_f1 = _mm512_loadu_pd(syn.f[L]);
    m_f2 = _mm512_loadu_pd(syn.f[O]);
    m_g1 = _mm512_loadu_pd(syn.g[L]);
    m_g2 = _mm512_loadu_pd(syn.g[O]);
    m_fh1 = _mm256_loadu_pd(syn.f[L] + 8);
    m_fh2 = _mm256_loadu_pd(syn.f[O] + 8);
    m_gh1 = _mm256_loadu_pd(syn.g[L] + 8);
    m_gh2 = _mm256_loadu_pd(syn.g[O] + 8);
    m_m1 = syn.m[L];
    m_m2 = syn.m[O];
    m_zeroFrames = left.resting && right.resting ? 2 : 0;
}

template <int InChannels, int InStep>
ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void OctetLoop<InChannels, InStep>::store(const Block& b) const {
    VocoderDsp::Synthesis& syn = b.synthesis;
    VocoderDsp::Analysis &left = b.analysis[0], &right = b.analysis[1];
    storePairs({m_low.a1, m_high.a1, m_top.a1}, left.a[0], right.a[0]);
    storePairs({m_low.a2, m_high.a2, m_top.a2}, left.a[1], right.a[1]);
    storePairs({m_low.b1, m_high.b1, m_top.b1}, left.b[0], right.b[0]);
    storePairs({m_low.b2, m_high.b2, m_top.b2}, left.b[1], right.b[1]);
    storePairs({m_low.env1, m_high.env1, m_top.env1}, left.env[0], right.env[0]);
    storePairs({m_low.env2, m_high.env2, m_top.env2}, left.env[1], right.env[1]);
    storePairs({m_low.e1, m_high.e1, m_top.e1}, left.e[0], right.e[0]);
    storePairs({m_low.e2, m_high.e2, m_top.e2}, left.e[1], right.e[1]);
    double last[8], before[8];
    _mm512_storeu_pd(last, m_x1);
    _mm512_storeu_pd(before, m_x2);
    left.x[0] = last[0];
    right.x[0] = last[1];
    left.x[1] = before[0];
    right.x[1] = before[1];
    _mm512_storeu_pd(syn.f[0], m_f1);
    _mm512_storeu_pd(syn.f[1], m_f2);
    _mm512_storeu_pd(syn.g[0], m_g1);
    _mm512_storeu_pd(syn.g[1], m_g2);
    _mm256_storeu_pd(syn.f[0] + 8, m_fh1);
    _mm256_storeu_pd(syn.f[1] + 8, m_fh2);
    _mm256_storeu_pd(syn.g[0] + 8, m_gh1);
    _mm256_storeu_pd(syn.g[1] + 8, m_gh2);
    syn.m[0] = m_m1;
    syn.m[1] = m_m2;
    b.latest = 0;
    b.phase = m_phase;
    for (VocoderDsp::Analysis* a : {&left, &right})
        a->resting = a->x[0] == 0.0 && a->x[1] == 0.0 && allZero(a->a[0]) && allZero(a->a[1]) &&
                     allZero(a->b[0]) && allZero(a->b[1]) && allZero(a->env[0]) && allZero(a->env[1]) &&
                     allZero(a->e[0]) && allZero(a->e[1]);
}

template <int InChannels, int InStep>
ZEPH_TARGET_AVX512 void runOctets(const Block& b, const float* in, float* out, int frames) {
    OctetLoop<InChannels, InStep> loop(b);
    loop.run(in, out, frames);
    loop.store(b);
}

template <int InChannels, int InStep, int OutChannels>
void runPairs(const Block& b, const float* in, float* out, int n) {
    runFrames<Double2, InChannels, InStep, OutChannels>(b, in, out, n);
}
template <int InChannels, int InStep, int OutChannels>
ZEPH_TARGET_AVX void runQuads(const Block& b, const float* in, float* out, int n) {
    runFrames<Double4, InChannels, InStep, OutChannels>(b, in, out, n);
}

template <int InChannels, int InStep, int OutChannels> RunFrames pickLevel(SimdLevel level) {
    // A single output channel fills only half the lanes of the AVX-512 loop; it runs four wide.
    if (level >= SimdLevel::Avx512 && OutChannels == 2) return &runOctets<InChannels, InStep>;
    if (level >= SimdLevel::Avx) return &runQuads<InChannels, InStep, OutChannels>;
    return &runPairs<InChannels, InStep, OutChannels>;
}

template <int OutChannels> RunFrames pick(int inChannels, bool silent, SimdLevel level) {
    if (inChannels == 1)
        return silent ? pickLevel<1, 0, OutChannels>(level) : pickLevel<1, 1, OutChannels>(level);
    return silent ? pickLevel<2, 0, OutChannels>(level) : pickLevel<2, 2, OutChannels>(level);
}

} // namespace

RunFrames PickVocoderRun(int inChannels, int outChannels, bool silent, SimdLevel level) {
    return outChannels == 1 ? pick<1>(inChannels, silent, level) : pick<2>(inChannels, silent, level);
}
