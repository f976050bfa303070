// The test signals the effects' tests feed their block routines, and the bits of a stored word.
// Interleaved buffers: a frame of `channels` samples after another. Header only and Win32-free, so
// each signal is computed with the flags of the test that uses it, in both builds.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace testkit {

const double kPi = 3.14159265358979323846;

// Uniform noise in [-amplitude, amplitude) drawn in float from the Mersenne twister seeded with
// `seed`, one sample after another; a test that needs one stream across several buffers keeps one.
class NoiseSource {
public:
    explicit NoiseSource(unsigned seed, float amplitude = 0.5f)
        : m_random(seed), m_uniform(-amplitude, amplitude) {}
    float next() { return m_uniform(m_random); }
    // Fills `samples` from the stream.
    void fill(std::vector<float>& samples) {
        for (float& x : samples)
            x = next();
    }
    std::vector<float> take(size_t count) {
        std::vector<float> samples(count);
        fill(samples);
        return samples;
    }

private:
    std::mt19937 m_random;
    std::uniform_real_distribution<float> m_uniform;
};

// How noise() draws its samples: in float (NoiseSource's stream), or in double then rounded to
// float (another sequence of the same seed).
enum class Draw { Float, Double };

// `count` samples of uniform noise in [-amplitude, amplitude) from the Mersenne twister seeded with
// `seed`.
inline std::vector<float> noise(size_t count, unsigned seed, double amplitude = 0.5,
                                Draw draw = Draw::Float) {
    if (draw == Draw::Float) return NoiseSource(seed, static_cast<float>(amplitude)).take(count);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    std::vector<float> samples(count);
    for (float& x : samples)
        x = static_cast<float>(uniform(random));
    return samples;
}

// amplitude * sin(2 pi hz n / fs) on every channel of frame n.
inline std::vector<float> sine(int frames, int channels, double hz, double fs, double amplitude) {
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(n) * channels + c] =
                static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * n / fs));
    return samples;
}

// A unit impulse at the first sample of `count`.
inline std::vector<float> click(size_t count) {
    std::vector<float> samples(count, 0.0f);
    if (count) samples[0] = 1.0f;
    return samples;
}

// A block of `count` samples (more than 301) of 0.4 sin(0.03 i) with non-finite ones, NaN at 0,
// +infinity at 7, 301 and the last, -infinity at 64; and `zeroed`, the block with zeros in their
// place.
struct NonFiniteBlock {
    std::vector<float> samples, zeroed;
};
inline NonFiniteBlock nonFiniteSine(size_t count) {
    const float inf = std::numeric_limits<float>::infinity();
    NonFiniteBlock block;
    block.samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        block.samples[i] = static_cast<float>(0.4 * std::sin(0.03 * static_cast<double>(i)));
    block.zeroed = block.samples;
    for (size_t i : {size_t(0), size_t(7), size_t(64), size_t(301), count - 1}) {
        block.samples[i] = i % 2 ? inf : (i == 64 ? -inf : std::numeric_limits<float>::quiet_NaN());
        block.zeroed[i] = 0.0f;
    }
    return block;
}

// The bit pattern of a float, as a program stores the word.
inline uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace testkit
