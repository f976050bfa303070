// The reverb's program record and its parameter rows. Plain data: the parameter object (texts,
// setters, MIDI) and the derive step (the values the signal processing uses) read the same rows.
#pragma once

#include <cstdint>

#include "param_mapping.h"

// Eight little-endian words.
struct ReverbProgram {
    float gain;      // 0: 0..1, (x - 0.5) * 30 dB
    float mix;       // 1: 0..1, x * 100 %
    int32_t type;    // 2: room type 0..5
    float time;      // 3: 0..1, 100 + 4900 x ms
    float diffusion; // 4: 0..1
    float color;     // 5: 0..1
    float damp;      // 6: 0..1
    uint32_t output; // 7: low byte, 0 mono, 1 stereo
};
static_assert(sizeof(ReverbProgram) == 32, "the reverb's program is 8 words");

// Parameter groups in slot order.
struct ReverbRows {
    enum Row : int {
        kRowGain,
        kRowMix,
        kRowType,
        kRowTime,
        kRowDiffusion,
        kRowColor,
        kRowDamp,
        kRowOutput,
        kRowCount
    };
};

namespace reverb {

constexpr int kRoomTypes = 6;
constexpr float kTimeMinMs = 100.0f;
constexpr float kTimeSpanMs = 4900.0f;

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

// clang-format off
inline constexpr ParamRow kRows[ReverbRows::kRowCount] = {
    // name,       kind,          storage,      word, channels, mapping, a, b, steps, min, max, format, controller, controls
    {"Gain",       K::Continuous, S::FloatWord, 0, 1, M::Level,   30,  0,    0, 0, 1, "%2.1f", 0, {1000}},
    {"Mix",        K::Continuous, S::FloatWord, 1, 1, M::Percent, 0,   0,    0, 0, 1, "%2.1f", 1, {1001}},
    {"Type",       K::Choice,     S::IntWord,   2, 1, M::Linear,  0,   1,    kRoomTypes, 0, 1, nullptr, 2, {1002}},
    {"Time",       K::Continuous, S::FloatWord, 3, 1, M::Linear,  100, 4900, 0, 0, 1, "%2.0f", 3, {1003}},
    {"Diffusion",  K::Continuous, S::FloatWord, 4, 1, M::Percent, 0,   0,    0, 0, 1, "%2.1f", 4, {1004}},
    {"Color",      K::Continuous, S::FloatWord, 5, 1, M::Percent, 0,   0,    0, 0, 1, "%2.1f", 5, {1005}},
    {"Damp",       K::Continuous, S::FloatWord, 6, 1, M::Percent, 0,   0,    0, 0, 1, "%2.1f", 6, {1006}},
    {"Output",     K::Switch,     S::LowByte,   7, 1, M::Linear,  0,   1,    0, 0, 1, nullptr, 7, {1007}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(ReverbProgram) / 4), "the reverb's rows fit its program");

} // namespace reverb
