// EffectFilter with a test effect between test filters on our base layer, in Wine's filter graph:
// the Output switch during streaming, a new input type, the equal rule's channels, denormals
// flushed around the effect, a Receive loop that allocates nothing, and the pins' format blocks
// kept through a change of type on a sample.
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

// A mono 16-bit stream is pushed once with the switch off and twice with it on. Two int16 values
// are 4 bytes of mono, and after the switch the same two frames come out as stereo, 2 frames times
// a block align of 4 giving 8 bytes.
TEST_F(EffectStreaming, OutputSwitchAttachesTypeOnceWhenAccepted) {
    Chain chain(AudioType(WAVE_FORMAT_PCM, 1, 44100, 16), 1024);
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    const int16_t in[] = {1000, 2000};
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    // The switch flips while the graph is paused and streaming, between two pushes, not before
    // connection.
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
    // Both the filter's own output format and the output pin's connection type must have moved to
    // stereo, not only the label on the sample.
    EXPECT_EQ(chain.filter->OutputFormat().nChannels, 2);
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(chain.filter->OutputPin()->ConnectionMediaType(&mt), S_OK);
    EXPECT_EQ(WaveFormatOf(mt)->nChannels, 2);
    FreeMediaType(mt);
}

TEST_F(EffectStreaming, OutputSwitchRefusedDownstreamKeepsFormat) {
    Chain chain(AudioType(WAVE_FORMAT_PCM, 1, 44100, 16), 1024);
    // The sink accepts only mono, so it refuses the stereo type the switch asks for.
    chain.sink->accept = [](const AM_MEDIA_TYPE& mt) {
        const WAVEFORMATEX* wf = WaveFormatOf(mt);
        return wf && wf->nChannels == 1;
    };
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph.control->Pause(), S_OK);
    chain.Effect().SetOutputSwitch(true);
    // Cleared after Connect so that only queries made while streaming are counted.
    chain.sink->queryAcceptCalls = 0;
    const int16_t in[] = {1000, 2000};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    EXPECT_EQ(chain.sink->queryAcceptCalls, 1) << "case asked once per switch state";
    // No sample carries a type and each holds the 4 bytes of two mono frames, so the refused
    // switch changes neither the format nor the data.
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
    // The register as the test thread has it before streaming, compared again once the push has
    // returned.
    const unsigned before = _mm_getcsr();
    const float in[] = {0.1f};
    ASSERT_EQ(chain.source->Push(in, sizeof(in)), S_OK);
    // Both bits of 0x8040 must be set in the value the effect recorded during Process; either bit
    // alone fails.
    EXPECT_EQ(chain.Effect().csrInside & 0x8040u, 0x8040u) << "case FTZ and DAZ inside Process";
    // The whole register is compared, so any field left changed after Push returns fails the
    // check.
    EXPECT_EQ(_mm_getcsr(), before) << "case caller's MXCSR restored";
}

TEST_F(EffectStreaming, ReceiveAllocatesNothing) {
    // Before the filter is measured, the hooks are checked against one allocation each through
    // operator new, CoTaskMemAlloc and HeapAlloc. A count other than 3 means a path goes unseen,
    // and the zero expected below would then prove nothing.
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
    // Each case builds, connects and pauses its chain outside the armed scope, so setup
    // allocations are not counted.
    for (const Case& c : cases) {
        Chain chain(AudioType(c.tag, c.channels, 44100, c.bits), 1024, false, 4096);
        // A 700-frame tail makes the end of stream emit extra output, so the tail path is measured
        // as well.
        chain.Effect().tailFrames = 700;
        ASSERT_EQ(chain.Connect(), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.graph.control->Pause(), S_OK);
        // 4000 bytes are 2000 frames of 16-bit mono or 500 frames of float stereo; the 0xFF fill
        // gives the NaN case.
        std::vector<BYTE> block(4000, c.nonFinite ? 0xFF : 0);
        PushOptions disc;
        disc.discontinuity = true;
        // Reset after setup, so the count covers only the two pushes, the switch change and the
        // end of stream.
        alloc_hook::Reset();
        {
            alloc_hook::Armed armed;
            chain.source->Push(block.data(), 4000, disc);
            // In the first case the switch flips between the pushes, so the type change and its
            // attachment on the next sample must also allocate nothing.
            if (c.switchChange) chain.Effect().SetOutputSwitch(true);
            chain.source->Push(block.data(), 4000);
            chain.source->PushEndOfStream();
        }
        EXPECT_EQ(alloc_hook::Count(), 0) << "case " << c.name;
        // At least six samples at the sink show that the armed section really streamed, so a zero
        // count can't come from nothing having run.
        EXPECT_GE(chain.sink->samples.size(), 6u) << "case " << c.name;
    }
}

// A stereo input type needs a stereo output under both rules here, so reconnecting the input
// succeeds only when the sink accepts stereo.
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
        // The global rule is read when the Chain is built, so it is set first in each case.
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
        // Both ends of the upstream link are disconnected before the source gets a stereo type;
        // the link from the filter to the sink is left in place.
        ASSERT_EQ(chain.graph.builder->Disconnect(sourceOut), S_OK);
        ASSERT_EQ(chain.graph.builder->Disconnect(input), S_OK);
        chain.source->type = AudioType(WAVE_FORMAT_PCM, 2, 44100, 16);
        const HRESULT hr = chain.graph.Connect(chain.source, chain.filter);
        EXPECT_EQ(SUCCEEDED(hr), c.sinkTakesStereo) << "case " << c.name;
        // Whether or not the input reconnects, the output must stay connected. When the
        // reconnection fails, the output keeps its mono type, as checked next.
        EXPECT_TRUE(chain.sink->Pin()->IsConnected()) << "case output stays connected, " << c.name;
        AM_MEDIA_TYPE mt;
        ASSERT_EQ(chain.filter->OutputPin()->ConnectionMediaType(&mt), S_OK);
        EXPECT_EQ(WaveFormatOf(mt)->nChannels, c.sinkTakesStereo ? 2 : 1) << "case " << c.name;
        FreeMediaType(mt);
        if (c.sinkTakesStereo) {
            ASSERT_EQ(chain.graph.control->Pause(), S_OK);
            const int16_t in[] = {1, 2, 3, 4};
            EXPECT_EQ(chain.source->Push(in, sizeof(in)), S_OK) << "case streams after the reconnection";
            // The four values are two stereo frames and must come through unchanged.
            EXPECT_EQ(chain.sink->Int16Data(), std::vector<short>(in, in + 4));
        }
    }
}

// Under the equal rule the output keeps the input's channel count even with the switch on. The
// output buffer stays at the 2048 bytes given to the chain, and the data passes bit for bit.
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
        // No sample carries a type, since the equal rule leaves nothing to switch.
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
        // The chain connects with the out count and the sink then refuses any other count, so the
        // filter can't attach a new output type.
        Chain chain(AudioType(c.tag, c.out, 44100, c.bits), 4096);
        const WORD connected = c.out;
        chain.sink->accept = [connected](const AM_MEDIA_TYPE& mt) {
            const WAVEFORMATEX* wf = WaveFormatOf(mt);
            return wf && wf->nChannels == connected;
        };
        ASSERT_EQ(chain.Connect(), S_OK) << "case " << c.name;
        const CMediaType other = AudioType(c.tag, c.in, 44100, c.bits);
        // The input type changes directly through SetMediaType, without a reconnection. This
        // leaves the in count on the input while the output stays at out.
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
        // Two pushes, so a query repeated per sample would show in the count.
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
            // Dividing by 32768 undoes the scaling exactly for these values, so the comparison
            // with floats can be exact.
            for (short v : chain.sink->Int16Data())
                got.push_back(v / 32768.0f);
        } else {
            got = chain.sink->FloatData();
        }
        // Each push delivers the same mapped frames, so the expected output is the mapping twice.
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
    // These are references, not copies, because the pins' current types are read again after the
    // push.
    const CMediaType& input = chain.filter->InputPin()->CurrentMediaType();
    const CMediaType& output = chain.filter->OutputPin()->CurrentMediaType();
    const BYTE* inputBlock = input.pbFormat;
    const BYTE* outputBlock = output.pbFormat;
    // The block starts shorter than WAVEFORMATEXTENSIBLE, so the change below must grow the size
    // in use.
    ASSERT_LT(input.cbFormat, sizeof(WAVEFORMATEXTENSIBLE));
    IMalloc* allocator = nullptr;
    ASSERT_EQ(CoGetMalloc(1, &allocator), S_OK);
    // GetSize gives the block's allocated size, which must already have room for the extensible
    // type from connection on.
    EXPECT_GE(allocator->GetSize(const_cast<BYTE*>(inputBlock)), sizeof(WAVEFORMATEXTENSIBLE))
        << "case the input pin's block holds the longer type";
    EXPECT_GE(allocator->GetSize(const_cast<BYTE*>(outputBlock)), sizeof(WAVEFORMATEXTENSIBLE))
        << "case the output pin's block holds the longer type";
    allocator->Release();
    const float frames[] = {0.25f, -0.25f, 0.5f, -0.5f};
    const CMediaType extensible = ExtensibleType(MEDIASUBTYPE_IEEE_FLOAT, 32, 32, 2, 3);
    PushOptions changed;
    changed.mediaType = &extensible;
    // The extensible type travels on the sample itself, not through a reconnection.
    ASSERT_EQ(chain.source->Push(frames, sizeof(frames), changed), S_OK);
    // cbFormat grows to the extensible size, while pbFormat must remain the very pointer saved
    // before the push.
    EXPECT_EQ(input.cbFormat, sizeof(WAVEFORMATEXTENSIBLE)) << "case the input pin streams the new type";
    EXPECT_EQ(input.pbFormat, inputBlock) << "case the input pin's block";
    EXPECT_EQ(output.pbFormat, outputBlock) << "case the output pin's block";
    // The stereo float frames pass through unchanged under the new type.
    EXPECT_EQ(chain.sink->FloatData(), std::vector<float>(frames, frames + 4));
}
