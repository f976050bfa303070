#include "flanger2_dsp.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "cpu_features.h"
#include "denormal.h"

namespace {

constexpr double kLineFlush = 1e-9;
constexpr double kLowPassFlush = 1e-12;

// The shaper over the frames of `values` two at a time, each frame's pair of channels in a lane
// pair: to the bit what the two-lane form gives, and 0 for four lanes below the smallest normal
// magnitude as the shaper's slower path gives. Returns the frames shaped (the even count).
__attribute__((target("avx2"))) int ShapePairs(const PowerShaper& shaper, __m128d* values, int frames) {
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

// DelayLine::readInterpolated on both lines at the frame's delays `d`, the lines' write positions
// standing at read0 and read1.
inline __m128d ReadBoth(const float* buffer0, const float* buffer1, int length, int read0, int read1,
                        __m128d d) {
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

// DelayLine::readInterpolated on both lines for the frames of `delays` (each frame's pair of
// channels; the lines' write positions stand at write0 and write1 at the first frame and step back
// one slot a frame), two frames per operation: to the bit what the two-lane loop reads.
__attribute__((target("avx2"))) void ReadPairs(const float* buffer0, const float* buffer1, int length,
                                               int write0, int write1, const __m128d* delays, __m128d* reads,
                                               int frames) {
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

// Both channels' LFOs in the two lanes: FoldingLfo::step and value on each, and the frame's read
// delays as FlangeReadDelay gives them.
template <LfoShape Shape> class SweepLanes {
public:
    SweepLanes(const FoldingLfo& lfo0, const FoldingLfo& lfo1, const FlangeSweep& sweep)
        : m_position(_mm_set_pd(lfo1.position, lfo0.position)),
          m_signedDepth(_mm_set_pd(lfo1.signedDepth, lfo0.signedDepth)), m_falling{lfo0.falling,
                                                                                   lfo1.falling},
          m_base(_mm_set1_pd(sweep.baseDelay)), m_increment(_mm_set1_pd(sweep.lfoIncrement)) {}

    inline __attribute__((always_inline)) __m128d nextDelays() {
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
        double lanes[2];
        _mm_storeu_pd(lanes, m_position);
        lfo0.position = lanes[0];
        lfo1.position = lanes[1];
        _mm_storeu_pd(lanes, m_signedDepth);
        lfo0.signedDepth = lanes[0];
        lfo1.signedDepth = lanes[1];
        lfo0.falling = m_falling[0];
        lfo1.falling = m_falling[1];
    }

private:
    __m128d m_position, m_signedDepth;
    bool m_falling[2];
    __m128d m_base, m_increment;
};

// True when none of the `count` samples is infinite or NaN.
inline bool AllFinite(const float* samples, int count) {
    uint32_t nonFinite = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        nonFinite |= (bits & 0x7F800000u) == 0x7F800000u;
    }
    return nonFinite == 0;
}

// The slot `frames` (at most the line's length) frames after `slot` on a line written backwards.
inline int Back(int slot, int frames, int length) {
    const int to = slot - frames;
    return to < 0 ? to + length : to;
}

// Frame j of an interleaved input of `channels` (nullptr: silence), in both lanes.
inline __m128d InputOf(const float* in, int j, int channels) {
    if (!in) return _mm_setzero_pd();
    if (channels == 1) return _mm_set1_pd(in[j]);
    // The frame's two floats as one 64-bit load (the buffer is only float-aligned).
    double pair;
    std::memcpy(&pair, in + 2 * j, sizeof pair);
    return _mm_cvtps_pd(_mm_castpd_ps(_mm_set_sd(pair)));
}

} // namespace

bool AmbrotFlangerDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    if (!m_channels.prepare(sampleRateHz, inChannels, outChannels)) return false;
    reset();
    limitForm(m_widestForm);
    return true;
}

void AmbrotFlangerDsp::reset() {
    m_channels.reset();
    m_lowPass[0] = m_lowPass[1] = BiquadState{};
    m_tail.arm(0);
}

void AmbrotFlangerDsp::configure(const AmbrotFlangerSettings& settings) {
    m_settings = settings;
    m_channels.configure(m_settings);
    if (m_shaper.exponent() != m_settings.shapeExponent) {
        m_shaper.setExponent(m_settings.shapeExponent);
        m_wideShaper.setExponent(m_settings.shapeExponent);
    }
}

void AmbrotFlangerDsp::setOutChannels(int outChannels) {
    if (m_channels.setOutChannels(outChannels, m_settings)) m_lowPass[1] = m_lowPass[0];
}

template <LfoShape Shape, bool Shaped>
void AmbrotFlangerDsp::run(const float* in, float* out, int frames, int c) {
    // The channels are independent, so each runs through the whole block on its own line, LFO
    // and low pass.
    const AmbrotFlangerSettings& s = m_settings;
    const double dry = s.dryGain, wet = s.wetGain, feedback = s.feedback;
    const BiquadSection lowPass = s.lowPass;
    const PowerShaper& shaper = m_shaper;
    const int inCh = m_channels.inChannels(), outCh = m_channels.outChannels();
    const int inOffset = inCh == 1 ? 0 : c;
    DelayLine& line = m_channels.line(c);
    FoldingLfo lfo = m_channels.lfo(c);
    BiquadState state = m_lowPass[c];
    for (int i = 0; i < frames; ++i) {
        const double x = in ? in[i * inCh + inOffset] : 0.0;
        const double y = line.readInterpolated(FlangeReadDelay<Shape>(lfo, s));
        // sign(y) |y|^e; the exponent 1 passes y as it is.
        const double z = Shaped ? shaper(y) : y;
        const double filtered = ProcessBiquad(lowPass, state, z, kLowPassFlush);
        line.write(static_cast<float>(FlushBelow(x + feedback * filtered, kLineFlush)));
        line.advance();
        out[i * outCh + c] = static_cast<float>(dry * x + wet * filtered);
    }
    m_channels.lfo(c) = lfo;
    m_lowPass[c] = state;
}

// The most frames of a chunk of the stereo loop (its reads and shaped values wait on the stack).
constexpr int kChunkFrames = 64;

template <LfoShape Shape> int AmbrotFlangerDsp::shortestWholeRead() const {
    // The LFO's value lies within its peak, every read at least one frame back.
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
    FlangeChannels& channels = m_channels;
    const int length = channels.line(0).length();
    return AllFinite(channels.line(0).data(), length) && AllFinite(channels.line(1).data(), length) &&
           (!in || AllFinite(in, frames * channels.inChannels()));
}

// The stereo loop without feedback, for AVX-512: the line takes the input alone, flushed, so its
// reads need not wait on the low pass. Four frames at a time are read, shaped and summed into the
// low pass's terms (b0 z + b1 x1 + b2 x2), and their line writes made, two steps ahead of the
// recursion, which the steps between it and them do not wait on; the same operations on every
// value as runStereo, so the same output to the bit. The reads of four frames come before their
// writes: every read lies at least four frames back.
template <LfoShape Shape, bool Shaped>
FLANGER2_TARGET_AVX512 void AmbrotFlangerDsp::runStereoOpen(const float* in, float* out, int frames) {
    const AmbrotFlangerSettings& s = m_settings;
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    const __m128d dry = _mm_set1_pd(s.dryGain), wet = _mm_set1_pd(s.wetGain);
    const __m128d b0 = _mm_set1_pd(s.lowPass.b0), b1 = _mm_set1_pd(s.lowPass.b1),
                  b2 = _mm_set1_pd(s.lowPass.b2);
    const __m128d a1 = _mm_set1_pd(s.lowPass.a1), a2 = _mm_set1_pd(s.lowPass.a2);
    const __m128d lowPassFlush = _mm_set1_pd(kLowPassFlush), lineFlush = _mm_set1_pd(kLineFlush);
    const __m128d smallestNormal = _mm_set1_pd(2.2250738585072014e-308);
    const __m512d one8 = _mm512_set1_pd(1.0);
    const __m512d b08 = _mm512_set1_pd(s.lowPass.b0), b18 = _mm512_set1_pd(s.lowPass.b1),
                  b28 = _mm512_set1_pd(s.lowPass.b2);
    const __m512i absMask8 = _mm512_set1_epi64(0x7FFFFFFFFFFFFFFFll);
    const __m512d smallestNormal8 = _mm512_set1_pd(2.2250738585072014e-308);
    const __m512d lineFlush8 = _mm512_set1_pd(kLineFlush);
    const __m512d dry8 = _mm512_set1_pd(s.dryGain), wet8 = _mm512_set1_pd(s.wetGain);
    // Frame j of a step reads slot r - j and the one after it, channel 0 from the first load and
    // channel 1 from the second (indices 8 on).
    const __m256i firstSlots = _mm256_setr_epi32(3, 11, 2, 10, 1, 9, 0, 8);
    const __m256i nextSlots = _mm256_setr_epi32(4, 12, 3, 11, 2, 10, 1, 9);
    const PowerShaper& shaper = m_shaper;
    const EightLaneShaper& wideShaper = m_wideShaper;
    const int inCh = m_channels.inChannels();

    FoldingLfo& lfo0 = m_channels.lfo(0);
    FoldingLfo& lfo1 = m_channels.lfo(1);
    SweepLanes<Shape> sweep(lfo0, lfo1, s);
    const BiquadState& st0 = m_lowPass[0];
    const BiquadState& st1 = m_lowPass[1];
    // The last four frames' shaped reads, the latest in lanes 6 and 7.
    __m512d last = _mm512_insertf64x4(_mm512_setzero_pd(), _mm256_setr_pd(st0.x2, st1.x2, st0.x1, st1.x1), 1);
    __m128d y1 = _mm_set_pd(st1.y1, st0.y1), y2 = _mm_set_pd(st1.y2, st0.y2);
    DelayLine& line0 = m_channels.line(0);
    DelayLine& line1 = m_channels.line(1);
    float* buffer0 = line0.data();
    float* buffer1 = line1.data();
    const int length = line0.length();
    int write0 = line0.writePosition(), write1 = line1.writePosition();
    // The low pass's terms of the frames read ahead, by frame modulo 8.
    constexpr int kRing = 8;
    alignas(64) __m128d terms[kRing];

    // The line writes of frame `f`, the input flushed.
    const auto writeFrame = [&](int f) __attribute__((always_inline, target("avx512f,avx512vl"))) {
        const __m128d x = InputOf(in, f, inCh);
        const __m128 written =
            _mm_cvtpd_ps(_mm_andnot_pd(_mm_cmplt_pd(_mm_and_pd(x, absMask), lineFlush), x));
        buffer0[write0] = _mm_cvtss_f32(written);
        buffer1[write1] = _mm_cvtss_f32(_mm_shuffle_ps(written, written, 1));
        write0 = write0 == 0 ? length - 1 : write0 - 1;
        write1 = write1 == 0 ? length - 1 : write1 - 1;
    };
    // Frames f to f + 3 read, then written; the reads come back.
    const auto readFour = [&](int f) __attribute__((always_inline, target("avx512f,avx512vl"))) {
        __m128d delays[4];
        for (__m128d& d : delays)
            d = sweep.nextDelays();
        // Put together in registers (a load of the four would wait for their stores).
        const __m512 lanes = _mm512_insertf32x4(
            _mm512_insertf32x4(_mm512_insertf32x4(_mm512_zextps128_ps512(_mm_castpd_ps(delays[0])),
                                                  _mm_castpd_ps(delays[1]), 1),
                               _mm_castpd_ps(delays[2]), 2),
            _mm_castpd_ps(delays[3]), 3);
        const __m512d d = _mm512_castps_pd(lanes);
        const __m256i whole = _mm512_cvttpd_epi32(d);
        const __m128i first = _mm256_castsi256_si128(whole);
        int r0 = write0 + _mm_cvtsi128_si32(first), r1 = write1 + _mm_extract_epi32(first, 1);
        if (r0 >= length) r0 -= length;
        if (r1 >= length) r1 -= length;
        const bool sameWhole = _mm256_cmpeq_epi32_mask(whole, _mm256_permute4x64_epi64(whole, 0)) == 0xFF;
        __m512d y;
        if (sameWhole && r0 >= 3 && r1 >= 3 && r0 <= length - 2 && r1 <= length - 2) {
            // Each line's five slots side by side.
            const __m512d fraction = _mm512_sub_pd(d, _mm512_cvtepi32_pd(whole));
            const __m256 q0 = _mm256_maskz_loadu_ps(0x1F, buffer0 + r0 - 3);
            const __m256 q1 = _mm256_maskz_loadu_ps(0x1F, buffer1 + r1 - 3);
            const __m512d a = _mm512_cvtps_pd(_mm256_permutex2var_ps(q0, firstSlots, q1));
            const __m512d b = _mm512_cvtps_pd(_mm256_permutex2var_ps(q0, nextSlots, q1));
            y = _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(one8, fraction), a), _mm512_mul_pd(fraction, b));
        } else {
            alignas(64) __m128d reads[4];
            for (int k = 0; k < 4; ++k)
                reads[k] = ReadBoth(buffer0, buffer1, length, Back(write0, k, length),
                                    Back(write1, k, length), delays[k]);
            y = _mm512_load_pd(reinterpret_cast<const double*>(reads));
        }
        if (write0 >= 3 && write1 >= 3 && (!in || inCh == 2)) {
            // The four frames' writes of each line side by side, the latest first.
            const __m512d x = in ? _mm512_cvtps_pd(_mm256_loadu_ps(in + 2 * f)) : _mm512_setzero_pd();
            const __m512d magnitude = _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(x), absMask8));
            const __m256 written = _mm512_cvtpd_ps(_mm512_mask_mov_pd(
                x, _mm512_cmp_pd_mask(magnitude, lineFlush8, _CMP_LT_OQ), _mm512_setzero_pd()));
            const __m256 byLine = _mm256_permutexvar_ps(_mm256_setr_epi32(6, 4, 2, 0, 7, 5, 3, 1), written);
            _mm_storeu_ps(buffer0 + write0 - 3, _mm256_castps256_ps128(byLine));
            _mm_storeu_ps(buffer1 + write1 - 3, _mm256_extractf32x4_ps(byLine, 1));
            write0 = Back(write0, 4, length);
            write1 = Back(write1, 4, length);
        } else {
            for (int k = 0; k < 4; ++k)
                writeFrame(f + k);
        }
        return y;
    };
    // The reads of frames f to f + 3 shaped and summed into the low pass's terms.
    const auto shapeFour = [&](int f, __m512d y) __attribute__((always_inline, target("avx512f,avx512vl"))) {
        // Silence: every read below the smallest normal magnitude, which the shaper takes to 0 on
        // its slower path.
        if (Shaped) {
            const __m512d magnitude = _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(y), absMask8));
            y = _mm512_cmp_pd_mask(magnitude, smallestNormal8, _CMP_LT_OQ) == 0xFF ? _mm512_setzero_pd()
                                                                                   : wideShaper(shaper, y);
        }
        const __m512i zs = _mm512_castpd_si512(y), lastZs = _mm512_castpd_si512(last);
        const __m512d z1 = _mm512_castsi512_pd(_mm512_alignr_epi64(zs, lastZs, 6));
        const __m512d z2 = _mm512_castsi512_pd(_mm512_alignr_epi64(zs, lastZs, 4));
        _mm512_store_pd(reinterpret_cast<double*>(terms + (f & (kRing - 1))),
                        _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(b08, y), _mm512_mul_pd(b18, z1)),
                                      _mm512_mul_pd(b28, z2)));
        last = y;
    };
    // One frame read, shaped and summed, then written.
    const auto readOne = [&](int f) __attribute__((always_inline, target("avx512f,avx512vl"))) {
        __m128d z = ReadBoth(buffer0, buffer1, length, write0, write1, sweep.nextDelays());
        if (Shaped) {
            const __m128d small = _mm_cmplt_pd(_mm_and_pd(z, absMask), smallestNormal);
            z = _mm_movemask_pd(small) == 3 ? _mm_setzero_pd() : shaper(z);
        }
        const __m128d x1 = _mm_castps_pd(_mm512_maskz_extractf32x4_ps(0xF, _mm512_castpd_ps(last), 3));
        const __m128d x2 = _mm_castps_pd(_mm512_maskz_extractf32x4_ps(0xF, _mm512_castpd_ps(last), 2));
        terms[f & (kRing - 1)] =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, z), _mm_mul_pd(b1, x1)), _mm_mul_pd(b2, x2));
        last = _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(_mm512_zextpd128_pd512(z)),
                                                       _mm512_castpd_si512(last), 2));
        writeFrame(f);
    };
    // The low pass on `count` frames from f, in the exact form or in the one without the flush in
    // the product with the last output (runStereo); true when an output was flushed.
    const auto lowPass = [&](int f, auto frameCount, auto exactForm)
        __attribute__((always_inline, target("avx512f,avx512vl"))) {
        constexpr bool exact = decltype(exactForm)::value;
        constexpr int count = decltype(frameCount)::value;
        __m128d unflushed = y1, flushed = _mm_setzero_pd(), anyFlushed = _mm_setzero_pd();
        __m128d filtered[count];
        for (int k = 0; k < count; ++k) {
            const __m128d a1y = _mm_mul_pd(a1, unflushed);
            const __m128d a1y1 = exact ? _mm_andnot_pd(flushed, a1y) : a1y;
            unflushed = _mm_add_pd(_mm_add_pd(terms[(f + k) & (kRing - 1)], a1y1), _mm_mul_pd(a2, y2));
            flushed = _mm_cmplt_pd(_mm_and_pd(unflushed, absMask), lowPassFlush);
            anyFlushed = _mm_or_pd(anyFlushed, flushed);
            filtered[k] = _mm_andnot_pd(flushed, unflushed);
            y2 = y1;
            y1 = filtered[k];
        }
        if constexpr (count == 4) {
            if (!in || inCh == 2) {
                const __m512d x = in ? _mm512_cvtps_pd(_mm256_loadu_ps(in + 2 * f)) : _mm512_setzero_pd();
                const __m512 lanes = _mm512_insertf32x4(
                    _mm512_insertf32x4(_mm512_insertf32x4(_mm512_zextps128_ps512(_mm_castpd_ps(filtered[0])),
                                                          _mm_castpd_ps(filtered[1]), 1),
                                       _mm_castpd_ps(filtered[2]), 2),
                    _mm_castpd_ps(filtered[3]), 3);
                const __m512d o =
                    _mm512_add_pd(_mm512_mul_pd(dry8, x), _mm512_mul_pd(wet8, _mm512_castps_pd(lanes)));
                _mm256_storeu_ps(out + 2 * f, _mm512_cvtpd_ps(o));
                return _mm_movemask_pd(anyFlushed) != 0;
            }
        }
        for (int k = 0; k < count; ++k) {
            const __m128d x = InputOf(in, f + k, inCh);
            const __m128 o = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(dry, x), _mm_mul_pd(wet, filtered[k])));
            const double pair = _mm_cvtsd_f64(_mm_castps_pd(o));
            std::memcpy(out + 2 * (f + k), &pair, sizeof pair);
        }
        return _mm_movemask_pd(anyFlushed) != 0;
    };
    bool flushing = false; // an output of the last step was flushed
    const auto lowPassFour = [&](int f) __attribute__((always_inline, target("avx512f,avx512vl"))) {
        if (flushing) {
            flushing = lowPass(f, std::integral_constant<int, 4>{}, std::true_type{});
        } else {
            const __m128d start1 = y1, start2 = y2;
            flushing = lowPass(f, std::integral_constant<int, 4>{}, std::false_type{});
            if (flushing) {
                y1 = start1;
                y2 = start2;
                lowPass(f, std::integral_constant<int, 4>{}, std::true_type{});
            }
        }
    };

    // A software pipeline of three stages, each step's reads two steps ahead of its low pass and
    // its shaping one step ahead, so that the three interleave and none waits on the one before.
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
        lowPass(f, std::integral_constant<int, 1>{}, std::true_type{});
    }

    sweep.store(lfo0, lfo1);
    double lanes[8];
    _mm512_storeu_pd(lanes, last);
    m_lowPass[0].x2 = lanes[4];
    m_lowPass[1].x2 = lanes[5];
    m_lowPass[0].x1 = lanes[6];
    m_lowPass[1].x1 = lanes[7];
    _mm_storeu_pd(lanes, y1);
    m_lowPass[0].y1 = lanes[0];
    m_lowPass[1].y1 = lanes[1];
    _mm_storeu_pd(lanes, y2);
    m_lowPass[0].y2 = lanes[0];
    m_lowPass[1].y2 = lanes[1];
    for (int left = frames; left > 0; left -= length) {
        line0.advance(left < length ? left : length);
        line1.advance(left < length ? left : length);
    }
}

template <LfoShape Shape, bool Shaped, int Form>
inline __attribute__((always_inline)) void AmbrotFlangerDsp::runStereo(const float* in, float* out,
                                                                       int frames) {
    // Both channels at once, one per lane: the same operations in the same order as run, so each
    // channel's output is the same to the bit. A chunk of frames whose every read lies further
    // back than the chunk's first frame has its reads and shaped values worked out first, apart
    // from the low pass's recursion, which then runs on them alone with the line writes.
    const AmbrotFlangerSettings& s = m_settings;
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    const __m128d dry = _mm_set1_pd(s.dryGain), wet = _mm_set1_pd(s.wetGain),
                  feedback = _mm_set1_pd(s.feedback);
    const __m128d b0 = _mm_set1_pd(s.lowPass.b0), b1 = _mm_set1_pd(s.lowPass.b1),
                  b2 = _mm_set1_pd(s.lowPass.b2);
    const __m128d a1 = _mm_set1_pd(s.lowPass.a1), a2 = _mm_set1_pd(s.lowPass.a2);
    const __m128d lowPassFlush = _mm_set1_pd(kLowPassFlush), lineFlush = _mm_set1_pd(kLineFlush);
    const __m128d smallestNormal = _mm_set1_pd(2.2250738585072014e-308);
    const PowerShaper& shaper = m_shaper;
    const int inCh = m_channels.inChannels();

    FoldingLfo& lfo0 = m_channels.lfo(0);
    FoldingLfo& lfo1 = m_channels.lfo(1);
    // The shortest whole read delay any frame of this block can have: the LFO's value lies within
    // its peak, every read at least one frame back. A chunk no longer than it reads only frames
    // written before the chunk.
    const int chunk = shortestWholeRead<Shape>();

    SweepLanes<Shape> sweep(lfo0, lfo1, s);
    const BiquadState& st0 = m_lowPass[0];
    const BiquadState& st1 = m_lowPass[1];
    __m128d x1 = _mm_set_pd(st1.x1, st0.x1), x2 = _mm_set_pd(st1.x2, st0.x2);
    __m128d y1 = _mm_set_pd(st1.y1, st0.y1), y2 = _mm_set_pd(st1.y2, st0.y2);
    DelayLine& line0 = m_channels.line(0);
    DelayLine& line1 = m_channels.line(1);
    float* buffer0 = line0.data();
    float* buffer1 = line1.data();
    const int length = line0.length();
    int write0 = line0.writePosition(), write1 = line1.writePosition();
    __m128d shaped[kChunkFrames];
    bool flushing = false; // an output of the last chunk was flushed

    for (int done = 0; done < frames;) {
        const int n = frames - done < chunk ? frames - done : chunk;
        // The chunk's reads, shaped: the LFOs step on and each line is read where the frame's write
        // position then stands.
        int read0 = write0, read1 = write1;
        for (int j = 0; j < n; ++j) {
            const __m128d d = sweep.nextDelays();
            if constexpr (Form != kFormBaseline) {
                shaped[j] = d; // read below, two frames at a time
                continue;
            }

            shaped[j] = ReadBoth(buffer0, buffer1, length, read0, read1, d);
            read0 = read0 == 0 ? length - 1 : read0 - 1;
            read1 = read1 == 0 ? length - 1 : read1 - 1;
        }

        if constexpr (Form != kFormBaseline)
            ReadPairs(buffer0, buffer1, length, write0, write1, shaped, shaped, n);
        if (Shaped) {
            int j = 0;
            if constexpr (Form != kFormBaseline) j = ShapePairs(shaper, shaped, n);
            for (; j < n; ++j) {
                // Silence: both reads below the smallest normal magnitude, which the shaper takes
                // to 0 on its slower path.
                const __m128d small = _mm_cmplt_pd(_mm_and_pd(shaped[j], absMask), smallestNormal);
                shaped[j] = _mm_movemask_pd(small) == 3 ? _mm_setzero_pd() : shaper(shaped[j]);
            }
        }

        // The low pass and the line writes, frame by frame, in one of two forms: the exact one,
        // and one that leaves the flush out of the product with the last output, which is the
        // same to the bit while no output of the chunk is flushed (the flush masks nothing) and
        // one step shorter on the recursion. The short form runs first unless the last chunk
        // flushed; where it flushed, the chunk runs again in the exact form from where it began,
        // writing the same slots and frames over.
        const float* chunkIn = in ? in + done * inCh : nullptr;
        float* chunkOut = out + 2 * done;
        const auto lowPass = [&](auto exactForm) __attribute__((always_inline)) {
            constexpr bool exact = decltype(exactForm)::value;
            __m128d unflushed = y1, flushed = _mm_setzero_pd(), anyFlushed = _mm_setzero_pd();
            for (int j = 0; j < n; ++j) {
                __m128d x;
                if (!chunkIn)
                    x = _mm_setzero_pd();
                else if (inCh == 1)
                    x = _mm_set1_pd(chunkIn[j]);
                else {
                    // The frame's two floats as one 64-bit load (the buffer is only float-aligned).
                    double pair;
                    std::memcpy(&pair, chunkIn + 2 * j, sizeof pair);
                    x = _mm_cvtps_pd(_mm_castpd_ps(_mm_set_sd(pair)));
                }
                const __m128d z = shaped[j];

                // ProcessBiquad, flushed below 1e-12. The exact form takes the product with the
                // last output of the value before its flush and then flushes it by the same mask,
                // so that it does not wait on the flush: it differs from a1 y1 only in the sign of
                // a zero, which leaves the sum as it is or (a zero sum) changes it only to the zero
                // the flush gives anyway.
                const __m128d a1y = _mm_mul_pd(a1, unflushed);
                const __m128d a1y1 = exact ? _mm_andnot_pd(flushed, a1y) : a1y;
                unflushed =
                    _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, z), _mm_mul_pd(b1, x1)),
                                                     _mm_mul_pd(b2, x2)),
                                          a1y1),
                               _mm_mul_pd(a2, y2));
                flushed = _mm_cmplt_pd(_mm_and_pd(unflushed, absMask), lowPassFlush);
                anyFlushed = _mm_or_pd(anyFlushed, flushed);
                const __m128d filtered = _mm_andnot_pd(flushed, unflushed);
                x2 = x1;
                x1 = z;
                y2 = y1;
                y1 = filtered;

                __m128d v = _mm_add_pd(x, _mm_mul_pd(feedback, filtered));
                v = _mm_andnot_pd(_mm_cmplt_pd(_mm_and_pd(v, absMask), lineFlush), v);
                const __m128 written = _mm_cvtpd_ps(v);
                buffer0[write0] = _mm_cvtss_f32(written);
                buffer1[write1] = _mm_cvtss_f32(_mm_shuffle_ps(written, written, 1));
                write0 = write0 == 0 ? length - 1 : write0 - 1;
                write1 = write1 == 0 ? length - 1 : write1 - 1;

                const __m128 o = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(dry, x), _mm_mul_pd(wet, filtered)));
                const double pair = _mm_cvtsd_f64(_mm_castps_pd(o));
                std::memcpy(chunkOut + 2 * j, &pair, sizeof pair);
            }
            return _mm_movemask_pd(anyFlushed) != 0;
        };
        if (flushing) {
            flushing = lowPass(std::true_type{});
        } else {
            const auto start = std::make_tuple(x1, x2, y1, y2, write0, write1);
            flushing = lowPass(std::false_type{});
            if (flushing) {
                std::tie(x1, x2, y1, y2, write0, write1) = start;
                lowPass(std::true_type{});
            }
        }
        done += n;
    }

    sweep.store(lfo0, lfo1);
    double lanes[2];
    const __m128d* states[4] = {&x1, &x2, &y1, &y2};
    double* fields[4][2] = {{&m_lowPass[0].x1, &m_lowPass[1].x1},
                            {&m_lowPass[0].x2, &m_lowPass[1].x2},
                            {&m_lowPass[0].y1, &m_lowPass[1].y1},
                            {&m_lowPass[0].y2, &m_lowPass[1].y2}};
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_pd(lanes, *states[k]);
        *fields[k][0] = lanes[0];
        *fields[k][1] = lanes[1];
    }
    for (int left = frames; left > 0; left -= length) {
        line0.advance(left < length ? left : length);
        line1.advance(left < length ? left : length);
    }
}

// The stereo loop as built for the baseline processor and for one with AVX2, which also shapes
// two frames per operation; both run the same operations on every value, so which of them runs
// does not change the output.
template <LfoShape Shape, bool Shaped>
void AmbrotFlangerDsp::runStereoBaseline(const float* in, float* out, int frames) {
    runStereo<Shape, Shaped, kFormBaseline>(in, out, frames);
}

template <LfoShape Shape, bool Shaped>
__attribute__((target("avx2"))) void AmbrotFlangerDsp::runStereoAvx2(const float* in, float* out,
                                                                     int frames) {
    runStereo<Shape, Shaped, kFormAvx2>(in, out, frames);
}

template <LfoShape Shape, bool Shaped>
FLANGER2_TARGET_AVX512 void AmbrotFlangerDsp::runStereoAvx512(const float* in, float* out, int frames) {
    if (openLoopRuns<Shape>(in, frames))
        runStereoOpen<Shape, Shaped>(in, out, frames);
    else
        runStereo<Shape, Shaped, kFormAvx512>(in, out, frames);
}

template <LfoShape Shape, bool Shaped>
void AmbrotFlangerDsp::runStereoFor(const float* in, float* out, int frames) {
    if (m_form == kFormAvx512)
        runStereoAvx512<Shape, Shaped>(in, out, frames);
    else if (m_form == kFormAvx2)
        runStereoAvx2<Shape, Shaped>(in, out, frames);
    else
        runStereoBaseline<Shape, Shaped>(in, out, frames);
}

void AmbrotFlangerDsp::limitForm(int widest) {
    m_widestForm = widest;
    m_form = widest >= kFormAvx512 && CpuHasAvx512() ? kFormAvx512
             : widest >= kFormAvx2 && CpuHasAvx2()   ? kFormAvx2
                                                     : kFormBaseline;
}

template <LfoShape Shape> void AmbrotFlangerDsp::runShape(const float* in, float* out, int frames) {
    const bool shaped = m_settings.shapeExponent != 1.0;
    if (m_channels.outChannels() == 2)
        shaped ? runStereoFor<Shape, true>(in, out, frames) : runStereoFor<Shape, false>(in, out, frames);
    else
        shaped ? run<Shape, true>(in, out, frames, 0) : run<Shape, false>(in, out, frames, 0);
}

void AmbrotFlangerDsp::process(const float* in, float* out, int frames) {
    if (m_settings.shape == LfoShape::Sine)
        runShape<LfoShape::Sine>(in, out, frames);
    else
        runShape<LfoShape::Triangle>(in, out, frames);
}
