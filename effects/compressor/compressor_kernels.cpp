// The compressor's frame loop, built for the baseline processor and for AVX-512, whose more
// registers hold every state of the recursions; the same operations, so the same output and state
// to the bit.
#include "compressor_dsp.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "channel_map.h"
#include "simd/target.h"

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
ZEPH_SIMD_INLINE void Rises(const float* in, int count, double* rise) {
    for (int k = 0; k < count; ++k) {
        float top = 0.0f;
        for (int ch = 0; ch < OutChannels; ++ch) {
            const float a = std::fabs(in[InChannels * k + InputChannelOf(ch, InChannels)]);
            top = a > top ? a : top;
        }
        rise[k] = 0.3 * static_cast<double>(top);
    }
}

// The frame loop of one block. The two recursions, the detector's and the gain's, each take a few
// dependent operations per frame; the detector runs one chunk ahead of the gain in the same loop,
// so the processor works on both at once, and the static gains of each chunk (no recursion: a
// loop it overlaps and vectorises) lie between them.
//
// The recursions' states are flushed to zero below kFlush at the end of each chunk of frames
// rather than every frame, so that no flush lies on their way from frame to frame. No state comes
// near the denormal range within a chunk: the fastest decay, the envelope's 0.95 per frame, takes
// a state from 1e-12 to no less than 1e-18 in one. A state below 1e-12 adds below 1e-12 of full
// scale to the next frames' levels, where the static gain is 1 up to its knee (above 1e-5 at the
// least), and so does not show in the output; after silence the states still end at exact zeros,
// and stay there.
template <int InChannels, int OutChannels> class FrameLoop {
public:
    // The state a block starts from.
    struct Start {
        double envelope, coeff, gPrev, gs;
        bool attack;
        BiquadState smoother;
    };

    ZEPH_SIMD_INLINE FrameLoop(const CompressorSettings& s, const Start& start, float* line0, float* line1,
                               int length, int position, SimdLevel gainsSimd)
        : m_curve(s.curve), m_gainsSimd(gainsSimd), m_loLevel(s.loLevel), m_attackStep(-s.attackStep),
          m_releaseStep(s.releaseStep), m_line0(line0), m_line1(line1), m_length(length), m_p(position),
          m_attack(start.attack), m_gPrev(start.gPrev), m_b0(LaneOf(s.smoother.b0)),
          m_b1(LaneOf(s.smoother.b1)), m_b2(LaneOf(s.smoother.b2)), m_a1(LaneOf(s.smoother.a1)),
          m_a2(LaneOf(s.smoother.a2)), m_e(LaneOf(start.envelope)), m_x1(LaneOf(start.smoother.x1)),
          m_x2(LaneOf(start.smoother.x2)), m_y1(LaneOf(start.smoother.y1)), m_y2(LaneOf(start.smoother.y2)),
          m_cA(LaneOf(s.attackCoeff)), m_cR(LaneOf(s.releaseCoeff)), m_restA(LaneOf(1.0 - s.attackCoeff)),
          m_restR(LaneOf(1.0 - s.releaseCoeff)), m_c(LaneOf(start.coeff)), m_rest(LaneOf(1.0 - start.coeff)),
          m_gs(LaneOf(start.gs)), m_factor(LaneOf(s.outFactor)) {
        m_e95 = _mm_mul_sd(Lane95(), m_e);
        m_e65 = _mm_mul_sd(Lane65(), m_e);
    }

    ZEPH_SIMD_INLINE void run(const float* in, float* out, int frames) {
        // The chunk's detector inputs, levels and static gains: arrays of their own, so that the
        // states above never have their address taken and stay in registers.
        double rise[kChunk], level[kChunk], gain[kChunk];
        int ahead = frames < kChunk ? frames : kChunk;
        rises(in, 0, ahead, rise);
        Lane loudest = _mm_setzero_pd();
        for (int k = 0; k < ahead; ++k) {
            const Lane y = detect(rise[k]);
            _mm_store_sd(level + k, y);
            loudest = _mm_max_sd(y, loudest);
        }
        flushDetector();
        gains(ahead, ValueOf(loudest), level, gain);
        for (int done = 0; done < frames;) {
            const int n = ahead; // this chunk's gains are ready
            const int left = frames - done - n;
            const int next = left < kChunk ? left : kChunk; // at most n: only the last chunk is short
            rises(in, done + n, next, rise);
            loudest = _mm_setzero_pd();
            int k = 0;
            for (; k < next; ++k) {
                const Lane y = detect(rise[k]);
                apply(in, out, done + k, gain + k);
                _mm_store_sd(level + k, y);
                loudest = _mm_max_sd(y, loudest);
            }
            for (; k < n; ++k)
                apply(in, out, done + k, gain + k);
            flushDetector();
            flushed(m_gs);
            if (next > 0) gains(next, ValueOf(loudest), level, gain);
            done += n;
            ahead = next;
        }
    }

    // The state the block leaves, the lines' write position and the smallest smoothed gain.
    Start end() const {
        return {ValueOf(m_e), ValueOf(m_c),
                m_gPrev,      ValueOf(m_gs),
                m_attack,     BiquadState{ValueOf(m_x1), ValueOf(m_x2), ValueOf(m_y1), ValueOf(m_y2)}};
    }
    int position() const { return m_p; }
    double minimum() const { return ValueOf(m_minimum); }

private:
    // The envelope's update 0.95 e + 0.3 (max(|x|, e) - e) is max(0.95 e, 0.65 e + 0.3 |x|) (e is
    // never negative): from e to e two products, a sum and a maximum.
    static ZEPH_SIMD_INLINE Lane Lane95() { return LaneOf(0.95); }
    static ZEPH_SIMD_INLINE Lane Lane65() { return LaneOf(0.65); }

    static ZEPH_SIMD_INLINE void flushed(Lane& x) {
        const Lane absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffll));
        x = _mm_and_pd(KeepMask(x, absMask, LaneOf(kFlush)), x);
    }
    ZEPH_SIMD_INLINE void flushDetector() {
        flushed(m_e);
        m_e95 = _mm_mul_sd(Lane95(), m_e);
        m_e65 = _mm_mul_sd(Lane65(), m_e);
        flushed(m_x1);
        flushed(m_x2);
        flushed(m_y1);
        flushed(m_y2);
    }

    // A frame of a chunk: the linked peak detector's step on the frame's rise, and its
    // smoother's: the level.
    ZEPH_SIMD_INLINE Lane detect(const double& rise) {
        const Lane v = _mm_max_sd(_mm_add_sd(m_e65, _mm_load_sd(&rise)), m_e95);
        m_e = v;
        m_e95 = _mm_mul_sd(Lane95(), v);
        m_e65 = _mm_mul_sd(Lane65(), v);
        // ProcessBiquad's sum with a1 y1 last, for a short recursion from frame to frame.
        const Lane y = _mm_add_sd(_mm_add_sd(_mm_add_sd(_mm_mul_sd(m_b0, m_e), _mm_mul_sd(m_b1, m_x1)),
                                             _mm_add_sd(_mm_mul_sd(m_b2, m_x2), _mm_mul_sd(m_a2, m_y2))),
                                  _mm_mul_sd(m_a1, m_y1));
        m_x2 = m_x1;
        m_x1 = m_e;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

    // Frame `frame`'s step of the gain on its static gain g: attack or release by the static
    // gain's change, the smoothed gain (1 - c) g + c gs, and the look-ahead lines.
    ZEPH_SIMD_INLINE void apply(const float* in, float* out, int frame, const double* g) {
        const double d = *g - m_gPrev;
        m_gPrev = *g;
        if (m_attack) {
            if (d > m_releaseStep) {
                m_c = m_cR;
                m_rest = m_restR;
                m_attack = false;
            }
        } else if (d < m_attackStep) {
            m_c = m_cA;
            m_rest = m_restA;
            m_attack = true;
        }
        m_gs = _mm_add_sd(_mm_mul_sd(m_rest, _mm_load_sd(g)), _mm_mul_sd(m_c, m_gs));
        m_minimum = _mm_min_sd(m_gs, m_minimum);
        const double gk = ValueOf(_mm_mul_sd(m_gs, m_factor));
        const float x0 = in ? in[InChannels * frame] : 0.0f;
        const float d0 = m_line0[m_p];
        m_line0[m_p] = x0;
        out[OutChannels * frame] = static_cast<float>(d0 * gk);
        if (OutChannels == 2) {
            const float xr = in ? in[InChannels * frame + InputChannelOf(1, InChannels)] : 0.0f;
            const float d1 = m_line1[m_p];
            m_line1[m_p] = xr;
            out[OutChannels * frame + 1] = static_cast<float>(d1 * gk);
        }
        m_p = m_p == 0 ? m_length - 1 : m_p - 1;
    }

    // The detector's input of the `count` frames from `first`.
    ZEPH_SIMD_INLINE void rises(const float* in, int first, int count, double* rise) {
        if (in) {
            Rises<InChannels, OutChannels>(in + InChannels * first, count, rise);
        } else {
            for (int k = 0; k < count; ++k)
                rise[k] = 0.0;
        }
    }

    // The static gains of a chunk's levels; below the knee (a level of zero or below included)
    // the gain is 1, and a chunk that stays there needs no logarithm.
    ZEPH_SIMD_INLINE void gains(int count, double loudest, const double* level, double* gain) {
        if (loudest > m_loLevel) {
            compressor::StaticGains(m_gainsSimd, m_curve, m_loLevel, level, gain, count);
        } else {
            for (int k = 0; k < count; ++k)
                gain[k] = 1.0;
        }
    }

    const CompressorCurve& m_curve; // the settings' own: no address of this loop's state is taken
    const SimdLevel m_gainsSimd;    // the widest build of the static gains it may run
    const double m_loLevel, m_attackStep, m_releaseStep;
    float* const m_line0;
    float* const m_line1;
    const int m_length;
    int m_p;
    bool m_attack;
    double m_gPrev;
    const Lane m_b0, m_b1, m_b2, m_a1, m_a2;
    Lane m_e, m_e95, m_e65, m_x1, m_x2, m_y1, m_y2;
    // The gain's smoothing coefficient c and 1 - c, by the attack/release flag.
    const Lane m_cA, m_cR, m_restA, m_restR;
    Lane m_c, m_rest, m_gs;
    Lane m_minimum = LaneOf(1.0);
    const Lane m_factor;
};

} // namespace

template <int InChannels, int OutChannels>
ZEPH_SIMD_INLINE void CompressorDsp::runFrames(const float* in, float* out, int frames) {
    using Loop = FrameLoop<InChannels, OutChannels>;
    const int length = m_lines[0].length();
    Loop loop(m_settings, typename Loop::Start{m_envelope, m_coeff, m_gPrev, m_gs, m_attack, m_smoother},
              m_lines[0].data(), m_lines[1].data(), length, m_lines[0].writePosition(), m_widestSimd);
    loop.run(in, out, frames);
    const typename Loop::Start end = loop.end();
    m_envelope = end.envelope;
    m_coeff = end.coeff;
    m_gPrev = end.gPrev;
    m_gs = end.gs;
    m_attack = end.attack;
    m_smoother = end.smoother;
    const int moved = m_lines[0].writePosition() - loop.position();
    m_lines[0].advance(moved < 0 ? moved + length : moved);
    m_lines[1].advance(moved < 0 ? moved + length : moved);
    m_leastGain = std::min(m_leastGain, loop.minimum());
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

#define COMPRESSOR_RUN_WITH(InChannels, OutChannels)                                                         \
    template void CompressorDsp::runWith<InChannels, OutChannels>(bool, const float*, float*, int);
COMPRESSOR_RUN_WITH(1, 1)
COMPRESSOR_RUN_WITH(1, 2)
COMPRESSOR_RUN_WITH(2, 1)
COMPRESSOR_RUN_WITH(2, 2)
#undef COMPRESSOR_RUN_WITH
