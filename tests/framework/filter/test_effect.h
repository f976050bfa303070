// A small effect for the filter tests, on the framework's block adapter: gain with mono-to-stereo
// duplication, an optional output pattern, a configurable tail, and a record of what the filter
// handed it.
#pragma once

#include <cstdint>

#include "params/dsp_effect.h"
#include "plugin_descriptor.h"
#include "tail_counter.h"

// The test plug-in's constants; tests change fields before they create a filter.
extern PluginDescriptor g_testPlugin;
constexpr int kTestSwitchWord = 1;

struct TestProgram {
    uint32_t words[4];
};

// The knobs the tests turn (on the effect), and what the DSP saw (streaming thread).
struct TestKnobs {
    float gain = 1.0f;
    const float* pattern = nullptr; // when set, output sample k = pattern[k % patternLength]
    int patternLength = 0;
    int tailFrames = 0; // tail length after the end of the stream (frames)
    float tailValue = 0.25f;
    bool failTail = false;

    static constexpr int kMaxModes = 256;
    int modes[kMaxModes] = {};
    int modeCount = 0;
    int prepareCount = 0;
    int resetCount = 0;
    int releaseCount = 0;
    int configureCount = 0;
    float firstInput = 0.0f;
    bool sawInput = false;
    unsigned csrInside = 0;
};

struct TestSettings {
    double sampleRateHz;
    bool outputSwitch;
};
TestSettings Derive(const TestProgram& program, double sampleRateHz);

class TestDsp {
public:
    TestKnobs* knobs = nullptr;

    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release();
    // Counts; the tail goes.
    void reset() {
        ++knobs->resetCount;
        m_tail.arm(0);
    }
    bool prepared() const { return m_prepared; }
    void configure(const TestSettings& settings) {
        m_settings = settings;
        ++knobs->configureCount;
    }
    const TestSettings& settings() const { return m_settings; }
    void setOutChannels(int outChannels) { m_outChannels = outChannels; }
    int inChannels() const { return m_inChannels; }
    int outChannels() const { return m_outChannels; }
    void armTail() { m_tail.arm(knobs->tailFrames); }
    int takeTail(int frames) { return m_tail.take(frames); }
    int64_t tailLeft() const { return m_tail.left(); }
    void process(const float* in, float* out, int frames);

private:
    bool m_prepared = false;
    int m_inChannels = 2;
    int m_outChannels = 2;
    TestSettings m_settings{};
    TailCounter m_tail;
};

class TestEffect : public TestKnobs, public DspEffect<TestProgram, TestSettings, TestDsp> {
public:
    TestEffect();

    // Records the mode; a failing tail returns E_FAIL from the tail call.
    int Process(int mode, const float* in, int* inFrames, float* out, int* outFrames) override;
    void SetOutputSwitch(bool on);
};
