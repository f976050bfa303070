// The delay's DLL in Wine's own graph: File Source -> WAVE Parser -> ZephDelay -> capturing sink.
// An impulse comes back at each channel's delay, decaying by the feedback, and the output is the
// input plus the tail: frames until the echoes fall below -60 dB, at least the longer delay.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "delay_program.h"
#include "descriptor.h"
#include "plugin_graph.h"

using namespace testkit;

TEST(DelayGraph, EchoesAndTailInWinesGraph) {
    const int rate = 44100, inFrames = 30000, impulseAt = 100;
    const int16_t impulse = 16000;
    struct Case {
        const char* name;
        float delaySeconds[2];
        float feedback[2];
        // The seek a hung stop gets wakes the parser's thread parked after the end; while the graph
        // still runs, that thread ends the stream again, and every frame stays as it was.
        bool seekAfterEnd;
    } cases[] = {
        {"no feedback", {0.1001f, 0.2503f}, {0.0f, 0.0f}, false},
        {"left feedback 50 %", {0.1001f, 0.2503f}, {0.5f, 0.0f}, false},
        {"left feedback 50 %, the parser seeked after the end", {0.1001f, 0.2503f}, {0.5f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> data(static_cast<size_t>(inFrames) * 2, 0);
        data[2 * impulseAt] = data[2 * impulseAt + 1] = impulse;
        const std::wstring wav = WriteWav16(L"zeph_delay_impulse", 2, rate, data);

        // Gain 0 dB, all wet, Free delays, feedback filters off, stereo.
        const GraphRun run = RunPluginCase<DelayProgram>(
            kZephDelay, wav, c.name,
            [&](DelayProgram& program) {
                for (int ch = 0; ch < 2; ++ch) {
                    program.gain[ch] = 0.5f;
                    program.mix[ch] = 1.0f;
                    program.delay[ch] = c.delaySeconds[ch];
                    program.feedback[ch] = c.feedback[ch];
                    program.fitMode[ch] = 0;
                }
                program.output = 1;
                program.hpMode = program.lpMode = 0;
            },
            c.seekAfterEnd);
        ASSERT_EQ(run.built, S_OK) << "case " << c.name;
        ASSERT_EQ(run.channels, 2) << "case " << c.name;

        int delayFrames[2];
        long long tailFrames = 0;
        for (int ch = 0; ch < 2; ++ch) {
            delayFrames[ch] = static_cast<int>(std::trunc(rate * static_cast<double>(c.delaySeconds[ch])));
            double tail = delayFrames[ch];
            if (c.feedback[ch] > 0.0f)
                tail = std::max(tail, std::log(1000.0) / -std::log(static_cast<double>(c.feedback[ch])) *
                                          delayFrames[ch]);
            tailFrames = std::max(tailFrames, static_cast<long long>(tail));
        }
        EXPECT_EQ(static_cast<long long>(run.samples.size() / 2), inFrames + tailFrames) << "case " << c.name;
        ExpectSamplesNear(run, 1.0, c.name, [&](size_t n, int ch) {
            const long long since = static_cast<long long>(n) - impulseAt;
            if (since > 0 && since % delayFrames[ch] == 0)
                return impulse * std::pow(static_cast<double>(c.feedback[ch]), since / delayFrames[ch] - 1);
            return 0.0;
        });
    }
}
