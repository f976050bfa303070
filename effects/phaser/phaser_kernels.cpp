// The phaser's block routine: the sweep's designs and the cascade of all-pass sections, one body
// built for the baseline processor (SSE2), for AVX2 and for AVX-512.
//
// The block routine's four-lane vectors never cross a call: everything that takes them is inlined
// (before the headers: the sweep's polynomials take them too).
#include "simd/vector_kernel.h"
#include "phaser_dsp.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include <emmintrin.h>

#include "double_pair.h"
#include "fast_tan.h"
#include "simd/lanes.h"
#include "simd/target.h"

namespace {

constexpr double kSectionFlush = 1e-12;

} // namespace

namespace {

// The two channels side by side (double_pair.h), and two sweep updates side by side (both channels
// of each): one AVX register where the processor has it, two SSE2 registers elsewhere.
using V2 = DoublePair;
using V4 = Double4;
using V4i = Double4Mask;

// The block routine's body is inlined into a baseline (SSE2), an AVX2 and an AVX-512 function (the
// last for its twice as many registers, so the cascade's histories stay in them, at 256 bits:
// ZEPH_TARGET_AVX512_YMM): the same operations lane by lane, no fused multiply-add in any (the file
// is built without contraction), so which runs does not change the output.

// Frames of one chunk of the frame loop, and the sweep updates that fall on it at the most, in
// pairs.
constexpr int kChunk = 256;
constexpr int kTable = kChunk / phaser::kUpdateFrames + 1;
constexpr int kPairs = (kTable + 1) / 2;

// A table's doubles seen as lanes, at any address a double may have (the form of the intrinsics'
// unaligned types).
using V2Lanes = double __attribute__((vector_size(16), may_alias, aligned(8)));
using V4Lanes = double __attribute__((vector_size(32), may_alias, aligned(8)));

// The sweep's designs of `count` updates (at most kTable; the lanes of update u are [2u], [2u + 1]
// of each table, rounded up to a pair, the lanes of an odd count's last pair zero), both channels
// side by side: the centre f = Frequency Ea (held at or below the highest centre), the width =
// 10^Notch Eb, and the all-pass of K = tan(pi f / fs) (DesignAllpass2) with the tangent's rational
// (FastTan) folded into the design's one division: with K = n / d,
//   b0 = (d^2 - w n d + n^2) / (d^2 + w n d + n^2),  b1 = 2 (n^2 - d^2) / (d^2 + w n d + n^2).
// The centre is positive (Frequency >= 100 Hz, and Ea > 0.2 for the LFO's |a| <= 1.0046), so the
// tangent's argument needs no sign.
ZEPH_SIMD_INLINE void DesignSweep(const PhaserSettings& s, const double* freqExponent,
                                  const double* notchExponent, int count, double* b0, double* b1) {
    const int pairs = (count + 1) / 2;
    const V4 maxF = V4{} + s.maxFrequencyHz;
    const V4 quarterPi = V4{} + kFastTanQuarterPi;
    V4 arg[kPairs], width[kPairs];
    for (int p = 0; p < pairs; ++p) {
        V4 f = s.frequencyHz * phaser::Exp4Poly(V4{*reinterpret_cast<const V4Lanes*>(freqExponent + 4 * p)});
        f = f > maxF ? maxF : f;
        arg[p] = f * s.angleFactor;
    }
    for (int p = 0; p < pairs; ++p)
        width[p] =
            s.baseWidth * phaser::Exp10Poly(V4{*reinterpret_cast<const V4Lanes*>(notchExponent + 4 * p)});
    for (int p = 0; p < pairs; ++p) {
        const V4 x = arg[p];
        const V4i upper = x > quarterPi;
        V4 n, d;
        FastTanRational(upper ? kFastTanHalfPi - x : x, &n, &d);
        const V4 kn = upper ? d : n, kd = upper ? n : d;
        const V4 nn = kn * kn, dd = kd * kd, wnd = width[p] * kn * kd;
        const V4 inv = 1.0 / (dd + wnd + nn);
        *reinterpret_cast<V4Lanes*>(b0 + 4 * p) = (dd - wnd + nn) * inv;
        *reinterpret_cast<V4Lanes*>(b1 + 4 * p) = 2.0 * (nn - dd) * inv;
    }
}

// `n` frames of the input from frame `done` as doubles, both channels side by side: a silent block
// reads zeros, a mono input feeds both lanes.
ZEPH_SIMD_INLINE void ReadChunk(const float* in, int inCh, int done, int n, V2* xs) {
    if (!in) {
        for (int i = 0; i < n; ++i)
            xs[i] = V2{0.0, 0.0};
    } else if (inCh == 2) {
        const float* frameIn = in + static_cast<ptrdiff_t>(done) * 2;
        for (int i = 0; i < n; ++i)
            xs[i] = reinterpret_cast<V2>(_mm_cvtps_pd(
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frameIn + 2 * i)))));
    } else {
        const float* frameIn = in + done;
        for (int i = 0; i < n; ++i)
            xs[i] = V2{frameIn[i], frameIn[i]};
    }
}

// The output of `n` frames from frame `done`: dry x + wet y; a mono output's one sample is channel
// 0's.
ZEPH_SIMD_INLINE void WriteChunk(float* out, int outCh, int done, int n, V2 dry, const V2* xs, V2 wet,
                                 const V2* ys) {
    if (outCh == 2) {
        float* frameOut = out + static_cast<ptrdiff_t>(done) * 2;
        for (int i = 0; i < n; ++i) {
            const __m128 pair = _mm_cvtpd_ps(reinterpret_cast<__m128d>(dry * xs[i] + wet * ys[i]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(frameOut + 2 * i), _mm_castps_si128(pair));
        }
    } else {
        float* frameOut = out + done;
        for (int i = 0; i < n; ++i)
            frameOut[i] = static_cast<float>(dry[0] * xs[i][0] + wet[0] * ys[i][0]);
    }
}

} // namespace

bool PhaserDsp::historiesShared(int sections) const {
    // Section s + 1's input history is section s's output history, bit for bit.
    for (int c = 0; c < m_outChannels; ++c)
        for (int s = 0; s + 1 < sections; ++s) {
            const BiquadState& a = m_state[c][s];
            const BiquadState& b = m_state[c][s + 1];
            if (std::memcmp(&a.y1, &b.x1, sizeof(double)) != 0 ||
                std::memcmp(&a.y2, &b.x2, sizeof(double)) != 0)
                return false;
        }
    return true;
}

// The sweep's updates that fall on `n` frames from the chunk's frame `first` on, designed into the
// tables; the LFOs' sections take the last. Returns the count.
ZEPH_SIMD_INLINE int PhaserDsp::designChunk(int first, int n, double* tableB0, double* tableB1) {
    alignas(32) double freqExponent[kPairs * 2][2], notchExponent[kPairs * 2][2];
    const int updates = advanceChunk(first, n, freqExponent, notchExponent);
    if (updates > 0) {
        // The second lane pair of an odd count designs from zero exponents, unused.
        freqExponent[updates][0] = freqExponent[updates][1] = 0.0;
        notchExponent[updates][0] = notchExponent[updates][1] = 0.0;
        DesignSweep(m_settings, freqExponent[0], notchExponent[0], updates, tableB0, tableB1);
        for (int c = 0; c < m_outChannels; ++c) {
            const double last0 = tableB0[2 * (updates - 1) + c], last1 = tableB1[2 * (updates - 1) + c];
            m_lfo[c].section = BiquadSection{last0, last1, 1.0, -last1, -last0};
        }
    }
    return updates;
}

// N sections, unrolled so that the histories stay in registers. Each section is the all-pass
// design (b2 = 1, a1 = -b1, a2 = -b0):
//   y = b0 x + b1 x1 + x2 - b1 y1 - b0 y2 = (b0 (x - y2) + x2) + b1 (x1 - y1),
// two products a frame; the chain from one frame to the next is y1's difference, product and sum
// and the flush. An output below the flush level is stored as 0 in the histories (the feedback
// never holds a denormal number). Shared: the histories are those at the N + 1 boundaries of the
// cascade (section s + 1's input history is section s's output history), as they are from two
// frames after any change of the cascade on, and the next section takes the value as computed (the
// flush stays off the chain through the cascade). Otherwise each section keeps its own four (a
// section that joined the cascade starts from a cleared input history) and passes on the flushed
// value, which makes the histories shared. With a mono output the second lane runs channel 0's
// coefficients and is neither written out nor stored.
template <int N, bool Shared>
ZEPH_SIMD_INLINE void PhaserDsp::runSections(const float* in, float* out, int frames) {
    const int outCh = m_outChannels, inCh = m_inChannels;
    const V2 dry = {m_settings.dryGain, m_settings.dryGain};
    const V2 wet = {m_settings.wetGain, m_settings.wetGain};
    // Shared: h1[s], h2[s] the boundary histories (x of section s, y of section s - 1).
    // Otherwise x1, x2, y1, y2 per section.
    constexpr int kBoundaries = Shared ? N + 1 : 1;
    constexpr int kOwn = Shared ? 1 : N;
    V2 h1[kBoundaries], h2[kBoundaries];
    V2 x1[kOwn], x2[kOwn], y1[kOwn], y2[kOwn];
    if constexpr (Shared) {
        for (int s = 0; s < N; ++s) {
            h1[s] = V2{m_state[0][s].x1, m_state[1][s].x1};
            h2[s] = V2{m_state[0][s].x2, m_state[1][s].x2};
        }
        h1[N] = V2{m_state[0][N - 1].y1, m_state[1][N - 1].y1};
        h2[N] = V2{m_state[0][N - 1].y2, m_state[1][N - 1].y2};
    } else {
        for (int s = 0; s < N; ++s) {
            const BiquadState& l = m_state[0][s];
            const BiquadState& r = m_state[1][s];
            x1[s] = V2{l.x1, r.x1};
            x2[s] = V2{l.x2, r.x2};
            y1[s] = V2{l.y1, r.y1};
            y2[s] = V2{l.y2, r.y2};
        }
    }
    const Lfo& right = m_lfo[outCh == 2 ? 1 : 0];
    V2 b0 = {m_lfo[0].section.b0, right.section.b0};
    V2 b1 = {m_lfo[0].section.b1, right.section.b1};
    int counter = m_counter;
    // The sweep runs ahead over a chunk of frames into a table of coefficients, so that the frame
    // loop calls nothing and keeps every history in registers.
    alignas(32) double tableB0[kPairs * 4], tableB1[kPairs * 4];
    V2 xs[kChunk + 2], ys[kChunk];
    for (int done = 0; done < frames;) {
        const int n = frames - done < kChunk ? frames - done : kChunk;
        // Frame `first` (from the chunk's start) takes the first update, then every kUpdateFrames.
        const int first = counter - 1;
        const int updates = designChunk(first, n, tableB0, tableB1);
        counter = updates ? phaser::kUpdateFrames - (n - 1 - (first + (updates - 1) * phaser::kUpdateFrames))
                          : counter - n;
        // The chunk's input as doubles behind the two frames before it (section 0's input history),
        // and the cascade's output: the frame loop holds only the histories and coefficients.
        if constexpr (Shared) {
            xs[0] = h2[0];
            xs[1] = h1[0];
        }
        ReadChunk(in, inCh, done, n, xs + 2);
        int next = first, update = 0;
        for (int i = 0; i < n; ++i) {
            if (i == next) {
                b0 = *reinterpret_cast<const V2Lanes*>(tableB0 + 2 * update);
                b1 = *reinterpret_cast<const V2Lanes*>(tableB1 + 2 * update);
                ++update;
                next += phaser::kUpdateFrames;
            }
            V2 y = xs[i + 2];
            if constexpr (Shared) {
                for (int s = 0; s < N; ++s) {
                    const V2 in1 = s == 0 ? xs[i + 1] : h1[s];
                    const V2 in2 = s == 0 ? xs[i] : h2[s];
                    const V2 v = (b0 * (y - h2[s + 1]) + in2) + b1 * (in1 - h1[s + 1]);
                    if (s > 0) {
                        h2[s] = h1[s];
                        h1[s] = FlushBelow(y, kSectionFlush);
                    }
                    y = v;
                }
                h2[N] = h1[N];
                h1[N] = FlushBelow(y, kSectionFlush);
            } else {
                for (int s = 0; s < N; ++s) {
                    const V2 v = FlushBelow((b0 * (y - y2[s]) + x2[s]) + b1 * (x1[s] - y1[s]), kSectionFlush);
                    x2[s] = x1[s];
                    x1[s] = y;
                    y2[s] = y1[s];
                    y1[s] = v;
                    y = v;
                }
            }
            ys[i] = y;
        }
        if constexpr (Shared) {
            h2[0] = xs[n];
            h1[0] = xs[n + 1];
        }
        WriteChunk(out, outCh, done, n, dry, xs + 2, wet, ys);
        done += n;
    }
    m_counter = counter;
    for (int s = 0; s < N; ++s)
        for (int c = 0; c < outCh; ++c) {
            if constexpr (Shared)
                m_state[c][s] = BiquadState{h1[s][c], h2[s][c], h1[s + 1][c], h2[s + 1][c]};
            else
                m_state[c][s] = BiquadState{x1[s][c], x2[s][c], y1[s][c], y2[s][c]};
        }
}

template <int N, bool Shared> void PhaserDsp::processSections(const float* in, float* out, int frames) {
    runSections<N, Shared>(in, out, frames);
}

template <int N, bool Shared>
ZEPH_TARGET_AVX2 void PhaserDsp::processSectionsAvx2(const float* in, float* out, int frames) {
    runSections<N, Shared>(in, out, frames);
}

template <int N, bool Shared>
ZEPH_TARGET_AVX512_YMM void PhaserDsp::processSectionsAvx512(const float* in, float* out, int frames) {
    runSections<N, Shared>(in, out, frames);
}

template <int N, bool Shared> void PhaserDsp::runBlock(const float* in, float* out, int frames) {
    if (m_simdLevel == SimdLevel::Avx512)
        processSectionsAvx512<N, Shared>(in, out, frames);
    else if (m_simdLevel == SimdLevel::Avx2)
        processSectionsAvx2<N, Shared>(in, out, frames);
    else
        processSections<N, Shared>(in, out, frames);
}

template <int N> void PhaserDsp::processCascade(const float* in, float* out, int frames) {
    // Two frames on each section's own histories make them shared again.
    if (!historiesShared(N)) {
        const int n = frames < 2 ? frames : 2;
        runBlock<N, false>(in, out, n);
        if (in) in += static_cast<ptrdiff_t>(n) * m_inChannels;
        out += static_cast<ptrdiff_t>(n) * m_outChannels;
        frames -= n;
    }
    if (frames > 0) runBlock<N, true>(in, out, frames);
}

void PhaserDsp::processBlock(const float* in, float* out, int frames) {
    switch (m_settings.sectionCount) {
    case 1:
        return processCascade<1>(in, out, frames);
    case 2:
        return processCascade<2>(in, out, frames);
    case 3:
        return processCascade<3>(in, out, frames);
    case 4:
        return processCascade<4>(in, out, frames);
    case 5:
        return processCascade<5>(in, out, frames);
    case 6:
        return processCascade<6>(in, out, frames);
    case 7:
        return processCascade<7>(in, out, frames);
    default:
        return processCascade<8>(in, out, frames);
    }
}
