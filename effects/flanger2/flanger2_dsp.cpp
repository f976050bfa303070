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

} // namespace

bool AmbrotFlangerDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    if (!m_channels.prepare(sampleRateHz, inChannels, outChannels)) return false;
    m_lowPass[0] = m_lowPass[1] = BiquadState{};
    m_tail.arm(0);
    setWide(true);
    return true;
}

void AmbrotFlangerDsp::configure(const AmbrotFlangerSettings& settings) {
    m_settings = settings;
    m_channels.configure(m_settings);
    if (m_shaper.exponent() != m_settings.shapeExponent) m_shaper.setExponent(m_settings.shapeExponent);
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

template <LfoShape Shape, bool Shaped, bool Wide>
inline __attribute__((always_inline)) void AmbrotFlangerDsp::runStereo(const float* in, float* out,
                                                                       int frames) {
    // Both channels at once, one per lane: the same operations in the same order as run, so each
    // channel's output is the same to the bit. A chunk of frames whose every read lies further
    // back than the chunk's first frame has its reads and shaped values worked out first, apart
    // from the low pass's recursion, which then runs on them alone with the line writes.
    const AmbrotFlangerSettings& s = m_settings;
    constexpr LfoFold fold = FoldOf(Shape);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    const __m128d signMask = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(0x8000000000000000ull)));
    const __m128d dry = _mm_set1_pd(s.dryGain), wet = _mm_set1_pd(s.wetGain),
                  feedback = _mm_set1_pd(s.feedback);
    const __m128d b0 = _mm_set1_pd(s.lowPass.b0), b1 = _mm_set1_pd(s.lowPass.b1),
                  b2 = _mm_set1_pd(s.lowPass.b2);
    const __m128d a1 = _mm_set1_pd(s.lowPass.a1), a2 = _mm_set1_pd(s.lowPass.a2);
    const __m128d lowPassFlush = _mm_set1_pd(kLowPassFlush), lineFlush = _mm_set1_pd(kLineFlush);
    const __m128d base = _mm_set1_pd(s.baseDelay), increment = _mm_set1_pd(s.lfoIncrement);
    const __m128d limit = _mm_set1_pd(fold.limit), span = _mm_set1_pd(fold.span);
    const __m128d smallestNormal = _mm_set1_pd(2.2250738585072014e-308);
    const PowerShaper& shaper = m_shaper;
    const int inCh = m_channels.inChannels();

    FoldingLfo& lfo0 = m_channels.lfo(0);
    FoldingLfo& lfo1 = m_channels.lfo(1);
    // The shortest whole read delay any frame of this block can have: the LFO's value lies within
    // its peak, every read at least one frame back. A chunk no longer than it reads only frames
    // written before the chunk.
    const double reach = std::max(std::fabs(lfo0.signedDepth), std::fabs(lfo1.signedDepth));
    const double nearest = s.baseDelay - reach * (Shape == LfoShape::Sine ? kSinePolynomialPeak : 1.0) - 1e-6;
    const int chunk = nearest >= kChunkFrames ? kChunkFrames : nearest >= 2.0 ? static_cast<int>(nearest) : 1;

    __m128d position = _mm_set_pd(lfo1.position, lfo0.position);
    __m128d signedDepth = _mm_set_pd(lfo1.signedDepth, lfo0.signedDepth);
    bool falling0 = lfo0.falling, falling1 = lfo1.falling;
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
            // The LFOs (FoldingLfo::step and value).
            position = _mm_add_pd(position, increment);
            const __m128d folds = _mm_cmpge_pd(position, limit);
            if (const int folded = _mm_movemask_pd(folds)) {
                position = _mm_sub_pd(position, _mm_and_pd(folds, span));
                signedDepth = _mm_xor_pd(signedDepth, _mm_and_pd(folds, signMask));
                if (folded & 1) falling0 = !falling0;
                if (folded & 2) falling1 = !falling1;
            }
            __m128d value = position;
            if (Shape == LfoShape::Sine) {
                const __m128d p2 = _mm_mul_pd(position, position);
                const __m128d t = _mm_add_pd(_mm_sub_pd(one, _mm_mul_pd(p2, _mm_set1_pd(1.0 / 6.0))),
                                             _mm_mul_pd(_mm_mul_pd(p2, p2), _mm_set1_pd(1.0 / 120.0)));
                value = _mm_mul_pd(position, t);
            }
            const __m128d d = _mm_max_pd(_mm_add_pd(base, _mm_mul_pd(signedDepth, value)), one);
            if constexpr (Wide) {
                shaped[j] = d; // read below, two frames at a time
                continue;
            }

            shaped[j] = ReadBoth(buffer0, buffer1, length, read0, read1, d);
            read0 = read0 == 0 ? length - 1 : read0 - 1;
            read1 = read1 == 0 ? length - 1 : read1 - 1;
        }

        if constexpr (Wide) ReadPairs(buffer0, buffer1, length, write0, write1, shaped, shaped, n);
        if (Shaped) {
            int j = 0;
            if constexpr (Wide) j = ShapePairs(shaper, shaped, n);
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

    double lanes[2];
    _mm_storeu_pd(lanes, position);
    lfo0.position = lanes[0];
    lfo1.position = lanes[1];
    _mm_storeu_pd(lanes, signedDepth);
    lfo0.signedDepth = lanes[0];
    lfo1.signedDepth = lanes[1];
    lfo0.falling = falling0;
    lfo1.falling = falling1;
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
    runStereo<Shape, Shaped, false>(in, out, frames);
}

template <LfoShape Shape, bool Shaped>
__attribute__((target("avx2"))) void AmbrotFlangerDsp::runStereoWide(const float* in, float* out,
                                                                     int frames) {
    runStereo<Shape, Shaped, true>(in, out, frames);
}

template <LfoShape Shape, bool Shaped>
void AmbrotFlangerDsp::runStereoFor(const float* in, float* out, int frames) {
    if (m_wide)
        runStereoWide<Shape, Shaped>(in, out, frames);
    else
        runStereoBaseline<Shape, Shaped>(in, out, frames);
}

void AmbrotFlangerDsp::setWide(bool wide) {
    m_wide = wide && CpuHasAvx2();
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
