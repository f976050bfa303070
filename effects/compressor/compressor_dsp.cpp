#include "compressor_dsp.h"

#include <emmintrin.h>

#include <cmath>

#include "channel_map.h"

namespace {

constexpr double kFlush = 1e-12;
constexpr int kChunk = 256;

// The recursions run on the low lane of SSE2 registers (the other lane unused), so that their
// maxima, minima and flushes stay such, as the compiler would otherwise turn some of them into
// branches on the data.
using Lane = __m128d;
inline Lane LaneOf(double x) {
    return _mm_set_sd(x);
}
inline double ValueOf(Lane x) {
    return _mm_cvtsd_f64(x);
}
// All ones where |x| is at least kFlush (or x is NaN): the value is kept; zero where it is flushed.
inline Lane KeepMask(Lane x, Lane absMask, Lane flush) {
    return _mm_cmpnlt_sd(_mm_and_pd(x, absMask), flush);
}

// 0.3 times the largest |x| of each of `count` frames' channels (at least 0; a NaN sample is
// passed over): the detector's input. No recursion: a loop that vectorises.
template <int InChannels, int OutChannels>
__attribute__((always_inline)) inline void Rises(const float* in, int count, double* rise) {
    for (int k = 0; k < count; ++k) {
        float top = 0.0f;
        for (int ch = 0; ch < OutChannels; ++ch) {
            const float a = std::fabs(in[InChannels * k + InputChannelOf(ch, InChannels)]);
            top = a > top ? a : top;
        }
        rise[k] = 0.3 * static_cast<double>(top);
    }
}

} // namespace

bool CompressorDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const int frames = compressor::LookaheadFrames(sampleRateHz > 0.0 ? sampleRateHz : 44100.0);
    if (!m_lines[0].allocate(frames) || !m_lines[1].allocate(frames)) {
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    reset();
    return true;
}

void CompressorDsp::reset() {
    m_lines[0].clear();
    m_lines[1].clear();
    m_smoother = BiquadState{};
    m_envelope = 0.0;
    m_gPrev = m_gs = 1.0;
    m_attack = true;
    m_coeff = m_settings.attackCoeff;
}

void CompressorDsp::release() {
    m_lines[0].release();
    m_lines[1].release();
    m_reduction.store(1.0f, std::memory_order_relaxed);
}

void CompressorDsp::setOutChannels(int outChannels) {
    if (outChannels == 1 || outChannels == 2) m_outChannels = outChannels;
}

void CompressorDsp::configure(const CompressorSettings& settings) {
    m_settings = settings;
    m_coeff = m_attack ? settings.attackCoeff : settings.releaseCoeff;
}

template <int InChannels, int OutChannels>
__attribute__((always_inline)) inline void CompressorDsp::runFrames(const float* in, float* out, int frames) {
    const CompressorSettings& s = m_settings;
    const CompressorCurve curve = s.curve;
    const BiquadSection sm = s.smoother;
    const double loLevel = s.loLevel, factor = s.outFactor;
    const double attackStep = -s.attackStep, releaseStep = s.releaseStep;
    float* line0 = m_lines[0].data();
    float* line1 = m_lines[1].data();
    const int length = m_lines[0].length();
    int p = m_lines[0].writePosition();

    bool attack = m_attack;
    double gPrev = m_gPrev;
    const Lane absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffll));
    const Lane flush = LaneOf(kFlush);

    // The envelope's update 0.95 e + 0.3 (max(|x|, e) - e) is max(0.95 e, 0.65 e + 0.3 |x|) (e is
    // never negative): from e to e two products, a sum and a maximum.
    const Lane c95 = LaneOf(0.95), c65 = LaneOf(0.65);
    const Lane b0 = LaneOf(sm.b0), b1 = LaneOf(sm.b1), b2 = LaneOf(sm.b2), a1 = LaneOf(sm.a1),
               a2 = LaneOf(sm.a2);
    Lane e = LaneOf(m_envelope), e95 = _mm_mul_sd(c95, e), e65 = _mm_mul_sd(c65, e);
    Lane x1 = LaneOf(m_smoother.x1), x2 = LaneOf(m_smoother.x2);
    Lane y1 = LaneOf(m_smoother.y1), y2 = LaneOf(m_smoother.y2);
    // The gain's smoothing coefficient c and 1 - c, by the attack/release flag.
    const Lane cA = LaneOf(s.attackCoeff), cR = LaneOf(s.releaseCoeff);
    const Lane restA = LaneOf(1.0 - s.attackCoeff), restR = LaneOf(1.0 - s.releaseCoeff);
    Lane c = LaneOf(m_coeff), rest = LaneOf(1.0 - m_coeff);
    Lane gs = LaneOf(m_gs);
    Lane minimum = LaneOf(1.0);
    const Lane factorLane = LaneOf(factor);

    // The recursions' states are flushed to zero below kFlush at the end of each chunk of frames
    // rather than every frame, so that no flush lies on their way from frame to frame. No state
    // comes near the denormal range within a chunk: the fastest decay, the envelope's 0.95 per
    // frame, takes a state from 1e-12 to no less than 1e-18 in one.
    // A state below 1e-12 adds below 1e-12 of full scale to the next frames' levels, where the
    // static gain is 1 up to its knee (above 1e-5 at the least), and so does not show in the
    // output; after silence the states still end at exact zeros, and stay there.
    auto flushed = [&](Lane& x) { x = _mm_and_pd(KeepMask(x, absMask, flush), x); };
    auto flushDetector = [&] {
        flushed(e);
        e95 = _mm_mul_sd(c95, e);
        e65 = _mm_mul_sd(c65, e);
        flushed(x1);
        flushed(x2);
        flushed(y1);
        flushed(y2);
    };

    // Frame k of a chunk: the linked peak detector's step on the chunk's rise[k], and its
    // smoother's: the level.
    double rise[kChunk];
    auto detect = [&](int k) {
        const Lane v = _mm_max_sd(_mm_add_sd(e65, _mm_load_sd(rise + k)), e95);
        e = v;
        e95 = _mm_mul_sd(c95, v);
        e65 = _mm_mul_sd(c65, v);
        // ProcessBiquad's sum with a1 y1 last, for a short recursion from frame to frame.
        const Lane y = _mm_add_sd(_mm_add_sd(_mm_add_sd(_mm_mul_sd(b0, e), _mm_mul_sd(b1, x1)),
                                             _mm_add_sd(_mm_mul_sd(b2, x2), _mm_mul_sd(a2, y2))),
                                  _mm_mul_sd(a1, y1));
        x2 = x1;
        x1 = e;
        y2 = y1;
        y1 = y;
        return y;
    };
    // Frame `frame`'s step of the gain on its static gain g: attack or release by the static
    // gain's change, the smoothed gain (1 - c) g + c gs, and the look-ahead lines.
    auto apply = [&](int frame, const double* g) {
        const double d = *g - gPrev;
        gPrev = *g;
        if (attack) {
            if (d > releaseStep) {
                c = cR;
                rest = restR;
                attack = false;
            }
        } else if (d < attackStep) {
            c = cA;
            rest = restA;
            attack = true;
        }
        gs = _mm_add_sd(_mm_mul_sd(rest, _mm_load_sd(g)), _mm_mul_sd(c, gs));
        minimum = _mm_min_sd(gs, minimum);
        const double gk = ValueOf(_mm_mul_sd(gs, factorLane));
        const float x0 = in ? in[InChannels * frame] : 0.0f;
        const float d0 = line0[p];
        line0[p] = x0;
        out[OutChannels * frame] = static_cast<float>(d0 * gk);
        if (OutChannels == 2) {
            const float xr = in ? in[InChannels * frame + InputChannelOf(1, InChannels)] : 0.0f;
            const float d1 = line1[p];
            line1[p] = xr;
            out[OutChannels * frame + 1] = static_cast<float>(d1 * gk);
        }
        p = p == 0 ? length - 1 : p - 1;
    };
    // The detector's input of the `count` frames from `first`.
    auto rises = [&](int first, int count) {
        if (in) {
            Rises<InChannels, OutChannels>(in + InChannels * first, count, rise);
        } else {
            for (int k = 0; k < count; ++k)
                rise[k] = 0.0;
        }
    };
    // The static gains of a chunk's levels; below the knee (a level of zero or below included)
    // the gain is 1, and a chunk that stays there needs no logarithm.
    double level[kChunk], gain[kChunk];
    auto gains = [&](int count, double loudest) {
        if (loudest > loLevel) {
            compressor::StaticGains(curve, loLevel, level, gain, count);
        } else {
            for (int k = 0; k < count; ++k)
                gain[k] = 1.0;
        }
    };

    // The frames go through in chunks. The two recursions, the detector's and the gain's, each
    // take a few dependent operations per frame; the detector runs one chunk ahead of the gain in
    // the same loop, so the processor works on both at once, and the static gains of each chunk
    // (no recursion: a loop it overlaps and vectorises) lie between them.
    int ahead = frames < kChunk ? frames : kChunk;
    rises(0, ahead);
    Lane loudest = _mm_setzero_pd();
    for (int k = 0; k < ahead; ++k) {
        const Lane y = detect(k);
        _mm_store_sd(level + k, y);
        loudest = _mm_max_sd(y, loudest);
    }
    flushDetector();
    gains(ahead, ValueOf(loudest));
    for (int done = 0; done < frames;) {
        const int n = ahead; // this chunk's gains are ready
        const int left = frames - done - n;
        const int next = left < kChunk ? left : kChunk; // at most n: only the last chunk is short
        rises(done + n, next);
        loudest = _mm_setzero_pd();
        int k = 0;
        for (; k < next; ++k) {
            const Lane y = detect(k);
            apply(done + k, gain + k);
            _mm_store_sd(level + k, y);
            loudest = _mm_max_sd(y, loudest);
        }
        for (; k < n; ++k)
            apply(done + k, gain + k);
        flushDetector();
        flushed(gs);
        if (next > 0) gains(next, ValueOf(loudest));
        done += n;
        ahead = next;
    }
    m_envelope = ValueOf(e);
    m_coeff = ValueOf(c);
    m_gPrev = gPrev;
    m_gs = ValueOf(gs);
    m_attack = attack;
    m_smoother = BiquadState{ValueOf(x1), ValueOf(x2), ValueOf(y1), ValueOf(y2)};
    const int moved = m_lines[0].writePosition() - p;
    m_lines[0].advance(moved < 0 ? moved + length : moved);
    m_lines[1].advance(moved < 0 ? moved + length : moved);
    m_reduction.store(static_cast<float>(ValueOf(minimum)), std::memory_order_relaxed);
}

template <int InChannels, int OutChannels> void CompressorDsp::run(const float* in, float* out, int frames) {
    runFrames<InChannels, OutChannels>(in, out, frames);
}

template <int InChannels, int OutChannels>
ZEPH_TARGET_AVX512 void CompressorDsp::runAvx512(const float* in, float* out, int frames) {
    runFrames<InChannels, OutChannels>(in, out, frames);
}

template <int InChannels, int OutChannels>
void CompressorDsp::runWith(bool avx512, const float* in, float* out, int frames) {
    if (avx512)
        runAvx512<InChannels, OutChannels>(in, out, frames);
    else
        run<InChannels, OutChannels>(in, out, frames);
}

void CompressorDsp::process(const float* in, float* out, int frames) {
    if (!prepared()) return;
    const bool avx512 = UsableSimdLevel(m_widestSimd) >= SimdLevel::Avx512;
    if (m_outChannels == 2)
        m_inChannels == 1 ? runWith<1, 2>(avx512, in, out, frames) : runWith<2, 2>(avx512, in, out, frames);
    else
        m_inChannels == 1 ? runWith<1, 1>(avx512, in, out, frames) : runWith<2, 1>(avx512, in, out, frames);
}
