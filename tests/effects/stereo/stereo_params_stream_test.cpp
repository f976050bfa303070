// The stereo processor's block routine through its parameter object, as the filter streams it:
// the tail of phase plus spatial delay after every end of stream, stereo and mono input blocks,
// the partitioning of blocks, tail included, and non-finite input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "signals.h"
#include "stereo_params.h"
#include "stereo_reference.h"
#include "wave_formats.h"

namespace {

struct Rig {
    StereoParams params;
    WAVEFORMATEX in, out;
    Rig(DWORD rate, WORD inChannels, const StereoProgram& program)
        : in(floatFormat(rate, inChannels)), out(floatFormat(rate, 2)) {
        params.SetProgram(&program);
        params.SetWaveFormat(&in, 0);
        params.SetWaveFormat(&out, 1);
        EXPECT_EQ(params.PrepareDsp(&in, &out), S_OK);
    }
    std::vector<float> run(const std::vector<float>& input, int block) {
        const int frames = static_cast<int>(input.size()) / in.nChannels;
        std::vector<float> output(2 * static_cast<size_t>(frames));
        for (int done = 0; done < frames;) {
            int inFrames = frames - done < block ? frames - done : block;
            int outFrames = block;
            EXPECT_EQ(params.Process(done == 0 ? 0 : 1, input.data() + done * in.nChannels, &inFrames,
                                     output.data() + 2 * done, &outFrames),
                      0);
            EXPECT_EQ(inFrames, outFrames);
            if (inFrames <= 0) break;
            done += inFrames;
        }
        return output;
    }
    // Frames delivered by tail calls until the routine reports the end (appended to `tail`); the
    // call that takes the last frames reports it with them.
    long long drainTail(int block, std::vector<float>* tail = nullptr) {
        std::vector<float> buffer(2 * static_cast<size_t>(block));
        long long total = 0;
        for (int calls = 0; calls < 100000; ++calls) {
            int outFrames = block;
            const int result = params.Process(2, nullptr, nullptr, buffer.data(), &outFrames);
            EXPECT_GE(result, 0);
            total += outFrames;
            if (tail) tail->insert(tail->end(), buffer.begin(), buffer.begin() + 2 * outFrames);
            if (result == 1) return total;
        }
        ADD_FAILURE() << "tail never ended";
        return total;
    }
};

} // namespace

TEST(StereoStream, EveryEndOfStreamGetsPhasePlusSpatialFrames) {
    struct Case {
        const char* name;
        StereoProgram p;
        DWORD rate;
    } cases[] = {
        {"(Default)", kStereoPresets[0].program, 44100},
        {"To Right", kStereoPresets[1].program, 44100},
        {"To Left at 8 kHz", kStereoPresets[2].program, 8000},
        {"Pads at 96 kHz, 30 ms", {0.5f, 1.0f, 1.0f, 0.0f, 0.25f}, 96000},
    };
    for (const Case& c : cases) {
        Rig rig(c.rate, 1, c.p);
        const long long tail = StereoReference(c.p, c.rate, 1).tail; // phase + spatial delay
        std::vector<float> x(3000, 0.0f);
        x.back() = 1.0f;
        for (int end = 0; end < 2; ++end) {
            // The input resumes after the first end (a seek: the filter flushes and streams again).
            rig.run(x, 512);
            std::vector<float> rung;
            EXPECT_EQ(rig.drainTail(100, &rung), tail) << "case " << c.name << " end " << end;
            // The last input frame's phase-delayed part leaves the sides at the tail's last frame.
            if (tail > 0 && c.p.mix != 0.5f) {
                const float last = rung[2 * (tail - 1) + (c.p.spatial >= 0.5f ? 0 : 1)];
                EXPECT_NE(last, 0.0f) << "case " << c.name << " end " << end;
            }
            // Further tail calls stay at the end.
            int outFrames = 64;
            float buffer[128];
            EXPECT_EQ(rig.params.Process(2, nullptr, nullptr, buffer, &outFrames), 1) << "case " << c.name;
            EXPECT_EQ(outFrames, 0) << "case " << c.name;
        }
    }
}

TEST(StereoStream, BlocksOf1And37And4096AgreeBitForBit) {
    testkit::NoiseSource noise(13, 1.0f);
    for (WORD channels : {1, 2})
        for (int preset = 0; preset < 6; ++preset) {
            std::vector<float> x(channels * 10000u);
            for (float& v : x)
                v = noise.next();
            std::vector<float> reference;
            for (int block : {4096, 37, 1}) {
                Rig rig(44100, channels, kStereoPresets[preset].program);
                std::vector<float> y = rig.run(x, block);
                std::vector<float> tail;
                rig.drainTail(block, &tail);
                y.insert(y.end(), tail.begin(), tail.end());
                if (reference.empty()) {
                    reference = y;
                    continue;
                }
                ASSERT_EQ(y.size(), reference.size()) << "case preset " << preset << " block " << block;
                EXPECT_EQ(memcmp(y.data(), reference.data(), y.size() * sizeof(float)), 0)
                    << "case " << channels << " channels, preset " << preset << ", block " << block;
            }
        }
}

TEST(StereoStream, StereoBlocksConsumeEveryFrame) {
    // A stereo block of n frames is n frames of input: L = R gives the mono result, L = -R silence.
    const int frames = 4000;
    std::vector<float> mono(frames), same(2 * frames), opposite(2 * frames);
    for (int n = 0; n < frames; ++n) {
        mono[n] = static_cast<float>(std::sin(0.01 * n * n));
        same[2 * n] = same[2 * n + 1] = mono[n];
        opposite[2 * n] = mono[n];
        opposite[2 * n + 1] = -mono[n];
    }
    for (int preset = 0; preset < 6; ++preset) {
        Rig one(48000, 1, kStereoPresets[preset].program), two(48000, 2, kStereoPresets[preset].program),
            zero(48000, 2, kStereoPresets[preset].program);
        const std::vector<float> a = one.run(mono, 1000), b = two.run(same, 1000),
                                 c = zero.run(opposite, 1000);
        EXPECT_EQ(memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "case preset " << preset;
        for (float v : c)
            ASSERT_EQ(v, 0.0f) << "case preset " << preset;
    }
}

TEST(StereoStream, NonFiniteInputReadsAsSilenceInTheOutputAndTheInputMeter) {
    // The filter hands the stereo processor every float block as it is: output and input meter are
    // those of the block with zeros in place of its NaN and infinite samples.
    const int frames = 600;
    const testkit::NonFiniteBlock in = testkit::nonFiniteSine(2 * frames);
    auto run = [&](const std::vector<float>& block, float meter[2]) {
        Rig rig(44100, 2, kStereoPresets[0].program);
        EXPECT_TRUE(rig.params.ReadsNonFiniteAsZero());
        rig.params.SetMeterActive(1);
        rig.params.SetMeterEnabled(1);
        rig.params.SetMeterSource(1); // the input
        const std::vector<float> out = rig.run(block, frames);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(rig.params.GetMeter(&meter[ch], ch, false), S_OK);
        return out;
    };
    float got[2], want[2];
    const std::vector<float> out = run(in.samples, got), reference = run(in.zeroed, want);
    EXPECT_EQ(memcmp(out.data(), reference.data(), out.size() * sizeof(float)), 0);
    EXPECT_EQ(memcmp(got, want, sizeof got), 0) << got[0] << " " << got[1];
    EXPECT_GT(want[0], 0.3f);
}
