// Factory programs of the delay; word order 0 to 16, Fit off and Output mono in all.
#include "delay_program.h"

namespace {
constexpr float kLowpass4k = 0.666666687f; // 0x3F2AAAAB: 8^x = 4 kHz
constexpr float kLowpass6k = 0.861654162f; // 0x3F5C955E: 8^x = 6 kHz
} // namespace

// clang-format off
const FactoryPreset<DelayProgram> kDelayPresets[4] = {
    // name          gain          mix             delay         tempo   fit           division      feedback      hp     lp          out hp lp
    {"(Default)",   {{0.5f, 0.5f}, {0.5f, 0.5f},   {0.5f, 0.5f}, 100.0f, {0, 0, 0, 0}, {1.0f, 1.0f}, {0.0f, 0.0f}, 0.5f,  kLowpass4k, 0,  0, 0}},
    {"Short Delay", {{0.5f, 0.5f}, {0.3f, 0.3f},   {0.1f, 0.1f}, 100.0f, {0, 0, 0, 0}, {1.0f, 1.0f}, {0.0f, 0.0f}, 0.5f,  kLowpass4k, 0,  0, 0}},
    {"Tape Delay",  {{0.5f, 0.5f}, {0.5f, 0.5f},   {0.2f, 0.2f}, 100.0f, {0, 0, 0, 0}, {1.0f, 1.0f}, {0.2f, 0.2f}, 0.25f, kLowpass6k, 0,  2, 1}},
    {"Echos",       {{0.5f, 0.5f}, {0.35f, 0.35f}, {0.3f, 0.3f}, 100.0f, {0, 0, 0, 0}, {1.0f, 1.0f}, {0.5f, 0.5f}, 0.5f,  kLowpass4k, 0,  0, 0}},
};
// clang-format on
