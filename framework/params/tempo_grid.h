// The tempo grid the delays fit their times to: the tempo's bounds, the note grid of a tempo
// (a whole note lasts 240 / tempo seconds, divided into `steps`), snapping a time to it and the
// millisecond text of a delay time. Plain C++ (no Win32).
#pragma once

#include <cmath>
#include <cstdio>

#include "param_mapping.h"

namespace tempo_grid {

constexpr float kTempoMin = 20.0f; // beats per minute
constexpr float kTempoMax = 300.0f;
// The grid word moves in steps of 1 / kGridWordSteps: 0 gives 16 steps per whole note, 1 gives 3
// (the Grid mapping floor(16.5 - 13 x)).
constexpr int kGridWordSteps = 13;

// `seconds` snapped to the nearest whole grid step (240 / (steps x tempo) s); a count that would
// exceed one second drops by one step.
inline double SnapToGrid(float seconds, int steps, float tempo) {
    const double d = steps;
    const double t = tempo;
    const double n = std::floor(d * seconds * t / 240.0 + 0.5);
    double e = n * 240.0 / (d * t);
    if (e > 1.0) e = (n - 1.0) * 240.0 / (d * t);
    return e;
}

// The grid interval in seconds, at least 0.01 (so a page draws at most 100 lines a second and a
// fader step never vanishes).
inline float GridInterval(int steps, float tempo) {
    const float interval = steps > 0 && tempo > 0.0f ? 240.0f / (steps * tempo) : 0.01f;
    return interval > 0.01f ? interval : 0.01f;
}

// Where a time in Fit lies beyond the one second its program word holds. A tempo decrease scales
// a time in Fit past the line: the word keeps what is played (at most 1 s) and the reach the scaled
// time, so that raising the tempo again brings the word back. No program stores it: a reach
// counts only while the word and the tempo are still the ones it was left with, and the setters of
// the time and every program load forget it.
struct TempoReach {
    float word = -1.0f; // no word is negative: a forgotten reach matches none
    float tempo = 0.0f;
    double seconds = 0.0;
};

// The word of a time in Fit when the tempo goes from `oldTempo` to `newTempo`: the time scaled by
// old / new (so its note count stays), limited to 0..1; `reach` then holds the scaled time. A word
// that the reach does not match scales from itself.
inline float ScaleToTempo(TempoReach& reach, float word, float oldTempo, float newTempo) {
    const double from = reach.word == word && reach.tempo == oldTempo ? reach.seconds : word;
    const double seconds = from * oldTempo / newTempo;
    const float scaled = static_cast<float>(seconds);
    const float stored = scaled > 1.0f ? 1.0f : (scaled < 0.0f ? 0.0f : scaled);
    // Within the line the word is the whole truth: the next scaling starts from it as before.
    reach = TempoReach{stored, newTempo, scaled > 1.0f ? seconds : static_cast<double>(stored)};
    return stored;
}

// A delay time's text: "1000" from 999.95 ms up (where "%3.1f" would print "1000.0"), else "%3.1f".
inline void FormatMilliseconds(char* buffer, double ms) {
    if (ms > 999.94)
        std::snprintf(buffer, kParamTextChars, "1000");
    else
        FormatDisplay(buffer, "%3.1f", ms);
}

} // namespace tempo_grid
