#include "vocoder_dsp.h"

#include <cstring>

#include "channel_map.h"
#include "cpu_features.h"

// GCC and Clang vector extensions: the loops below are written once over a vector type V and
// compiled for two widths. The AVX entry points carry a target attribute and take the kernel
// inline, so the rest of the file stays SSE2.
#define VOCODER_INLINE inline __attribute__((always_inline))
#if defined(__GNUC__) && !defined(__clang__)
// The kernel's vector arguments never cross a call: it is inlined into its entry points.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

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
    if (width == 4) return &runQuads<InChannels, InStep, OutChannels>;
#endif
    (void)width;
    return &runPairs<InChannels, InStep, OutChannels>;
}

template <int OutChannels> RunFrames pick(int inChannels, bool silent, int width) {
    if (inChannels == 1)
        return silent ? pickWidth<1, 0, OutChannels>(width) : pickWidth<1, 1, OutChannels>(width);
    return silent ? pickWidth<2, 0, OutChannels>(width) : pickWidth<2, 2, OutChannels>(width);
}

void loadSections(VocoderDsp::Sections& dst, const BiquadSection* src) {
    dst = VocoderDsp::Sections{};
    for (int k = 0; k < vocoder::kBandCount; ++k) {
        dst.b0[k] = src[k].b0;
        dst.b2[k] = src[k].b2;
        dst.a1[k] = src[k].a1;
        dst.a2[k] = src[k].a2;
    }
}

} // namespace

int VocoderDsp::WidestVectors() {
#ifdef VOCODER_AVX
    return CpuHasAvx() ? 4 : 2;
#else
    return 2;
#endif
}

bool VocoderDsp::setVectorWidth(int width) {
    if (width != 2 && width != WidestVectors()) return false;
    m_width = width;
    return true;
}

bool VocoderDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz; // the coefficients come with the settings
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_phase = 0.0;
    m_latest = 0;
    m_synthesis = Synthesis{};
    for (Analysis& a : m_analysis) {
        a = Analysis{};
        a.resting = true;
    }
    if (!m_prepared) m_width = WidestVectors();
    m_prepared = true;
    return true;
}

void VocoderDsp::setOutChannels(int outChannels) {
    if (outChannels == 1 || outChannels == 2) m_outChannels = outChannels;
}

void VocoderDsp::configure(const VocoderSettings& settings) {
    m_settings = settings;
    loadSections(m_first, settings.first);
    loadSections(m_second, settings.second);
    for (int k = 0; k < kLanes; ++k)
        m_level[k] = k < vocoder::kBandCount ? settings.bandLevel[k] : 0.0;
}

void VocoderDsp::process(const float* in, float* out, int frames) {
    if (frames <= 0) return;
    static const float kSilentFrame[2] = {0.0f, 0.0f};
    const bool silent = in == nullptr;
    const RunFrames run =
        m_outChannels == 1 ? pick<1>(m_inChannels, silent, m_width) : pick<2>(m_inChannels, silent, m_width);
    const Block b{m_first, m_second, m_level, m_settings, m_phase, m_latest, m_synthesis, m_analysis};
    run(b, silent ? kSilentFrame : in, out, frames);
}
