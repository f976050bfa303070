/*
 * Converts between the WAV sample formats and 32-bit float, reading and writing each sample
 * through memcpy so buffers need no alignment. Narrowing scales by full scale, clamps to the
 * format's range and rounds with the SSE2 conversion, counting samples beyond ±1 as clipped.
 */
#include "sample_codec.h"

#include <cstring>

#include <emmintrin.h>

namespace zephhost {
namespace {

// round(x * scale) in [lowest, highest], counting |x| > 1 as clipped. Comparisons with NaN are
// false, so NaN ends at 0; the conversion rounds to nearest, ties to even (the default MXCSR mode).
inline int32_t narrowOne(float x, double scale, double lowest, double highest, uint64_t* clipped) {
    if (x > 1.0f || x < -1.0f) ++*clipped;
    double v = double(x) * scale;
    // NaN fails both comparisons and takes the 0.0 branch; x = -1.5 at 16 bits gives -49152, which
    // is clamped to -32768 and counted.
    v = v >= lowest ? v : (v < lowest ? lowest : 0.0);
    // The top is full scale minus one, so x = 1.0 at 16 bits gives 32768 and lands on 32767
    // without being counted.
    v = v <= highest ? v : highest;
    return _mm_cvtsd_si32(_mm_set_sd(v));
}

// Samples of a whole-byte signed type (or double) times `scale`.
template <typename T> void widenWords(const uint8_t* in, float* out, size_t count, float scale) {
    for (size_t i = 0; i < count; ++i) {
        T s;
        // Copied out byte-wise because a sample in the buffer need not be aligned for T.
        std::memcpy(&s, in + sizeof(T) * i, sizeof(T));
        out[i] = float(s) * scale;
    }
}

template <typename T> uint64_t narrowWords(const float* in, uint8_t* out, size_t count, double scale) {
    uint64_t clipped = 0;
    for (size_t i = 0; i < count; ++i) {
        const T s = T(narrowOne(in[i], scale, -scale, scale - 1.0, &clipped));
        std::memcpy(out + sizeof(T) * i, &s, sizeof(T));
    }
    return clipped;
}

} // namespace

void widenToFloat(SampleFormat from, const uint8_t* in, float* out, size_t count) {
    switch (from) {
    case SampleFormat::Pcm8:
        for (size_t i = 0; i < count; ++i)
            out[i] = float(int(in[i]) - 128) * (1.0f / 128.0f);
        break;
    case SampleFormat::Pcm16:
        widenWords<int16_t>(in, out, count, 1.0f / 32768.0f);
        break;
    case SampleFormat::Pcm24:
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = in + 3 * i;
            // The three bytes in the top of a 32-bit word, shifted down with their sign.
            const int32_t s = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            out[i] = float(s) * (1.0f / 8388608.0f);
        }
        break;
    case SampleFormat::Pcm32:
        widenWords<int32_t>(in, out, count, 1.0f / 2147483648.0f);
        break;
    case SampleFormat::Float32:
        // Float32 is copied unchanged in both directions, so nothing is clamped or counted for it.
        std::memcpy(out, in, count * sizeof(float));
        break;
    case SampleFormat::Float64:
        widenWords<double>(in, out, count, 1.0f);
        break;
    }
}

uint64_t narrowFromFloat(SampleFormat to, const float* in, uint8_t* out, size_t count) {
    uint64_t clipped = 0;
    switch (to) {
    case SampleFormat::Pcm8:
        for (size_t i = 0; i < count; ++i)
            out[i] = uint8_t(narrowOne(in[i], 128.0, -128.0, 127.0, &clipped) + 128);
        break;
    case SampleFormat::Pcm16:
        clipped = narrowWords<int16_t>(in, out, count, 32768.0);
        break;
    case SampleFormat::Pcm24:
        for (size_t i = 0; i < count; ++i) {
            // The low three bytes of the two's-complement value are stored little-endian, so -1
            // becomes FF FF FF.
            const uint32_t s = uint32_t(narrowOne(in[i], 8388608.0, -8388608.0, 8388607.0, &clipped));
            out[3 * i] = uint8_t(s);
            out[3 * i + 1] = uint8_t(s >> 8);
            out[3 * i + 2] = uint8_t(s >> 16);
        }
        break;
    case SampleFormat::Pcm32:
        clipped = narrowWords<int32_t>(in, out, count, 2147483648.0);
        break;
    case SampleFormat::Float32:
        std::memcpy(out, in, count * sizeof(float));
        break;
    case SampleFormat::Float64:
        // Float to double is exact, so values beyond ±1 pass through unclamped and uncounted.
        for (size_t i = 0; i < count; ++i) {
            const double s = in[i];
            std::memcpy(out + 8 * i, &s, 8);
        }
        break;
    }
    return clipped;
}

} // namespace zephhost
