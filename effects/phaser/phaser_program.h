// The phaser's program record and its parameter rows. Plain data: the parameter object (texts,
// setters, MIDI) and the derive step (the values the signal processing uses) read the same rows.
#pragma once

#include <cstdint>

#include "param_mapping.h"

// 11 little-endian words.
struct PhaserProgram {
    float gain;      // 0: 0..1, (x - 0.5) * 30 dB
    float mix;       // 1: 0..1, x * 100 %
    float frequency; // 2: 0..1, 100 * 16^x Hz
    float notch;     // 3: 0..1, x * 100 % (width 10^x)
    int32_t stages;  // 4: 0..7, Stages + 1 all-pass sections
    float speed;     // 5: 0..1, 0.25 * 8^x Hz
    float freqInt;   // 6: 0..1, x * 100 %
    float notchInt;  // 7: 0..1, x * 100 %
    float phase;     // 8: 0..1, x * 180 degrees
    uint32_t output; // 9: low byte, 0 mono, 1 stereo
    int32_t shape;   // 10: 0 saw, 1 triangle, 2 sine
};
static_assert(sizeof(PhaserProgram) == 44, "the phaser's program is 11 words");

// The six factory programs (phaser_programs.cpp).
extern const FactoryPreset<PhaserProgram> kPhaserPresets[6];

// Parameter groups in slot order (also the program's word order and the controller numbers).
struct PhaserRows {
    enum Row : int {
        kRowGain,
        kRowMix,
        kRowFrequency,
        kRowNotch,
        kRowStages,
        kRowSpeed,
        kRowFreqInt,
        kRowNotchInt,
        kRowPhase,
        kRowOutput,
        kRowShape,
        kRowCount
    };
};

namespace phaser {

constexpr int kMaxSections = 8;
constexpr int kShapeSaw = 0;
constexpr int kShapeTriangle = 1;
constexpr int kShapeSine = 2;

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

// clang-format off
inline constexpr ParamRow kRows[PhaserRows::kRowCount] = {
    // name, kind, storage, word, channels, mapping, a, b, steps, min, max, format, controller, controls
    {"Gain",      K::Continuous, S::FloatWord, 0,  1, M::Level,       30,   0,   0, 0, 1, "%2.1f", 0,  {1000}},
    {"Mix",       K::Continuous, S::FloatWord, 1,  1, M::Percent,     0,    0,   0, 0, 1, "%2.1f", 1,  {1001}},
    {"Frequency", K::Continuous, S::FloatWord, 2,  1, M::Exponential, 100,  16,  0, 0, 1, "%2.1f", 2,  {1002}},
    {"Notch",     K::Continuous, S::FloatWord, 3,  1, M::Percent,     0,    0,   0, 0, 1, "%2.1f", 3,  {1003}},
    {"Stages",    K::Choice,     S::IntWord,   4,  1, M::Linear,      0,    1,   kMaxSections, 0, 1, nullptr, 4, {1004}},
    {"Speed",     K::Continuous, S::FloatWord, 5,  1, M::Exponential, 0.25, 8,   0, 0, 1, "%1.2f", 5,  {1005}},
    {"FreqInt",   K::Continuous, S::FloatWord, 6,  1, M::Percent,     0,    0,   0, 0, 1, "%2.1f", 6,  {1006}},
    {"NotchInt",  K::Continuous, S::FloatWord, 7,  1, M::Percent,     0,    0,   0, 0, 1, "%2.1f", 7,  {1007}},
    {"Phase",     K::Continuous, S::FloatWord, 8,  1, M::Linear,      0,    180, 0, 0, 1, "%2.1f", 8,  {1008}},
    {"Output",    K::Switch,     S::LowByte,   9,  1, M::Linear,      0,    1,   0, 0, 1, nullptr, 9,  {1010}},
    {"Shape",     K::Choice,     S::IntWord,   10, 1, M::Linear,      0,    1,   3, 0, 1, nullptr, 10, {1009}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(PhaserProgram) / 4), "the phaser's rows fit its program");

} // namespace phaser
