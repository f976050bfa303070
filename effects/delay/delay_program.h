// The delay's program record and the values derived from it. Plain data and arithmetic only: the
// parameter object (texts) and the signal processing (coefficients) derive from the same words.
#pragma once

#include <cmath>
#include <cstdint>

// 17 little-endian words.
struct DelayProgram {
    float gain[2];      // 0, 1: 0..1, (x - 0.5) * 30 dB
    float mix[2];       // 2, 3: 0..1, x * 100 %
    float delay[2];     // 4, 5: seconds (0..1; channels in Fit may exceed 1 after a tempo change)
    float tempo;        // 6: beats per minute, 20..300
    uint8_t fitMode[4]; // 7: byte per channel, nonzero = Fit; bytes 2, 3 zero
    float division[2];  // 8, 9: 0..1 on a grid of 1/13
    float feedback[2];  // 10, 11: 0..1
    float highpass;     // 12: 50 * 16^x Hz
    float lowpass;      // 13: 8^x kHz
    uint32_t output;    // 14: low byte, 0 mono, nonzero stereo
    int32_t hpMode;     // 15: 0 off, 1 "6 dB", 2 "12 dB"
    int32_t lpMode;     // 16: likewise
};
static_assert(sizeof(DelayProgram) == 68, "the delay's program is 17 words");

namespace delay {

enum Word : int {
    kWordGain = 0,
    kWordMix = 2,
    kWordDelay = 4,
    kWordTempo = 6,
    kWordFitMode = 7,
    kWordDivision = 8,
    kWordFeedback = 10,
    kWordHighpass = 12,
    kWordLowpass = 13,
    kWordOutput = 14,
    kWordHpMode = 15,
    kWordLpMode = 16,
};

constexpr float kTempoMin = 20.0f;
constexpr float kTempoMax = 300.0f;
constexpr int kDivisionSteps = 13;

inline double clamp01(double v) {
    return !(v >= 0.0) ? 0.0 : v > 1.0 ? 1.0 : v;
}

inline double GainDb(float gain) {
    return (clamp01(gain) - 0.5) * 30.0;
}
inline double MixPercent(float mix) {
    return clamp01(mix) * 100.0;
}
inline double FeedbackPercent(float feedback) {
    return clamp01(feedback) * 100.0;
}
// At least 0.1 ms; not limited above (a channel in Fit may exceed one second).
inline double DelayMs(float delay) {
    const double ms = static_cast<double>(delay) * 1000.0;
    return ms >= 0.1 ? ms : 0.1;
}
// Note division 3..16 (Division 0 gives 16, 1 gives 3).
inline int NoteDivision(float division) {
    return static_cast<int>(std::floor(16.5 - 13.0 * clamp01(division)));
}
inline double HighpassHz(float highpass) {
    return 50.0 * std::pow(16.0, clamp01(highpass));
}
// Capped at sampleRate / 2100 kHz (sampleRate <= 0: uncapped).
inline double LowpassKHz(float lowpass, double sampleRateHz) {
    const double khz = std::pow(8.0, clamp01(lowpass));
    const double cap = sampleRateHz / 2100.0;
    return sampleRateHz > 0.0 && khz > cap ? cap : khz;
}

// The delay in seconds snapped to whole 1/division notes at `tempo` (one note lasts
// 240 / (division * tempo) s); a count that would exceed one second drops by one note.
inline double SnapToNotes(float delaySeconds, int division, float tempo) {
    const double d = division;
    const double t = tempo;
    const double n = std::floor(d * delaySeconds * t / 240.0 + 0.5);
    double e = n * 240.0 / (d * t);
    if (e > 1.0) e = (n - 1.0) * 240.0 / (d * t);
    return e;
}

} // namespace delay
