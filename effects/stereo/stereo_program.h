// The stereo processor's program record and its parameter rows. Plain data: the parameter object
// (texts, setters, MIDI) and the derive step (the values the signal processing uses) read the
// same rows.
#pragma once

#include "param_mapping.h"

// 5 little-endian words, each 0..1.
struct StereoProgram {
    float gain;    // 0: (x - 0.5) * 30 dB
    float mix;     // 1: (x - 0.5) * 200, -100..+100 (sign: which side gets the phase delay added)
    float phase;   // 2: 1 + 4 x ms
    float spatial; // 3: (x - 0.5) * 60 ms; positive delays the left side, negative the right
    float lowFreq; // 4: 50 * 16^x Hz, where the signal splits into centre and spread bands
};
static_assert(sizeof(StereoProgram) == 20, "the stereo processor's program is 5 words");

// Parameter groups in slot order.
struct StereoRows {
    enum Row : int { kRowGain, kRowMix, kRowPhase, kRowSpatial, kRowLowFreq, kRowCount };
};

namespace stereo {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

// clang-format off
inline constexpr ParamRow kRows[StereoRows::kRowCount] = {
    // name, kind, storage, word, channels, mapping, a, b, steps, min, max, format, controller, controls
    {"Gain",    K::Continuous, S::FloatWord, 0, 1, M::Level,       30,  0,  0, 0, 1, "%2.1f", 0, {1000}},
    {"Mix",     K::Continuous, S::FloatWord, 1, 1, M::Centred,     200, 0,  0, 0, 1, "%2.1f", 1, {1001}},
    {"Phase",   K::Continuous, S::FloatWord, 2, 1, M::Linear,      1,   4,  0, 0, 1, "%1.2f", 2, {1002}},
    {"Spatial", K::Continuous, S::FloatWord, 3, 1, M::Centred,     60,  0,  0, 0, 1, "%2.1f", 3, {1003}},
    {"LowFreq", K::Continuous, S::FloatWord, 4, 1, M::Exponential, 50,  16, 0, 0, 1, "%2.1f", 4, {1004}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(StereoProgram) / 4),
              "the stereo processor's rows fit its program");

} // namespace stereo
