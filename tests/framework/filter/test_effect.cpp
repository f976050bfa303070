/*
 * Defines the test plug-in: its descriptor, two factory presets, the factory function and the
 * TestDsp and TestEffect behavior. TestEffect is both the knobs and the DspEffect, and its
 * constructor points the DSP's knobs at itself, so what TestDsp counts and observes on the
 * streaming thread lands in the object tests configure and read. Process records each mode before
 * handing it to the adapter.
 */
#include "test_effect.h"

#include <xmmintrin.h>

#include <new>

#include "channel_map.h"
#include "plugin_entry.h"

namespace {

// The second preset differs from the default only in word 1 (kTestSwitchWord), so choosing it
// turns the output switch on through Derive.
const FactoryPreset<TestProgram> kPresets[2] = {{"(Default)", {{0, 0, 0, 0}}}, {"Wide \xE4", {{0, 1, 0, 0}}}};
const ParamTable kTable = {nullptr, 0, nullptr, 0, kPresets};

constexpr GUID kBase = {0x7E570000, 0xE5D0, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};

} // namespace

PluginDescriptor g_testPlugin = {
    L"ZephTestEffect",
    kBase,
    ClassIdOffset(kBase, 1),
    ClassIdOffset(kBase, 2),
    ClassIdOffset(kBase, 3),
    "ZTst",
    4,
    4,
    2,
    2,
    4,
    "ZephLine.HLP",
    100,
    MeterKind::ShowMeter,
    false,
    ChannelRule::OutputSwitch,
    kTestSwitchWord,
    true,
    103,
    InterfaceLayout::A,
    L"Second",
    L"Software\\pernitode\\ZephLine",
};

const PluginDescriptor& PluginConstants() {
    return g_testPlugin;
}
EffectParams* CreateEffectParams() {
    // Null on allocation failure rather than an exception.
    return new (std::nothrow) TestEffect();
}

TestSettings Derive(const TestProgram& program, double sampleRateHz) {
    // Any nonzero word turns the switch on.
    return TestSettings{sampleRateHz, program.words[kTestSwitchWord] != 0};
}

bool TestDsp::prepare(double, int inChannels, int outChannels) {
    ++knobs->prepareCount;
    m_prepared = true;
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    return true;
}

void TestDsp::release() {
    // Counted only when prepared, so a repeated release counts once.
    if (m_prepared) ++knobs->releaseCount;
    m_prepared = false;
}

void TestDsp::process(const float* in, float* out, int frames) {
    // Records MXCSR on the streaming thread, so tests can check the floating-point control state
    // in effect during processing.
    knobs->csrInside = _mm_getcsr();
    // A null input fills frames × outChannels samples with tailValue.
    if (!in) {
        for (int i = 0; i < frames * m_outChannels; ++i)
            out[i] = knobs->tailValue;
        return;
    }
    if (frames > 0 && !knobs->sawInput) {
        knobs->firstInput = in[0];
        knobs->sawInput = true;
    }
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < m_outChannels; ++c) {
            const int k = i * m_outChannels + c;
            const int source = InputChannelOf(c, m_inChannels);
            // The pattern index runs across frames and channels: stereo with length 3, frame 1
            // channel 0 gives k = 2 and pattern[2].
            out[k] = knobs->pattern ? knobs->pattern[k % knobs->patternLength]
                                    : in[i * m_inChannels + source] * knobs->gain;
        }
}

TestEffect::TestEffect() : DspEffect(g_testPlugin, kTable) {
    mutableDsp().knobs = this;
}

int TestEffect::Process(int mode, const float* in, int* inFrames, float* out, int* outFrames) {
    // Modes past 256 are dropped; modeCount stops at kMaxModes.
    if (modeCount < kMaxModes) modes[modeCount++] = mode;
    // With failTail set, mode 2 fails here before reaching the adapter.
    if (mode == 2 && failTail) return E_FAIL;
    return DspEffect::Process(mode, in, inFrames, out, outFrames);
}

void TestEffect::SetOutputSwitch(bool on) {
    TestProgram p;
    // Read, change, write back, so the other words keep their values.
    GetProgram(&p);
    p.words[kTestSwitchWord] = on ? 1 : 0;
    SetProgram(&p);
}
