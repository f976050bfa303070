// FastExp2 of fast_exp2.h on two lanes at once (double_pair.h), for control-rate factors of two
// channels side by side: the same clamps, the same whole part n = trunc(x + 1024.5) - 1024, the same
// Taylor series of 2^r in r ln 2 (its coefficients 1/k!, each the double nearest to it as in the
// one-lane form) and the same exponent bits, so each lane equals FastExp2 of its value to the bit.
// SSE2 only (the x86-64 baseline); a four-lane form for AVX2 below.
#pragma once

#include <immintrin.h>

#include "double_pair.h"
#include "simd/target.h"

namespace fast_exp2_pair_detail {

constexpr double Factorial(int k) {
    return k <= 1 ? 1.0 : k * Factorial(k - 1);
}

// 1/k!, k = 0..11, rounded once as the one-lane form's literals are.
constexpr double kInverseFactorial[12] = {
    1.0,
    1.0,
    1.0 / Factorial(2),
    1.0 / Factorial(3),
    1.0 / Factorial(4),
    1.0 / Factorial(5),
    1.0 / Factorial(6),
    1.0 / Factorial(7),
    1.0 / Factorial(8),
    1.0 / Factorial(9),
    1.0 / Factorial(10),
    1.0 / Factorial(11),
};

// The steps both widths share, lanes by reference (so that a wider vector's code built for it takes
// them whole). V{} + v is v in every lane.
// The argument the series runs on: NaN lanes on 0 (they give their NaN back at the end), the others
// clamped to -1022..1023.
template <typename V> inline void ClampArgument(const V& x, V& c) {
    const V lo = V{} - 1022.0, hi = V{} + 1023.0, zero = V{};
    c = x != x ? zero : x;
    c = c < lo ? lo : c;
    c = c > hi ? hi : c;
}

// e^r, Horner from 1/11!.
template <typename V> inline void ExpSeries(const V& r, V& p) {
    p = V{} + kInverseFactorial[11];
    for (int k = 10; k >= 0; --k)
        p = p * r + kInverseFactorial[k];
}

} // namespace fast_exp2_pair_detail

inline DoublePair FastExp2(DoublePair x) {
    using namespace fast_exp2_pair_detail;
    DoublePair c, p;
    ClampArgument(x, c);
    // c + 1024.5 lies in [2.5, 2047.5]: truncation is the floor, and n <= 1023.
    const __m128i n32 = _mm_sub_epi32(_mm_cvttpd_epi32(c + 1024.5), _mm_set1_epi32(1024));
    ExpSeries(DoublePair((c - _mm_cvtepi32_pd(n32)) * 0.69314718055994530942), p);
    // (n + 1023) << 52, n + 1023 in 1..2046 widened to 64 bits with zeros.
    const __m128i biased = _mm_add_epi32(n32, _mm_set1_epi32(1023));
    const __m128i bits = _mm_slli_epi64(_mm_unpacklo_epi32(biased, _mm_setzero_si128()), 52);
    return x != x ? x : p * reinterpret_cast<DoublePair>(bits);
}

// Four doubles side by side in one AVX register (two updates of two channels: Double4 of
// simd/lanes.h), and FastExp2 on them where the processor has AVX2 (simd/cpu_features.h): the same
// steps, each lane FastExp2 of its value to the bit. Call only from code built for AVX2
// (ZEPH_TARGET_AVX2).
using DoubleQuad = Double4;

ZEPH_TARGET_AVX2 inline DoubleQuad FastExp2(DoubleQuad x) {
    using namespace fast_exp2_pair_detail;
    DoubleQuad c, p;
    ClampArgument(x, c);
    const __m128i n32 = _mm_sub_epi32(_mm256_cvttpd_epi32(c + 1024.5), _mm_set1_epi32(1024));
    ExpSeries(DoubleQuad((c - _mm256_cvtepi32_pd(n32)) * 0.69314718055994530942), p);
    const __m128i biased = _mm_add_epi32(n32, _mm_set1_epi32(1023));
    const __m256i bits = _mm256_slli_epi64(_mm256_cvtepu32_epi64(biased), 52);
    return x != x ? x : p * reinterpret_cast<DoubleQuad>(bits);
}
