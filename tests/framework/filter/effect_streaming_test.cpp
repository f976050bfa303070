// EffectFilter with a test effect between test filters on our base layer, in Wine's filter graph:
// conversion, widening and the spreading of large samples in the Receive loop, the tail drain and
// its failures, flushing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "alloc_hook.h"
#include "effect_streaming.h"
#include "sample_convert.h"

using namespace effecttest;

// Mono 16-bit PCM is converted to float for the effect and back again: -32768 arrives as exactly
// -1.0 and the five values return unchanged. The work buffers for the conversion exist only
// between Pause and Stop.
TEST_F(EffectStreaming, SixteenBitRoundTripAndClamping) {
    Chain chain(AudioType(WAVE_FORMAT_PCM, 1, 44100, 16), 4096);
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    EXPECT_TRUE(chain.filter->HasWorkBuffers());
    const int16_t in[] = {-32768, -1, 0, 1, 32767};
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.Effect().firstInput, -1.0f) << "case -32768 arrives as -1.0";
    ASSERT_EQ(chain.sink->Int16Data(), std::vector<short>(in, in + 5));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pattern[] = {1.0f, 1.5f, -1.5f, nan, -1.0f};
    // The effect now emits these values in place of its output, so the sink gets them after
    // clamping: 1.5 and -1.5 reach the int16 limits and NaN becomes 0.
    chain.Effect().pattern = pattern;
    chain.Effect().patternLength = 5;
    chain.sink->Clear();
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.sink->Int16Data(), (std::vector<short>{32767, 32767, -32768, 0, -32768}));
    // Stop frees the work buffers and releases the effect exactly once.
    chain.graph.control->Stop();
    EXPECT_FALSE(chain.filter->HasWorkBuffers());
    EXPECT_EQ(chain.Effect().releaseCount, 1);
}

// Float in and float out need no conversion, so Pause allocates no work buffers. The gain of 2
// turns 2.0 and -3.0 into 4.0 and -6.0, past ±1.0 with no clamp.
TEST_F(EffectStreaming, FloatNeedsNoWorkBuffers) {
    Chain chain(AudioType(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32), 4096);
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    EXPECT_FALSE(chain.filter->HasWorkBuffers());
    EXPECT_EQ(chain.Effect().prepareCount, 1);
    const float in[] = {0.5f, -0.5f, 2.0f, -3.0f};
    chain.Effect().gain = 2.0f;
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.sink->FloatData(), (std::vector<float>{1.0f, -1.0f, 4.0f, -6.0f}))
        << "case float not clamped";
}

// Every NaN or infinity in float input is replaced by 0 before the effect, wherever it lies in the
// block. Every finite sample passes bit for bit, and the upstream buffer stays as it was.
TEST_F(EffectStreaming, NonFiniteFloatInputReachesTheEffectAsZero) {
    const float qnan = std::numeric_limits<float>::quiet_NaN();
    const float snan = std::numeric_limits<float>::signaling_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    constexpr int kAll = -1;
    struct Case {
        const char* name;
        float value;
        int frames;   // of the block
        int position; // frame that holds the value (every channel of it); kAll: every frame
    } cases[] = {
        // clang-format off
        // name                              value  frames position
        {"quiet NaN, first",                  qnan,  64,    0},
        {"quiet NaN, middle",                 qnan,  64,    31},
        {"quiet NaN, last",                   qnan,  64,    63},
        {"quiet NaN, all",                    qnan,  64,    kAll},
        {"signalling NaN, first",             snan,  64,    0},
        {"signalling NaN, middle",            snan,  64,    17},
        {"signalling NaN, last",              snan,  64,    63},
        {"signalling NaN, all",               snan,  64,    kAll},
        {"+inf, first",                       inf,   64,    0},
        {"+inf, middle",                      inf,   64,    40},
        {"+inf, last",                        inf,   64,    63},
        {"+inf, all",                         inf,   64,    kAll},
        {"-inf, first",                       -inf,  64,    0},
        {"-inf, middle",                      -inf,  64,    5},
        {"-inf, last",                        -inf,  64,    63},
        {"-inf, all",                         -inf,  64,    kAll},
        {"NaN past the first work buffer",    qnan,  1500,  1200},
        {"finite block",                      0.5f,  64,    3},
        // clang-format on
    };
    // Each case runs in mono and in stereo. A 4096-byte buffer holds 1024 mono or 512 stereo float
    // frames, so frame 1200 of the 1500-frame case lies past the first piece either way.
    for (int channels : {1, 2}) {
        for (const Case& c : cases) {
            // 4096-byte buffers: a 1500-frame block goes through the work buffer in pieces.
            Chain chain(AudioType(WAVE_FORMAT_IEEE_FLOAT, WORD(channels), 44100, 32), 4096, false, 16384);
            ASSERT_EQ(chain.Connect(), S_OK) << "case " << c.name;
            ASSERT_EQ(chain.graph.control->Pause(), S_OK);
            std::vector<float> in(size_t(c.frames) * channels);
            std::vector<float> expected(in.size());
            for (size_t i = 0; i < in.size(); ++i) {
                const int frame = int(i) / channels;
                const bool hit = c.position == kAll || frame == c.position;
                // Fillers grow with the index and flip sign on every third sample, so each one is
                // finite, distinct and nonzero: i = 0, 1, 2 give -0.001, 0.002, 0.003.
                in[i] = hit ? c.value : 0.001f * float(i + 1) * (i % 3 == 0 ? -1.0f : 1.0f);
                // Only a hit with a non-finite value is expected as 0; the finite case keeps 0.5
                // at frame 3.
                expected[i] = hit && !std::isfinite(c.value) ? 0.0f : in[i];
            }
            const long bytes = long(in.size() * sizeof(float));
            ASSERT_EQ(chain.source->Push(in.data(), bytes), S_OK) << "case " << c.name;
            const std::vector<float> out = chain.sink->FloatData();
            ASSERT_EQ(out.size(), in.size()) << "case " << c.name << ", " << channels << " ch";
            // Bytes are compared rather than float values, so a 0 written as -0.0, or a filler
            // changed in its last bit, fails the case.
            EXPECT_EQ(std::memcmp(out.data(), expected.data(), size_t(bytes)), 0)
                << "case " << c.name << ", " << channels << " ch: 0 in place of each, the rest bit for bit";
            // Comparing lastPushed with the pushed data shows the zeros are written somewhere
            // other than the upstream sample's memory.
            EXPECT_EQ(std::memcmp(chain.source->lastPushed, in.data(), size_t(bytes)), 0)
                << "case " << c.name << ", " << channels << " ch: the upstream sample is not written";
        }
    }
}

// With the switch on, mono 16-bit is widened to stereo. The block align becomes 2 channels × 2
// bytes = 4, the byte rate becomes 22050 × 4 = 88200, and each input sample is written to both
// channels.
TEST_F(EffectStreaming, MonoWidenedToStereoWithDoubledBuffers) {
    Chain chain(AudioType(WAVE_FORMAT_PCM, 1, 22050, 16), 2048, /*switchOn=*/true);
    ASSERT_EQ(chain.Connect(), S_OK);
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(chain.filter->OutputPin()->ConnectionMediaType(&mt), S_OK);
    const WAVEFORMATEX* wf = WaveFormatOf(mt);
    ASSERT_NE(wf, nullptr);
    EXPECT_EQ(wf->nChannels, 2);
    EXPECT_EQ(wf->nBlockAlign, 4);
    EXPECT_EQ(wf->nAvgBytesPerSec, 22050u * 4);
    FreeMediaType(mt);
    // The 2048-byte upstream buffers are doubled for the widening, as BuildOutputRequest does with
    // widen set.
    EXPECT_EQ(chain.filter->OutputBufferBytes(), 4096);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    const int16_t in[] = {100, -200, 300};
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.sink->Int16Data(), (std::vector<short>{100, 100, -200, -200, 300, 300}));
}

// 2001 int16 values are 4002 bytes: 1000 stereo frames and 2 bytes over. At 256 frames per
// 1024-byte output buffer they make 256 + 256 + 256 + 232 frames, so the last sample is 928 bytes.
TEST_F(EffectStreaming, LargeInputSampleSpreadsOverOutputSamples) {
    // Output buffers of 1024 bytes = 256 stereo frames; the input sample carries 1000 frames.
    Chain chain(AudioType(WAVE_FORMAT_PCM, 2, 44100, 16), 1024, false, 8192);
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    std::vector<int16_t> in(2000 + 1); // and one odd byte pair: the partial frame is dropped
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<int16_t>(i);
    PushOptions options;
    options.hasTime = true;
    options.start = 10;
    options.stop = 20;
    options.hasMediaTime = true;
    options.mediaStart = 1;
    options.mediaStop = 2;
    options.discontinuity = true;
    options.syncPoint = true;
    ASSERT_EQ(chain.source->Push(in.data(), static_cast<long>(in.size() * 2), options), S_OK);
    ASSERT_EQ(chain.sink->samples.size(), 4u);
    const long lengths[] = {1024, 1024, 1024, 232 * 4};
    for (size_t i = 0; i < 4; ++i) {
        const ReceivedSample& s = chain.sink->samples[i];
        EXPECT_EQ(s.bytes, lengths[i]) << "case sample " << i;
        // Only the first output sample carries the input's time, media time, discontinuity and
        // sync point; the rest have none of them.
        EXPECT_EQ(s.timeResult == S_OK, i == 0) << "case sample " << i;
        EXPECT_EQ(s.hasMediaTime, i == 0) << "case sample " << i;
        EXPECT_EQ(s.discontinuity, i == 0) << "case sample " << i;
        EXPECT_EQ(s.syncPoint, i == 0) << "case sample " << i;
    }
    EXPECT_EQ(chain.sink->samples[0].start, 10);
    EXPECT_EQ(chain.sink->samples[0].stop, 20);
    // The effect is called once per output sample: mode 0 for the first call on the input sample,
    // and 1 for the later calls that are checked.
    ASSERT_EQ(chain.Effect().modeCount, 4);
    EXPECT_EQ(chain.Effect().modes[0], 0);
    EXPECT_EQ(chain.Effect().modes[1], 1);
    EXPECT_EQ(chain.Effect().modes[3], 1);
    EXPECT_EQ(chain.sink->Int16Data(), std::vector<short>(in.begin(), in.begin() + 2000));

    // Less than one frame: an empty sample keeps the times; nothing spins.
    chain.sink->Clear();
    // Three bytes are less than one 4-byte stereo frame, yet one sample of 0 bytes is still
    // delivered with its time set.
    ASSERT_EQ(chain.source->Push(in.data(), 3, options), S_OK);
    ASSERT_EQ(chain.sink->samples.size(), 1u);
    EXPECT_EQ(chain.sink->samples[0].bytes, 0);
    EXPECT_EQ(chain.sink->samples[0].timeResult, S_OK);
}

// The tail arrives in samples of at most 2048 bytes, which is 256 stereo float frames. So 1000
// frames take ceil(1000 / 256) = 4 samples and 8000 bytes, 512 frames take exactly 2, and 0 frames
// take none. A failing tail and a plug-in without a tail deliver nothing, yet every case forwards
// end of stream exactly once.
TEST_F(EffectStreaming, TailDeliversCeilTOverBSamplesThenEndOfStream) {
    struct Case {
        const char* name;
        bool pluginTail;
        int tailFrames;
        bool fail;
        size_t samples;
        size_t bytes;
    } cases[] = {
        // Output buffers of 2048 bytes = 256 stereo float frames.
        {"tail of 1000 frames", true, 1000, false, 4, 1000 * 8},
        {"tail of exactly 512", true, 512, false, 2, 512 * 8},
        {"tail of zero", true, 0, false, 0, 0},
        {"failing tail ends", true, 1000, true, 0, 0},
        {"plug-in without tail", false, 1000, false, 0, 0},
    };
    for (const Case& c : cases) {
        g_testPlugin.tail = c.pluginTail;
        Chain chain(AudioType(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32), 2048);
        chain.Effect().tailFrames = c.tailFrames;
        chain.Effect().failTail = c.fail;
        ASSERT_EQ(chain.Connect(), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.graph.control->Pause(), S_OK);
        EXPECT_EQ(chain.source->PushEndOfStream(), S_OK) << "case " << c.name;
        EXPECT_EQ(chain.sink->samples.size(), c.samples) << "case " << c.name;
        EXPECT_EQ(chain.sink->data.size(), c.bytes) << "case " << c.name;
        EXPECT_EQ(chain.sink->endOfStreamCount, 1) << "case " << c.name;
        // tailValue is not set here, so every delivered value must be 0.25.
        for (float v : chain.sink->FloatData())
            ASSERT_EQ(v, 0.25f) << "case " << c.name;
    }
    // The last case left the shared plug-in flag false.
    g_testPlugin.tail = true;
}

// Each round delivers 2 stereo frames of input plus the full 300-frame tail, 4 + 600 = 604 floats.
// The flush and new segment that follow must not stop the next end of stream from getting the
// whole tail again.
TEST_F(EffectStreaming, EveryEndOfStreamAfterASeekGetsItsTail) {
    Chain chain(AudioType(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32), 2048);
    chain.Effect().tailFrames = 300;
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    IPin* input = chain.filter->InputPin();
    const float in[] = {0.5f, 0.5f, 0.5f, 0.5f};
    for (int round = 0; round < 3; ++round) {
        chain.sink->Clear();
        ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
        EXPECT_EQ(chain.source->PushEndOfStream(), S_OK);
        const std::vector<float> data = chain.sink->FloatData();
        ASSERT_EQ(data.size(), 4u + 300 * 2) << "case end of stream " << round;
        EXPECT_EQ(data.back(), 0.25f) << "case end of stream " << round;
        // A seek: flush, then a new segment.
        input->BeginFlush();
        input->EndFlush();
        input->NewSegment(0, 100, 1.0);
    }
}

// A flush asks for one reset, made on the streaming side before the next sample or end of
// stream, and the tail pending before it is gone.
TEST_F(EffectStreaming, FlushResetsTheEffectOnceBeforeWhatFollows) {
    // Two flushes in a row still lead to a single reset, and none is made until the next sample or
    // end of stream. prepareCount staying at 1 shows the reset reuses the prepared effect.
    struct Case {
        const char* name;
        bool sampleNext; // else end of stream next
    } cases[] = {{"a sample next", true}, {"end of stream next", false}};
    for (const Case& c : cases) {
        Chain chain(AudioType(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32), 2048);
        chain.Effect().tailFrames = 300;
        ASSERT_EQ(chain.Connect(), S_OK);
        ASSERT_EQ(chain.graph.control->Pause(), S_OK);
        IPin* input = chain.filter->InputPin();
        const float in[] = {0.5f, 0.5f, 0.5f, 0.5f};
        ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
        for (int flush = 0; flush < 2; ++flush) {
            input->BeginFlush();
            input->EndFlush();
        }
        EXPECT_EQ(chain.Effect().resetCount, 0) << "case not on the flushing thread, " << c.name;
        chain.sink->Clear();
        if (c.sampleNext) {
            ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
            EXPECT_EQ(chain.sink->FloatData().size(), 4u) << "case " << c.name;
        } else {
            ASSERT_EQ(chain.source->PushEndOfStream(), S_OK);
            EXPECT_EQ(chain.sink->data.size(), 0u) << "case no tail from before the flush, " << c.name;
            EXPECT_EQ(chain.sink->endOfStreamCount, 1) << "case " << c.name;
        }
        EXPECT_EQ(chain.Effect().resetCount, 1) << "case " << c.name;
        EXPECT_EQ(chain.Effect().prepareCount, 1) << "case no allocation of a new stream, " << c.name;
    }
}

// Mono 16-bit at 512 bytes per buffer is 256 frames, so the 300-frame tail comes as 2 samples of
// 256 and 44 frames. The tail value 0.5 converts to 0.5 × 32768 = 16384.
TEST_F(EffectStreaming, SixteenBitTailConverted) {
    Chain chain(AudioType(WAVE_FORMAT_PCM, 1, 8000, 16), 512);
    chain.Effect().tailFrames = 300;
    chain.Effect().tailValue = 0.5f;
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    EXPECT_EQ(chain.source->PushEndOfStream(), S_OK);
    EXPECT_EQ(chain.sink->samples.size(), 2u);
    EXPECT_EQ(chain.sink->Int16Data(), std::vector<short>(300, 16384));
    EXPECT_EQ(chain.sink->endOfStreamCount, 1);
}

// 1024-byte buffers hold 256 mono float frames, so a tail of 1 << 28 frames would take 1048576
// samples. The flush begun while the second sample is received must end the drain there, with no
// end of stream. The filter must then be able to stream again after EndFlush and NewSegment.
TEST_F(EffectStreaming, FlushDuringDrainEndsItWithoutEndOfStream) {
    Chain chain(AudioType(WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 32), 1024);
    chain.Effect().tailFrames = 1 << 28; // would ring for a long time
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    IPin* input = chain.filter->InputPin();
    // Index 1 is the second sample received, and the flush starts from within that delivery, so it
    // arrives while the drain is still running.
    chain.sink->onReceive = [&](size_t index) {
        if (index == 1) input->BeginFlush();
    };
    EXPECT_EQ(chain.source->PushEndOfStream(), S_OK);
    EXPECT_EQ(chain.sink->samples.size(), 2u);
    EXPECT_EQ(chain.sink->endOfStreamCount, 0) << "case no end of stream into the new segment";
    EXPECT_EQ(chain.sink->beginFlushCount, 1);
    // Cleared so that the sample after the flush does not begin another flush.
    chain.sink->onReceive = nullptr;
    EXPECT_EQ(input->EndFlush(), S_OK);
    EXPECT_EQ(chain.sink->endFlushCount, 1);
    EXPECT_EQ(input->NewSegment(0, 100, 1.0), S_OK);
    EXPECT_EQ(chain.sink->newSegmentCount, 1) << "case new segment forwarded";
    const float in[] = {0.1f, 0.2f};
    EXPECT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.sink->samples.size(), 3u) << "case streams again after the flush";
}
