// The parametric equaliser's program record and its parameter rows. Plain data: the parameter
// object (texts, setters, MIDI) and the derive step (the sections the signal processing runs)
// read the same rows.
#pragma once

#include <cstdint>

#include "param_mapping.h"

// 12 little-endian words. Bands: 0 Bass (low shelf), 1 Mid 1, 2 Mid 2 (peaks), 3 Treble (high
// shelf); only the peaks have a Q (index 0 Mid 1, 1 Mid 2).
struct EqProgram {
    float gain;             // 0: master, (x - 0.5) * 30 dB
    uint8_t bandOn[4];      // 1: byte b = band b, 0 off, 1 on
    float bandGain[4];      // 2-5: (x - 0.5) * 30 dB
    float bandFrequency[4]; // 6-9: base * ratio^x (eq::BandFrequency)
    float bandQ[2];         // 10-11: 0.5 * 8^x
};
static_assert(sizeof(EqProgram) == 48, "the equaliser's program is 12 words");

namespace eq {

enum Band : int { kBass = 0, kMid1 = 1, kMid2 = 2, kTreble = 3, kBandCount = 4 };
constexpr int kQCount = 2;

} // namespace eq

// Parameter groups in slot order.
struct EqRows {
    enum Row : int { kRowGain, kRowBandOn, kRowBandGain, kRowBandFrequency, kRowBandQ, kRowCount };
};

namespace eq {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

// The frequency row's mapping is Bass's; each band maps with its own base and ratio
// (eq_derive.h), the texts by size.
// clang-format off
inline constexpr ParamRow kRows[EqRows::kRowCount] = {
    // name,           kind,          storage,      word, channels, mapping, a, b, steps, min, max, format, controller, controls
    {"Gain",           K::Continuous, S::FloatWord, 0,  1, M::Level,       30,  0,  0, 0, 1, "%2.1f", 0,  {1000}},
    {"BandOn",         K::Switch,     S::ByteLane,  1,  4, M::Linear,      0,   1,  0, 0, 1, nullptr, 11, {1001, 1004, 1008, 1012}},
    {"BandGain",       K::Continuous, S::FloatWord, 2,  4, M::Level,       30,  0,  0, 0, 1, "%2.1f", 1,  {1002, 1005, 1009, 1013}},
    {"BandFrequency",  K::Continuous, S::FloatWord, 6,  4, M::Exponential, 25,  16, 0, 0, 1, "%1.2f", 5,  {1003, 1006, 1010, 1014}},
    {"BandQ",          K::Continuous, S::FloatWord, 10, 2, M::Exponential, 0.5, 8,  0, 0, 1, "%1.2f", 9,  {1007, 1011}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(EqProgram) / 4), "the equaliser's rows fit its program");

} // namespace eq
