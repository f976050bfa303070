// What the second flanger's stereo loops share (flanger2_kernels.cpp, flanger2_kernels_open.cpp):
// both channels side by side in the two lanes of an SSE2 register, their LFOs, the reads of both
// lines and the state the loops carry from frame to frame. Inlined into every build that uses it.
#pragma once

#include <emmintrin.h>
#include <immintrin.h>

#include <cstring>

#include "flanger2_dsp.h"
#include "simd/target.h"

namespace flanger2_kernels {

constexpr double kLineFlush = AmbrotFlangerDsp::kLineFlush;
constexpr double kLowPassFlush = AmbrotFlangerDsp::kLowPassFlush;

// DelayLine::readInterpolated on both lines at the frame's delays `d`, the lines' write positions
// standing at read0 and read1.
ZEPH_SIMD_INLINE __m128d ReadBoth(const float* buffer0, const float* buffer1, int length, int read0,
                                  int read1, __m128d d) {
    const __m128i whole = _mm_cvttpd_epi32(d);
    const __m128d f = _mm_sub_pd(d, _mm_cvtepi32_pd(whole));
    int r0 = read0 + _mm_cvtsi128_si32(whole), r1 = read1 + _mm_cvtsi128_si32(_mm_srli_si128(whole, 4));
    if (r0 >= length) r0 -= length;
    if (r1 >= length) r1 -= length;
    const int n0 = r0 + 1 >= length ? r0 + 1 - length : r0 + 1;
    const int n1 = r1 + 1 >= length ? r1 + 1 - length : r1 + 1;
    const __m128d a = _mm_cvtps_pd(_mm_setr_ps(buffer0[r0], buffer1[r1], 0.0f, 0.0f));
    const __m128d b = _mm_cvtps_pd(_mm_setr_ps(buffer0[n0], buffer1[n1], 0.0f, 0.0f));
    return _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_set1_pd(1.0), f), a), _mm_mul_pd(f, b));
}

// Lane 0 of v to `first`, lane 1 to `second`.
inline void StoreLanes(__m128d v, double& first, double& second) {
    double lanes[2];
    _mm_storeu_pd(lanes, v);
    first = lanes[0];
    second = lanes[1];
}

// Both channels' LFOs in the two lanes: FoldingLfo::step and value on each, and the frame's read
// delays as FlangeReadDelay gives them.
template <LfoShape Shape> class SweepLanes {
public:
    SweepLanes(const FoldingLfo& lfo0, const FoldingLfo& lfo1, const FlangeSweep& sweep)
        : m_position(_mm_set_pd(lfo1.position, lfo0.position)),
          m_signedDepth(_mm_set_pd(lfo1.signedDepth, lfo0.signedDepth)), m_falling{lfo0.falling,
                                                                                   lfo1.falling},
          m_base(_mm_set1_pd(sweep.baseDelay)), m_increment(_mm_set1_pd(sweep.lfoIncrement)) {}

    ZEPH_SIMD_INLINE __m128d nextDelays() {
        constexpr LfoFold fold = FoldOf(Shape);
        const __m128d one = _mm_set1_pd(1.0);
        m_position = _mm_add_pd(m_position, m_increment);
        const __m128d folds = _mm_cmpge_pd(m_position, _mm_set1_pd(fold.limit));
        if (const int folded = _mm_movemask_pd(folds)) {
            const __m128d signMask =
                _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(0x8000000000000000ull)));
            m_position = _mm_sub_pd(m_position, _mm_and_pd(folds, _mm_set1_pd(fold.span)));
            m_signedDepth = _mm_xor_pd(m_signedDepth, _mm_and_pd(folds, signMask));
            if (folded & 1) m_falling[0] = !m_falling[0];
            if (folded & 2) m_falling[1] = !m_falling[1];
        }
        __m128d value = m_position;
        if (Shape == LfoShape::Sine) {
            const __m128d p2 = _mm_mul_pd(m_position, m_position);
            const __m128d t = _mm_add_pd(_mm_sub_pd(one, _mm_mul_pd(p2, _mm_set1_pd(1.0 / 6.0))),
                                         _mm_mul_pd(_mm_mul_pd(p2, p2), _mm_set1_pd(1.0 / 120.0)));
            value = _mm_mul_pd(m_position, t);
        }
        return _mm_max_pd(_mm_add_pd(m_base, _mm_mul_pd(m_signedDepth, value)), one);
    }

    void store(FoldingLfo& lfo0, FoldingLfo& lfo1) const {
        StoreLanes(m_position, lfo0.position, lfo1.position);
        StoreLanes(m_signedDepth, lfo0.signedDepth, lfo1.signedDepth);
        lfo0.falling = m_falling[0];
        lfo1.falling = m_falling[1];
    }

private:
    __m128d m_position, m_signedDepth;
    bool m_falling[2];
    __m128d m_base, m_increment;
};

// The slot `frames` (at most the line's length) frames after `slot` on a line written backwards.
ZEPH_SIMD_INLINE int Back(int slot, int frames, int length) {
    const int to = slot - frames;
    return to < 0 ? to + length : to;
}

// Frame j of an interleaved input of `channels` (nullptr: silence), in both lanes.
ZEPH_SIMD_INLINE __m128d InputOf(const float* in, int j, int channels) {
    if (!in) return _mm_setzero_pd();
    if (channels == 1) return _mm_set1_pd(in[j]);
    // The frame's two floats as one 64-bit load (the buffer is only float-aligned).
    double pair;
    std::memcpy(&pair, in + 2 * j, sizeof pair);
    return _mm_cvtps_pd(_mm_castpd_ps(_mm_set_sd(pair)));
}

// Sign bits off, for magnitudes in the lanes.
ZEPH_SIMD_INLINE __m128d AbsMask() {
    return _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
}
constexpr double kSmallestNormal = 2.2250738585072014e-308;

// The state both loops share: the two LFOs in their lanes, the lines' buffers and write
// positions, the low pass's output history and the gains.
template <LfoShape Shape> struct StereoLanes {
    StereoLanes(FlangeChannels& channels, const BiquadState (&lowPass)[2], const AmbrotFlangerSettings& s)
        : sweep(channels.lfo(0), channels.lfo(1), s), buffer0(channels.line(0).data()),
          buffer1(channels.line(1).data()), length(channels.line(0).length()),
          write0(channels.line(0).writePosition()), write1(channels.line(1).writePosition()),
          y1(_mm_set_pd(lowPass[1].y1, lowPass[0].y1)), y2(_mm_set_pd(lowPass[1].y2, lowPass[0].y2)),
          inCh(channels.inChannels()) {}

    SweepLanes<Shape> sweep;
    float* buffer0;
    float* buffer1;
    int length;
    int write0, write1;
    __m128d y1, y2;
    int inCh;

    // Both write positions one slot on.
    ZEPH_SIMD_INLINE void stepWrites() {
        write0 = write0 == 0 ? length - 1 : write0 - 1;
        write1 = write1 == 0 ? length - 1 : write1 - 1;
    }
    // The LFOs and the output history back, the lines moved on by `frames`.
    void store(FlangeChannels& channels, BiquadState (&lowPass)[2], int frames) const {
        sweep.store(channels.lfo(0), channels.lfo(1));
        StoreLanes(y1, lowPass[0].y1, lowPass[1].y1);
        StoreLanes(y2, lowPass[0].y2, lowPass[1].y2);
        for (int left = frames; left > 0; left -= length) {
            channels.line(0).advance(left < length ? left : length);
            channels.line(1).advance(left < length ? left : length);
        }
    }
};

// Frame `f`'s output, dry x + wet filtered, as two floats.
ZEPH_SIMD_INLINE void StoreOutput(float* out, int f, __m128d dry, __m128d x, __m128d wet, __m128d filtered) {
    const __m128 o = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(dry, x), _mm_mul_pd(wet, filtered)));
    const double pair = _mm_cvtsd_f64(_mm_castps_pd(o));
    std::memcpy(out + 2 * f, &pair, sizeof pair);
}

// The loop without feedback, for AVX-512 (flanger2_kernels_open.cpp), on a block of stereo
// output; the state back in `channels` and `lowPass` after it.
template <LfoShape Shape, bool Shaped>
ZEPH_TARGET_AVX512 void RunOpenLoop(FlangeChannels& channels, BiquadState (&lowPass)[2],
                                    const AmbrotFlangerSettings& s, const PowerShaper& shaper,
                                    const EightLaneShaper& wideShaper, const float* in, float* out,
                                    int frames);

} // namespace flanger2_kernels
