// The streaming battery, run over every plug-in this build makes: sample rates from 8 kHz to
// 192 kHz crossed with buffer sizes from one frame to 64 KiB, 16-bit and float, mono and stereo;
// odd buffers; clipping; decay to silence. Each case drives the plug-in DLL through our own source
// and sink in Wine's filter graph manager.
//
// Not checked here: that the block routine costs no more on silence than on noise. That is a
// speed claim, and speed is measured by scripts/bench.sh, never by timed tests; what a denormal
// slowdown leaves behind in the output (subnormal samples) is checked instead.
#include <gtest/gtest.h>

#include <objbase.h>
#include <cmath>
#include <cstring>

#include "battery_rig.h"
#include "plugin_catalog.h"

using namespace battery;

namespace {

class ComEnvironment : public testing::Environment {
public:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    void TearDown() override { CoUninitialize(); }
};
const testing::Environment* const kCom = testing::AddGlobalTestEnvironment(new ComEnvironment);

// -77.6 dBFS as a linear peak.
const float kSilencePeak = float(std::pow(10.0, -77.6 / 20.0));

std::string formatName(const WAVEFORMATEX& wf, long chunkBytes) {
    char text[96];
    wsprintfA(
        text, "%s %s %lu Hz, %ld-byte samples", wf.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ? "float" : "pcm16",
        wf.nChannels == 1 ? "mono" : "stereo", static_cast<unsigned long>(wf.nSamplesPerSec), chunkBytes);
    return text;
}

class Battery : public testing::TestWithParam<BuiltPlugin> {
protected:
    void SetUp() override {
        ASSERT_NE(GetParam().descriptor, nullptr) << "case " << nameOf(GetParam()) << ": no constants known";
        std::string error;
        ASSERT_TRUE(m_module.load(GetParam().name + L".dll", GetParam().descriptor->filterClsid, &error))
            << error;
    }
    const PluginDescriptor& plugin() const { return *GetParam().descriptor; }
    std::string name() const { return nameOf(GetParam()); }

    // Checks the output's channel count, rate, and that every sample is finite and, in float,
    // never subnormal.
    void checkOutput(Rig& rig, const WAVEFORMATEX& in, const std::string& what) {
        const WAVEFORMATEX& out = rig.capture().format;
        EXPECT_EQ(out.nSamplesPerSec, in.nSamplesPerSec) << "case " << what;
        EXPECT_EQ(out.wFormatTag, in.wFormatTag) << "case " << what;
        switch (plugin().channelRule) {
        case ChannelRule::EqualToInput:
            EXPECT_EQ(out.nChannels, in.nChannels) << "case " << what;
            break;
        case ChannelRule::AlwaysTwo:
            EXPECT_EQ(out.nChannels, 2) << "case " << what;
            break;
        case ChannelRule::OutputSwitch:
            EXPECT_TRUE(out.nChannels == 2 || in.nChannels == 1) << "case " << what;
            break;
        }
        const std::vector<float> samples = samplesOf(rig.capture());
        size_t bad = 0, subnormal = 0;
        for (float s : samples) {
            if (!std::isfinite(s)) ++bad;
            if (std::fpclassify(s) == FP_SUBNORMAL) ++subnormal;
        }
        EXPECT_EQ(bad, 0u) << "case " << what << ": non-finite samples";
        EXPECT_EQ(subnormal, 0u) << "case " << what << ": subnormal samples";
    }

    // Output length against the tail rule: equal to the input without a tail, at least the input
    // and at most a minute more with one.
    void checkLength(Rig& rig, size_t inFrames, DWORD rate, const std::string& what) {
        const size_t out = rig.outputFrames();
        if (plugin().tail) {
            EXPECT_GE(out, inFrames) << "case " << what;
            EXPECT_LE(out, inFrames + size_t(60) * rate) << "case " << what;
        } else {
            EXPECT_EQ(out, inFrames) << "case " << what;
        }
    }

    zephhost::PluginModule m_module;
};

TEST_P(Battery, StreamsEveryRateAndBufferSize) {
    struct Case {
        DWORD rate;
        long chunkFrames; // > 0: frames per sample; < 0: bytes per sample
    };
    std::vector<Case> cases;
    for (DWORD rate : {8000u, 11025u, 22050u, 44100u, 48000u, 96000u, 192000u})
        cases.push_back({rate, 64});
    for (DWORD rate : {44100u, 192000u})
        for (long chunk : {1L, 7L, -512L, -4096L, -65536L})
            cases.push_back({rate, chunk});
    for (const Case& c : cases) {
        for (bool isFloat : {false, true}) {
            for (int channels : {1, 2}) {
                const WAVEFORMATEX in = waveFormat(isFloat, channels, c.rate);
                const long chunk = c.chunkFrames > 0 ? c.chunkFrames * in.nBlockAlign : -c.chunkFrames;
                const std::string what = name() + " " + formatName(in, chunk);
                Rig rig;
                std::string why;
                ASSERT_TRUE(rig.build(m_module, in, chunk < 512 ? 512 : chunk, true, &why))
                    << "case " << what << ": " << why;
                ASSERT_TRUE(rig.run(&why)) << "case " << what << ": " << why;
                // A tenth of a second, at most 500 samples, at least four.
                size_t frames = c.rate / 10;
                const size_t chunkFrames = size_t(chunk) / in.nBlockAlign;
                if (frames > 500 * chunkFrames) frames = 500 * chunkFrames;
                if (frames < 4 * chunkFrames) frames = 4 * chunkFrames;

                const std::vector<BYTE> input = noise(in, frames, 0.5, c.rate + channels);
                EXPECT_EQ(rig.push(input.data(), input.size(), chunk), S_OK) << "case " << what;
                ASSERT_TRUE(rig.finish(30000)) << "case " << what << ": no end of stream";
                rig.stop();
                checkOutput(rig, in, what);
                checkLength(rig, frames, c.rate, what);
            }
        }
    }
}

TEST_P(Battery, TakesEmptyPartialAndSingleFrameSamples) {
    for (bool isFloat : {false, true}) {
        for (int channels : {1, 2}) {
            const WAVEFORMATEX in = waveFormat(isFloat, channels, 44100);
            const std::string what = name() + " odd samples " + formatName(in, 0);
            Rig rig;
            std::string why;
            ASSERT_TRUE(rig.build(m_module, in, 4096, true, &why)) << "case " << what << ": " << why;
            ASSERT_TRUE(rig.run(&why)) << "case " << what << ": " << why;
            const std::vector<BYTE> input = noise(in, 4096, 0.5, 7);
            const long frame = in.nBlockAlign;
            // Lengths in bytes: empty, less than a frame, one frame, frames plus a partial one.
            const long lengths[] = {
                0, frame - 1, frame, 100 * frame + 1, 0, 1, 4096 / frame * frame, frame / 2 + 1};
            size_t wholeFrames = 0;
            size_t offset = 0;
            bool first = true;
            for (long bytes : lengths) {
                const HRESULT hr = rig.pushOne(input.data() + offset, bytes, first);
                EXPECT_TRUE(hr == S_OK) << "case " << what << ": " << bytes << " bytes gave " << hr;
                wholeFrames += size_t(bytes / frame);
                offset += size_t(bytes);
                first = false;
            }
            ASSERT_TRUE(rig.finish(30000)) << "case " << what << ": no end of stream";
            rig.stop();
            checkOutput(rig, in, what);
            checkLength(rig, wholeFrames, 44100, what);
        }
    }
}

TEST_P(Battery, ClipsSixteenBitOutputInsteadOfWrapping) {
    // The same loud input in float and in 16-bit, under each factory program until one drives the
    // output beyond full scale: there the 16-bit output must sit at the rail, and it never flips
    // sign.
    zephhost::IProgramList* list = nullptr;
    int programs = 1;
    size_t overs = 0;
    for (int program = 0; program < programs && overs == 0; ++program) {
        std::vector<float> reference, clipped;
        for (bool isFloat : {true, false}) {
            const WAVEFORMATEX in = waveFormat(isFloat, 2, 44100);
            Rig rig;
            std::string why;
            ASSERT_TRUE(rig.build(m_module, in, 4096, true, &why)) << "case " << name() << ": " << why;
            if (SUCCEEDED(rig.plugin()->QueryInterface(zephhost::kIidProgramList,
                                                       reinterpret_cast<void**>(&list)))) {
                list->GetProgramCount(&programs);
                list->LoadFactoryProgram(program);
                list->Release();
            }
            ASSERT_TRUE(rig.run(&why)) << why;
            const std::vector<BYTE> input = noise(in, 22050, 1.0, 99);
            rig.push(input.data(), input.size(), 4096);
            ASSERT_TRUE(rig.finish(30000)) << "case " << name();
            rig.stop();
            (isFloat ? reference : clipped) = samplesOf(rig.capture());
        }
        const std::string what = name() + " program " + std::to_string(program);
        ASSERT_EQ(reference.size(), clipped.size()) << "case " << what;
        size_t wrong = 0;
        for (size_t i = 0; i < reference.size(); ++i) {
            const float f = reference[i], p = clipped[i];
            if (f >= 1.001f) {
                ++overs;
                if (p != 32767.0f / 32768.0f) ++wrong;
            } else if (f <= -1.001f) {
                ++overs;
                if (p != -1.0f) ++wrong;
            } else if ((f > 0.5f && p < 0.0f) || (f < -0.5f && p > 0.0f)) {
                ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u) << "case " << what << ": " << wrong << " samples wrapped (" << overs
                             << " beyond full scale)";
    }
    if (overs == 0) std::printf("[ note ] %s never exceeds full scale on this input\n", name().c_str());
}

// The output of `input` through a fresh filter of the plug-in in the float stereo rig.
std::vector<float> runThroughFreshFilter(zephhost::PluginModule& module, const WAVEFORMATEX& in,
                                         const std::vector<BYTE>& input, const std::string& what) {
    Rig rig;
    std::string why;
    if (!rig.build(module, in, 4096, true, &why) || !rig.run(&why)) {
        ADD_FAILURE() << "case " << what << ": " << why;
        return {};
    }
    EXPECT_EQ(rig.push(input.data(), input.size(), 4096), S_OK) << "case " << what;
    EXPECT_TRUE(rig.finish(60000)) << "case " << what;
    rig.stop();
    return samplesOf(rig.capture());
}

// The end of noise then silence lies within -77.6 dBFS of what the same program makes of digital
// silence alone: an effect that decays to zero ends below -77.6 dBFS, one whose curve does not pass
// through zero (a waveshaper with a step at the origin) ends where its silence lies.
TEST_P(Battery, DecaysBelowMinus77dBAfterNoiseThenSilence) {
    const WAVEFORMATEX in = waveFormat(true, 2, 44100);
    Rig rig;
    std::string why;
    ASSERT_TRUE(rig.build(m_module, in, 4096, true, &why)) << "case " << name() << ": " << why;
    ASSERT_TRUE(rig.run(&why)) << why;
    std::vector<BYTE> input = noise(in, 44100, 1.0, 5);
    input.resize(input.size() + size_t(4 * 44100) * in.nBlockAlign, 0); // then four seconds of silence
    EXPECT_EQ(rig.push(input.data(), input.size(), 4096), S_OK);
    ASSERT_TRUE(rig.finish(60000)) << "case " << name();
    rig.stop();
    checkOutput(rig, in, name() + " decay");
    const std::vector<float> out = samplesOf(rig.capture());
    const std::vector<float> quiet =
        runThroughFreshFilter(m_module, in, std::vector<BYTE>(input.size(), 0), name() + " silence alone");
    const size_t last = size_t(2 * 44100 / 20); // the final 50 ms
    ASSERT_GT(out.size(), last);
    ASSERT_EQ(quiet.size(), out.size()) << "case " << name() << ": silence alone";
    float peak = 0.0f;
    for (size_t i = out.size() - last; i < out.size(); ++i)
        peak = std::max(peak, std::fabs(out[i] - quiet[i]));
    EXPECT_LT(peak, kSilencePeak) << "case " << name() << ": the output ends " << 20.0 * std::log10(peak)
                                  << " dBFS away from what silence alone makes";
}

std::string testName(const testing::TestParamInfo<BuiltPlugin>& info) {
    return nameOf(info.param);
}

} // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Battery);
INSTANTIATE_TEST_SUITE_P(Built, Battery, testing::ValuesIn(builtPlugins()), testName);
