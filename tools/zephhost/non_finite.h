// NaN and infinity in float audio: found by their exponent bits (all ones), which needs no
// floating-point compare and so no care for signalling NaNs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zephhost {

inline bool isNonFinite(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

// What a stream held so far: how many non-finite samples, and the frame of the first.
struct NonFiniteCount {
    uint64_t samples = 0;
    uint64_t firstFrame = 0;

    // Counts the samples of one block of interleaved frames that starts at frame `firstFrameOfBlock`;
    // with `zero` set, also turns them into 0.
    void scan(float* block, size_t count, int channels, uint64_t firstFrameOfBlock, bool zero) {
        for (size_t i = 0; i < count; ++i) {
            if (!isNonFinite(block[i])) continue;
            if (samples++ == 0) firstFrame = firstFrameOfBlock + i / size_t(channels);
            if (zero) block[i] = 0.0f;
        }
    }
};

} // namespace zephhost
