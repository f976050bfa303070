// The second flanger's loop with feedback on a stereo output, built for the baseline processor
// (SSE2), for AVX2 (which also reads and shapes two frames per operation) and for AVX-512, and the
// choice among the builds and the loop without feedback (flanger2_kernels_open.cpp). Every build
// runs the operations of the plain loop (AmbrotFlangerDsp::run) on every value in the same order,
// so each channel's output is that loop's, to the bit.
#include "flanger2_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "finite_or_zero.h"

using namespace flanger2_kernels;

namespace {

// The shaper over the frames of `values` two at a time, each frame's pair of channels in a lane
// pair: to the bit what the two-lane form gives, and 0 for four lanes below the smallest normal
// magnitude as the shaper's slower path gives. Returns the frames shaped (the even count).
ZEPH_TARGET_AVX2 int ShapePairs(const PowerShaper& shaper, __m128d* values, int frames) {
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    const __m256d smallestNormal = _mm256_set1_pd(2.2250738585072014e-308);
    int j = 0;
    for (; j + 2 <= frames; j += 2) {
        double* pair = reinterpret_cast<double*>(values + j);
        const __m256d y = _mm256_loadu_pd(pair);
        const __m256d small = _mm256_cmp_pd(_mm256_and_pd(y, absMask), smallestNormal, _CMP_LT_OQ);
        _mm256_storeu_pd(pair, _mm256_movemask_pd(small) == 15 ? _mm256_setzero_pd() : shaper(y));
    }
    return j;
}

// DelayLine::readInterpolated on both lines for the frames of `delays` (each frame's pair of
// channels; the lines' write positions stand at write0 and write1 at the first frame and step back
// one slot a frame), two frames per operation: to the bit what the two-lane loop reads.
ZEPH_TARGET_AVX2 void ReadPairs(const float* buffer0, const float* buffer1, int length, int write0,
                                int write1, const __m128d* delays, __m128d* reads, int frames) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m128i lengths = _mm_set1_epi32(length), lastSlot = _mm_set1_epi32(length - 1);
    const __m128i ones = _mm_set1_epi32(1), twos = _mm_set1_epi32(2), zero = _mm_setzero_si128();
    // A four-float load from a slot below length - 3 stays inside the line.
    const __m128i lastFour = _mm_set1_epi32(length - 3);
    // Channel 1's lanes reach its own line from channel 0's, 64-bit offsets in floats (both lines
    // are float-aligned).
    const long long apart =
        static_cast<long long>((reinterpret_cast<intptr_t>(buffer1) - reinterpret_cast<intptr_t>(buffer0)) /
                               static_cast<intptr_t>(sizeof(float)));
    const __m256i lineOf = _mm256_set_epi64x(apart, 0, apart, 0);
    const int next0 = write0 == 0 ? length - 1 : write0 - 1, next1 = write1 == 0 ? length - 1 : write1 - 1;
    __m128i slot = _mm_setr_epi32(write0, write1, next0, next1);
    int j = 0;
    for (; j + 2 <= frames; j += 2) {
        const __m256d d = _mm256_loadu_pd(reinterpret_cast<const double*>(delays + j));
        const __m128i whole = _mm256_cvttpd_epi32(d);
        const __m256d f = _mm256_sub_pd(d, _mm256_cvtepi32_pd(whole));
        __m128i r = _mm_add_epi32(slot, whole);
        r = _mm_sub_epi32(r, _mm_and_si128(_mm_cmpgt_epi32(r, lastSlot), lengths));
        __m128i n = _mm_add_epi32(r, ones);
        n = _mm_sub_epi32(n, _mm_and_si128(_mm_cmpgt_epi32(n, lastSlot), lengths));
        // Where each line's second frame reads the slot just before the first frame's (the same
        // whole delay, no wrap), the three slots lie side by side: one load a line.
        const __m128i second = _mm_unpackhi_epi64(r, r);
        const __m128i adjacent =
            _mm_and_si128(_mm_cmpeq_epi32(r, _mm_add_epi32(second, ones)), _mm_cmpgt_epi32(lastFour, second));
        __m256d a, b;
        if ((_mm_movemask_ps(_mm_castsi128_ps(adjacent)) & 3) == 3) {
            const __m128 q0 = _mm_loadu_ps(buffer0 + _mm_extract_epi32(r, 2));
            const __m128 q1 = _mm_loadu_ps(buffer1 + _mm_extract_epi32(r, 3));
            const __m128 lo = _mm_unpacklo_ps(q0, q1), hi = _mm_unpackhi_ps(q0, q1);
            a = _mm256_cvtps_pd(_mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 0, 3, 2)));
            b = _mm256_cvtps_pd(_mm_shuffle_ps(hi, lo, _MM_SHUFFLE(3, 2, 1, 0)));
        } else {
            const __m256i ra = _mm256_add_epi64(_mm256_cvtepi32_epi64(r), lineOf);
            const __m256i rb = _mm256_add_epi64(_mm256_cvtepi32_epi64(n), lineOf);
            a = _mm256_cvtps_pd(_mm256_i64gather_ps(buffer0, ra, 4));
            b = _mm256_cvtps_pd(_mm256_i64gather_ps(buffer0, rb, 4));
        }
        const __m256d y = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(one, f), a), _mm256_mul_pd(f, b));
        _mm256_storeu_pd(reinterpret_cast<double*>(reads + j), y);
        slot = _mm_sub_epi32(slot, twos);
        slot = _mm_add_epi32(slot, _mm_and_si128(_mm_cmpgt_epi32(zero, slot), lengths));
    }
    // The last frame of an odd count.
    if (j < frames)
        reads[j] = ReadBoth(buffer0, buffer1, length, _mm_cvtsi128_si32(slot), _mm_extract_epi32(slot, 1),
                            delays[j]);
}

// The most frames of a chunk of the loop with feedback (its reads and shaped values wait on the
// stack).
constexpr int kChunkFrames = 64;

// The loop with feedback, in chunks whose every read lies further back than the chunk's first
// frame: a chunk's reads and shaped values are worked out first, apart from the low pass's
// recursion, which then runs on them alone with the line writes. Level: the build (baseline, AVX2
// or AVX-512); the wider ones read and shape two frames per operation.
template <LfoShape Shape, bool Shaped, SimdLevel Level> class FeedbackLoop {
public:
    ZEPH_SIMD_INLINE FeedbackLoop(FlangeChannels& channels, const BiquadState (&lowPass)[2],
                                  const AmbrotFlangerSettings& s, const PowerShaper& shaper, int chunk)
        : m_lanes(channels, lowPass, s), m_shaper(shaper), m_chunk(chunk), m_dry(_mm_set1_pd(s.dryGain)),
          m_wet(_mm_set1_pd(s.wetGain)), m_feedback(_mm_set1_pd(s.feedback)), m_b0(_mm_set1_pd(s.lowPass.b0)),
          m_b1(_mm_set1_pd(s.lowPass.b1)), m_b2(_mm_set1_pd(s.lowPass.b2)), m_a1(_mm_set1_pd(s.lowPass.a1)),
          m_a2(_mm_set1_pd(s.lowPass.a2)), m_x1(_mm_set_pd(lowPass[1].x1, lowPass[0].x1)),
          m_x2(_mm_set_pd(lowPass[1].x2, lowPass[0].x2)) {}

    ZEPH_SIMD_INLINE void run(const float* in, float* out, int frames) {
        // The chunk's reads and shaped values: an array of its own, so that the wide builds' read
        // and shaping calls take no address of the loop's state, which stays in registers.
        __m128d shaped[kChunkFrames];
        for (int done = 0; done < frames;) {
            const int n = frames - done < m_chunk ? frames - done : m_chunk;
            readChunk(n, shaped);
            runLowPass(in ? in + done * m_lanes.inCh : nullptr, out + 2 * done, n, shaped);
            done += n;
        }
    }

    void store(FlangeChannels& channels, BiquadState (&lowPass)[2], int frames) const {
        m_lanes.store(channels, lowPass, frames);
        StoreLanes(m_x1, lowPass[0].x1, lowPass[1].x1);
        StoreLanes(m_x2, lowPass[0].x2, lowPass[1].x2);
    }

private:
    // The chunk's reads, shaped: the LFOs step on and each line is read where the frame's write
    // position then stands.
    ZEPH_SIMD_INLINE void readChunk(int n, __m128d* shaped) {
        StereoLanes<Shape>& l = m_lanes;
        int read0 = l.write0, read1 = l.write1;
        for (int j = 0; j < n; ++j) {
            const __m128d d = l.sweep.nextDelays();
            if constexpr (Level != SimdLevel::Baseline) {
                shaped[j] = d; // read below, two frames at a time
                continue;
            }
            shaped[j] = ReadBoth(l.buffer0, l.buffer1, l.length, read0, read1, d);
            read0 = read0 == 0 ? l.length - 1 : read0 - 1;
            read1 = read1 == 0 ? l.length - 1 : read1 - 1;
        }
        if constexpr (Level != SimdLevel::Baseline)
            ReadPairs(l.buffer0, l.buffer1, l.length, l.write0, l.write1, shaped, shaped, n);
        if (!Shaped) return;
        int j = 0;
        if constexpr (Level != SimdLevel::Baseline) j = ShapePairs(m_shaper, shaped, n);
        for (; j < n; ++j) {
            // Silence: both reads below the smallest normal magnitude, which the shaper takes to 0
            // on its slower path.
            const __m128d small =
                _mm_cmplt_pd(_mm_and_pd(shaped[j], AbsMask()), _mm_set1_pd(kSmallestNormal));
            shaped[j] = _mm_movemask_pd(small) == 3 ? _mm_setzero_pd() : m_shaper(shaped[j]);
        }
    }

    // The low pass and the line writes, frame by frame, in one of two forms: the exact one, and one
    // that leaves the flush out of the product with the last output, which is the same to the bit
    // while no output of the chunk is flushed (the flush masks nothing) and one step shorter on the
    // recursion. The short form runs first unless the last chunk flushed; where it flushed, the
    // chunk runs again in the exact form from where it began, writing the same slots and frames
    // over.
    ZEPH_SIMD_INLINE void runLowPass(const float* chunkIn, float* chunkOut, int n, const __m128d* shaped) {
        StereoLanes<Shape>& l = m_lanes;
        if (m_flushing) {
            m_flushing = lowPass<true>(chunkIn, chunkOut, n, shaped);
            return;
        }
        const auto start = std::make_tuple(m_x1, m_x2, l.y1, l.y2, l.write0, l.write1);
        m_flushing = lowPass<false>(chunkIn, chunkOut, n, shaped);
        if (m_flushing) {
            std::tie(m_x1, m_x2, l.y1, l.y2, l.write0, l.write1) = start;
            lowPass<true>(chunkIn, chunkOut, n, shaped);
        }
    }

    // True when an output was flushed.
    template <bool Exact>
    ZEPH_SIMD_INLINE bool lowPass(const float* chunkIn, float* chunkOut, int n, const __m128d* shaped) {
        StereoLanes<Shape>& l = m_lanes;
        const __m128d absMask = AbsMask();
        const __m128d lowPassFlush = _mm_set1_pd(kLowPassFlush), lineFlush = _mm_set1_pd(kLineFlush);
        __m128d unflushed = l.y1, flushed = _mm_setzero_pd(), anyFlushed = _mm_setzero_pd();
        for (int j = 0; j < n; ++j) {
            const __m128d x = InputOf(chunkIn, j, l.inCh);
            const __m128d z = shaped[j];
            // ProcessBiquad, flushed below 1e-12. The exact form takes the product with the last
            // output of the value before its flush and then flushes it by the same mask, so that it
            // does not wait on the flush: it differs from a1 y1 only in the sign of a zero, which
            // leaves the sum as it is or (a zero sum) changes it only to the zero the flush gives
            // anyway.
            const __m128d a1y = _mm_mul_pd(m_a1, unflushed);
            const __m128d a1y1 = Exact ? _mm_andnot_pd(flushed, a1y) : a1y;
            unflushed =
                _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(m_b0, z), _mm_mul_pd(m_b1, m_x1)),
                                                 _mm_mul_pd(m_b2, m_x2)),
                                      a1y1),
                           _mm_mul_pd(m_a2, l.y2));
            flushed = _mm_cmplt_pd(_mm_and_pd(unflushed, absMask), lowPassFlush);
            anyFlushed = _mm_or_pd(anyFlushed, flushed);
            const __m128d filtered = _mm_andnot_pd(flushed, unflushed);
            m_x2 = m_x1;
            m_x1 = z;
            l.y2 = l.y1;
            l.y1 = filtered;

            __m128d v = _mm_add_pd(x, _mm_mul_pd(m_feedback, filtered));
            v = _mm_andnot_pd(_mm_cmplt_pd(_mm_and_pd(v, absMask), lineFlush), v);
            const __m128 written = _mm_cvtpd_ps(v);
            l.buffer0[l.write0] = _mm_cvtss_f32(written);
            l.buffer1[l.write1] = _mm_cvtss_f32(_mm_shuffle_ps(written, written, 1));
            l.stepWrites();
            StoreOutput(chunkOut, j, m_dry, x, m_wet, filtered);
        }
        return _mm_movemask_pd(anyFlushed) != 0;
    }

    StereoLanes<Shape> m_lanes;
    const PowerShaper& m_shaper;
    const int m_chunk;
    const __m128d m_dry, m_wet, m_feedback, m_b0, m_b1, m_b2, m_a1, m_a2;
    __m128d m_x1, m_x2;
    bool m_flushing = false; // an output of the last chunk was flushed
};

} // namespace

// The most frames of a chunk whose reads all lie before it (at least 1): the LFO's value lies
// within its peak, every read at least one frame back.
template <LfoShape Shape> int AmbrotFlangerDsp::shortestWholeRead() const {
    const FoldingLfo& lfo0 = m_channels.lfo(0);
    const FoldingLfo& lfo1 = m_channels.lfo(1);
    const double reach = std::max(std::fabs(lfo0.signedDepth), std::fabs(lfo1.signedDepth));
    const double nearest =
        m_settings.baseDelay - reach * (Shape == LfoShape::Sine ? kSinePolynomialPeak : 1.0) - 1e-6;
    return nearest >= kChunkFrames ? kChunkFrames : nearest >= 2.0 ? static_cast<int>(nearest) : 1;
}

template <LfoShape Shape> bool AmbrotFlangerDsp::openLoopRuns(const float* in, int frames) {
    // x + 0 y is x wherever y is finite, and the low pass's output is while its input and states
    // are: the lines (what a loop with feedback left in them), the block's input (the framework
    // zeroes other samples anyway) and the states finite.
    if (m_settings.feedback != 0.0 || shortestWholeRead<Shape>() < 4) return false;
    for (const BiquadState& st : m_lowPass)
        if (!std::isfinite(st.x1) || !std::isfinite(st.x2) || !std::isfinite(st.y1) || !std::isfinite(st.y2))
            return false;
    const int length = m_channels.line(0).length();
    return !HoldsNonFinite(m_channels.line(0).data(), length) &&
           !HoldsNonFinite(m_channels.line(1).data(), length) &&
           (!in || !HoldsNonFinite(in, static_cast<size_t>(frames) * m_channels.inChannels()));
}

template <LfoShape Shape, bool Shaped, SimdLevel Level>
ZEPH_SIMD_INLINE void AmbrotFlangerDsp::runStereo(const float* in, float* out, int frames) {
    FeedbackLoop<Shape, Shaped, Level> loop(m_channels, m_lowPass, m_settings, m_shaper,
                                            shortestWholeRead<Shape>());
    loop.run(in, out, frames);
    loop.store(m_channels, m_lowPass, frames);
}

template <LfoShape Shape, bool Shaped>
void AmbrotFlangerDsp::runStereoBaseline(const float* in, float* out, int frames) {
    runStereo<Shape, Shaped, SimdLevel::Baseline>(in, out, frames);
}

template <LfoShape Shape, bool Shaped>
ZEPH_TARGET_AVX2 void AmbrotFlangerDsp::runStereoAvx2(const float* in, float* out, int frames) {
    runStereo<Shape, Shaped, SimdLevel::Avx2>(in, out, frames);
}

template <LfoShape Shape, bool Shaped>
ZEPH_TARGET_AVX512 void AmbrotFlangerDsp::runStereoAvx512(const float* in, float* out, int frames) {
    if (!openLoopRuns<Shape>(in, frames)) {
        runStereo<Shape, Shaped, SimdLevel::Avx512>(in, out, frames);
        return;
    }
    RunOpenLoop<Shape, Shaped>(m_channels, m_lowPass, m_settings, m_shaper, m_wideShaper, in, out, frames);
}

template <LfoShape Shape, bool Shaped>
void AmbrotFlangerDsp::runStereoFor(const float* in, float* out, int frames) {
    if (m_simdLevel == SimdLevel::Avx512)
        runStereoAvx512<Shape, Shaped>(in, out, frames);
    else if (m_simdLevel == SimdLevel::Avx2)
        runStereoAvx2<Shape, Shaped>(in, out, frames);
    else
        runStereoBaseline<Shape, Shaped>(in, out, frames);
}

template void AmbrotFlangerDsp::runStereoFor<LfoShape::Sine, false>(const float*, float*, int);
template void AmbrotFlangerDsp::runStereoFor<LfoShape::Sine, true>(const float*, float*, int);
template void AmbrotFlangerDsp::runStereoFor<LfoShape::Triangle, false>(const float*, float*, int);
template void AmbrotFlangerDsp::runStereoFor<LfoShape::Triangle, true>(const float*, float*, int);
