// The delay's program record and its parameter rows. Plain data: the parameter object (texts,
// setters, MIDI) and the derive step (the values the signal processing uses) read the same rows.
#pragma once

#include <cstdint>

#include "param_mapping.h"
#include "tempo_grid.h"

// 17 little-endian words.
struct DelayProgram {
    float gain[2];      // 0, 1: 0..1, (x - 0.5) * 30 dB
    float mix[2];       // 2, 3: 0..1, x * 100 %
    float delay[2];     // 4, 5: seconds (0..1; channels in Fit may exceed 1 after a tempo change)
    float tempo;        // 6: beats per minute, 20..300
    uint8_t fitMode[4]; // 7: byte per channel, nonzero = Fit; bytes 2, 3 zero
    float division[2];  // 8, 9: 0..1 on a grid of 1/13
    float feedback[2];  // 10, 11: 0..1
    float highpass;     // 12: 50 * 16^x Hz
    float lowpass;      // 13: 8^x kHz
    uint32_t output;    // 14: low byte, 0 mono, nonzero stereo
    int32_t hpMode;     // 15: 0 off, 1 "6 dB", 2 "12 dB"
    int32_t lpMode;     // 16: likewise
};
static_assert(sizeof(DelayProgram) == 68, "the delay's program is 17 words");

namespace delay {

enum Word : int {
    kWordGain = 0,
    kWordMix = 2,
    kWordDelay = 4,
    kWordTempo = 6,
    kWordFitMode = 7,
    kWordDivision = 8,
    kWordFeedback = 10,
    kWordHighpass = 12,
    kWordLowpass = 13,
    kWordOutput = 14,
    kWordHpMode = 15,
    kWordLpMode = 16,
};

using tempo_grid::kTempoMax;
using tempo_grid::kTempoMin;
constexpr int kDivisionSteps = tempo_grid::kGridWordSteps;

} // namespace delay

// Parameter groups in slot order.
struct DelayRows {
    enum Row : int {
        kRowGain,
        kRowMix,
        kRowDelay,
        kRowTempo,
        kRowFitMode,
        kRowFitDelay,
        kRowDivision,
        kRowFeedback,
        kRowHighpass,
        kRowLowpass,
        kRowOutput,
        kRowHpMode,
        kRowLpMode,
        kRowCount
    };
};

namespace delay {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

// clang-format off
inline constexpr ParamRow kRows[DelayRows::kRowCount] = {
    // name, kind, storage, word, channels, mapping, a, b, steps, min, max, format, controller, controls
    {"Gain",     K::Continuous, S::FloatWord, 0,  2, M::Level,       30, 0,    0,  0, 1, "%2.1f", 0,  {1000, 1000}},
    {"Mix",      K::Continuous, S::FloatWord, 2,  2, M::Percent,     0,  0,    0,  0, 1, "%2.1f", 2,  {1001, 1001}},
    {"Delay",    K::Continuous, S::FloatWord, 4,  2, M::Linear,      0,  1000, 0,  0, 1, "%3.1f", 4,  {1002, 1002}},
    {"Tempo",    K::Continuous, S::FloatWord, 6,  1, M::Linear,      0,  1,    0,  kTempoMin, kTempoMax, "%2.1f", 15, {1009}},
    // A loaded program keeps its Fit bytes as they are.
    {"FitMode",  K::Switch,     S::ByteLane,  7,  2, M::Linear,      0,  1,    0,  0, 1, nullptr, 16, {1011, 1013}, nullptr, 0, true},
    // Shares the Delay word and its controllers; incoming controllers 4 and 5 go to the Delay row.
    {"FitDelay", K::Continuous, S::FloatWord, 4,  2, M::Linear,      0,  1000, 0,  0, 1, nullptr, 4,  {1012, 1014}},
    {"Division", K::Continuous, S::FloatWord, 8,  2, M::Grid,        16, -13,  13, 0, 1, "%2.0f", 8,  {1012, 1014}},
    {"Feedback", K::Continuous, S::FloatWord, 10, 2, M::Percent,     0,  0,    0,  0, 1, "%2.1f", 6,  {1003, 1003}},
    {"Highpass", K::Continuous, S::FloatWord, 12, 1, M::Exponential, 50, 16,   0,  0, 1, "%3.0f", 10, {1004}},
    {"Lowpass",  K::Continuous, S::FloatWord, 13, 1, M::Exponential, 1,  8,    0,  0, 1, "%1.2f", 11, {1005}},
    {"Output",   K::Switch,     S::LowByte,   14, 1, M::Linear,      0,  1,    0,  0, 1, nullptr, 12, {1006}},
    {"HpMode",   K::Choice,     S::IntWord,   15, 1, M::Linear,      0,  1,    3,  0, 1, nullptr, 13, {1007}},
    {"LpMode",   K::Choice,     S::IntWord,   16, 1, M::Linear,      0,  1,    3,  0, 1, nullptr, 14, {1008}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(DelayProgram) / 4), "the delay's rows fit its program");

} // namespace delay

// The four factory programs (delay_programs.cpp).
extern const FactoryPreset<DelayProgram> kDelayPresets[4];
