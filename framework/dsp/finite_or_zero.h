// The finite test of float audio, and the reading of float input that a block routine does when
// it takes NaN and infinities as silence itself, as the filter's zeroed copy of such a block would
// give them. A NaN (quiet or signalling) or an infinity is found by its exponent bits, all ones:
// integer compares only, so a host that unmasks floating-point exceptions gets none from a
// signalling NaN here.
#pragma once

#include <emmintrin.h>
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/cpu_features.h"
#include "simd/target.h"

// Such a routine is the first to read a block, which usually comes straight from memory: it asks
// for each line this many samples (4 KB) ahead, so that the line arrives before it is needed. A
// prefetch never faults, also past the block.
constexpr int kInputPrefetchSamples = 1024;

constexpr uint32_t kFloatExponentBits = 0x7F800000u;

// True when x is NaN or an infinity.
inline bool IsNonFinite(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & kFloatExponentBits) == kFloatExponentBits;
}

// x, or 0 where x is NaN or an infinity.
inline float FiniteOrZero(float x) {
    return IsNonFinite(x) ? 0.0f : x;
}

namespace finite_detail {
// HoldsNonFinite sixteen samples a step where the processor has AVX2: the largest magnitude's bits
// reach the exponent's all-ones only through a NaN or an infinity.
ZEPH_TARGET_AVX2 inline bool HoldsNonFiniteWide(const float* in, size_t count) {
    const __m256i magnitude = _mm256_set1_epi32(0x7FFFFFFF);
    __m256i a = _mm256_setzero_si256(), b = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __builtin_prefetch(in + i + kInputPrefetchSamples);
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 8));
        a = _mm256_max_epu32(a, _mm256_and_si256(x, magnitude));
        b = _mm256_max_epu32(b, _mm256_and_si256(y, magnitude));
    }
    a = _mm256_max_epu32(a, b);
    const __m256i exponent = _mm256_set1_epi32(static_cast<int>(kFloatExponentBits));
    // Unsigned a >= exponent: max(a, exponent) == a.
    bool found = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(a, exponent), a)) != 0;
    for (; i < count; ++i)
        found = found || IsNonFinite(in[i]);
    return found;
}
} // namespace finite_detail

// True when any of the `count` samples is NaN or an infinity: one pass with no early exit, eight
// samples a step (sixteen with AVX2). It is often the first look at a block, so it asks for the
// block's lines ahead, as a block routine that reads NaN and infinities itself does.
inline bool HoldsNonFinite(const float* in, size_t count) {
    if (CpuHasAvx2()) return finite_detail::HoldsNonFiniteWide(in, count);
    const __m128i exponent = _mm_set1_epi32(static_cast<int>(kFloatExponentBits));
    __m128i any = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __builtin_prefetch(in + i + kInputPrefetchSamples);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 4));
        any = _mm_or_si128(any, _mm_cmpeq_epi32(_mm_and_si128(a, exponent), exponent));
        any = _mm_or_si128(any, _mm_cmpeq_epi32(_mm_and_si128(b, exponent), exponent));
    }
    bool found = _mm_movemask_epi8(any) != 0;
    for (; i < count; ++i)
        found = found || IsNonFinite(in[i]);
    return found;
}

// The same for each lane of a vector, given as its floats' bits (a GCC vector of 32-bit
// integers); inlined into every build that calls it.
template <class Bits> ZEPH_SIMD_INLINE Bits FiniteOrZeroBits(Bits bits) {
    return bits & ((bits & 0x7F800000) != 0x7F800000);
}
