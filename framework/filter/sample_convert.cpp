#include "sample_convert.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstring>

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

bool HoldsNonFinite(const float* in, size_t count) {
    const __m128i exponent = _mm_set1_epi32(static_cast<int>(kExponentBits));
    __m128i any = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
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
        out[i] = IsNonFinite(in + i) ? 0.0f : in[i];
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
