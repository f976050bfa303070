// The block adapter's contract, once, on the test effect called directly: argument checks, the
// frame counts, derive-and-configure on a change only, the tail taken and re-armed at every input
// block, the output channel count of the held format, the meters, and no allocation per block.
#include <gtest/gtest.h>

#include <vector>

#include "alloc_hook.h"
#include "test_effect.h"
#include "wave_formats.h"

namespace {

// A prepared test effect on held formats, with buffers for blocks of up to 64 frames.
struct Rig {
    TestEffect effect;
    WAVEFORMATEX in, out;
    std::vector<float> input = std::vector<float>(128, 0.5f), output = std::vector<float>(128, 0.0f);
    Rig(WORD inChannels, WORD outChannels, int tailFrames = 0)
        : in(floatFormat(48000, inChannels)), out(floatFormat(48000, outChannels)) {
        effect.tailFrames = tailFrames;
        effect.LoadFactoryProgram(0);
        effect.SetWaveFormat(&in, 0);
        effect.SetWaveFormat(&out, 1);
        EXPECT_EQ(effect.PrepareDsp(&in, &out), S_OK);
    }
    // Returns the result; the counts come back through the references.
    int block(int& inFrames, int& outFrames) {
        return effect.Process(1, input.data(), &inFrames, output.data(), &outFrames);
    }
    int tail(int& outFrames) { return effect.Process(2, nullptr, nullptr, output.data(), &outFrames); }
};

} // namespace

TEST(DspEffect, ArgumentsAndPreparation) {
    TestEffect effect;
    float buffer[8] = {};
    int inFrames = 2, outFrames = 2;
    EXPECT_EQ(effect.Process(1, buffer, &inFrames, buffer, &outFrames), E_UNEXPECTED) << "case not prepared";
    ASSERT_EQ(effect.PrepareDsp(nullptr, nullptr), S_OK);
    EXPECT_EQ(effect.dsp().settings().sampleRateHz, 44100.0) << "case no format";
    EXPECT_EQ(effect.dsp().outChannels(), 2) << "case no format";
    EXPECT_EQ(effect.Process(1, buffer, nullptr, buffer, &outFrames), E_POINTER);
    EXPECT_EQ(effect.Process(1, buffer, &inFrames, buffer, nullptr), E_POINTER);
    EXPECT_EQ(effect.Process(1, buffer, &inFrames, nullptr, &outFrames), E_POINTER) << "case room, no buffer";
    outFrames = 0;
    EXPECT_EQ(effect.Process(1, buffer, &inFrames, nullptr, &outFrames), 0) << "case no room, no buffer";
    EXPECT_EQ(inFrames, 0);
    for (WORD channels : {0, 3}) {
        WAVEFORMATEX bad = floatFormat(44100, channels), good = floatFormat(44100, 2);
        EXPECT_EQ(effect.PrepareDsp(&bad, &good), E_INVALIDARG) << "case in " << channels;
        EXPECT_EQ(effect.PrepareDsp(&good, &bad), E_INVALIDARG) << "case out " << channels;
    }
    EXPECT_EQ(effect.ReleaseDsp(), S_OK);
    EXPECT_FALSE(effect.dsp().prepared());
}

TEST(DspEffect, FramesAreTheSmallerCount) {
    struct Case {
        int in, room, frames;
    } cases[] = {{5, 3, 3}, {2, 8, 2}, {0, 8, 0}, {-1, 4, 0}, {4, -2, 0}};
    Rig rig(1, 2);
    rig.effect.gain = 2.0f;
    for (const Case& c : cases) {
        int inFrames = c.in, outFrames = c.room;
        EXPECT_EQ(rig.block(inFrames, outFrames), 0) << "case in " << c.in << " room " << c.room;
        EXPECT_EQ(inFrames, c.frames) << "case in " << c.in << " room " << c.room;
        EXPECT_EQ(outFrames, c.frames) << "case in " << c.in << " room " << c.room;
    }
    // Mono in, stereo out: both output channels take the input channel.
    EXPECT_EQ(rig.output[0], 1.0f);
    EXPECT_EQ(rig.output[1], 1.0f);
}

TEST(DspEffect, ConfiguresOnAChangeOnly) {
    Rig rig(2, 2);
    EXPECT_EQ(rig.effect.configureCount, 1) << "case PrepareDsp";
    int inFrames = 4, outFrames = 4;
    rig.block(inFrames, outFrames);
    EXPECT_EQ(rig.effect.configureCount, 1) << "case unchanged program";
    rig.effect.SetOutputSwitch(true);
    EXPECT_FALSE(rig.effect.dsp().settings().outputSwitch);
    rig.block(inFrames, outFrames);
    EXPECT_EQ(rig.effect.configureCount, 2) << "case changed program";
    EXPECT_TRUE(rig.effect.dsp().settings().outputSwitch) << "case derived from the new snapshot";
    rig.block(inFrames, outFrames);
    EXPECT_EQ(rig.effect.configureCount, 2);
}

TEST(DspEffect, TailTakenAndReArmedAtEveryInputBlock) {
    Rig rig(2, 2, 10);
    rig.effect.tailValue = 0.75f;
    // The tail counts down in calls of at most the room; 1 once nothing remains.
    const struct { int room, frames, result; } drain[] = {{4, 4, 0}, {4, 4, 0}, {4, 2, 1}, {4, 0, 1}};
    for (int round = 0; round < 2; ++round) {
        for (const auto& d : drain) {
            int outFrames = d.room;
            EXPECT_EQ(rig.tail(outFrames), d.result) << "case round " << round << " room " << d.room;
            EXPECT_EQ(outFrames, d.frames) << "case round " << round;
        }
        EXPECT_EQ(rig.output[0], 0.75f);
        // A seek and more input: the next end of stream rings again for the whole tail.
        int inFrames = 3, outFrames = 3;
        EXPECT_EQ(rig.block(inFrames, outFrames), 0);
        EXPECT_EQ(rig.effect.dsp().tailLeft(), 10) << "case round " << round;
    }
    // A program change during the tail is configured but does not restart it.
    int outFrames = 4;
    rig.tail(outFrames);
    rig.effect.SetOutputSwitch(true);
    rig.tail(outFrames);
    EXPECT_EQ(rig.effect.configureCount, 2);
    EXPECT_EQ(rig.effect.dsp().tailLeft(), 2);
}

TEST(DspEffect, FollowsTheHeldOutputFormat) {
    Rig rig(1, 1);
    rig.effect.gain = 3.0f;
    int inFrames = 2, outFrames = 2;
    rig.block(inFrames, outFrames);
    EXPECT_EQ(rig.effect.dsp().outChannels(), 1);
    // The filter rewrites the held format in place when downstream accepts the Output switch.
    rig.out = floatFormat(48000, 2);
    std::fill(rig.output.begin(), rig.output.end(), 0.0f);
    rig.block(inFrames, outFrames);
    EXPECT_EQ(rig.effect.dsp().outChannels(), 2);
    EXPECT_EQ(std::vector<float>(rig.output.begin(), rig.output.begin() + 5),
              (std::vector<float>{1.5f, 1.5f, 1.5f, 1.5f, 0.0f}));
}

TEST(DspEffect, MetersReadTheInputBeforeAndTheOutputAfter) {
    struct Case {
        const char* name;
        BYTE source; // 1 input, 0 output
        float left, right;
    } cases[] = {{"input", 1, 0.25f, 0.5f}, {"output", 0, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        Rig rig(2, 2);
        rig.effect.gain = 2.0f;
        rig.effect.SetMeterActive(1);
        rig.effect.SetMeterSource(c.source);
        const float loud[] = {0.25f, -0.5f, 0.1f, 0.2f};
        std::copy(loud, loud + 4, rig.input.begin());
        int inFrames = 2, outFrames = 2;
        rig.block(inFrames, outFrames);
        float l = 0, r = 0;
        rig.effect.GetMeter(&l, 0);
        rig.effect.GetMeter(&r, 1);
        EXPECT_EQ(l, c.left) << "case " << c.name;
        EXPECT_EQ(r, c.right) << "case " << c.name;
    }
}

TEST(DspEffect, BlocksAllocateNothing) {
    ASSERT_TRUE(alloc_hook::Install());
    Rig rig(1, 2, 100);
    alloc_hook::Reset();
    {
        alloc_hook::Armed armed;
        int inFrames = 8, outFrames = 8;
        rig.block(inFrames, outFrames);
        rig.effect.SetOutputSwitch(true); // snapshot, derive and configure on the next block
        rig.block(inFrames, outFrames);
        for (int i = 0; i < 3; ++i)
            rig.tail(outFrames);
    }
    EXPECT_EQ(alloc_hook::Count(), 0);
    EXPECT_EQ(rig.effect.configureCount, 2);
}

// The counts differ (downstream refused the type that follows a new input): output channel c
// carries input channel min(c, in - 1), and the input, ending right before a page the process may
// not touch, is read with its own channel count (the input meter included).
TEST(DspEffect, DifferingCountsReadNothingPastTheInput) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const SIZE_T page = system.dwPageSize;
    BYTE* pages =
        static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
    struct Case {
        const char* name;
        WORD in, out;
        std::vector<float> expected; // output of the frames {0.1, 0.2}, {0.3, 0.4} (mono: 0.1, 0.3)
    } cases[] = {
        {"mono to stereo", 1, 2, {0.1f, 0.1f, 0.3f, 0.3f}},
        {"stereo to mono", 2, 1, {0.1f, 0.3f}},
    };
    for (const Case& c : cases) {
        const int frames = 2;
        float* input = reinterpret_cast<float*>(pages + page) - frames * c.in;
        const float stereo[] = {0.1f, 0.2f, 0.3f, 0.4f};
        for (int i = 0; i < frames * c.in; ++i)
            input[i] = c.in == 2 ? stereo[i] : stereo[2 * i];
        Rig rig(c.in, c.out);
        rig.effect.SetMeterActive(1); // the framework row measures the input
        int inFrames = frames, outFrames = 64;
        ASSERT_EQ(rig.effect.Process(1, input, &inFrames, rig.output.data(), &outFrames), 0)
            << "case " << c.name;
        EXPECT_EQ(outFrames, frames) << "case " << c.name;
        EXPECT_EQ(std::vector<float>(rig.output.begin(), rig.output.begin() + frames * c.out), c.expected)
            << "case " << c.name;
        float right = 0;
        rig.effect.GetMeter(&right, 1);
        EXPECT_EQ(right, c.in == 2 ? 0.4f : 0.3f) << "case " << c.name;
    }
    VirtualFree(pages, 0, MEM_RELEASE);
}
