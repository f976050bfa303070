#include "test_effect.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "plugin_entry.h"

namespace {

struct TestPreset {
    char name[64];
    uint32_t words[4];
};
const TestPreset kPresets[2] = {{"(Default)", {0, 0, 0, 0}}, {"Wide \xE4", {0, 1, 0, 0}}};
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
    return new (std::nothrow) TestEffect();
}

TestEffect::TestEffect() : EffectParams(g_testPlugin, kTable) {}

HRESULT TestEffect::PrepareDsp(const WAVEFORMATEX*, const WAVEFORMATEX*) {
    ++prepareCount;
    tailLeft = tailFrames;
    return S_OK;
}

HRESULT TestEffect::ReleaseDsp() {
    ++releaseCount;
    return S_OK;
}

int TestEffect::Process(int mode, const float* in, int* inFrames, float* out, int* outFrames) {
    if (modeCount < kMaxModes) modes[modeCount++] = mode;
    csrInside = _mm_getcsr();
    const int outChannels = outputFormat()->nChannels;
    if (mode == 2) {
        if (failTail) return E_FAIL;
        const int n = std::min({*outFrames, tailLeft, maxFramesPerCall});
        for (int i = 0; i < n * outChannels; ++i)
            out[i] = tailValue;
        tailLeft -= n;
        *outFrames = n;
        return tailLeft == 0 ? 1 : 0;
    }
    const int inChannels = inputFormat()->nChannels;
    const int n = std::min({*inFrames, *outFrames, maxFramesPerCall});
    if (n > 0 && !sawInput) {
        firstInput = in[0];
        sawInput = true;
    }
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < outChannels; ++c) {
            const int k = i * outChannels + c;
            out[k] = pattern ? pattern[k % patternLength]
                             : in[i * inChannels + std::min(c, inChannels - 1)] * gain;
        }
    *inFrames = n;
    *outFrames = n;
    return 0;
}

HRESULT TestEffect::SetProgram(const void* source) {
    Lock lock(*this);
    std::memmove(currentSlot(), source, m_plugin.programBytes());
    markChanged();
    return S_OK;
}

void TestEffect::SetOutputSwitch(bool on) {
    uint32_t words[4] = {};
    GetProgram(words);
    words[kTestSwitchWord] = on ? 1 : 0;
    SetProgram(words);
}
