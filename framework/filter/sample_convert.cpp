#include "sample_convert.h"

#include <immintrin.h>
#include <xmmintrin.h>

#include <cstring>

#include "dsp/cpu_features.h"
#include "dsp/finite_or_zero.h"

void Int16ToFloat(const int16_t* in, float* out, size_t count) {
    constexpr float kScale = 1.0f / 32768.0f;
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(in[i]) * kScale;
}

void FloatToInt16(const float* in, int16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        float v = in[i] * 32768.0f;
        // Comparisons with NaN are false, so NaN ends at 0; the clamp keeps the conversion in
        // range (an out-of-range float-to-int conversion is undefined).
        v = v >= -32768.0f ? v : (v < -32768.0f ? -32768.0f : 0.0f);
        v = v <= 32767.0f ? v : 32767.0f;
        out[i] = static_cast<int16_t>(static_cast<int>(v));
    }
}

namespace {
constexpr uint32_t kExponentBits = 0x7F800000u;

bool IsNonFinite(const float* sample) {
    uint32_t bits;
    std::memcpy(&bits, sample, sizeof(bits));
    return (bits & kExponentBits) == kExponentBits;
}
} // namespace

namespace {
constexpr uint32_t kMagnitudeBits = 0x7FFFFFFFu;

// The same test eight samples at a time where the processor has AVX2: the largest magnitude's
// bits reach the exponent's all-ones only through a NaN or an infinity.
__attribute__((target("avx2"))) bool HoldsNonFiniteWide(const float* in, size_t count) {
    const __m256i magnitude = _mm256_set1_epi32(static_cast<int>(kMagnitudeBits));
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
    const __m256i exponent = _mm256_set1_epi32(static_cast<int>(kExponentBits));
    // Unsigned a >= exponent: max(a, exponent) == a.
    bool found = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(a, exponent), a)) != 0;
    for (; i < count; ++i)
        found = found || IsNonFinite(in + i);
    return found;
}
} // namespace

// The check is the first look at a block: it asks for the block's lines ahead, as a block routine
// that reads NaN and infinities itself does (kInputPrefetchSamples).
bool HoldsNonFinite(const float* in, size_t count) {
    if (CpuHasAvx2()) return HoldsNonFiniteWide(in, count);
    const __m128i exponent = _mm_set1_epi32(static_cast<int>(kExponentBits));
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
        found = found || IsNonFinite(in + i);
    return found;
}

void CopyFinite(const float* in, float* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = FiniteOrZero(in[i]);
}

namespace {
constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;
} // namespace

DenormalGuard::DenormalGuard() : m_saved(_mm_getcsr()) {
    _mm_setcsr(m_saved | kFlushToZero | kDenormalsAreZero);
}

DenormalGuard::~DenormalGuard() {
    _mm_setcsr(m_saved);
}
