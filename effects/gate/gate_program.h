// The noise gate's program record and its parameter rows. Plain data: the parameter object
// (texts, setters, MIDI) and the derive step (the values the signal processing uses) read the
// same rows.
#pragma once

#include "param_mapping.h"

// 8 little-endian words, each 0..1.
struct GateProgram {
    float gain;    // 0: (x - 0.5) * 30 dB, the input's gain before the detector's thresholds
    float open;    // 1: (1 - x) * 60 dB below full scale: the gate opens above it
    float close;   // 2: likewise: the gate closes below it (the setters keep it at or below Open)
    float attack;  // 3: 0.1 * 10000^x ms
    float decay;   // 4: 10 * 100^x ms
    float sustain; // 5: x * 100 %, the level held after the decay
    float release; // 6: 0.5 * 10000^x ms
    float volume;  // 7: (x - 0.5) * 30 dB, the output's gain
};
static_assert(sizeof(GateProgram) == 32, "the gate's program is 8 words");

// Parameter groups in slot order.
struct GateRows {
    enum Row : int {
        kRowGain,
        kRowOpen,
        kRowClose,
        kRowAttack,
        kRowDecay,
        kRowSustain,
        kRowRelease,
        kRowVolume,
        kRowCount
    };
};

namespace gate {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

// Open and Close show the level below full scale without its sign (the fader's unit adds "-"), so
// a typed 45 is -45 dB. Attack, Decay and Release print through the time texts (the parameter
// object), not their row formats.
// clang-format off
inline constexpr ParamRow kRows[GateRows::kRowCount] = {
    // name, kind, storage, word, channels, mapping, a, b, steps, min, max, format, controller, controls
    {"Gain",    K::Continuous, S::FloatWord, 0, 1, M::Level,       30,  0,     0, 0, 1, "%2.1f", 0, {1002}},
    {"Open",    K::Continuous, S::FloatWord, 1, 1, M::Linear,      60,  -60,   0, 0, 1, "%2.1f", 1, {1006}},
    {"Close",   K::Continuous, S::FloatWord, 2, 1, M::Linear,      60,  -60,   0, 0, 1, "%2.1f", 2, {1007}},
    {"Attack",  K::Continuous, S::FloatWord, 3, 1, M::Exponential, 0.1, 10000, 0, 0, 1, "%2.2f", 3, {1009}},
    {"Decay",   K::Continuous, S::FloatWord, 4, 1, M::Exponential, 10,  100,   0, 0, 1, "%2.2f", 4, {1011}},
    {"Sustain", K::Continuous, S::FloatWord, 5, 1, M::Percent,     0,   0,     0, 0, 1, "%2.1f", 5, {1013}},
    {"Release", K::Continuous, S::FloatWord, 6, 1, M::Exponential, 0.5, 10000, 0, 0, 1, "%2.2f", 6, {1015}},
    {"Volume",  K::Continuous, S::FloatWord, 7, 1, M::Level,       30,  0,     0, 0, 1, "%2.1f", 7, {1016}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(GateProgram) / 4), "the gate's rows fit its program");

} // namespace gate
