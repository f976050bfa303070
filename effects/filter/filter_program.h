// The filter's program record and its parameter rows. Plain data: the parameter object (texts,
// setters, MIDI) and the derive step (the values the signal processing uses) read the same rows.
#pragma once

#include <cstdint>

#include "param_mapping.h"

// 15 little-endian words.
struct FilterProgram {
    float gain;         // 0: 0..1, (x - 0.5) * 30 dB
    float mix;          // 1: 0..1, x * 100 %
    float frequency;    // 2: 20 * 500^x Hz, capped by the rate and mode
    float q;            // 3: LP, HP 0.5 * 16^x; BP, BR 0.125 * 64^x, at least the band bound
    int32_t mode;       // 4: 0 LP, 1 HP, 2 BP, 3 BR
    int32_t poles;      // 5: 0..3, "1 pol" .. "4 pol" (BP, BR: 1 and 2 alike, 3 and 4 alike)
    float lfoFrequency; // 6: 0.2 * 100^x Hz
    float lfoAmount;    // 7: x * 100 %
    float lfoPhase;     // 8: x * 180 degrees, channel 1 ahead of channel 0
    int32_t lfoDest;    // 9: 0 off, 1 frequency, 2 Q
    int32_t lfoShape;   // 10: 0 rectangle, 1 saw, 2 triangle, 3 sine
    uint32_t output;    // 11: low byte, 0 mono, 1 stereo
    float trackSlope;   // 12: 10 + 90 x ms
    float trackAmount;  // 13: (x - 0.5) * 200 %
    int32_t trackDest;  // 14: 0 off, 1 frequency, 2 Q
};
static_assert(sizeof(FilterProgram) == 60, "the filter's program is 15 words");

namespace filter {

enum Mode : int { kModeLowpass = 0, kModeHighpass = 1, kModeBandpass = 2, kModeBandreject = 3 };
enum Dest : int { kDestOff = 0, kDestFrequency = 1, kDestQ = 2 };
enum Shape : int { kShapeRect = 0, kShapeSaw = 1, kShapeTriangle = 2, kShapeSine = 3 };

inline bool IsBand(int mode) {
    return mode == kModeBandpass || mode == kModeBandreject;
}

} // namespace filter

// Parameter groups in slot order (the program's word order).
struct FilterRows {
    enum Row : int {
        kRowGain,
        kRowMix,
        kRowFrequency,
        kRowQ,
        kRowMode,
        kRowPoles,
        kRowLfoFrequency,
        kRowLfoAmount,
        kRowLfoPhase,
        kRowLfoDest,
        kRowLfoShape,
        kRowOutput,
        kRowTrackSlope,
        kRowTrackAmount,
        kRowTrackDest,
        kRowCount
    };
};

namespace filter {

using K = ParamKind;
using S = ParamStorage;
using M = ParamMapping;

// The Q row maps as in LP and HP; the band modes map and bound it themselves (filter_derive.h).
// clang-format off
inline constexpr ParamRow kRows[FilterRows::kRowCount] = {
    // name,          kind,          storage,      word, channels, mapping, a, b, steps, min, max, format, controller, controls
    {"Gain",          K::Continuous, S::FloatWord, 0,  1, M::Level,       30,  0,   0, 0, 1, "%2.1f", 0,  {1000}},
    {"Mix",           K::Continuous, S::FloatWord, 1,  1, M::Percent,     0,   0,   0, 0, 1, "%2.1f", 1,  {1001}},
    {"Frequency",     K::Continuous, S::FloatWord, 2,  1, M::Exponential, 20,  500, 0, 0, 1, "%.1f",  2,  {1002}},
    {"Q",             K::Continuous, S::FloatWord, 3,  1, M::Exponential, 0.5, 16,  0, 0, 1, "%1.2f", 3,  {1003}},
    {"Mode",          K::Choice,     S::IntWord,   4,  1, M::Linear,      0,   1,   4, 0, 1, nullptr, 4,  {1004}},
    {"Poles",         K::Choice,     S::IntWord,   5,  1, M::Linear,      0,   1,   4, 0, 1, nullptr, 5,  {1005}},
    {"LfoFrequency",  K::Continuous, S::FloatWord, 6,  1, M::Exponential, 0.2, 100, 0, 0, 1, "%1.2f", 6,  {1006}},
    {"LfoAmount",     K::Continuous, S::FloatWord, 7,  1, M::Percent,     0,   0,   0, 0, 1, "%2.1f", 7,  {1007}},
    {"LfoPhase",      K::Continuous, S::FloatWord, 8,  1, M::Linear,      0,   180, 0, 0, 1, "%2.1f", 8,  {1009}},
    {"LfoDest",       K::Choice,     S::IntWord,   9,  1, M::Linear,      0,   1,   3, 0, 1, nullptr, 9,  {1011}},
    {"LfoShape",      K::Choice,     S::IntWord,   10, 1, M::Linear,      0,   1,   4, 0, 1, nullptr, 10, {1010}},
    {"Output",        K::Switch,     S::LowByte,   11, 1, M::Linear,      0,   1,   0, 0, 1, nullptr, 11, {1008}},
    {"TrackSlope",    K::Continuous, S::FloatWord, 12, 1, M::Linear,      10,  90,  0, 0, 1, "%2.1f", 12, {1012}},
    {"TrackAmount",   K::Continuous, S::FloatWord, 13, 1, M::Centred,     200, 0,   0, 0, 1, "%2.1f", 13, {1013}},
    {"TrackDest",     K::Choice,     S::IntWord,   14, 1, M::Linear,      0,   1,   3, 0, 1, nullptr, 14, {1014}},
};
// clang-format on
static_assert(ParamRowsWellFormed(kRows, sizeof(FilterProgram) / 4), "the filter's rows fit its program");

} // namespace filter
