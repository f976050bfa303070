#include "vocoder_dsp.h"

#include "channel_map.h"

namespace {

using Pair = VocoderPair;
typedef long long Mask __attribute__((vector_size(16)));
typedef float FloatPair __attribute__((vector_size(8)));

constexpr int kPairs = VocoderDsp::kPairs;

// The raw envelope decays by 0.65 a frame and would settle on the smallest denormal number; below
// this it is zero, far under anything the smoother's flushed output can show.
constexpr double kEnvelopeFlush = 1e-30;

inline Pair splat(double v) {
    return Pair{v, v};
}
inline Pair absOf(Pair v) {
    return reinterpret_cast<Pair>(reinterpret_cast<Mask>(v) &
                                  Mask{0x7FFFFFFFFFFFFFFFLL, 0x7FFFFFFFFFFFFFFFLL});
}
// Lanes below `threshold` in magnitude become exact zero.
inline Pair flush(Pair v, Pair threshold) {
    const Mask small = absOf(v) < threshold;
    return reinterpret_cast<Pair>(reinterpret_cast<Mask>(v) & ~small);
}
inline bool allZero(const Pair* v, int count) {
    Mask any = Mask{0, 0};
    for (int i = 0; i < count; ++i)
        any |= reinterpret_cast<Mask>(v[i]);
    return (any[0] | any[1]) == 0;
}

// The carrier at phase p; the thresholds 0.1, 0.6 and 0.9 are single-precision values.
inline double carrier(int shape, double p) {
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

struct Mix {
    double dry, vocoded, carrier;
};

// One channel's analysis of x and its band sum with the carrier's band outputs g.
inline double analyse(const VocoderDsp::Sections& first, const VocoderDsp::Sections& second,
                      const BiquadSection& sm, const Pair* level, VocoderDsp::Analysis& a, double x,
                      const Pair* g) {
    if (x == 0.0 && a.resting) return 0.0; // every band's envelope is 0
    const Pair flushAt = splat(vocoder::kFlush), envFlushAt = splat(kEnvelopeFlush);
    const Pair xv = splat(x), x2 = splat(a.x2);
    const Pair s0 = splat(sm.b0), s1 = splat(sm.b1), s2 = splat(sm.b2), s3 = splat(sm.a1), s4 = splat(sm.a2);
    Pair product[kPairs];
    for (int i = 0; i < kPairs; ++i) {
        const Pair A = flush(
            first.b0[i] * xv + first.b2[i] * x2 + first.a1[i] * a.a1[i] + first.a2[i] * a.a2[i], flushAt);
        const Pair B =
            flush(second.b0[i] * A + second.b2[i] * a.a2[i] + second.a1[i] * a.b1[i] + second.a2[i] * a.b2[i],
                  flushAt);
        a.a2[i] = a.a1[i];
        a.a1[i] = A;
        a.b2[i] = a.b1[i];
        a.b1[i] = B;
        Pair env = a.env[i];
        env = flush(0.3 * (absOf(B) - env) + 0.95 * env, envFlushAt);
        const Pair E = flush(s0 * env + s1 * a.s1[i] + s2 * a.s2[i] + s3 * a.e1[i] + s4 * a.e2[i], flushAt);
        a.env[i] = env;
        a.s2[i] = a.s1[i];
        a.s1[i] = env;
        a.e2[i] = a.e1[i];
        a.e1[i] = E;
        product[i] = g[i] * E * level[i];
    }
    a.x2 = a.x1;
    a.x1 = x;
    if (x == 0.0)
        a.resting = a.x2 == 0.0 && allZero(a.a1, kPairs) && allZero(a.a2, kPairs) && allZero(a.b1, kPairs) &&
                    allZero(a.b2, kPairs) && allZero(a.env, kPairs) && allZero(a.s2, kPairs) &&
                    allZero(a.e1, kPairs) && allZero(a.e2, kPairs);
    else
        a.resting = false;
    // The bands in order, as one running sum.
    double sum = 0.0;
    for (int k = 0; k < vocoder::kBandCount; ++k)
        sum += product[k / 2][k % 2];
    return sum;
}

template <int InChannels, int InStep, int OutChannels>
void runFrames(const VocoderDsp::Sections& first, const VocoderDsp::Sections& second, const Pair* level,
               const VocoderSettings& s, double& phaseState, VocoderDsp::Synthesis& syn,
               VocoderDsp::Analysis* analysis, const float* in, float* out, int frames) {
    const Pair flushAt = splat(vocoder::kFlush);
    const Mix mix{s.dryFactor, s.vocodedFactor, s.carrierFactor};
    const double step = s.phaseStep;
    const int shape = s.shape;
    double phase = phaseState;
    for (int n = 0; n < frames; ++n) {
        phase += step;
        if (phase > 1) phase -= 1;
        const double m = carrier(shape, phase);

        // The carrier's band-passes, once for every channel.
        Pair g[kPairs];
        const Pair mv = splat(m), m2 = splat(syn.m2);
        for (int i = 0; i < kPairs; ++i) {
            const Pair F =
                flush(first.b0[i] * mv + first.b2[i] * m2 + first.a1[i] * syn.f1[i] + first.a2[i] * syn.f2[i],
                      flushAt);
            Pair G = second.b0[i] * F + second.b2[i] * syn.f2[i] + second.a1[i] * syn.g1[i] +
                     second.a2[i] * syn.g2[i];
            G = flush(__builtin_convertvector(__builtin_convertvector(G, FloatPair), Pair), flushAt);
            syn.f2[i] = syn.f1[i];
            syn.f1[i] = F;
            syn.g2[i] = syn.g1[i];
            syn.g1[i] = G;
            g[i] = G;
        }
        syn.m2 = syn.m1;
        syn.m1 = m;

        const float* frame = in + n * InStep;
        for (int c = 0; c < OutChannels; ++c) {
            const double x = frame[InputChannelOf(c, InChannels)];
            const double sum = analyse(first, second, s.smoother, level, analysis[c], x, g);
            out[n * OutChannels + c] = static_cast<float>(x * mix.dry + sum * mix.vocoded + m * mix.carrier);
        }
    }
    phaseState = phase;
}

using RunFrames = void (*)(const VocoderDsp::Sections&, const VocoderDsp::Sections&, const Pair*,
                           const VocoderSettings&, double&, VocoderDsp::Synthesis&, VocoderDsp::Analysis*,
                           const float*, float*, int);

template <int OutChannels> RunFrames pick(int inChannels, bool silent) {
    if (inChannels == 1) return silent ? &runFrames<1, 0, OutChannels> : &runFrames<1, 1, OutChannels>;
    return silent ? &runFrames<2, 0, OutChannels> : &runFrames<2, 2, OutChannels>;
}

void loadSections(VocoderDsp::Sections& dst, const BiquadSection* src) {
    dst = VocoderDsp::Sections{};
    for (int k = 0; k < vocoder::kBandCount; ++k) {
        dst.b0[k / 2][k % 2] = src[k].b0;
        dst.b2[k / 2][k % 2] = src[k].b2;
        dst.a1[k / 2][k % 2] = src[k].a1;
        dst.a2[k / 2][k % 2] = src[k].a2;
    }
}

} // namespace

bool VocoderDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz; // the coefficients come with the settings
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_phase = 0.0;
    m_synthesis = Synthesis{};
    for (Analysis& a : m_analysis) {
        a = Analysis{};
        a.resting = true;
    }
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
    for (int i = 0; i < kPairs; ++i)
        m_level[i] = Pair{0.0, 0.0};
    for (int k = 0; k < vocoder::kBandCount; ++k)
        m_level[k / 2][k % 2] = settings.bandLevel[k];
}

void VocoderDsp::process(const float* in, float* out, int frames) {
    if (frames <= 0) return;
    static const float kSilentFrame[2] = {0.0f, 0.0f};
    const bool silent = in == nullptr;
    const RunFrames run = m_outChannels == 1 ? pick<1>(m_inChannels, silent) : pick<2>(m_inChannels, silent);
    run(m_first, m_second, m_level, m_settings, m_phase, m_synthesis, m_analysis, silent ? kSilentFrame : in,
        out, frames);
}
