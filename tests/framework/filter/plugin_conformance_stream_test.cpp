// Conformance of every built plug-in DLL while it streams, on a chain the test thread pushes:
// a seek in mid-stream, a sample after the end of the stream, WAVE_FORMAT_EXTENSIBLE inputs, a
// media type change on a sample, the proposed output type per Output switch and the buffer sizes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugin_conformance.h"

using namespace conformance;

// A click and a tone, then a seek (flush and new segment) to silence and a quieter tone: from the
// seek on the plug-in plays what a fresh one plays for that input, so the silence is as silent as
// it would be from the start and nothing of the click or its tail is heard.
TEST_P(PluginTest, SeekInMidStreamForgetsTheAudioBeforeIt) {
    // The three cases run the same seek scenario in one input format each; the float mono entry
    // spells its Format out as tag, bits, channels and rate, in the order the case names bear out.
    const PluginDescriptor& d = D();
    struct Case {
        const char* name;
        Format format;
    } cases[] = {{"16-bit stereo", kPcmStereo},
                 {"float stereo", kFloatStereo},
                 {"float mono", {WAVE_FORMAT_IEEE_FLOAT, 32, 1, 44100}}};
    for (const Case& c : cases) {
        const Format& f = c.format;
        const std::vector<BYTE> before = Signal(f, 0.25, 440.0, 0.7, true);
        // Not const because the quieter tone is appended to it, so the post-seek input is the
        // silence followed by that tone.
        std::vector<BYTE> after = Signal(f, 0.5, 0.0, 0.0, false);
        const std::vector<BYTE> tone = Signal(f, 0.2, 660.0, 0.3, false);
        after.insert(after.end(), tone.begin(), tone.end());
        // Both the reference run and the seeked run mark their pushes as discontinuities, so the
        // only difference between the two chains is the audio that came before the flush.
        PushOptions discontinuity;
        discontinuity.discontinuity = true;

        // Reference output: a fresh chain that only ever sees the post-seek input; the inner scope
        // destroys it before the chain under test is built.
        std::vector<BYTE> fresh;
        {
            PushChain chain(d, f.Type());
            ASSERT_EQ(chain.Run(), S_OK) << "case " << c.name;
            ASSERT_EQ(chain.PushAll(after, f.BlockAlign(), discontinuity), S_OK) << "case " << c.name;
            fresh = chain.sink->data;
        }
        // Chain under test: the click and tone, then a flush, then the same post-seek input the
        // reference chain received.
        PushChain chain(d, f.Type());
        ASSERT_EQ(chain.Run(), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.PushAll(before, f.BlockAlign(), discontinuity), S_OK) << "case " << c.name;
        // Byte count the pre-seek audio produced; After(chain.sink, mark) later drops exactly this
        // prefix so only post-seek output is compared.
        const size_t mark = chain.sink->data.size();
        // The flush stands for the seek; a plug-in that drained a tail or a delay line here would
        // grow the sink's data and fail the next check.
        chain.Flush();
        EXPECT_EQ(chain.sink->data.size(), mark) << "case nothing during the flush, " << c.name;
        ASSERT_EQ(chain.PushAll(after, f.BlockAlign(), discontinuity), S_OK) << "case " << c.name;
        // The PCM flag is true only for the 16-bit case and tells ExpectSameAudio which sample
        // format it is comparing.
        ExpectSameAudio(After(chain.sink, mark), fresh, f.tag == WAVE_FORMAT_PCM,
                        std::string("after the seek, ") + c.name);
    }
}

// A sample after the end of the stream is refused and reaches nobody, until a flush or a stop
// starts the stream again.
TEST_P(PluginTest, SampleAfterEndOfStreamIsRefused) {
    const PluginDescriptor& d = D();
    struct Case {
        const char* name;
        Format format;
        bool stop; // else a flush
    } cases[] = {{"16-bit, then a flush", kPcmStereo, false}, {"float, then a stop", kFloatStereo, true}};
    for (const Case& c : cases) {
        const std::vector<BYTE> block = Signal(c.format, 0.05, 440.0, 0.5, false);
        PushChain chain(d, c.format.Type());
        ASSERT_EQ(chain.Run(), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.PushAll(block, c.format.BlockAlign()), S_OK) << "case " << c.name;
        // The end of stream goes from the source after a normal block, so the filter is mid-stream
        // and has already produced output.
        ASSERT_EQ(chain.source->PushEndOfStream(), S_OK) << "case " << c.name;
        // Sample count taken after the end of stream, so the refused push can be shown to add no
        // sample downstream.
        const size_t samples = chain.sink->samples.size();
        // VFW_E_SAMPLE_REJECTED_EOS is the DirectShow code for a sample delivered after
        // end-of-stream; any other result, S_OK included, fails the case.
        EXPECT_EQ(chain.PushAll(block, c.format.BlockAlign()), VFW_E_SAMPLE_REJECTED_EOS)
            << "case " << c.name;
        EXPECT_EQ(chain.sink->samples.size(), samples) << "case nothing after the end, " << c.name;
        // Exactly one end of stream reached the sink: the refused push must not trigger or forward
        // another.
        EXPECT_EQ(chain.sink->endOfStreamCount, 1) << "case " << c.name;
        if (c.stop) {
            // Stop then Run through the graph's control takes every filter in the graph back
            // through the stopped state, which is one of the two restart paths.
            ASSERT_EQ(chain.graph.control->Stop(), S_OK);
            ASSERT_EQ(chain.graph.control->Run(), S_OK);
        } else {
            chain.Flush();
        }
        // After either restart the same block that was refused must now be accepted and must reach
        // the sink as new samples.
        EXPECT_EQ(chain.PushAll(block, c.format.BlockAlign()), S_OK) << "case streams again, " << c.name;
        EXPECT_GT(chain.sink->samples.size(), samples) << "case " << c.name;
    }
}

// Asks the unconnected input pin through QueryAccept about WAVE_FORMAT_EXTENSIBLE types; the
// accepted rows are 16-bit PCM and 32-bit float with one or two channels and a mask that is zero
// or names as many speakers as channels, and each refused row breaks one of these, the size fields
// or the rate.
TEST_P(PluginTest, ExtensibleInputMediaTypeMatrix) {
    IBaseFilter* filter = CreateFilter(D());
    ASSERT_NE(filter, nullptr);
    IPin* input = FindPinByDirection(filter, PINDIR_INPUT);
    ASSERT_NE(input, nullptr);
    const GUID pcm = MEDIASUBTYPE_PCM, ieee = MEDIASUBTYPE_IEEE_FLOAT;
    // Built inline to give a subtype that is neither PCM nor float; only refusal is checked.
    const GUID alaw = {0x00000006, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    // ExtensibleType's arguments, as the case names read them, are subtype, container bits, valid
    // bits, channels, mask, then optional rate, cbSize and format block length; a full
    // WAVEFORMATEXTENSIBLE is 40 bytes, 18 of WAVEFORMATEX plus cbSize 22, so cbSize 21 or a
    // 39-byte block is short while cbSize 24 with a 42-byte block is accepted.
    struct Case {
        const char* name;
        CMediaType type;
        bool accepted;
    } cases[] = {
        {"16-bit PCM mono, no mask", ExtensibleType(pcm, 16, 16, 1, 0), true},
        {"16-bit PCM mono, front centre", ExtensibleType(pcm, 16, 16, 1, SPEAKER_FRONT_CENTER), true},
        {"16-bit PCM stereo, front pair", ExtensibleType(pcm, 16, 16, 2, 3), true},
        {"float mono, no mask", ExtensibleType(ieee, 32, 32, 1, 0), true},
        {"float stereo, front pair, 96 kHz", ExtensibleType(ieee, 32, 32, 2, 3, 96000), true},
        {"float stereo, back pair", ExtensibleType(ieee, 32, 32, 2, SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT),
         true},
        {"float stereo, block longer than 40 bytes", ExtensibleType(ieee, 32, 32, 2, 3, 44100, 24, 42), true},
        {"16-bit PCM, 12 valid bits", ExtensibleType(pcm, 16, 12, 2, 3), false},
        {"24-bit PCM", ExtensibleType(pcm, 24, 24, 2, 3), false},
        {"32-bit PCM", ExtensibleType(pcm, 32, 32, 2, 3), false},
        {"24 valid bits in 32", ExtensibleType(pcm, 32, 24, 2, 3), false},
        {"16-bit float subtype", ExtensibleType(ieee, 16, 16, 2, 3), false},
        {"64-bit float", ExtensibleType(ieee, 64, 64, 2, 3), false},
        {"A-law subtype", ExtensibleType(alaw, 16, 16, 2, 3), false},
        {"stereo with three speakers", ExtensibleType(pcm, 16, 16, 2, 7), false},
        {"mono with the front pair", ExtensibleType(ieee, 32, 32, 1, 3), false},
        {"stereo with one speaker", ExtensibleType(ieee, 32, 32, 2, SPEAKER_FRONT_CENTER), false},
        {"six channels, 5.1 mask", ExtensibleType(ieee, 32, 32, 6, 0x3F), false},
        {"cbSize 0", ExtensibleType(pcm, 16, 16, 2, 3, 44100, 0), false},
        {"cbSize 21", ExtensibleType(pcm, 16, 16, 2, 3, 44100, 21), false},
        {"block of 18 bytes", ExtensibleType(pcm, 16, 16, 2, 3, 44100, 22, 18), false},
        {"block of 39 bytes", ExtensibleType(ieee, 32, 32, 2, 3, 44100, 22, 39), false},
        {"rate 7999", ExtensibleType(pcm, 16, 16, 2, 3, 7999), false},
    };
    // Refusal must be exactly S_FALSE, not an error code; acceptance must be exactly S_OK.
    for (const Case& c : cases)
        EXPECT_EQ(input->QueryAccept(&c.type), c.accepted ? S_OK : S_FALSE) << "case " << c.name;
    input->Release();
    // The pin reference was released first, so the filter's own release must take its count to
    // zero.
    EXPECT_EQ(filter->Release(), 0u);
}

// Extensible input is proposed extensible output with a mask for the output's channels, and
// streams as the plain type with the same content does, bit for bit.
TEST_P(PluginTest, ExtensibleInputProposesExtensibleOutputAndStreamsAsPlain) {
    const PluginDescriptor& d = D();
    struct Case {
        const char* name;
        Format plain;
        DWORD mask;
        bool switchOn;
    } cases[] = {
        {"16-bit mono, no mask, switch on", {WAVE_FORMAT_PCM, 16, 1, 44100}, 0, true},
        {"float mono, front centre, switch off",
         {WAVE_FORMAT_IEEE_FLOAT, 32, 1, 48000},
         SPEAKER_FRONT_CENTER,
         false},
        {"float stereo, back pair", kFloatStereo, SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT, false},
        {"16-bit stereo, front pair, switch on", kPcmStereo, 3, true},
    };
    for (const Case& c : cases) {
        const Format& f = c.plain;
        // The subtype follows the plain format's tag, so the extensible and plain inputs carry the
        // same samples.
        const GUID sub = f.tag == WAVE_FORMAT_PCM ? MEDIASUBTYPE_PCM : MEDIASUBTYPE_IEEE_FLOAT;
        // Valid bits equal container bits, and the rate is taken from the plain format so both
        // runs play at one rate.
        const CMediaType type = ExtensibleType(sub, f.bits, f.bits, f.channels, c.mask, f.rate);
        const std::vector<BYTE> signal = Signal(f, 0.2, 440.0, 0.5, true);
        const int channels = ExpectedOutputChannels(d, f.channels, c.switchOn);
        // Keeps the input's mask only when the channel count is unchanged and the mask is nonzero;
        // otherwise 3 (the front pair) for stereo output and front centre for mono, so the "16-bit
        // mono, no mask, switch on" case expects 3 if the output is widened to stereo and
        // SPEAKER_FRONT_CENTER if it stays mono.
        const DWORD mask = channels == f.channels && c.mask ? c.mask
                           : channels == 2                  ? 3u
                                                            : SPEAKER_FRONT_CENTER;

        std::vector<BYTE> plainOut;
        {
            PushChain chain(d, f.Type());
            // The switch is set before Run so the plain reference run uses the same Output setting
            // as the extensible run.
            SetOutputSwitch(chain.filter, d, c.switchOn);
            ASSERT_EQ(chain.Run(), S_OK) << "case plain, " << c.name;
            ASSERT_EQ(chain.PushAll(signal, f.BlockAlign()), S_OK) << "case plain, " << c.name;
            plainOut = chain.sink->data;
        }
        PushChain chain(d, type);
        SetOutputSwitch(chain.filter, d, c.switchOn);
        // Only the source is connected here, so the output pin's proposal can be read before any
        // downstream pin has taken part.
        ASSERT_EQ(chain.graph.Connect(chain.source, chain.filter), S_OK) << "case " << c.name;
        IPin* output = FindPinByDirection(chain.filter, PINDIR_OUTPUT);
        IEnumMediaTypes* types = nullptr;
        ASSERT_EQ(output->EnumMediaTypes(&types), S_OK);
        AM_MEDIA_TYPE* proposed = nullptr;
        ASSERT_EQ(types->Next(1, &proposed, nullptr), S_OK) << "case " << c.name;
        // Guards the cast below: the proposed block must hold the whole 40-byte extensible
        // structure.
        ASSERT_GE(proposed->cbFormat, sizeof(WAVEFORMATEXTENSIBLE)) << "case " << c.name;
        const auto* ext = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(proposed->pbFormat);
        EXPECT_EQ(ext->Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE) << "case " << c.name;
        EXPECT_EQ(ext->Format.nChannels, channels) << "case " << c.name;
        EXPECT_EQ(ext->Format.nSamplesPerSec, f.rate) << "case " << c.name;
        EXPECT_EQ(ext->Format.wBitsPerSample, f.bits) << "case " << c.name;
        EXPECT_EQ(ext->Format.nBlockAlign, f.bits / 8 * channels) << "case " << c.name;
        // For 32-bit float stereo, for example, the block is 4 * 2 = 8 bytes and the byte rate
        // 44100 * 8 = 352800.
        EXPECT_EQ(ext->Format.nAvgBytesPerSec, f.rate * ext->Format.nBlockAlign) << "case " << c.name;
        EXPECT_EQ(ext->Format.cbSize, 22) << "case " << c.name;
        EXPECT_EQ(ext->Samples.wValidBitsPerSample, f.bits) << "case " << c.name;
        EXPECT_EQ(ext->dwChannelMask, mask) << "case " << c.name;
        EXPECT_TRUE(ext->SubFormat == sub) << "case " << c.name;
        // The proposal, the enumerator and the pin are all given back before the sink is
        // connected; the enumerator's release must reach zero.
        DeleteMediaType(proposed);
        EXPECT_EQ(types->Release(), 0u);
        output->Release();
        ASSERT_EQ(chain.graph.Connect(chain.filter, chain.sink), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.graph.control->Run(), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.PushAll(signal, f.BlockAlign()), S_OK) << "case " << c.name;
        // Output of the extensible input must equal the plain run's output, as the test comment
        // requires.
        ExpectSameAudio(chain.sink->data, plainOut, f.tag == WAVE_FORMAT_PCM, c.name);
    }
}

// A sample that carries a new media type: accepted, the plug-in plays from that sample on what a
// fresh one in the new format plays, and labels its output when its output type changes; refused
// (by the input check or downstream), the push fails, nothing of the new data is played, the
// stream ends downstream and the graph hears EC_ERRORABORT.
TEST_P(PluginTest, MediaTypeChangeOnASample) {
    const PluginDescriptor& d = D();
    using Accept = bool (*)(const AM_MEDIA_TYPE&);
    // Captureless lambdas convert to this plain function pointer type, which is why they can sit
    // in the case table; any is null.
    const Accept any = nullptr;
    // WaveFormatOf is checked for null before its rate is read, so a type without a wave format is
    // refused rather than dereferenced.
    const Accept only44k = [](const AM_MEDIA_TYPE& mt) {
        return WaveFormatOf(mt) && WaveFormatOf(mt)->nSamplesPerSec == 44100;
    };
    const Accept onlyFloat = [](const AM_MEDIA_TYPE& mt) {
        return WaveFormatOf(mt) && WaveFormatOf(mt)->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    };
    struct Case {
        const char* name;
        Format from, to;
        Accept downstream;
        // The refused cases are either formats the input check already refuses in the media-type
        // matrices (3 channels, 24-bit) or a change the sink's accept function turns down.
        bool accepted;
    } cases[] = {
        {"44.1 -> 48 kHz", kPcmStereo, {WAVE_FORMAT_PCM, 16, 2, 48000}, any, true},
        {"44.1 -> 48 kHz, downstream refuses", kPcmStereo, {WAVE_FORMAT_PCM, 16, 2, 48000}, only44k, false},
        {"stereo -> mono", kFloatStereo, {WAVE_FORMAT_IEEE_FLOAT, 32, 1, 44100}, any, true},
        {"stereo -> 3 channels", kFloatStereo, {WAVE_FORMAT_IEEE_FLOAT, 32, 3, 44100}, any, false},
        {"16-bit -> float", kPcmStereo, kFloatStereo, any, true},
        {"16-bit -> 24-bit", kPcmStereo, {WAVE_FORMAT_PCM, 24, 2, 44100}, any, false},
        {"float -> 16-bit", kFloatStereo, kPcmStereo, any, true},
        {"float -> 16-bit, downstream refuses", kFloatStereo, kPcmStereo, onlyFloat, false},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> before = Signal(c.from, 0.1, 440.0, 0.7, true);
        const std::vector<BYTE> after = Signal(c.to, 0.3, 550.0, 0.5, true);
        const CMediaType newType = c.to.Type();
        const bool pcmOut = c.to.tag == WAVE_FORMAT_PCM;

        std::vector<BYTE> fresh;
        WAVEFORMATEX freshFormat{};
        // Only accepted cases need a reference: a fresh chain started in the new format gives the
        // expected output and the output format the plug-in picks for it.
        if (c.accepted) {
            PushChain chain(d, newType);
            ASSERT_EQ(chain.Run(), S_OK) << "case fresh run, " << c.name;
            ASSERT_EQ(chain.PushAll(after, c.to.BlockAlign()), S_OK) << "case fresh run, " << c.name;
            fresh = chain.sink->data;
            freshFormat = chain.OutputFormat();
        }
        PushChain chain(d, c.from.Type());
        // The downstream check is installed before Run, so it is in force for the change pushed
        // later.
        chain.sink->accept = c.downstream;
        ASSERT_EQ(chain.Run(), S_OK) << "case " << c.name;
        // Output format of the original connection, compared below with the fresh run's format to
        // decide whether the change must alter the output type.
        const WAVEFORMATEX oldFormat = chain.OutputFormat();
        ASSERT_EQ(chain.PushAll(before, c.from.BlockAlign()), S_OK) << "case " << c.name;
        // Draining the queue here means an EC_ERRORABORT found later can only come from the media
        // type change.
        SawEvent(chain.graph.events, 0); // empties the queue
        // Output bytes and sample count produced by the old format, so everything after them
        // belongs to the change.
        const size_t mark = chain.sink->data.size(), samples = chain.sink->samples.size();
        PushOptions changed;
        changed.mediaType = &newType;
        const HRESULT hr = chain.PushAll(after, c.to.BlockAlign(), changed);
        if (!c.accepted) {
            EXPECT_TRUE(FAILED(hr)) << "case " << c.name;
            EXPECT_EQ(chain.sink->data.size(), mark) << "case nothing of the new data, " << c.name;
            // A second push without a media type must also fail: after the refusal the filter
            // keeps rejecting until a flush.
            EXPECT_TRUE(FAILED(chain.PushAll(after, c.to.BlockAlign())))
                << "case refused until a flush, " << c.name;
            EXPECT_EQ(chain.sink->data.size(), mark) << "case nothing of the new data, " << c.name;
            // The refusal ends the stream downstream exactly once.
            EXPECT_EQ(chain.sink->endOfStreamCount, 1) << "case " << c.name;
            EXPECT_TRUE(SawEvent(chain.graph.events, EC_ERRORABORT)) << "case " << c.name;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << "case " << c.name;
        ExpectSameAudio(After(chain.sink, mark), fresh, pcmOut, std::string("from the change on, ") + c.name);
        ASSERT_GT(chain.sink->samples.size(), samples) << "case " << c.name;
        const ReceivedSample& first = chain.sink->samples[samples];
        // The first 16 bytes of WAVEFORMATEX are the fields from wFormatTag to wBitsPerSample,
        // leaving out cbSize; "44.1 -> 48 kHz" differs in the rate and "16-bit -> float" in the
        // tag, so both count as a change.
        const bool outputChanged = std::memcmp(&oldFormat, &freshFormat, 16) != 0;
        // The first output sample after the change carries a media type exactly when the output
        // format changed.
        EXPECT_EQ(first.hasMediaType, outputChanged) << "case " << c.name;
        if (outputChanged) {
            EXPECT_EQ(std::memcmp(&first.attachedFormat, &freshFormat, 16), 0)
                << "case attached type, " << c.name;
        }
        // Every later sample must carry none, so the new type is attached once.
        for (size_t i = samples + 1; i < chain.sink->samples.size(); ++i)
            EXPECT_FALSE(chain.sink->samples[i].hasMediaType) << "case only once, " << c.name;
        WAVEFORMATEX now = chain.OutputFormat();
        // The output connection's format must also have moved to the fresh run's format, not only
        // the attached sample type.
        EXPECT_EQ(std::memcmp(&now, &freshFormat, 16), 0) << "case the connection follows, " << c.name;
    }
}

// Connects source to plug-in, reads the single output type it proposes, checks that the other
// channel count is refused, then connects the sink and checks the output allocator's buffer size
// against the source's.
TEST_P(PluginTest, ProposedOutputTypeAndBuffers) {
    const PluginDescriptor& d = D();
    struct Case {
        const char* name;
        WORD tag, bits, channels;
        bool switchOn;
    } cases[] = {
        {"16-bit mono, switch off", WAVE_FORMAT_PCM, 16, 1, false},
        {"16-bit mono, switch on", WAVE_FORMAT_PCM, 16, 1, true},
        {"16-bit stereo, switch off", WAVE_FORMAT_PCM, 16, 2, false},
        {"16-bit stereo, switch on", WAVE_FORMAT_PCM, 16, 2, true},
        {"float mono, switch on", WAVE_FORMAT_IEEE_FLOAT, 32, 1, true},
    };
    for (const Case& c : cases) {
        Graph graph;
        // Source buffer size, used below as the expected output buffer size when the channel count
        // is kept.
        const long inputBuffer = 2048;
        SourceFilter* source =
            SourceFilter::Create(AudioType(c.tag, c.channels, 44100, c.bits), inputBuffer, 2);
        IBaseFilter* filter = CreateFilter(d);
        SinkFilter* sink = SinkFilter::Create();
        ASSERT_NE(filter, nullptr);
        SetOutputSwitch(filter, d, c.switchOn);
        graph.Add(source, L"source");
        graph.Add(filter, L"plug-in");
        graph.Add(sink, L"sink");
        ASSERT_EQ(graph.Connect(source, filter), S_OK) << "case " << c.name;

        const int channels = ExpectedOutputChannels(d, c.channels, c.switchOn);
        IPin* output = FindPinByDirection(filter, PINDIR_OUTPUT);
        IEnumMediaTypes* types = nullptr;
        ASSERT_EQ(output->EnumMediaTypes(&types), S_OK);
        AM_MEDIA_TYPE* proposed[2] = {};
        ULONG fetched = 0;
        // Asking for two types and getting S_FALSE with one fetched proves exactly one type is
        // proposed.
        EXPECT_EQ(types->Next(2, proposed, &fetched), S_FALSE) << "case one proposed type, " << c.name;
        ASSERT_EQ(fetched, 1u);
        const WAVEFORMATEX* wf = WaveFormatOf(*proposed[0]);
        ASSERT_NE(wf, nullptr);
        EXPECT_EQ(wf->nChannels, channels) << "case " << c.name;
        EXPECT_EQ(wf->wFormatTag, c.tag) << "case " << c.name;
        EXPECT_EQ(wf->wBitsPerSample, c.bits) << "case " << c.name;
        EXPECT_EQ(wf->nBlockAlign, c.bits / 8 * channels) << "case " << c.name;
        // For 16-bit stereo, for example, the block is 2 * 2 = 4 bytes and the byte rate 44100 * 4
        // = 176400.
        EXPECT_EQ(wf->nAvgBytesPerSec, 44100u * wf->nBlockAlign) << "case " << c.name;
        // cbSize is read only when the format block is long enough to hold it.
        if (proposed[0]->cbFormat >= sizeof(WAVEFORMATEX)) {
            EXPECT_EQ(wf->cbSize, 0) << "case " << c.name;
        }
        // The other channel count is refused.
        CMediaType other = AudioType(c.tag, static_cast<WORD>(3 - channels), 44100, c.bits);
        // 3 - channels turns 1 into 2 and 2 into 1, giving the channel count the plug-in does not
        // output for this case.
        EXPECT_EQ(output->QueryAccept(&other), S_FALSE) << "case other channel count, " << c.name;
        DeleteMediaType(proposed[0]);
        EXPECT_EQ(types->Release(), 0u);

        ASSERT_EQ(graph.Connect(filter, sink), S_OK) << "case " << c.name;
        ALLOCATOR_PROPERTIES props{};
        ASSERT_EQ(sink->Pin()->Allocator()->GetProperties(&props), S_OK);
        const bool widened = c.channels == 1 && channels == 2;
        // Mono widened to stereo doubles the bytes per frame, so 2048 input bytes need 4096 output
        // bytes; otherwise the output buffer equals the 2048-byte input buffer.
        EXPECT_EQ(props.cbBuffer, widened ? 2 * inputBuffer : inputBuffer) << "case buffer size, " << c.name;
        EXPECT_GE(props.cbAlign, 1);
        output->Release();
        // Removing every filter from the graph first lets each Release below reach zero.
        graph.builder->RemoveFilter(source);
        graph.builder->RemoveFilter(filter);
        graph.builder->RemoveFilter(sink);
        EXPECT_EQ(source->Release(), 0u) << "case " << c.name;
        EXPECT_EQ(filter->Release(), 0u) << "case " << c.name;
        EXPECT_EQ(sink->Release(), 0u) << "case " << c.name;
    }
}

TEST_P(PluginTest, RefusesOutputBuffersBelow512Bytes) {
    Graph graph;
    // The source offers 256-byte buffers, so the output side would be sized under 512 bytes.
    SourceFilter* source = SourceFilter::Create(AudioType(WAVE_FORMAT_PCM, 2, 44100, 16), 256, 2);
    IBaseFilter* filter = CreateFilter(D());
    SinkFilter* sink = SinkFilter::Create();
    graph.Add(source, L"source");
    graph.Add(filter, L"plug-in");
    graph.Add(sink, L"sink");
    ASSERT_EQ(graph.Connect(source, filter), S_OK);
    // Connecting downstream must fail and leave the sink's pin unconnected, not half connected.
    EXPECT_TRUE(FAILED(graph.Connect(filter, sink)));
    EXPECT_FALSE(sink->Pin()->IsConnected());
    graph.RemoveAndRelease({source, filter, sink});
}
