// NaN and infinity in float audio, by the DSP kit's finite test (finite_or_zero.h: the exponent
// bits all ones, which needs no floating-point compare and so no care for signalling NaNs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "finite_or_zero.h"

namespace zephhost {

// Whether a block holds a NaN or an infinity.
inline bool anyNonFinite(const float* block, size_t count) {
    return HoldsNonFinite(block, count);
}

// The largest magnitude in a block of finite samples, at least `peak`.
inline float peakOf(const float* block, size_t count, float peak) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 a = _mm_set1_ps(peak), b = a;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        a = _mm_max_ps(a, _mm_and_ps(_mm_loadu_ps(block + i), magnitude));
        b = _mm_max_ps(b, _mm_and_ps(_mm_loadu_ps(block + i + 4), magnitude));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_max_ps(a, b));
    for (float v : lanes)
        peak = v > peak ? v : peak;
    for (; i < count; ++i) {
        const float v = block[i] < 0.0f ? -block[i] : block[i];
        peak = v > peak ? v : peak;
    }
    return peak;
}

// What a stream held so far: how many non-finite samples, and the frame of the first.
struct NonFiniteCount {
    uint64_t samples = 0;
    uint64_t firstFrame = 0;

    // Counts the samples of one block of interleaved frames that starts at frame `firstFrameOfBlock`;
    // with `zero` set, also turns them into 0.
    void scan(float* block, size_t count, int channels, uint64_t firstFrameOfBlock, bool zero) {
        if (!anyNonFinite(block, count)) return;
        for (size_t i = 0; i < count; ++i) {
            if (!IsNonFinite(block[i])) continue;
            if (samples++ == 0) firstFrame = firstFrameOfBlock + i / size_t(channels);
            if (zero) block[i] = 0.0f;
        }
    }
};

} // namespace zephhost
