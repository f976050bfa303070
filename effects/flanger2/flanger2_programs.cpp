// The second flanger's factory program; word order 0 to 9.
#include "flanger2_params.h"

namespace {
constexpr float kHalfHz = 0.33333334f; // 0.25 * 8^x = 0.5 Hz
} // namespace

// clang-format off
const FactoryPreset<AmbrotFlangerProgram> kAmbrotFlangerPresets[1] = {
    // name,       gain, mix,  speed,   delay, feedback, lowPass, distortion, phase, Output, FxPhase, shape
    {"(Default)", {0.5f, 0.5f, kHalfHz, 0.2f,  0.5f,     0.5f,    1.0f,       0.0f,  {0, 0, 0, 0},    0}},
};
// clang-format on
