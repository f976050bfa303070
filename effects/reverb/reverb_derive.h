// The reverb's derive step: line lengths, early taps, comb delays and every section's
// coefficients from one program snapshot and the sample rate. Pure: no lock, no allocation, no
// state.
#pragma once

#include <cstdint>

#include "schroeder_allpass.h"
#include "biquad.h"
#include "reverb_program.h"

namespace reverb {

constexpr int kCombs = 4;
constexpr int kTapsPerChannel = 8;

// One room type: comb delays and sixteen early taps (0-7 left, 8-15 right), times in ms.
struct RoomType {
    float combMs[kCombs];
    struct Tap {
        float gain;
        float ms;
    } taps[2 * kTapsPerChannel];
};
extern const RoomType kRoomTypeTable[kRoomTypes];

// Line lengths in frames for a sample rate: ceil(seconds * fs), at least one.
struct LineLengths {
    int early, comb, diffuser, crossFeed;
};
LineLengths LinesFor(double sampleRateHz);

// The reverb time in ms of a stored Time word, as the 32-bit float 100 + 4900 x (clamped first).
float TimeMs(float time);

} // namespace reverb

struct ReverbSettings {
    struct Tap {
        double gain;
        int delay; // frames, below the early line's length
    };
    double sampleRateHz;
    reverb::LineLengths lines;
    Tap taps[2][reverb::kTapsPerChannel];
    int combDelay[reverb::kCombs]; // frames, 1..comb line length
    double dryGain;
    BiquadSection feed, output;
    BiquadSection bass[reverb::kCombs], treble[reverb::kCombs];
    AllpassCoefficients diffuser;
    float timeMs;
    int64_t tailFrames; // trunc(fs * T / 1000)
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100. Every corner is
// limited to fs / 2.1, so rates below 16.8 kHz keep their shelves stable.
ReverbSettings Derive(const ReverbProgram& program, double sampleRateHz);
