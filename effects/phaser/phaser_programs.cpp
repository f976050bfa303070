// Factory programs of the phaser, words 0 to 10 as stored.
#include "phaser_program.h"

namespace {
constexpr float kSpeedHalfHz = 0.33333334f; // 0.25 * 8^x = 0.5 Hz
constexpr float kSpeed1Hz = 0.6666667f;     // 1 Hz
constexpr float kFrequency600Hz = 0.6462407f;
} // namespace

// clang-format off
const FactoryPreset<PhaserProgram> kPhaserPresets[6] = {
    // name                  gain  mix   frequency         notch stages speed         freqInt notchInt phase output shape
    {"(Default)",           {0.5f, 0.5f, 0.5f,             0.2f, 3,     kSpeedHalfHz, 0.8f,   0.2f,    0.5f, 0,     1}},
    {"Classic Phaser",      {0.5f, 0.5f, 0.75f,            0.2f, 1,     kSpeedHalfHz, 1.0f,   0.0f,    0.5f, 0,     1}},
    {"Full Phaser",         {0.5f, 0.5f, kFrequency600Hz,  0.2f, 3,     0.5f,         1.0f,   0.2f,    1.0f, 1,     1}},
    {"Slow Motion",         {0.5f, 0.6f, 0.25f,            0.5f, 5,     0.0f,         0.2f,   0.8f,    1.0f, 1,     1}},
    {"Fast Motion",         {0.5f, 0.5f, 0.75f,            0.2f, 3,     kSpeed1Hz,    0.2f,   0.8f,    0.5f, 1,     2}},
    {"High Wabber",         {0.5f, 0.5f, 1.0f,             0.4f, 7,     1.0f,         0.6f,   0.6f,    0.5f, 1,     2}},
};
// clang-format on
