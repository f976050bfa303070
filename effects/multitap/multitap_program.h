// The multi-tap delay's program record and its parameter rows. Plain data: the parameter object
// (texts, setters, MIDI) and the derive step (the values the signal processing uses) read the
// same rows.
#pragma once

#include <cstdint>

#include "param_mapping.h"
#include "tempo_grid.h"

constexpr int kMultiTapTaps = 8;

// 37 little-endian words.
struct MultiTapProgram {
    float gain[2];                 // 0, 1: 0..1, (x - 0.5) * 30 dB
    float mix[2];                  // 2, 3: 0..1, x * 100 %
    int32_t taps;                  // 4: index of the last active tap, 0..7
    float tapTime[kMultiTapTaps];  // 5..12: 0..1 s
    float tapLevel[kMultiTapTaps]; // 13..20: 0..1
    float tapPan[kMultiTapTaps];   // 21..28: 0 right, 0.5 centre, 1 left
    float tempo;                   // 29: beats per minute, 20..300
    uint32_t fitMode;              // 30: low byte, 0 free, 1 tap times snap to the grid
    float grid;                    // 31: 0..1 on a grid of 1/13 (set through the setter)
    float highpass;                // 32: 50 * 16^x Hz
    float lowpass;                 // 33: 8^x kHz
    uint32_t output;               // 34: low byte, 0 mono, 1 stereo
    int32_t hpMode;                // 35: 0 off, 1 "6 dB", 2 "12 dB"
    int32_t lpMode;                // 36: likewise
};
static_assert(sizeof(MultiTapProgram) == 148, "the multi-tap's program is 37 words");

namespace multitap {

enum Word : int {
    kWordGain = 0,
    kWordMix = 2,
    kWordTaps = 4,
    kWordTapTime = 5,
    kWordTapLevel = 13,
    kWordTapPan = 21,
    kWordTempo = 29,
    kWordFitMode = 30,
    kWordGrid = 31,
    kWordHighpass = 32,
    kWordLowpass = 33,
    kWordOutput = 34,
    kWordHpMode = 35,
    kWordLpMode = 36,
};

} // namespace multitap

// Parameter groups in slot order.
struct MultiTapRows {
    enum Row : int {
        kRowGain,
        kRowMix,
        kRowTaps,
        kRowTapTime,
        kRowTapLevel,
        kRowTapPan,
        kRowTempo,
        kRowFitMode,
        kRowGrid,
        kRowHighpass,
        kRowLowpass,
        kRowOutput,
        kRowHpMode,
        kRowLpMode,
        kRowCount
    };
};

namespace multitap {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;
using tempo_grid::kTempoMax;
using tempo_grid::kTempoMin;

// clang-format off
inline constexpr ParamRow kRows[MultiTapRows::kRowCount] = {
    // name, kind, storage, word, channels, mapping, a, b, steps, min, max, format, controller, controls
    {"Gain",     K::Continuous, S::FloatWord, 0,  2, M::Level,       30, 0,    0,  0, 1, "%2.1f", 0,  {1000, 1000}},
    {"Mix",      K::Continuous, S::FloatWord, 2,  2, M::Percent,     0,  0,    0,  0, 1, "%2.1f", 2,  {1001, 1001}},
    {"Taps",     K::Choice,     S::IntWord,   4,  1, M::Linear,      0,  1,    8,  0, 1, nullptr, 4,  {1002}},
    {"TapTime",  K::Continuous, S::FloatWord, 5,  8, M::Linear,      0,  1000, 0,  0, 1, "%3.1f", 6,  {1006, 1006, 1006, 1006, 1006, 1006, 1006, 1006}},
    {"TapLevel", K::Continuous, S::FloatWord, 13, 8, M::Linear,      0,  1000, 0,  0, 1, "%2.1f", 14, {1006, 1006, 1006, 1006, 1006, 1006, 1006, 1006}},
    {"TapPan",   K::Continuous, S::FloatWord, 21, 8, M::Linear,      0,  1000, 0,  0, 1, "%2.1f", 22, {1007, 1007, 1007, 1007, 1007, 1007, 1007, 1007}},
    {"Tempo",    K::Continuous, S::FloatWord, 29, 1, M::Linear,      0,  1,    0,  kTempoMin, kTempoMax, "%2.1f", 5, {1003}},
    {"FitMode",  K::Switch,     S::LowByte,   30, 1, M::Linear,      0,  1,    0,  0, 1, nullptr, 35, {1004}},
    {"Grid",     K::Continuous, S::FloatWord, 31, 1, M::Grid,        16, -13,  13, 0, 1, "%2.0f", 36, {1005}},
    {"Highpass", K::Continuous, S::FloatWord, 32, 1, M::Exponential, 50, 16,   0,  0, 1, "%3.0f", 30, {1008}},
    {"Lowpass",  K::Continuous, S::FloatWord, 33, 1, M::Exponential, 1,  8,    0,  0, 1, "%1.2f", 31, {1009}},
    {"Output",   K::Switch,     S::LowByte,   34, 1, M::Linear,      0,  1,    0,  0, 1, nullptr, 32, {1010}},
    {"HpMode",   K::Choice,     S::IntWord,   35, 1, M::Linear,      0,  1,    3,  0, 1, nullptr, 33, {1011}},
    {"LpMode",   K::Choice,     S::IntWord,   36, 1, M::Linear,      0,  1,    3,  0, 1, nullptr, 34, {1012}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(MultiTapProgram) / 4),
              "the multi-tap's rows fit its program");

} // namespace multitap
