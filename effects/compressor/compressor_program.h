// The compressor's program record and its parameter rows. Plain data: the parameter object (texts,
// setters, MIDI) and the derive step (the values the signal processing uses) read the same rows.
#pragma once

#include "param_mapping.h"

// Seven little-endian floats, each 0..1.
struct CompressorProgram {
    float gain;      // 0: (x - 0.5) * 30 dB, before the threshold and in the output factor
    float threshold; // 1: depth T = (1 - x) * 60 dB below full scale, at least -Gain
    float ratio;     // 2: 32^x
    float softness;  // 3: x * 100 %, the knee 0.4 S dB wide
    float attack;    // 4: 0.1 * 10000^x ms
    float release;   // 5: 0.5 * 10000^x ms
    float volume;    // 6: (x - 0.5) * 30 dB
};
static_assert(sizeof(CompressorProgram) == 28, "the compressor's program is 7 words");

// Parameter groups in slot order (the program's word order).
struct CompressorRows {
    enum Row : int {
        kRowGain,
        kRowThreshold,
        kRowRatio,
        kRowSoftness,
        kRowAttack,
        kRowRelease,
        kRowVolume,
        kRowCount
    };
};

namespace compressor {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;
using T = ParamText;

// The Threshold row maps the stored word alone; the depth shown and used is limited by the Gain
// (ThresholdDepthDb, compressor_derive.h).
// clang-format off
inline constexpr ParamRow kRows[CompressorRows::kRowCount] = {
    // name,      kind,          storage,      word, channels, mapping, a, b, steps, min, max, format, controller, controls, extras, count, keep, byte, text
    {"Gain",      K::Continuous, S::FloatWord, 0, 1, M::Level,       30,  0,     0, 0, 1, "%2.1f", 0, {1000}},
    {"Threshold", K::Continuous, S::FloatWord, 1, 1, M::Linear,      60,  -60,   0, 0, 1, "%2.1f", 1, {1003}},
    {"Ratio",     K::Continuous, S::FloatWord, 2, 1, M::Exponential, 1,   32,    0, 0, 1, "%1.2f", 2, {1004}},
    {"Softness",  K::Continuous, S::FloatWord, 3, 1, M::Percent,     0,   0,     0, 0, 1, "%2.1f", 3, {1005}},
    {"Attack",    K::Continuous, S::FloatWord, 4, 1, M::Exponential, 0.1, 10000, 0, 0, 1, nullptr, 4, {1006}, nullptr, 0, false, 0, T::TimeA},
    {"Release",   K::Continuous, S::FloatWord, 5, 1, M::Exponential, 0.5, 10000, 0, 0, 1, nullptr, 5, {1007}, nullptr, 0, false, 0, T::TimeB},
    {"Volume",    K::Continuous, S::FloatWord, 6, 1, M::Level,       30,  0,     0, 0, 1, "%2.1f", 6, {1009}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(CompressorProgram) / 4),
              "the compressor's rows fit its program");

} // namespace compressor
