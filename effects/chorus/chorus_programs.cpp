// Factory programs of the chorus; word order 0 to 7.
#include "chorus_params.h"

namespace {
constexpr float kQuarterHz = 0.33333334f; // 0.125 * 8^x = 0.25 Hz
constexpr float kFifthHz = 0.22602397f;   // 0.2 Hz
constexpr float kSoftHz = 0.08767814f;    // 0.15 Hz
constexpr float kHalfHz = 0.6666667f;     // 0.5 Hz
constexpr float k25ms = 0.07894737f;      // 10 + 190 x = 25 ms
constexpr float k150ms = 0.7368421f;      // 150 ms
} // namespace

// "Soft Git" stores Voices 4, one above the range: it loads as 3 (four voices).
// clang-format off
const FactoryPreset<ChorusProgram> kChorusPresets[5] = {
    // name,        gain, mix,  speed,      depth, delay,  width, voices, output
    {"(Default)",  {0.5f, 0.5f, kQuarterHz, 0.5f,  0.0f,   0.5f,  2,      0, {0, 0, 0}}},
    {"Rich Voice", {0.5f, 0.5f, kFifthHz,   0.4f,  0.0f,   0.5f,  2,      1, {0, 0, 0}}},
    {"Soft Git",   {0.5f, 0.7f, kSoftHz,    0.8f,  k25ms,  0.7f,  4,      1, {0, 0, 0}}},
    {"Detune",     {0.5f, 1.0f, 1.0f,       1.0f,  0.0f,   0.5f,  1,      0, {0, 0, 0}}},
    {"Sparkle",    {0.5f, 0.6f, kHalfHz,    0.25f, k150ms, 0.5f,  3,      0, {0, 0, 0}}},
};
// clang-format on
