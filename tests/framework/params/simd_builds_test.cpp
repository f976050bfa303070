// Every build of one plug-in's block routine (EffectParams::LimitSimd, simd/simd_level.h) against
// its baseline, to the bit: each factory program, with the next one loaded halfway through, over
// the channel layouts its output rule allows, in blocks of odd lengths, then its tail. The program
// holds the whole plug-in (its module's objects); the build system makes one per plug-in of the
// pack, so each plug-in is a ctest entry of its own.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmreg.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effect_params.h"
#include "plugin_entry.h"

namespace {

struct Layout {
    const char* name;
    int inChannels, outChannels;
};

// The layouts a host can hand the plug-in under its output rule.
std::vector<Layout> LayoutsOf(const PluginDescriptor& d) {
    switch (d.channelRule) {
    case ChannelRule::AlwaysTwo:
        return {{"mono to stereo", 1, 2}, {"stereo", 2, 2}};
    case ChannelRule::OutputSwitch:
        return {{"mono", 1, 1}, {"mono to stereo", 1, 2}, {"stereo", 2, 2}};
    default:
        return {{"mono", 1, 1}, {"stereo", 2, 2}};
    }
}

WAVEFORMATEX FloatFormat(int channels) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 32;
    f.nBlockAlign = static_cast<WORD>(4 * channels);
    f.nAvgBytesPerSec = 44100u * f.nBlockAlign;
    return f;
}

// Odd lengths, so every build's steps end with a remainder, and one block past a whole page.
constexpr int kBlocks[] = {1, 3, 17, 4095, 64, 5, 511, 2, 1024, 33, 4097, 7};
constexpr int kTailCalls = 3;
constexpr int kTailRoom = 4095;

int InputFrames() {
    int frames = 0;
    for (int n : kBlocks)
        frames += n;
    return frames;
}

// Seeded noise at about -6 dBFS, left and right apart, with an impulse and a stretch of silence
// (the flushes of decaying states), interleaved for two channels; a mono input takes the left.
std::vector<float> Signal(int frames) {
    std::vector<float> s(2 * static_cast<size_t>(frames));
    uint32_t state = 12345u;
    for (float& x : s) {
        state = state * 1664525u + 1013904223u;
        x = 0.5f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    const int quiet = frames / 3;
    for (int i = quiet; i < quiet + 2048 && i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = 0.0f;
    s[2 * (quiet + 100)] = 1.0f;
    return s;
}

struct Outcome {
    std::vector<float> out;
    std::string failure; // empty when every call succeeded
};

// The program `program`, then `next` from the middle block on, through the build `level`.
Outcome RunAt(SimdLevel level, int program, int next, const Layout& layout,
              const std::vector<float>& stereo) {
    Outcome run;
    std::unique_ptr<EffectParams> params(CreateEffectParams());
    if (!params) {
        run.failure = "no parameter object";
        return run;
    }
    params->LimitSimd(level);
    if (FAILED(params->LoadFactoryProgram(program))) {
        run.failure = "LoadFactoryProgram";
        return run;
    }
    const WAVEFORMATEX inFormat = FloatFormat(layout.inChannels), outFormat = FloatFormat(layout.outChannels);
    if (params->PrepareDsp(&inFormat, &outFormat) != S_OK) {
        run.failure = "PrepareDsp";
        return run;
    }
    std::vector<float> in(static_cast<size_t>(InputFrames()) * layout.inChannels);
    for (size_t i = 0; i < in.size() / layout.inChannels; ++i)
        for (int c = 0; c < layout.inChannels; ++c)
            in[i * layout.inChannels + c] = stereo[2 * i + c];
    run.out.assign((static_cast<size_t>(InputFrames()) + kTailCalls * kTailRoom) * layout.outChannels, 0.0f);
    size_t at = 0, written = 0;
    int block = 0;
    for (int n : kBlocks) {
        if (block == static_cast<int>(std::size(kBlocks)) / 2) params->LoadFactoryProgram(next);
        int inFrames = n, outFrames = n;
        const int result = params->Process(block == 0 ? 0 : 1, in.data() + at * layout.inChannels, &inFrames,
                                           run.out.data() + written * layout.outChannels, &outFrames);
        if (result != 0 || inFrames != n || outFrames != n) {
            run.failure = "Process of block " + std::to_string(block);
            break;
        }
        at += n;
        written += n;
        ++block;
    }
    for (int call = 0; call < kTailCalls && run.failure.empty(); ++call) {
        int outFrames = kTailRoom;
        const int result =
            params->Process(2, nullptr, nullptr, run.out.data() + written * layout.outChannels, &outFrames);
        if (result < 0) run.failure = "the tail call";
        written += outFrames > 0 ? outFrames : 0;
        if (result == 1) break;
    }
    run.out.resize(written * layout.outChannels);
    params->ReleaseDsp();
    return run;
}

std::string SampleText(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    char text[48];
    std::snprintf(text, sizeof text, "%.9g (0x%08x)", x, bits);
    return text;
}

TEST(SimdBuilds, EveryBuildGivesTheBaselineToTheBit) {
    const PluginDescriptor& d = PluginConstants();
    const std::string plugin(d.name, d.name + wcslen(d.name));
    const std::vector<float> signal = Signal(InputFrames());
    int compared = 0;
    for (int program = 0; program < d.factoryPresetCount; ++program) {
        const int next = (program + 1) % d.factoryPresetCount;
        for (const Layout& layout : LayoutsOf(d)) {
            const std::string name = plugin + ", program " + std::to_string(program) + " then " +
                                     std::to_string(next) + ", " + layout.name;
            const Outcome baseline = RunAt(SimdLevel::Baseline, program, next, layout, signal);
            ASSERT_TRUE(baseline.failure.empty()) << "case " << name << ", baseline: " << baseline.failure;
            for (SimdLevel level : kSimdLevels) {
                if (level == SimdLevel::Baseline || level > MachineSimdLevel()) continue;
                const Outcome wide = RunAt(level, program, next, layout, signal);
                const std::string where = name + ", " + SimdLevelName(level);
                ASSERT_TRUE(wide.failure.empty()) << "case " << where << ": " << wide.failure;
                ASSERT_EQ(wide.out.size(), baseline.out.size()) << "case " << where << ": frames";
                for (size_t i = 0; i < wide.out.size(); ++i) {
                    if (std::memcmp(&wide.out[i], &baseline.out[i], sizeof(float)) != 0) {
                        FAIL() << "case " << where << ": frame " << i / layout.outChannels << " channel "
                               << i % layout.outChannels << " is " << SampleText(wide.out[i])
                               << ", the baseline " << SampleText(baseline.out[i]);
                    }
                }
                ++compared;
            }
        }
    }
    if (MachineSimdLevel() == SimdLevel::Baseline)
        GTEST_SKIP() << "the processor has no build beyond the baseline";
    EXPECT_GT(compared, 0);
}

} // namespace
