/*
 * Turns one reverb program and a sample rate into the settings the signal processing reads.
 * LinesFor sizes the delay lines from the rate. Derive picks a room from the table and splits the
 * gain into dry and wet parts. It converts each early tap and comb time into frames inside those
 * lines. It then designs shelving filters from diffusion, colour and damping, and sets the comb
 * loop gains and the tail length from the reverb time.
 */
#include "reverb_derive.h"

#include <cmath>

#include "clamp.h"
#include "corner_limit.h"
#include "decibels.h"
#include "shelf.h"
#include "stream_rate.h"

namespace reverb {

// clang-format off
const RoomType kRoomTypeTable[kRoomTypes] = {
    // "Plate"
    {{45.938f, 56.042f, 66.146f, 71.667f},
     {{-0.25f, 5.1f}, {-0.25f, 13.2f}, {-0.25f, 15.3f}, {0.25f, 22.2f}, {0.25f, 25.4f}, {-0.25f, 32.0f}, {-0.25f, 35.3f}, {0.25f, 41.9f},
      {-0.25f, 6.5f}, {-0.25f, 10.4f}, {0.25f, 18.2f}, {0.25f, 20.5f}, {0.25f, 28.1f}, {0.25f, 30.4f}, {-0.25f, 36.1f}, {0.25f, 40.5f}}},
    // "Room 1"
    {{22.969f, 28.021f, 33.073f, 35.834f},
     {{-0.42f, 1.78f}, {0.29f, 7.02f}, {-0.26f, 8.07f}, {0.22f, 11.76f}, {0.21f, 12.59f}, {0.19f, 14.89f}, {-0.18f, 15.61f}, {-0.17f, 17.65f},
      {0.37f, 3.3f}, {-0.31f, 5.88f}, {0.24f, 10.01f}, {-0.23f, 10.91f}, {-0.2f, 13.38f}, {-0.19f, 14.15f}, {0.18f, 16.31f}, {0.17f, 16.99f}}},
    // "Room 2"
    {{22.969f, 28.021f, 33.073f, 35.834f},
     {{-0.35f, 2.39f}, {-0.28f, 10.21f}, {0.27f, 10.88f}, {0.25f, 14.04f}, {0.24f, 15.96f}, {0.23f, 16.94f}, {-0.23f, 18.18f}, {0.22f, 18.77f},
      {-0.29f, 8.69f}, {0.28f, 9.05f}, {0.26f, 11.98f}, {-0.26f, 12.35f}, {0.24f, 16.33f}, {0.23f, 17.23f}, {-0.22f, 18.74f}, {0.22f, 19.05f}}},
    // "Club"
    {{45.938f, 56.042f, 66.146f, 71.667f},
     {{-0.42f, 3.56f}, {0.29f, 14.04f}, {-0.26f, 16.14f}, {0.22f, 23.52f}, {0.21f, 25.18f}, {0.19f, 29.78f}, {-0.18f, 31.22f}, {-0.17f, 35.3f},
      {0.37f, 6.6f}, {-0.31f, 11.76f}, {0.24f, 20.02f}, {-0.23f, 21.82f}, {-0.2f, 26.76f}, {-0.19f, 28.3f}, {0.18f, 32.62f}, {0.17f, 33.98f}}},
    // "Hall 1"
    {{68.907f, 84.063f, 99.219f, 107.501f},
     {{-0.42f, 5.34f}, {0.29f, 21.06f}, {-0.26f, 24.21f}, {0.22f, 35.28f}, {0.21f, 37.77f}, {0.19f, 44.67f}, {-0.18f, 46.83f}, {-0.17f, 52.95f},
      {0.37f, 9.9f}, {-0.31f, 17.64f}, {0.24f, 30.03f}, {-0.23f, 32.73f}, {-0.2f, 40.14f}, {-0.19f, 42.45f}, {0.18f, 48.93f}, {0.17f, 50.97f}}},
    // "Hall 2"
    {{91.876f, 112.084f, 132.292f, 143.334f},
     {{-0.35f, 9.56f}, {-0.28f, 40.84f}, {0.27f, 43.52f}, {0.25f, 56.16f}, {0.24f, 63.84f}, {0.23f, 67.76f}, {-0.23f, 72.72f}, {0.22f, 75.08f},
      {-0.29f, 34.76f}, {0.28f, 36.2f}, {0.26f, 47.92f}, {-0.26f, 49.4f}, {0.24f, 65.32f}, {0.23f, 68.92f}, {-0.22f, 74.96f}, {0.22f, 76.2f}}},
};
// clang-format on

namespace {

// Example: 0.1 s at 48 kHz gives ceil(4800) = 4800 frames.
int framesFor(double seconds, double fs) {
    // Clamped in floating point before the conversion, so no rate can overflow the integer.
    return static_cast<int>(ClampValue(std::ceil(seconds * fs), 1.0, static_cast<double>(1 << 30)));
}

// trunc(fs * ms / 1000), kept inside a line of `length` frames.
int delayFrames(double fs, float ms, int length) {
    // Truncates instead of rounding, and a zero result becomes 1. Example: 5.1 ms at 48 kHz is
    // 244.8, giving 244.
    return static_cast<int>(
        ClampValue(std::trunc(fs * static_cast<double>(ms) * 0.001), 1.0, static_cast<double>(length)));
}

// Clamps a stored word into 0..1 and widens it, so a diffusion word of 1.3 is used as 1.
double normalised(float word) {
    return static_cast<double>(ClampValue(word, 0.0f, 1.0f));
}

} // namespace

LineLengths LinesFor(double fs) {
    return {framesFor(0.1, fs), framesFor(0.2, fs), framesFor(0.0055, fs), framesFor(0.002, fs)};
}

// The word is clamped before scaling, so values outside 0..1 give the shortest or longest time.
float TimeMs(float time) {
    // In single precision: 0.08163265 gives exactly 500 ms.
    return kTimeMinMs + kTimeSpanMs * ClampValue(time, 0.0f, 1.0f);
}

} // namespace reverb

ReverbSettings Derive(const ReverbProgram& p, double sampleRateHz) {
    using R = ReverbRows;
    using namespace reverb;
    // Value-initialised, so any field not set below stays zero.
    ReverbSettings s{};
    const double fs = StreamRateHz(sampleRateHz);
    s.sampleRateHz = fs;
    // These are the lengths prepare allocated for the same normalised rate, and every delay below
    // is held inside them.
    s.lines = LinesFor(fs);
    // An out-of-range type selects the first or last room.
    const RoomType& room = kRoomTypeTable[ClampValue(p.type, 0, kRoomTypes - 1)];

    const double g = DecibelsToGain(RowValue(kRows[R::kRowGain], p.gain));
    const double mix = normalised(p.mix);
    // Example: g = 1 and mix 0.25 give wet 0.25 and dry 0.75.
    const double wet = g * mix;
    s.dryGain = g * (1.0 - mix);

    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < kTapsPerChannel; ++i) {
            // Taps 0-7 fill the left channel (j = 0) and taps 8-15 the right.
            const RoomType::Tap& tap = room.taps[kTapsPerChannel * j + i];
            s.taps[j][i] = {static_cast<double>(tap.gain), delayFrames(fs, tap.ms, s.lines.early)};
        }

    const double d = normalised(p.diffusion);
    const double c = normalised(p.color);
    const double damp = normalised(p.damp);
    // The corner falls with diffusion and rises with colour. With d = c = 0.5 it is 6000 - 1500 +
    // 1000 = 5500 Hz, before LimitCorner.
    const double f1 = LimitCorner(6000.0 - 3000.0 * d + 2000.0 * c, fs);
    // Its last argument runs from about 1.11 at d = 0 to 10 at d = 1.
    s.output = DesignHighShelf(f1, fs, wet, 1.0 / (0.9 - 0.8 * d));
    // The feed shelf's last argument is 2.5 at d = c = 0 and 1.25 at d = c = 1.
    s.feed = DesignHighShelf(f1, fs, 0.3 * wet, 1.0 / (0.4 - 0.1 * d + 0.5 * c));

    s.timeMs = TimeMs(p.time);
    const double t = s.timeMs;
    const double trebleHz = LimitCorner(3000.0 + 5000.0 * c, fs);
    const double bassHz = LimitCorner(70.0 - 40.0 * c, fs);
    for (int k = 0; k < kCombs; ++k) {
        const double m = room.combMs[k];
        // Amplitude 10^(-3m/t) per pass reaches -60 dB after t ms. Example: m = 50 and t = 1000
        // give about 0.708. Odd-numbered combs are negated.
        const double loop = (k % 2 ? -1.0 : 1.0) * std::pow(10.0, -3.0 * m / t);
        s.combDelay[k] = delayFrames(fs, room.combMs[k], s.lines.comb);
        // The damping arguments scale with comb length through the exponent m/60. At damp 0 and m
        // = 60 the treble argument is 1/0.9.
        s.treble[k] = DesignHighShelf(trebleHz, fs, loop, 1.0 / std::pow(0.9 - 0.8 * damp, m / 60.0));
        s.bass[k] = DesignLowShelf(bassHz, fs, 1.0 / std::pow(0.7 - 0.4 * damp, m / 60.0));
    }
    // The diffuser coefficient ranges from 0.2 at d = 0 to 0.7 at d = 1.
    s.diffuser = MakeAllpass(0.2 + 0.5 * d);
    // Example: t = 2000 ms at 48 kHz gives 96000 frames.
    s.tailFrames = static_cast<int64_t>(std::trunc(fs * t / 1000.0));
    return s;
}
