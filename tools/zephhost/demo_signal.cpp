/*
 * Builds the demo clip by mixing plucked notes, kicks and hats into an interleaved stereo buffer
 * of doubles, then scaling it to its peak and rounding it to 16-bit samples. Notes are placed by
 * beat and turned into frame offsets, and each voice stops at the buffer's end. One generator
 * feeds every voice in a fixed order (plucks, then kicks, then hats), so reordering the loops
 * changes the noise each voice gets.
 */
#include "demo_signal.h"

#include <algorithm>
#include <cmath>

namespace zephhost {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Small deterministic generator (32-bit LCG, Numerical Recipes constants) for the pluck noise.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : m_state(seed) {}
    double uniform() { // -1..1
        m_state = m_state * 1664525u + 1013904223u;
        // The top 24 bits of the state (0..2^24-1) divided by 2^23 give 0..2; subtracting 1 gives
        // -1 up to just under 1.
        return double(m_state >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t m_state;
};

struct Note {
    double beat; // start, in beats
    double hz;
    double pan; // -1 left .. 1 right
    double level;
};

// Karplus-Strong pluck: a noise-filled ring of fs/f samples, each pass averaged with its
// neighbour and scaled by `decay`, added into the stereo mix from `start`.
void addPluck(std::vector<double>& mix, size_t frames, size_t start, uint32_t rate, const Note& note,
              Lcg& rng) {
    // The ring length sets the pitch: 44100/220 = 200.45 rounds to 200 samples, sounding about
    // 220.5 Hz. The minimum of 2 keeps nextIndex apart from index.
    const size_t period = std::max<size_t>(2, size_t(std::lround(rate / note.hz)));
    std::vector<double> ring(period);
    for (double& s : ring)
        s = rng.uniform();
    // Equal-power pan: pan 0 gives each side sqrt(0.5); pan -0.6 gives left sqrt(0.8) = 0.894 and
    // right sqrt(0.2) = 0.447, times the level.
    const double left = note.level * std::sqrt(0.5 * (1.0 - note.pan));
    const double right = note.level * std::sqrt(0.5 * (1.0 + note.pan));
    // At most 1.5 s, and never past the buffer; the inner min keeps the subtraction from wrapping
    // when start lies beyond the last frame.
    const size_t length = std::min(frames - std::min(frames, start), size_t(rate * 1.5));
    const double decay = 0.996;
    size_t index = 0;
    for (size_t n = 0; n < length; ++n) {
        const size_t nextIndex = index + 1 == period ? 0 : index + 1;
        const double out = ring[index];
        // Each sample read is replaced by the scaled mean of itself and the next, so the ring
        // loses high frequencies pass by pass.
        ring[index] = decay * 0.5 * (ring[index] + ring[nextIndex]);
        index = nextIndex;
        mix[2 * (start + n)] += left * out;
        mix[2 * (start + n) + 1] += right * out;
    }
}

// Kick: a sine falling from 110 to 45 Hz under a 120 ms decay; hat: 25 ms of differentiated noise.
void addDrums(std::vector<double>& mix, size_t frames, size_t start, uint32_t rate, bool kick, Lcg& rng) {
    const size_t length = std::min(frames - std::min(frames, start), size_t(rate * 0.4));
    double phase = 0.0;
    double previous = 0.0;
    for (size_t n = 0; n < length; ++n) {
        const double t = double(n) / rate;
        double sample;
        if (kick) {
            // 110 Hz at t = 0, falling towards 45 Hz with a 30 ms time constant.
            const double hz = 45.0 + 65.0 * std::exp(-t / 0.03);
            // The phase is summed step by step because the frequency changes under it;
            // sin(2*pi*hz*t) would jump.
            phase += 2.0 * kPi * hz / rate;
            sample = 0.55 * std::sin(phase) * std::exp(-t / 0.12);
        } else {
            const double noise = rng.uniform();
            // The difference of successive noise values favours the high frequencies.
            sample = 0.12 * (noise - previous) * std::exp(-t / 0.025);
            previous = noise;
        }
        mix[2 * (start + n)] += sample;
        mix[2 * (start + n) + 1] += sample;
    }
}

} // namespace

DemoSignal makeDemoSignal(uint32_t sampleRate, double seconds) {
    DemoSignal demo;
    demo.sampleRate = sampleRate;
    demo.channels = 2;
    // Rounded to whole frames; negative seconds give zero frames and an empty sample vector.
    const size_t frames = size_t(std::max(0.0, seconds) * sampleRate + 0.5);
    std::vector<double> mix(2 * frames, 0.0);
    Lcg rng(0x5eed1234u);

    // A minor pentatonic, 110 beats per minute; two phrases with a bar of rest after each.
    const double beatSeconds = 60.0 / 110.0;
    const double a = 220.0;
    auto semi = [a](int n) { return a * std::pow(2.0, n / 12.0); };
    const Note plucks[] = {
        {0.0, semi(0), -0.6, 0.5},  {0.5, semi(3), 0.6, 0.45}, {1.0, semi(7), -0.3, 0.45},
        {1.5, semi(10), 0.3, 0.4},  {2.0, semi(12), 0.0, 0.5}, {6.0, semi(5), 0.5, 0.45},
        {6.5, semi(3), -0.5, 0.45}, {7.0, semi(0), 0.0, 0.5},
    };
    const double kickBeats[] = {0.0, 2.0, 6.0, 7.0};
    const double hatBeats[] = {0.5, 1.5, 2.5, 6.5, 7.5};
    // Beat 2 at 44100 Hz: 2 * 0.54545 * 44100 = 48109.09, truncated to frame 48109.
    auto startOf = [&](double beat) { return size_t(beat * beatSeconds * sampleRate); };
    for (const Note& note : plucks)
        if (startOf(note.beat) < frames) addPluck(mix, frames, startOf(note.beat), sampleRate, note, rng);
    for (double beat : kickBeats)
        if (startOf(beat) < frames) addDrums(mix, frames, startOf(beat), sampleRate, true, rng);
    for (double beat : hatBeats)
        if (startOf(beat) < frames) addDrums(mix, frames, startOf(beat), sampleRate, false, rng);

    double peak = 0.0;
    for (double s : mix)
        peak = std::max(peak, std::fabs(s));
    // A silent mix keeps gain 0 rather than dividing by a zero peak; 0.707 of full scale is about
    // -3 dBFS.
    const double gain = peak > 0.0 ? 0.707 / peak : 0.0; // -3 dBFS
    demo.samples.resize(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        demo.samples[i] = int16_t(std::lround(std::clamp(mix[i] * gain, -1.0, 32767.0 / 32768.0) * 32768.0));
    return demo;
}

} // namespace zephhost
