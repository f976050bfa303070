// A small effect for the filter tests: gain with mono-to-stereo duplication, an optional
// output pattern, a configurable tail, and a record of what the filter handed it.
#pragma once

#include <cstdint>

#include "params/effect_params.h"
#include "plugin_descriptor.h"

// The test plug-in's constants; tests change fields before they create a filter.
extern PluginDescriptor g_testPlugin;
constexpr int kTestSwitchWord = 1;

class TestEffect : public EffectParams {
public:
    TestEffect();

    HRESULT PrepareDsp(const WAVEFORMATEX* inFormat, const WAVEFORMATEX* outFormat) override;
    int Process(int mode, const float* in, int* inFrames, float* out, int* outFrames) override;
    HRESULT ReleaseDsp() override;
    HRESULT SetProgram(const void* source) override;
    void SetOutputSwitch(bool on);

    // Knobs.
    float gain = 1.0f;
    const float* pattern = nullptr; // when set, output sample k = pattern[k % patternLength]
    int patternLength = 0;
    int tailFrames = 0; // tail length after the end of the stream (frames)
    float tailValue = 0.25f;
    bool failTail = false;
    int maxFramesPerCall = 1 << 30; // processes at most this many frames per call

    // Record (streaming thread).
    static constexpr int kMaxModes = 256;
    int modes[kMaxModes] = {};
    int modeCount = 0;
    int prepareCount = 0;
    int releaseCount = 0;
    float firstInput = 0.0f;
    bool sawInput = false;
    unsigned csrInside = 0;
    int tailLeft = 0;
};
