// The distortion's program record and its parameter rows. Plain data: the parameter object
// (texts, setters, MIDI) and the derive step (the values the waveshaper uses) read the same rows.
#pragma once

#include "param_mapping.h"

// 7 little-endian words, each 0..1.
struct DistortionProgram {
    float gain;       // 0: input gain (x - 0.5) * 30 dB
    float distortion; // 1: x * 100 %: moves both breakpoints toward zero
    float zero;       // 2: x * 100 %: the step at the zero crossing (0.2 x)
    float asymmetry;  // 3: (x - 0.5) * 200 %: the clip levels -2 (1 - x) and 2 x
    float clipback;   // 4: x * 100 %: stored, shown and sent; the curve does not read it
    float softclip;   // 5: x * 100 %: likewise
    float volume;     // 6: output volume (x - 0.5) * 30 dB
};
static_assert(sizeof(DistortionProgram) == 28, "the distortion's program is 7 words");

// Parameter groups in slot order (layout B: slots 15 to 49).
struct DistortionRows {
    enum Row : int {
        kRowGain,
        kRowDistortion,
        kRowZero,
        kRowAsymmetry,
        kRowClipback,
        kRowSoftclip,
        kRowVolume,
        kRowCount
    };
};

namespace distortion {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

// clang-format off
inline constexpr ParamRow kRows[DistortionRows::kRowCount] = {
    // name,        kind,          storage,     word, channels, mapping,    a,   b, steps, min, max, format, controller, controls
    {"Gain",       K::Continuous, S::FloatWord, 0,    1,        M::Level,   30,  0, 0,     0,   1,   "%2.1f", 0,         {1002}},
    {"Distortion", K::Continuous, S::FloatWord, 1,    1,        M::Percent, 0,   0, 0,     0,   1,   "%2.1f", 1,         {1003}},
    {"Zero",       K::Continuous, S::FloatWord, 2,    1,        M::Percent, 0,   0, 0,     0,   1,   "%2.1f", 2,         {1004}},
    {"Asymmetry",  K::Continuous, S::FloatWord, 3,    1,        M::Centred, 200, 0, 0,     0,   1,   "%2.1f", 3,         {1005}},
    {"Clipback",   K::Continuous, S::FloatWord, 4,    1,        M::Percent, 0,   0, 0,     0,   1,   "%2.1f", 4,         {1006}},
    {"Softclip",   K::Continuous, S::FloatWord, 5,    1,        M::Percent, 0,   0, 0,     0,   1,   "%2.1f", 5,         {1007}},
    {"Volume",     K::Continuous, S::FloatWord, 6,    1,        M::Level,   30,  0, 0,     0,   1,   "%2.1f", 6,         {1008}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(DistortionProgram) / 4),
              "the distortion's rows fit its program");

} // namespace distortion
