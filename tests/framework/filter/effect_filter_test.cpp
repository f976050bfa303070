// EffectFilter with a test effect between test filters on our base layer, in Wine's filter
// graph: the channel rules, buffer negotiation, conversion, the Receive loop, the Output switch
// during streaming, the tail drain and its failures, flushing, denormals and allocation-free
// streaming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "alloc_hook.h"
#include "channel_rule.h"
#include "effect_filter.h"
#include "sample_convert.h"
#include "test_effect.h"
#include "test_filters.h"

using namespace testkit;

TEST(ChannelRules, AllowedAndProposedPerRule) {
    struct Case {
        const char* name;
        ChannelRule rule;
        int in;
        bool switchOn;
        int proposed;
        bool allowsMono, allowsStereo;
    } cases[] = {
        {"switch: mono, off", ChannelRule::OutputSwitch, 1, false, 1, true, false},
        {"switch: mono, on", ChannelRule::OutputSwitch, 1, true, 2, false, true},
        {"switch: stereo, off", ChannelRule::OutputSwitch, 2, false, 2, false, true},
        {"switch: stereo, on", ChannelRule::OutputSwitch, 2, true, 2, false, true},
        {"equal: mono", ChannelRule::EqualToInput, 1, true, 1, true, false},
        {"equal: stereo", ChannelRule::EqualToInput, 2, false, 2, false, true},
        {"two: mono", ChannelRule::AlwaysTwo, 1, false, 2, false, true},
        {"two: stereo", ChannelRule::AlwaysTwo, 2, false, 2, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProposedOutputChannels(c.rule, c.in, c.switchOn), c.proposed) << "case " << c.name;
        EXPECT_EQ(OutputChannelsAllowed(c.rule, c.in, 1, c.switchOn), c.allowsMono) << "case " << c.name;
        EXPECT_EQ(OutputChannelsAllowed(c.rule, c.in, 2, c.switchOn), c.allowsStereo) << "case " << c.name;
        EXPECT_FALSE(OutputChannelsAllowed(c.rule, c.in, 3, c.switchOn)) << "case " << c.name;
    }
}

TEST(BufferNegotiation, RequestBuiltInSizeTWithBounds) {
    struct Case {
        const char* name;
        ALLOCATOR_PROPERTIES from;
        bool widen;
        bool ok;
        ALLOCATOR_PROPERTIES expected;
    } cases[] = {
        {"copied", {4, 4096, 8, 16}, false, true, {4, 4096, 8, 16}},
        {"doubled for mono to stereo", {2, 4096, 1, 0}, true, true, {2, 8192, 1, 0}},
        {"alignment 0 becomes 1, count bounded",
         {1000, 1024, 0, -5},
         false,
         true,
         {kMaxOutputBufferCount, 1024, 1, 0}},
        {"count 0 becomes 1", {0, 1024, 1, 0}, false, true, {1, 1024, 1, 0}},
        {"size 0 refused", {2, 0, 1, 0}, false, false, {}},
        {"negative size refused", {2, -4, 1, 0}, false, false, {}},
        {"doubling past the cap refused", {2, 0x7fffffff, 1, 0}, true, false, {}},
        {"cap itself accepted",
         {2, long(kMaxOutputBufferBytes), 1, 0},
         false,
         true,
         {2, long(kMaxOutputBufferBytes), 1, 0}},
    };
    for (const Case& c : cases) {
        ALLOCATOR_PROPERTIES got{};
        ASSERT_EQ(BuildOutputRequest(c.from, c.widen, &got), c.ok) << "case " << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(got.cBuffers, c.expected.cBuffers) << "case " << c.name;
        EXPECT_EQ(got.cbBuffer, c.expected.cbBuffer) << "case " << c.name;
        EXPECT_EQ(got.cbAlign, c.expected.cbAlign) << "case " << c.name;
        EXPECT_EQ(got.cbPrefix, c.expected.cbPrefix) << "case " << c.name;
    }
}

TEST(SampleConversion, ClampsInFloatThenTruncates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        int16_t out;
    } cases[] = {
        {1.0f, 32767},      {1.5f, 32767},  {-1.0f, -32768},   {-1.5f, -32768},     {nan, 0},
        {inf, 32767},       {-inf, -32768}, {0.99999f, 32767}, {-0.99999f, -32767}, {0.7f / 32768, 0},
        {-0.7f / 32768, 0}, {1e30f, 32767}, {0.5f, 16384},     {-2.9f / 32768, -2}};
    for (const Case& c : cases) {
        int16_t got = 1;
        FloatToInt16(&c.in, &got, 1);
        EXPECT_EQ(got, c.out) << "case " << c.in;
    }
    const int16_t ints[] = {-32768, -1, 0, 1, 32767};
    float f[5];
    Int16ToFloat(ints, f, 5);
    EXPECT_EQ(f[0], -1.0f);
    EXPECT_EQ(f[4], 32767.0f / 32768.0f);
    int16_t back[5];
    FloatToInt16(f, back, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back[i], ints[i]) << "case round trip " << ints[i];
}

namespace {

EffectFilter* NewEffectFilter() {
    HRESULT hr = S_OK;
    IUnknown* inner = EffectFilter::CreateInstance(nullptr, &hr);
    if (!inner) return nullptr;
    IBaseFilter* filter = nullptr;
    inner->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    return static_cast<EffectFilter*>(static_cast<CBaseFilter*>(filter));
}

// Source -> effect filter -> sink in a graph with no clock. The source's notified allocator has
// `bufferBytes`, which is what the effect filter negotiates its output buffers from.
struct Chain {
    Graph graph;
    SourceFilter* source = nullptr;
    EffectFilter* filter = nullptr;
    SinkFilter* sink = nullptr;

    Chain(const CMediaType& inType, long bufferBytes, bool switchOn = false, long privateBytes = 0) {
        source = SourceFilter::Create(inType, bufferBytes, 2);
        source->privateBytes = privateBytes;
        filter = NewEffectFilter();
        Effect().SetOutputSwitch(switchOn);
        sink = SinkFilter::Create();
        graph.Add(source, L"source");
        graph.Add(filter, L"effect");
        graph.Add(sink, L"sink");
    }
    HRESULT Connect() {
        HRESULT hr = graph.Connect(source, filter);
        if (SUCCEEDED(hr)) hr = graph.Connect(filter, sink);
        return hr;
    }
    TestEffect& Effect() { return static_cast<TestEffect&>(filter->Params()); }
    ~Chain() {
        graph.control->Stop();
        sink->ReleaseHeld();
        graph.builder->RemoveFilter(source);
        graph.builder->RemoveFilter(filter);
        graph.builder->RemoveFilter(sink);
        EXPECT_EQ(source->Release(), 0u);
        EXPECT_EQ(filter->Release(), 0u);
        EXPECT_EQ(sink->Release(), 0u);
    }
};

class EffectStreaming : public ::testing::Test {
protected:
    void SetUp() override {
        g_testPlugin.tail = true;
        g_testPlugin.channelRule = ChannelRule::OutputSwitch;
    }
    void TearDown() override { g_testPlugin.channelRule = ChannelRule::OutputSwitch; }
};

} // namespace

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
    chain.Effect().pattern = pattern;
    chain.Effect().patternLength = 5;
    chain.sink->Clear();
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.sink->Int16Data(), (std::vector<short>{32767, 32767, -32768, 0, -32768}));
    chain.graph.control->Stop();
    EXPECT_FALSE(chain.filter->HasWorkBuffers());
    EXPECT_EQ(chain.Effect().releaseCount, 1);
}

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
                in[i] = hit ? c.value : 0.001f * float(i + 1) * (i % 3 == 0 ? -1.0f : 1.0f);
                expected[i] = hit && !std::isfinite(c.value) ? 0.0f : in[i];
            }
            const long bytes = long(in.size() * sizeof(float));
            ASSERT_EQ(chain.source->Push(in.data(), bytes), S_OK) << "case " << c.name;
            const std::vector<float> out = chain.sink->FloatData();
            ASSERT_EQ(out.size(), in.size()) << "case " << c.name << ", " << channels << " ch";
            EXPECT_EQ(std::memcmp(out.data(), expected.data(), size_t(bytes)), 0)
                << "case " << c.name << ", " << channels << " ch: 0 in place of each, the rest bit for bit";
            EXPECT_EQ(std::memcmp(chain.source->lastPushed, in.data(), size_t(bytes)), 0)
                << "case " << c.name << ", " << channels << " ch: the upstream sample is not written";
        }
    }
}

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
    EXPECT_EQ(chain.filter->OutputBufferBytes(), 4096);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    const int16_t in[] = {100, -200, 300};
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.sink->Int16Data(), (std::vector<short>{100, 100, -200, -200, 300, 300}));
}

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
        EXPECT_EQ(s.timeResult == S_OK, i == 0) << "case sample " << i;
        EXPECT_EQ(s.hasMediaTime, i == 0) << "case sample " << i;
        EXPECT_EQ(s.discontinuity, i == 0) << "case sample " << i;
        EXPECT_EQ(s.syncPoint, i == 0) << "case sample " << i;
    }
    EXPECT_EQ(chain.sink->samples[0].start, 10);
    EXPECT_EQ(chain.sink->samples[0].stop, 20);
    ASSERT_EQ(chain.Effect().modeCount, 4);
    EXPECT_EQ(chain.Effect().modes[0], 0);
    EXPECT_EQ(chain.Effect().modes[1], 1);
    EXPECT_EQ(chain.Effect().modes[3], 1);
    EXPECT_EQ(chain.sink->Int16Data(), std::vector<short>(in.begin(), in.begin() + 2000));

    // Less than one frame: an empty sample keeps the times; nothing spins.
    chain.sink->Clear();
    ASSERT_EQ(chain.source->Push(in.data(), 3, options), S_OK);
    ASSERT_EQ(chain.sink->samples.size(), 1u);
    EXPECT_EQ(chain.sink->samples[0].bytes, 0);
    EXPECT_EQ(chain.sink->samples[0].timeResult, S_OK);
}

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
        for (float v : chain.sink->FloatData())
            ASSERT_EQ(v, 0.25f) << "case " << c.name;
    }
    g_testPlugin.tail = true;
}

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

TEST_F(EffectStreaming, FlushDuringDrainEndsItWithoutEndOfStream) {
    Chain chain(AudioType(WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 32), 1024);
    chain.Effect().tailFrames = 1 << 28; // would ring for a long time
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    IPin* input = chain.filter->InputPin();
    chain.sink->onReceive = [&](size_t index) {
        if (index == 1) input->BeginFlush();
    };
    EXPECT_EQ(chain.source->PushEndOfStream(), S_OK);
    EXPECT_EQ(chain.sink->samples.size(), 2u);
    EXPECT_EQ(chain.sink->endOfStreamCount, 0) << "case no end of stream into the new segment";
    EXPECT_EQ(chain.sink->beginFlushCount, 1);
    chain.sink->onReceive = nullptr;
    EXPECT_EQ(input->EndFlush(), S_OK);
    EXPECT_EQ(chain.sink->endFlushCount, 1);
    EXPECT_EQ(input->NewSegment(0, 100, 1.0), S_OK);
    EXPECT_EQ(chain.sink->newSegmentCount, 1) << "case new segment forwarded";
    const float in[] = {0.1f, 0.2f};
    EXPECT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.sink->samples.size(), 3u) << "case streams again after the flush";
}

TEST_F(EffectStreaming, OutputSwitchAttachesTypeOnceWhenAccepted) {
    Chain chain(AudioType(WAVE_FORMAT_PCM, 1, 44100, 16), 1024);
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    const int16_t in[] = {1000, 2000};
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    chain.Effect().SetOutputSwitch(true);
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    const auto& s = chain.sink->samples;
    ASSERT_EQ(s.size(), 3u);
    EXPECT_FALSE(s[0].hasMediaType);
    EXPECT_EQ(s[0].bytes, 4);
    ASSERT_TRUE(s[1].hasMediaType) << "case the switch labels the next sample";
    EXPECT_EQ(s[1].attachedFormat.nChannels, 2);
    EXPECT_EQ(s[1].attachedFormat.nBlockAlign, 4);
    EXPECT_EQ(s[1].bytes, 8) << "case processed with the new format from that sample on";
    EXPECT_FALSE(s[2].hasMediaType) << "case attached once";
    EXPECT_EQ(s[2].bytes, 8);
    EXPECT_EQ(chain.filter->OutputFormat().nChannels, 2);
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(chain.filter->OutputPin()->ConnectionMediaType(&mt), S_OK);
    EXPECT_EQ(WaveFormatOf(mt)->nChannels, 2);
    FreeMediaType(mt);
}

TEST_F(EffectStreaming, OutputSwitchRefusedDownstreamKeepsFormat) {
    Chain chain(AudioType(WAVE_FORMAT_PCM, 1, 44100, 16), 1024);
    chain.sink->accept = [](const AM_MEDIA_TYPE& mt) {
        const WAVEFORMATEX* wf = WaveFormatOf(mt);
        return wf && wf->nChannels == 1;
    };
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    chain.Effect().SetOutputSwitch(true);
    chain.sink->queryAcceptCalls = 0;
    const int16_t in[] = {1000, 2000};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.sink->queryAcceptCalls, 1) << "case asked once per switch state";
    for (const ReceivedSample& s : chain.sink->samples) {
        EXPECT_FALSE(s.hasMediaType);
        EXPECT_EQ(s.bytes, 4) << "case mono data stays mono";
    }
    EXPECT_EQ(chain.filter->OutputFormat().nChannels, 1);
}

TEST_F(EffectStreaming, DenormalsFlushedAroundProcessOnly) {
    Chain chain(AudioType(WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 32), 1024);
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    const unsigned before = _mm_getcsr();
    const float in[] = {0.1f};
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.Effect().csrInside & 0x8040u, 0x8040u) << "case FTZ and DAZ inside Process";
    EXPECT_EQ(_mm_getcsr(), before) << "case caller's MXCSR restored";
}

TEST_F(EffectStreaming, ReceiveAllocatesNothing) {
    ASSERT_TRUE(alloc_hook::Install());
    alloc_hook::Reset();
    {
        alloc_hook::Armed armed;
        std::vector<int> probe(16);
        void* task = CoTaskMemAlloc(16);
        CoTaskMemFree(task);
        HeapFree(GetProcessHeap(), 0, HeapAlloc(GetProcessHeap(), 0, 16));
    }
    ASSERT_EQ(alloc_hook::Count(), 3) << "case the hooks see this program's allocations";
    struct Case {
        const char* name;
        WORD tag, bits, channels;
        bool switchChange;
        bool nonFinite; // the blocks are all NaN (bytes 0xFF)
    } cases[] = {{"16-bit mono with a switch change", WAVE_FORMAT_PCM, 16, 1, true, false},
                 {"float stereo", WAVE_FORMAT_IEEE_FLOAT, 32, 2, false, false},
                 {"float stereo, NaN", WAVE_FORMAT_IEEE_FLOAT, 32, 2, false, true}};
    for (const Case& c : cases) {
        Chain chain(AudioType(c.tag, c.channels, 44100, c.bits), 1024, false, 4096);
        chain.Effect().tailFrames = 700;
        ASSERT_EQ(chain.Connect(), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.graph.control->Pause(), S_OK);
        std::vector<BYTE> block(4000, c.nonFinite ? 0xFF : 0);
        PushOptions disc;
        disc.discontinuity = true;
        alloc_hook::Reset();
        {
            alloc_hook::Armed armed;
            chain.source->Push(block.data(), 4000, disc);
            if (c.switchChange) chain.Effect().SetOutputSwitch(true);
            chain.source->Push(block.data(), 4000);
            chain.source->PushEndOfStream();
        }
        EXPECT_EQ(alloc_hook::Count(), 0) << "case " << c.name;
        EXPECT_GE(chain.sink->samples.size(), 6u) << "case " << c.name;
    }
}

TEST_F(EffectStreaming, NewInputTypeReconnectsTheOutputWhenDownstreamAccepts) {
    struct Case {
        const char* name;
        ChannelRule rule;
        bool sinkTakesStereo;
    } cases[] = {{"downstream takes stereo", ChannelRule::OutputSwitch, true},
                 {"downstream mono only", ChannelRule::OutputSwitch, false},
                 {"equal rule: downstream takes stereo", ChannelRule::EqualToInput, true},
                 {"equal rule: downstream mono only", ChannelRule::EqualToInput, false}};
    for (const Case& c : cases) {
        g_testPlugin.channelRule = c.rule;
        Chain chain(AudioType(WAVE_FORMAT_PCM, 1, 44100, 16), 2048);
        if (!c.sinkTakesStereo) {
            chain.sink->accept = [](const AM_MEDIA_TYPE& mt) {
                const WAVEFORMATEX* wf = WaveFormatOf(mt);
                return wf && wf->nChannels == 1;
            };
        }
        ASSERT_EQ(chain.Connect(), S_OK) << "case " << c.name;
        IPin* sourceOut = chain.source->Pin();
        IPin* input = chain.filter->InputPin();
        ASSERT_EQ(chain.graph.builder->Disconnect(sourceOut), S_OK);
        ASSERT_EQ(chain.graph.builder->Disconnect(input), S_OK);
        chain.source->type = AudioType(WAVE_FORMAT_PCM, 2, 44100, 16);
        const HRESULT hr = chain.graph.Connect(chain.source, chain.filter);
        EXPECT_EQ(SUCCEEDED(hr), c.sinkTakesStereo) << "case " << c.name;
        EXPECT_TRUE(chain.sink->Pin()->IsConnected()) << "case output stays connected, " << c.name;
        AM_MEDIA_TYPE mt;
        ASSERT_EQ(chain.filter->OutputPin()->ConnectionMediaType(&mt), S_OK);
        EXPECT_EQ(WaveFormatOf(mt)->nChannels, c.sinkTakesStereo ? 2 : 1) << "case " << c.name;
        FreeMediaType(mt);
        if (c.sinkTakesStereo) {
            ASSERT_EQ(chain.graph.control->Pause(), S_OK);
            const int16_t in[] = {1, 2, 3, 4};
            EXPECT_EQ(chain.source->Push(in, sizeof(in)), S_OK) << "case streams after the reconnection";
            EXPECT_EQ(chain.sink->Int16Data(), std::vector<short>(in, in + 4));
        }
    }
}

TEST_F(EffectStreaming, EqualRuleOutputHasTheInputChannels) {
    struct Case {
        const char* name;
        WORD tag, bits, channels;
    } cases[] = {{"16-bit mono", WAVE_FORMAT_PCM, 16, 1},
                 {"16-bit stereo", WAVE_FORMAT_PCM, 16, 2},
                 {"float mono", WAVE_FORMAT_IEEE_FLOAT, 32, 1},
                 {"float stereo", WAVE_FORMAT_IEEE_FLOAT, 32, 2}};
    g_testPlugin.channelRule = ChannelRule::EqualToInput;
    for (const Case& c : cases) {
        Chain chain(AudioType(c.tag, c.channels, 44100, c.bits), 2048, /*switchOn=*/true);
        ASSERT_EQ(chain.Connect(), S_OK) << "case " << c.name;
        EXPECT_EQ(chain.filter->OutputFormat().nChannels, c.channels) << "case " << c.name;
        EXPECT_EQ(chain.filter->OutputBufferBytes(), 2048) << "case never doubled, " << c.name;
        ASSERT_EQ(chain.graph.control->Pause(), S_OK);
        if (c.bits == 16) {
            const int16_t in[] = {100, -200, 300, -400, 500, -600};
            ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
            EXPECT_EQ(chain.sink->Int16Data(), std::vector<short>(in, in + 6)) << "case " << c.name;
        } else {
            const float in[] = {0.5f, -0.25f, 0.125f, -1.5f};
            ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
            EXPECT_EQ(chain.sink->FloatData(), std::vector<float>(in, in + 4)) << "case " << c.name;
        }
        for (const ReceivedSample& s : chain.sink->samples)
            EXPECT_FALSE(s.hasMediaType) << "case " << c.name;
    }
}

// The state a refused attach leaves: the input's type set directly to the other count, and a sink
// that takes only the connected one. The stream goes on, each output channel c carrying input
// channel min(c, in - 1).
TEST_F(EffectStreaming, EqualRuleRefusedAttachMapsOutputChannelsToTheInput) {
    struct Case {
        const char* name;
        WORD tag, bits, in, out;
    } cases[] = {{"16-bit mono to stereo", WAVE_FORMAT_PCM, 16, 1, 2},
                 {"16-bit stereo to mono", WAVE_FORMAT_PCM, 16, 2, 1},
                 {"float mono to stereo", WAVE_FORMAT_IEEE_FLOAT, 32, 1, 2},
                 {"float stereo to mono", WAVE_FORMAT_IEEE_FLOAT, 32, 2, 1}};
    g_testPlugin.channelRule = ChannelRule::EqualToInput;
    for (const Case& c : cases) {
        Chain chain(AudioType(c.tag, c.out, 44100, c.bits), 4096);
        const WORD connected = c.out;
        chain.sink->accept = [connected](const AM_MEDIA_TYPE& mt) {
            const WAVEFORMATEX* wf = WaveFormatOf(mt);
            return wf && wf->nChannels == connected;
        };
        ASSERT_EQ(chain.Connect(), S_OK) << "case " << c.name;
        const CMediaType other = AudioType(c.tag, c.in, 44100, c.bits);
        ASSERT_EQ(chain.filter->SetMediaType(PINDIR_INPUT, &other), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.graph.control->Pause(), S_OK) << "case " << c.name;
        chain.sink->queryAcceptCalls = 0;
        // Six input frames, frame i channel k = 0.0625 * (2 * i + k + 1) (exact in 16 bits).
        const int frames = 6;
        std::vector<float> in(frames * c.in), expected(frames * c.out);
        for (int i = 0; i < frames; ++i) {
            for (int k = 0; k < c.in; ++k)
                in[i * c.in + k] = 0.0625f * (2 * i + k + 1);
            for (int ch = 0; ch < c.out; ++ch)
                expected[i * c.out + ch] = in[i * c.in + std::min<int>(ch, c.in - 1)];
        }
        for (int push = 0; push < 2; ++push) {
            if (c.bits == 16) {
                std::vector<int16_t> pcm(in.size());
                for (size_t k = 0; k < in.size(); ++k)
                    pcm[k] = static_cast<int16_t>(in[k] * 32768.0f);
                ASSERT_EQ(chain.source->Push(pcm.data(), static_cast<long>(pcm.size() * 2)), S_OK);
            } else {
                ASSERT_EQ(chain.source->Push(in.data(), static_cast<long>(in.size() * 4)), S_OK);
            }
        }
        EXPECT_EQ(chain.sink->queryAcceptCalls, 1) << "case asked once, " << c.name;
        std::vector<float> got;
        if (c.bits == 16) {
            for (short v : chain.sink->Int16Data())
                got.push_back(v / 32768.0f);
        } else {
            got = chain.sink->FloatData();
        }
        std::vector<float> twice = expected;
        twice.insert(twice.end(), expected.begin(), expected.end());
        EXPECT_EQ(got, twice) << "case " << c.name;
        for (const ReceivedSample& s : chain.sink->samples)
            EXPECT_FALSE(s.hasMediaType) << "case nothing attached, " << c.name;
        EXPECT_EQ(chain.filter->OutputFormat().nChannels, c.out) << "case " << c.name;
    }
}

// Peers read a pin's type from their own threads without a lock: a change of type on a sample,
// from the plain block to the longer extensible one, is written into the block the pin has held
// since its connection, never into a new one.
TEST_F(EffectStreaming, TypeChangeOnASampleKeepsThePinsFormatBlocks) {
    Chain chain(AudioType(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32), 2048);
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    const CMediaType& input = chain.filter->InputPin()->CurrentMediaType();
    const CMediaType& output = chain.filter->OutputPin()->CurrentMediaType();
    const BYTE* inputBlock = input.pbFormat;
    const BYTE* outputBlock = output.pbFormat;
    ASSERT_LT(input.cbFormat, sizeof(WAVEFORMATEXTENSIBLE));
    IMalloc* allocator = nullptr;
    ASSERT_EQ(CoGetMalloc(1, &allocator), S_OK);
    EXPECT_GE(allocator->GetSize(const_cast<BYTE*>(inputBlock)), sizeof(WAVEFORMATEXTENSIBLE))
        << "case the input pin's block holds the longer type";
    EXPECT_GE(allocator->GetSize(const_cast<BYTE*>(outputBlock)), sizeof(WAVEFORMATEXTENSIBLE))
        << "case the output pin's block holds the longer type";
    allocator->Release();
    const float frames[] = {0.25f, -0.25f, 0.5f, -0.5f};
    const CMediaType extensible = ExtensibleType(MEDIASUBTYPE_IEEE_FLOAT, 32, 32, 2, 3);
    PushOptions changed;
    changed.mediaType = &extensible;
    ASSERT_EQ(chain.source->Push(frames, sizeof(frames), changed), S_OK);
    EXPECT_EQ(input.cbFormat, sizeof(WAVEFORMATEXTENSIBLE)) << "case the input pin streams the new type";
    EXPECT_EQ(input.pbFormat, inputBlock) << "case the input pin's block";
    EXPECT_EQ(output.pbFormat, outputBlock) << "case the output pin's block";
    EXPECT_EQ(chain.sink->FloatData(), std::vector<float>(frames, frames + 4));
}

TEST(EffectFilterInterfaces, PagesProgramListPersistAndParams) {
    EffectFilter* filter = NewEffectFilter();
    ASSERT_NE(filter, nullptr);
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
    CAUUID ids{};
    EXPECT_EQ(pages->GetPages(nullptr), E_POINTER);
    ASSERT_EQ(pages->GetPages(&ids), S_OK);
    ASSERT_EQ(ids.cElems, 2u);
    EXPECT_EQ(ids.pElems[0], g_testPlugin.pageClsid);
    EXPECT_EQ(ids.pElems[1], g_testPlugin.page2Clsid);
    CoTaskMemFree(ids.pElems);
    pages->Release();

    IProgramList* list = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IProgramList, reinterpret_cast<void**>(&list)), S_OK);
    int count = 0;
    EXPECT_EQ(list->GetProgramCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    WCHAR name[64];
    EXPECT_EQ(list->GetProgramName(2, name, 64), E_INVALIDARG);
    EXPECT_EQ(list->GetProgramName(-1, name, 64), E_INVALIDARG);
    ASSERT_EQ(list->GetProgramName(1, name, 64), S_OK);
    WCHAR expected[64];
    MultiByteToWideChar(CP_ACP, 0, "Wide \xE4", -1, expected, 64);
    EXPECT_STREQ(name, expected);
    ASSERT_EQ(list->GetProgramName(1, name, 3), S_OK);
    EXPECT_STREQ(name, L"Wi") << "case truncated and terminated";
    // A host's choice refreshes the open editors as every other load does; a refused one posts nothing.
    HWND editor = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(editor, nullptr);
    filter->Params().RegisterEditorWindow(editor, 0x7001);
    auto editorCommands = [editor] {
        std::vector<WPARAM> commands;
        MSG msg;
        while (PeekMessageW(&msg, editor, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            commands.push_back(msg.wParam);
        return commands;
    };
    EXPECT_EQ(list->LoadFactoryProgram(5), E_INVALIDARG);
    EXPECT_TRUE(editorCommands().empty()) << "case refused program";
    EXPECT_EQ(list->LoadFactoryProgram(1), S_OK);
    EXPECT_NE(filter->Params().ProgramByte(kTestSwitchWord), 0);
    EXPECT_EQ(editorCommands(), std::vector<WPARAM>{MAKEWPARAM(0x7001, 0)}) << "case factory program 1";
    filter->Params().RegisterEditorWindow(editor, 0);
    DestroyWindow(editor);
    list->Release();

    IPersistStream* persist = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID clsid;
    EXPECT_EQ(persist->GetClassID(nullptr), E_POINTER);
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, g_testPlugin.filterClsid);
    persist->Release();

    IUnknown* params = nullptr;
    ASSERT_EQ(filter->QueryInterface(g_testPlugin.paramsIid, reinterpret_cast<void**>(&params)), S_OK);
    IBaseFilter* back = nullptr;
    EXPECT_EQ(params->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&back)), S_OK)
        << "case the parameter interface delegates to the filter";
    if (back) back->Release();
    params->Release();
    EXPECT_EQ(filter->Release(), 0u);
}
