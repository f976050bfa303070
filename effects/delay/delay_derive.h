// The delay's derive step: everything the per-frame loop uses, from one program snapshot and the
// sample rate, through the rows' mappings. Pure: no lock, no allocation, no state.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "delay_program.h"

struct DelaySettings {
    struct Channel {
        int delayFrames; // 1..line length
        double dryGain, wetGain, feedbackGain;
        int64_t tailFrames;
    };
    double sampleRateHz;
    int lineFrames;
    Channel channel[2];
    int sectionCount; // active feedback sections: the high-pass first, then the low-pass
    BiquadSection sections[2];
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
DelaySettings Derive(const DelayProgram& program, double sampleRateHz);

namespace delay {

// Line length for a sample rate: one second, at least one frame.
int LineFrames(double sampleRateHz);

// The delay of a stored word in ms: at least 0.1 ms; not limited above (a channel in Fit may
// exceed one second).
double DelayMs(float delay);
// Note division 3..16 of a stored Division word (0 gives 16, 1 gives 3).
int NoteDivision(float division);
// Low-pass corner in kHz, below sampleRate / 2.1 (sampleRate <= 0: not limited).
double LowpassKHz(float lowpass, double sampleRateHz);

// The delay in seconds snapped to whole 1/division notes at `tempo` (one note lasts
// 240 / (division * tempo) s); a count that would exceed one second drops by one note.
double SnapToNotes(float delaySeconds, int division, float tempo);

} // namespace delay
