// Factory programs of the flanger; word order 0 to 7.
#include "flanger_params.h"

namespace {
constexpr float kMinus2dB = 0.43333334f; // (x - 0.5) * 30 = -2 dB
constexpr float kHalfHz = 0.33333334f;   // 0.25 * 8^x = 0.5 Hz
constexpr float kOneHz = 0.6666667f;     // 1 Hz
} // namespace

// clang-format off
const FactoryPreset<FlangerProgram> kFlangerPresets[4] = {
    // name,             gain,       mix,  speed,   delay, feedback, phase, Output, FxPhase,  shape
    {"(Default)",       {0.5f,       0.5f, kHalfHz, 0.2f,  0.5f,     0.5f,  {0, 0, 0, 0}, 0}},
    {"Deep Modulation", {kMinus2dB,  0.5f, kOneHz,  0.4f,  0.1f,     0.5f,  {0, 1, 0, 0}, 0}},
    {"Moving Drums",    {0.5f,       0.5f, 0.0f,    1.0f,  0.6f,     0.5f,  {1, 0, 0, 0}, 0}},
    {"Psychedelic",     {kMinus2dB,  0.7f, 1.0f,    0.2f,  0.9f,     0.5f,  {1, 1, 0, 0}, 1}},
};
// clang-format on
