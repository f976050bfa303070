// The vocoder's program record and its parameter rows. Plain data: the parameter object (texts,
// setters) and the derive step (the values the signal processing uses) read the same rows.
#pragma once

#include <cstdint>

#include "param_mapping.h"

namespace vocoder {
constexpr int kBandCount = 11;
} // namespace vocoder

// 18 little-endian words.
struct VocoderProgram {
    float gain;                           // 0: (x - 0.5) * 30 dB
    float dryLevel;                       // 1: x * 100 %, the input ("Analyse")
    float carrierLevel;                   // 2: x * 100 %, the bare carrier ("Synthese")
    float vocodedLevel;                   // 3: x * 100 %, the sum of the bands ("Vocoder")
    float unvoicedLevel;                  // 4: x * 100 %, stored and shown only
    float carrierFrequency;               // 5: 50 * 16^x Hz (50 to 800 Hz)
    int32_t carrierShape;                 // 6: 0 saw, 1 triangle, 2 trapezoid ("Rect")
    float bandLevel[vocoder::kBandCount]; // 7-17: x * 100 %
};
static_assert(sizeof(VocoderProgram) == 72, "the vocoder's program is 18 words");

// Parameter groups in slot order.
struct VocoderRows {
    enum Row : int {
        kRowGain,
        kRowDryLevel,
        kRowCarrierLevel,
        kRowVocodedLevel,
        kRowUnvoicedLevel,
        kRowCarrierFrequency,
        kRowCarrierShape,
        kRowBandLevel,
        kRowCount
    };
};

namespace vocoder {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

// No MIDI: no controllers. The controls are the pages' (vocoder_page.h).
// clang-format off
inline constexpr ParamRow kRows[VocoderRows::kRowCount] = {
    // name,             kind,          storage,      word, channels, mapping, a, b, steps, min, max, format, controller, controls
    {"Gain",             K::Continuous, S::FloatWord, 0, 1,          M::Level,       30, 0,  0, 0, 1, "%2.1f", -1, {1000}},
    {"DryLevel",         K::Continuous, S::FloatWord, 1, 1,          M::Percent,     0,  0,  0, 0, 1, "%3.1f", -1, {1001}},
    {"CarrierLevel",     K::Continuous, S::FloatWord, 2, 1,          M::Percent,     0,  0,  0, 0, 1, "%3.1f", -1, {1002}},
    {"VocodedLevel",     K::Continuous, S::FloatWord, 3, 1,          M::Percent,     0,  0,  0, 0, 1, "%3.1f", -1, {1003}},
    {"UnvoicedLevel",    K::Continuous, S::FloatWord, 4, 1,          M::Percent,     0,  0,  0, 0, 1, "%3.1f", -1, {1004}},
    {"CarrierFrequency", K::Continuous, S::FloatWord, 5, 1,          M::Exponential, 50, 16, 0, 0, 1, "%3.0f", -1, {1005}},
    {"CarrierShape",     K::Choice,     S::IntWord,   6, 1,          M::Linear,      0,  1,  3, 0, 1, nullptr, -1, {1006}},
    {"BandLevel",        K::Continuous, S::FloatWord, 7, kBandCount, M::Percent,     0,  0,  0, 0, 1, "%3.1f", -1, {1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(VocoderProgram) / 4), "the vocoder's rows fit its program");

} // namespace vocoder
