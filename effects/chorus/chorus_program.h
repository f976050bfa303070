// The chorus's program record and its parameter rows. Plain data: the parameter object (texts,
// setters, MIDI) and the derive step (the values the signal processing uses) read the same rows.
#pragma once

#include <cstdint>

#include "param_mapping.h"

// 8 little-endian words.
struct ChorusProgram {
    float gain;     // 0: (x - 0.5) * 30 dB
    float mix;      // 1: x * 100 % of the chorus voices
    float speed;    // 2: 0.125 * 8^x Hz, the LFO rate
    float depth;    // 3: x * 100 % of the sweep depth
    float delay;    // 4: 10 + 190 x ms, the base delay
    float width;    // 5: x * 100 %, the stereo width
    int32_t voices; // 6: 0..3, one to four voices
    uint8_t output; // 7: byte 0 Output (0 mono, 1 stereo), bytes 1 to 3 zero
    uint8_t reserved[3];
};
static_assert(sizeof(ChorusProgram) == 32, "the chorus's program is 8 words");

// Parameter groups in slot order.
struct ChorusRows {
    enum Row : int {
        kRowGain,
        kRowMix,
        kRowSpeed,
        kRowDepth,
        kRowDelay,
        kRowWidth,
        kRowVoices,
        kRowOutput,
        kRowCount
    };
};

namespace chorus {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

constexpr int kMaxVoices = 4;

// clang-format off
inline constexpr ParamRow kRows[ChorusRows::kRowCount] = {
    // name, kind, storage, word, channels, mapping, a, b, steps, min, max, format, controller, controls
    {"Gain",   K::Continuous, S::FloatWord, 0, 1, M::Level,       30,    0,   0, 0, 1, "%2.1f", 0, {1000}},
    {"Mix",    K::Continuous, S::FloatWord, 1, 1, M::Percent,     0,     0,   0, 0, 1, "%2.1f", 1, {1001}},
    {"Speed",  K::Continuous, S::FloatWord, 2, 1, M::Exponential, 0.125, 8,   0, 0, 1, "%1.2f", 2, {1002}},
    {"Depth",  K::Continuous, S::FloatWord, 3, 1, M::Percent,     0,     0,   0, 0, 1, "%2.1f", 3, {1003}},
    {"Delay",  K::Continuous, S::FloatWord, 4, 1, M::Linear,      10,    190, 0, 0, 1, "%2.1f", 4, {1004}},
    {"Width",  K::Continuous, S::FloatWord, 5, 1, M::Percent,     0,     0,   0, 0, 1, "%2.1f", 5, {1005}},
    {"Voices", K::Choice,     S::IntWord,   6, 1, M::Linear,      0,     1,   kMaxVoices, 0, 1, nullptr, 6, {1006}},
    {"Output", K::Switch,     S::LowByte,   7, 1, M::Linear,      0,     1,   0, 0, 1, nullptr, 7, {1007}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(ChorusProgram) / 4), "the chorus's rows fit its program");

} // namespace chorus
