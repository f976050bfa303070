#include "sample_convert.h"

#include <xmmintrin.h>

#include <cstring>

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
