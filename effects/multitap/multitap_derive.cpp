/*
 * Implements the derive step and its helpers through the rows' mappings. Derive splits each
 * channel's gain into dry and wet parts, gives every tap a mono gain and a pan-weighted stereo
 * gain, converts the tap times to frames no longer than the line, takes the tail from the longest
 * tap, and fills the feed sections.
 */
#include "multitap_derive.h"

#include <cmath>

#include "clamp.h"
#include "decibels.h"
#include "stream_rate.h"
#include "tone_rows.h"

namespace multitap {

float TapMs(float word) {
    const float ms = ClampValue(word, 0.0f, 1.0f) * 1000.0f;
    // Example: word 0.25 gives 250 ms; word 0 is raised to 0.1 ms.
    return ms >= 0.1f ? ms : 0.1f;
}

int TapFrames(float word, double sampleRateHz, int lineFrames) {
    // Example at 44100 Hz: word 0.25 gives 11025 frames. Word 1 gives 44100, which is limited to
    // 44099 on a one-second line.
    const double frames = std::trunc(sampleRateHz * TapMs(word) * 0.001);
    return static_cast<int>(ClampValue(frames, 0.0, static_cast<double>(lineFrames - 1)));
}

int GridSteps(float grid) {
    return static_cast<int>(RowValue(kRows[MultiTapRows::kRowGrid], grid));
}

double LowpassKHz(float lowpass, double sampleRateHz) {
    return ToneLowpassKHz<MultiTapRows>(kRows, lowpass, sampleRateHz);
}

} // namespace multitap

MultiTapSettings Derive(const MultiTapProgram& p, double sampleRateHz) {
    using R = MultiTapRows;
    const ParamRow* rows = multitap::kRows;
    constexpr double kHalfPi = 1.57079632679489661923;
    constexpr double kSqrt2 = 1.41421356237309504880;
    MultiTapSettings s{};
    const double fs = StreamRateHz(sampleRateHz);
    s.sampleRateHz = fs;
    // Clamped in floating point before the conversion, so no rate can overflow the integer.
    s.lineFrames = static_cast<int>(ClampValue(std::floor(fs), 1.0, static_cast<double>(1 << 30)));
    // The Taps word 0..7 becomes 1..8 active taps.
    s.activeTaps = ClampValue(p.taps, 0, kMultiTapTaps - 1) + 1;
    double wet[2];
    for (int c = 0; c < 2; ++c) {
        const double g = DecibelsToGain(RowValue(rows[R::kRowGain], p.gain[c]));
        const double mix = ClampValue(p.mix[c], 0.0f, 1.0f);
        s.dryGain[c] = g * (1.0 - mix);
        // Example: gain 1 and mix 0.25 give dry 0.75 and wet 0.25.
        wet[c] = g * mix;
    }
    s.tailFrames = 0;
    for (int t = 0; t < kMultiTapTaps; ++t) {
        const double level = ClampValue(p.tapLevel[t], 0.0f, 1.0f);
        const double pan = ClampValue(p.tapPan[t], 0.0f, 1.0f);
        // Pan 0.5 gives 1 on both sides. Pan 1 gives about 1.414 on the left and 0 on the right,
        // and pan 0 gives the reverse.
        const double panFactor[2] = {std::sin(kHalfPi * pan) * kSqrt2, std::cos(kHalfPi * pan) * kSqrt2};
        for (int c = 0; c < 2; ++c) {
            s.monoGain[c][t] = wet[c] * level;
            s.stereoGain[c][t] = wet[c] * level * panFactor[c];
        }
        s.tapFrames[t] = multitap::TapFrames(p.tapTime[t], fs, s.lineFrames);
        if (s.tapFrames[t] > s.tailFrames) s.tailFrames = s.tapFrames[t];
    }
    s.sectionCount = ToneSectionsOfProgram<R>(rows, p, fs, s.sections);
    return s;
}
