// Factory programs of the multi-tap delay: 0 dB, grid of 16 steps, high-pass 200 Hz and low-pass
// 4 kHz in all.
#include "multitap_params.h"

namespace {
constexpr float kLowpass4k = 0.666666687f; // 0x3F2AAAAB: 8^x = 4 kHz
} // namespace

// clang-format off
const FactoryPreset<MultiTapProgram> kMultiTapPresets[5] = {
    // name, gain, mix, taps, tap times, tap levels, tap pans, tempo, fit, grid, hp, lp, output, hp mode, lp mode
    {"(Default)", {{0.5f, 0.5f}, {0.5f, 0.5f}, 0,
        {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f},
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
        100.0f, 0, 0.0f, 0.5f, kLowpass4k, 0, 0, 0}},
    {"Simple Echo", {{0.5f, 0.5f}, {0.3f, 0.3f}, 0,
        {0.25f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f},
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
        120.0f, 1, 0.0f, 0.5f, kLowpass4k, 0, 2, 1}},
    {"Stereo Echo", {{0.5f, 0.5f}, {0.3f, 0.3f}, 1,
        {0.125f, 0.25f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f},
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
        120.0f, 1, 0.0f, 0.5f, kLowpass4k, 1, 2, 1}},
    {"Fade away", {{0.5f, 0.5f}, {0.3f, 0.3f}, 5,
        {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f},
        {1.0f, 0.8f, 0.7f, 0.5f, 0.4f, 0.2f, 1.0f, 1.0f},
        {1.0f, 0.0f, 0.75f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f},
        120.0f, 1, 0.0f, 0.5f, kLowpass4k, 1, 2, 1}},
    {"Polyrhysm", {{0.5f, 0.5f}, {0.3f, 0.3f}, 7,
        {0.25f, 0.5f, 0.75f, 1.0f, 0.16666667f, 0.33333334f, 0.6666667f, 0.8333333f},
        {0.72f, 1.0f, 0.72f, 1.0f, 0.72f, 0.72f, 0.72f, 0.72f},
        {1.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f},
        120.0f, 1, 0.0f, 0.5f, kLowpass4k, 1, 2, 1}},
};
// clang-format on
