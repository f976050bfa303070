// The second flanger's stereo loop without feedback, for AVX-512 (flanger2_kernels.h).
#include "flanger2_kernels.h"

namespace flanger2_kernels {
namespace {

// The loop without feedback, for AVX-512: the line takes the input alone, flushed, so its reads
// need not wait on the low pass. Four frames at a time are read, shaped and summed into the low
// pass's terms (b0 z + b1 x1 + b2 x2), and their line writes made, two steps ahead of the
// recursion, which the steps between it and them do not wait on; the same operations on every
// value as the loop with feedback, so the same output to the bit. The reads of four frames come
// before their writes: every read lies at least four frames back.
template <LfoShape Shape, bool Shaped> class OpenLoop {
public:
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE OpenLoop(FlangeChannels& channels, const BiquadState (&lowPass)[2],
                                                 const AmbrotFlangerSettings& s, const PowerShaper& shaper,
                                                 const EightLaneShaper& wideShaper, const float* in,
                                                 float* out)
        : m_lanes(channels, lowPass, s), m_shaper(shaper), m_wideShaper(wideShaper), m_in(in), m_out(out),
          m_dry(_mm_set1_pd(s.dryGain)), m_wet(_mm_set1_pd(s.wetGain)), m_b0(_mm_set1_pd(s.lowPass.b0)),
          m_b1(_mm_set1_pd(s.lowPass.b1)), m_b2(_mm_set1_pd(s.lowPass.b2)), m_a1(_mm_set1_pd(s.lowPass.a1)),
          m_a2(_mm_set1_pd(s.lowPass.a2)), m_b08(_mm512_set1_pd(s.lowPass.b0)),
          m_b18(_mm512_set1_pd(s.lowPass.b1)), m_b28(_mm512_set1_pd(s.lowPass.b2)),
          m_dry8(_mm512_set1_pd(s.dryGain)), m_wet8(_mm512_set1_pd(s.wetGain)),
          m_last(_mm512_insertf64x4(
              _mm512_setzero_pd(), _mm256_setr_pd(lowPass[0].x2, lowPass[1].x2, lowPass[0].x1, lowPass[1].x1),
              1)) {}

    // A software pipeline of three stages, each step's reads two steps ahead of its low pass and
    // its shaping one step ahead, so that the three interleave and none waits on the one before.
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void run(int frames) {
        const int steps = frames / 4;
        __m512d reads = _mm512_setzero_pd();
        if (steps > 0) reads = readFour(0);
        for (int step = -1; step < steps; ++step) {
            const __m512d next = step + 2 < steps ? readFour(4 * (step + 2)) : reads;
            if (step + 1 < steps) shapeFour(4 * (step + 1), reads);
            reads = next;
            if (step >= 0) lowPassFour(4 * step);
        }
        for (int f = 4 * steps; f < frames; ++f) {
            readOne(f);
            lowPass<1, true>(f);
        }
    }

    ZEPH_TARGET_AVX512 void store(FlangeChannels& channels, BiquadState (&lowPass)[2], int frames) const {
        m_lanes.store(channels, lowPass, frames);
        double lanes[8];
        _mm512_storeu_pd(lanes, m_last);
        lowPass[0].x2 = lanes[4];
        lowPass[1].x2 = lanes[5];
        lowPass[0].x1 = lanes[6];
        lowPass[1].x1 = lanes[7];
    }

private:
    // The line writes of frame `f`, the input flushed.
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void writeFrame(int f) {
        StereoLanes<Shape>& l = m_lanes;
        const __m128d x = InputOf(m_in, f, l.inCh);
        const __m128 written =
            _mm_cvtpd_ps(_mm_andnot_pd(_mm_cmplt_pd(_mm_and_pd(x, AbsMask()), _mm_set1_pd(kLineFlush)), x));
        l.buffer0[l.write0] = _mm_cvtss_f32(written);
        l.buffer1[l.write1] = _mm_cvtss_f32(_mm_shuffle_ps(written, written, 1));
        l.stepWrites();
    }

    // Frames f to f + 3 read at the LFOs' next four delays.
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE __m512d readFourAt(const __m128d (&delays)[4]) {
        StereoLanes<Shape>& l = m_lanes;
        // Put together in registers (a load of the four would wait for their stores).
        const __m512 lanes = _mm512_insertf32x4(
            _mm512_insertf32x4(_mm512_insertf32x4(_mm512_zextps128_ps512(_mm_castpd_ps(delays[0])),
                                                  _mm_castpd_ps(delays[1]), 1),
                               _mm_castpd_ps(delays[2]), 2),
            _mm_castpd_ps(delays[3]), 3);
        const __m512d d = _mm512_castps_pd(lanes);
        const __m256i whole = _mm512_cvttpd_epi32(d);
        const __m128i first = _mm256_castsi256_si128(whole);
        int r0 = l.write0 + _mm_cvtsi128_si32(first), r1 = l.write1 + _mm_extract_epi32(first, 1);
        if (r0 >= l.length) r0 -= l.length;
        if (r1 >= l.length) r1 -= l.length;
        const bool sameWhole = _mm256_cmpeq_epi32_mask(whole, _mm256_permute4x64_epi64(whole, 0)) == 0xFF;
        if (sameWhole && r0 >= 3 && r1 >= 3 && r0 <= l.length - 2 && r1 <= l.length - 2) {
            // Each line's five slots side by side. Frame j of a step reads slot r - j and the one
            // after it, channel 0 from the first load and channel 1 from the second (indices 8 on).
            const __m256i firstSlots = _mm256_setr_epi32(3, 11, 2, 10, 1, 9, 0, 8);
            const __m256i nextSlots = _mm256_setr_epi32(4, 12, 3, 11, 2, 10, 1, 9);
            const __m512d fraction = _mm512_sub_pd(d, _mm512_cvtepi32_pd(whole));
            const __m256 q0 = _mm256_maskz_loadu_ps(0x1F, l.buffer0 + r0 - 3);
            const __m256 q1 = _mm256_maskz_loadu_ps(0x1F, l.buffer1 + r1 - 3);
            const __m512d a = _mm512_cvtps_pd(_mm256_permutex2var_ps(q0, firstSlots, q1));
            const __m512d b = _mm512_cvtps_pd(_mm256_permutex2var_ps(q0, nextSlots, q1));
            return _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(_mm512_set1_pd(1.0), fraction), a),
                                 _mm512_mul_pd(fraction, b));
        }
        alignas(64) __m128d reads[4];
        for (int k = 0; k < 4; ++k)
            reads[k] = ReadBoth(l.buffer0, l.buffer1, l.length, Back(l.write0, k, l.length),
                                Back(l.write1, k, l.length), delays[k]);
        return _mm512_load_pd(reinterpret_cast<const double*>(reads));
    }

    // Frames f to f + 3 read, then written; the reads come back.
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE __m512d readFour(int f) {
        StereoLanes<Shape>& l = m_lanes;
        __m128d delays[4];
        for (__m128d& d : delays)
            d = l.sweep.nextDelays();
        const __m512d y = readFourAt(delays);
        if (l.write0 >= 3 && l.write1 >= 3 && (!m_in || l.inCh == 2)) {
            // The four frames' writes of each line side by side, the latest first.
            const __m512d x = m_in ? _mm512_cvtps_pd(_mm256_loadu_ps(m_in + 2 * f)) : _mm512_setzero_pd();
            const __m512d magnitude = _mm512_castsi512_pd(
                _mm512_and_si512(_mm512_castpd_si512(x), _mm512_set1_epi64(0x7FFFFFFFFFFFFFFFll)));
            const __m256 written = _mm512_cvtpd_ps(
                _mm512_mask_mov_pd(x, _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(kLineFlush), _CMP_LT_OQ),
                                   _mm512_setzero_pd()));
            const __m256 byLine = _mm256_permutexvar_ps(_mm256_setr_epi32(6, 4, 2, 0, 7, 5, 3, 1), written);
            _mm_storeu_ps(l.buffer0 + l.write0 - 3, _mm256_castps256_ps128(byLine));
            _mm_storeu_ps(l.buffer1 + l.write1 - 3, _mm256_extractf32x4_ps(byLine, 1));
            l.write0 = Back(l.write0, 4, l.length);
            l.write1 = Back(l.write1, 4, l.length);
        } else {
            for (int k = 0; k < 4; ++k)
                writeFrame(f + k);
        }
        return y;
    }

    // The reads of frames f to f + 3 shaped and summed into the low pass's terms.
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void shapeFour(int f, __m512d y) {
        // Silence: every read below the smallest normal magnitude, which the shaper takes to 0 on
        // its slower path.
        if (Shaped) {
            const __m512d magnitude = _mm512_castsi512_pd(
                _mm512_and_si512(_mm512_castpd_si512(y), _mm512_set1_epi64(0x7FFFFFFFFFFFFFFFll)));
            y = _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(kSmallestNormal), _CMP_LT_OQ) == 0xFF
                    ? _mm512_setzero_pd()
                    : m_wideShaper(m_shaper, y);
        }
        const __m512i zs = _mm512_castpd_si512(y), lastZs = _mm512_castpd_si512(m_last);
        const __m512d z1 = _mm512_castsi512_pd(_mm512_alignr_epi64(zs, lastZs, 6));
        const __m512d z2 = _mm512_castsi512_pd(_mm512_alignr_epi64(zs, lastZs, 4));
        _mm512_store_pd(reinterpret_cast<double*>(m_terms + (f & (kRing - 1))),
                        _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(m_b08, y), _mm512_mul_pd(m_b18, z1)),
                                      _mm512_mul_pd(m_b28, z2)));
        m_last = y;
    }

    // One frame read, shaped and summed, then written.
    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void readOne(int f) {
        StereoLanes<Shape>& l = m_lanes;
        __m128d z = ReadBoth(l.buffer0, l.buffer1, l.length, l.write0, l.write1, l.sweep.nextDelays());
        if (Shaped) {
            const __m128d small = _mm_cmplt_pd(_mm_and_pd(z, AbsMask()), _mm_set1_pd(kSmallestNormal));
            z = _mm_movemask_pd(small) == 3 ? _mm_setzero_pd() : m_shaper(z);
        }
        const __m128d x1 = _mm_castps_pd(_mm512_maskz_extractf32x4_ps(0xF, _mm512_castpd_ps(m_last), 3));
        const __m128d x2 = _mm_castps_pd(_mm512_maskz_extractf32x4_ps(0xF, _mm512_castpd_ps(m_last), 2));
        m_terms[f & (kRing - 1)] =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(m_b0, z), _mm_mul_pd(m_b1, x1)), _mm_mul_pd(m_b2, x2));
        m_last = _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(_mm512_zextpd128_pd512(z)),
                                                         _mm512_castpd_si512(m_last), 2));
        writeFrame(f);
    }

    // The low pass on Count frames from f, in the exact form or in the one without the flush in the
    // product with the last output (FeedbackLoop::lowPass); true when an output was flushed.
    template <int Count, bool Exact> ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE bool lowPass(int f) {
        StereoLanes<Shape>& l = m_lanes;
        const __m128d absMask = AbsMask(), lowPassFlush = _mm_set1_pd(kLowPassFlush);
        __m128d unflushed = l.y1, flushed = _mm_setzero_pd(), anyFlushed = _mm_setzero_pd();
        __m128d filtered[Count];
        for (int k = 0; k < Count; ++k) {
            const __m128d a1y = _mm_mul_pd(m_a1, unflushed);
            const __m128d a1y1 = Exact ? _mm_andnot_pd(flushed, a1y) : a1y;
            unflushed = _mm_add_pd(_mm_add_pd(m_terms[(f + k) & (kRing - 1)], a1y1), _mm_mul_pd(m_a2, l.y2));
            flushed = _mm_cmplt_pd(_mm_and_pd(unflushed, absMask), lowPassFlush);
            anyFlushed = _mm_or_pd(anyFlushed, flushed);
            filtered[k] = _mm_andnot_pd(flushed, unflushed);
            l.y2 = l.y1;
            l.y1 = filtered[k];
        }
        if constexpr (Count == 4) {
            if (!m_in || l.inCh == 2) {
                const __m512d x = m_in ? _mm512_cvtps_pd(_mm256_loadu_ps(m_in + 2 * f)) : _mm512_setzero_pd();
                const __m512 lanes = _mm512_insertf32x4(
                    _mm512_insertf32x4(_mm512_insertf32x4(_mm512_zextps128_ps512(_mm_castpd_ps(filtered[0])),
                                                          _mm_castpd_ps(filtered[1]), 1),
                                       _mm_castpd_ps(filtered[2]), 2),
                    _mm_castpd_ps(filtered[3]), 3);
                const __m512d o =
                    _mm512_add_pd(_mm512_mul_pd(m_dry8, x), _mm512_mul_pd(m_wet8, _mm512_castps_pd(lanes)));
                _mm256_storeu_ps(m_out + 2 * f, _mm512_cvtpd_ps(o));
                return _mm_movemask_pd(anyFlushed) != 0;
            }
        }
        for (int k = 0; k < Count; ++k)
            StoreOutput(m_out, f + k, m_dry, InputOf(m_in, f + k, l.inCh), m_wet, filtered[k]);
        return _mm_movemask_pd(anyFlushed) != 0;
    }

    ZEPH_TARGET_AVX512 ZEPH_SIMD_INLINE void lowPassFour(int f) {
        StereoLanes<Shape>& l = m_lanes;
        if (m_flushing) {
            m_flushing = lowPass<4, true>(f);
            return;
        }
        const __m128d start1 = l.y1, start2 = l.y2;
        m_flushing = lowPass<4, false>(f);
        if (m_flushing) {
            l.y1 = start1;
            l.y2 = start2;
            lowPass<4, true>(f);
        }
    }

    // The low pass's terms of the frames read ahead, by frame modulo 8.
    static constexpr int kRing = 8;

    StereoLanes<Shape> m_lanes;
    const PowerShaper& m_shaper;
    const EightLaneShaper& m_wideShaper;
    const float* const m_in;
    float* const m_out;
    const __m128d m_dry, m_wet, m_b0, m_b1, m_b2, m_a1, m_a2;
    const __m512d m_b08, m_b18, m_b28, m_dry8, m_wet8;
    // The last four frames' shaped reads, the latest in lanes 6 and 7.
    __m512d m_last;
    alignas(64) __m128d m_terms[kRing];
    bool m_flushing = false; // an output of the last step was flushed
};

} // namespace

template <LfoShape Shape, bool Shaped>
ZEPH_TARGET_AVX512 void RunOpenLoop(FlangeChannels& channels, BiquadState (&lowPass)[2],
                                    const AmbrotFlangerSettings& s, const PowerShaper& shaper,
                                    const EightLaneShaper& wideShaper, const float* in, float* out,
                                    int frames) {
    OpenLoop<Shape, Shaped> loop(channels, lowPass, s, shaper, wideShaper, in, out);
    loop.run(frames);
    loop.store(channels, lowPass, frames);
}

#define FLANGER2_OPEN_LOOP(Shape, Shaped)                                                                    \
    template void RunOpenLoop<Shape, Shaped>(FlangeChannels&, BiquadState(&)[2],                             \
                                             const AmbrotFlangerSettings&, const PowerShaper&,               \
                                             const EightLaneShaper&, const float*, float*, int);
FLANGER2_OPEN_LOOP(LfoShape::Sine, false)
FLANGER2_OPEN_LOOP(LfoShape::Sine, true)
FLANGER2_OPEN_LOOP(LfoShape::Triangle, false)
FLANGER2_OPEN_LOOP(LfoShape::Triangle, true)
#undef FLANGER2_OPEN_LOOP

} // namespace flanger2_kernels
