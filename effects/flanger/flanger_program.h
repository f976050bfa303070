// The flanger's program record and its parameter rows. Plain data: the parameter object (texts,
// setters, MIDI) and the derive step (the values the signal processing uses) read the same rows.
#pragma once

#include <cstdint>

#include "param_mapping.h"

// 8 little-endian words.
struct FlangerProgram {
    float gain;       // 0: (x - 0.5) * 30 dB
    float mix;        // 1: x * 100 % of the delayed copy
    float speed;      // 2: 0.25 * 8^x Hz
    float delay;      // 3: 0.5 + 2.5 x ms, the centre delay
    float feedback;   // 4: (x - 0.5) * 200 %
    float phase;      // 5: 180 x degrees, the second channel's LFO lead
    uint8_t mode[4];  // 6: byte 0 Output (0 mono, 1 stereo), byte 1 FxPhase (0 normal, 1 invert)
    int32_t lfoShape; // 7: 0 Triangle, 1 Sine
};
static_assert(sizeof(FlangerProgram) == 32, "the flanger's program is 8 words");

// Parameter groups in slot order.
struct FlangerRows {
    enum Row : int {
        kRowGain,
        kRowMix,
        kRowSpeed,
        kRowDelay,
        kRowFeedback,
        kRowPhase,
        kRowOutput,
        kRowFxPhase,
        kRowLfoShape,
        kRowCount
    };
};

namespace flanger {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

constexpr int kWordMode = 6;
constexpr int kByteOutput = 0;
constexpr int kByteFxPhase = 1;

// clang-format off
inline constexpr ParamRow kRows[FlangerRows::kRowCount] = {
    // name, kind, storage, word, channels, mapping, a, b, steps, min, max, format, controller, controls, extras, count, kept, byte
    {"Gain",     K::Continuous, S::FloatWord, 0, 1, M::Level,       30,   0,   0, 0, 1, "%2.1f", 0, {1000}},
    {"Mix",      K::Continuous, S::FloatWord, 1, 1, M::Percent,     0,    0,   0, 0, 1, "%2.1f", 1, {1001}},
    {"Speed",    K::Continuous, S::FloatWord, 2, 1, M::Exponential, 0.25, 8,   0, 0, 1, "%1.2f", 2, {1002}},
    {"Delay",    K::Continuous, S::FloatWord, 3, 1, M::Linear,      0.5,  2.5, 0, 0, 1, "%1.2f", 3, {1003}},
    {"Feedback", K::Continuous, S::FloatWord, 4, 1, M::Centred,     200,  0,   0, 0, 1, "%2.1f", 4, {1004}},
    {"Phase",    K::Continuous, S::FloatWord, 5, 1, M::Linear,      0,    180, 0, 0, 1, "%2.1f", 5, {1005}},
    {"Output",   K::Switch,     S::WordByte,  6, 1, M::Linear,      0,    1,   0, 0, 1, nullptr, 6, {1006}, nullptr, 0, false, kByteOutput},
    {"FxPhase",  K::Switch,     S::WordByte,  6, 1, M::Linear,      0,    1,   0, 0, 1, nullptr, 7, {1007}, nullptr, 0, false, kByteFxPhase},
    {"LfoShape", K::Choice,     S::IntWord,   7, 1, M::Linear,      0,    1,   2, 0, 1, nullptr, 8, {1008}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(FlangerProgram) / 4), "the flanger's rows fit its program");

} // namespace flanger
