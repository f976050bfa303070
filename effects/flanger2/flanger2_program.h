// The second flanger's program record and its parameter rows. Plain data: the parameter object
// (texts, setters) and the derive step (the values the signal processing uses) read the same rows.
#pragma once

#include <cstdint>

#include "param_mapping.h"

// 10 little-endian words.
struct AmbrotFlangerProgram {
    float gain;       // 0: (x - 0.5) * 30 dB
    float mix;        // 1: x * 100 % of the filtered delayed copy
    float speed;      // 2: 0.25 * 8^x Hz
    float delay;      // 3: 0.5 + 2.5 x ms, the centre delay
    float feedback;   // 4: (x - 0.5) * 200 %
    float lowPass;    // 5: 8^x kHz, at most fs / 2100 kHz
    float distortion; // 6: x * 100 %, the waveshaper's exponent 1 - 0.3 x
    float phase;      // 7: 180 x degrees, the second channel's LFO lead
    uint8_t mode[4];  // 8: byte 0 Output (0 mono, 1 stereo), byte 1 FxPhase (0 normal, 1 invert); 2, 3 zero
    int32_t lfoShape; // 9: 0 Triangle, 1 Sine
};
static_assert(sizeof(AmbrotFlangerProgram) == 40, "the second flanger's program is 10 words");

// Parameter groups in slot order.
struct AmbrotFlangerRows {
    enum Row : int {
        kRowGain,
        kRowMix,
        kRowSpeed,
        kRowDelay,
        kRowFeedback,
        kRowLowPass,
        kRowDistortion,
        kRowPhase,
        kRowOutput,
        kRowFxPhase,
        kRowLfoShape,
        kRowCount
    };
};

namespace flanger2 {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

constexpr int kWordMode = 8;
constexpr int kByteOutput = 0;
constexpr int kByteFxPhase = 1;

// clang-format off
inline constexpr ParamRow kRows[AmbrotFlangerRows::kRowCount] = {
    // name,       kind,          storage,      word, channels, mapping, a, b, steps, min, max, format, controller, controls, extras, count, kept, byte
    {"Gain",       K::Continuous, S::FloatWord, 0, 1, M::Level,       30,   0,   0, 0, 1, "%2.1f", -1, {1000}},
    {"Mix",        K::Continuous, S::FloatWord, 1, 1, M::Percent,     0,    0,   0, 0, 1, "%2.1f", -1, {1001}},
    {"Speed",      K::Continuous, S::FloatWord, 2, 1, M::Exponential, 0.25, 8,   0, 0, 1, "%1.2f", -1, {1002}},
    {"Delay",      K::Continuous, S::FloatWord, 3, 1, M::Linear,      0.5,  2.5, 0, 0, 1, "%1.2f", -1, {1003}},
    {"Feedback",   K::Continuous, S::FloatWord, 4, 1, M::Linear,      -100, 200, 0, 0, 1, "%2.1f", -1, {1004}},
    {"LowPass",    K::Continuous, S::FloatWord, 5, 1, M::Exponential, 1,    8,   0, 0, 1, "%2.1f", -1, {1005}},
    {"Distortion", K::Continuous, S::FloatWord, 6, 1, M::Percent,     0,    0,   0, 0, 1, "%2.1f", -1, {1006}},
    {"Phase",      K::Continuous, S::FloatWord, 7, 1, M::Linear,      0,    180, 0, 0, 1, "%2.1f", -1, {1007}},
    {"Output",     K::Switch,     S::WordByte,  8, 1, M::Linear,      0,    1,   0, 0, 1, nullptr, -1, {1008}, nullptr, 0, false, kByteOutput},
    {"FxPhase",    K::Switch,     S::WordByte,  8, 1, M::Linear,      0,    1,   0, 0, 1, nullptr, -1, {1009}, nullptr, 0, false, kByteFxPhase},
    {"LfoShape",   K::Choice,     S::IntWord,   9, 1, M::Linear,      0,    1,   2, 0, 1, nullptr, -1, {1010}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(AmbrotFlangerProgram) / 4),
              "the second flanger's rows fit its program");

} // namespace flanger2
