// Conformance of every built plug-in DLL in Wine's own graph (File Source -> WAVE Parser ->
// plug-in -> renderer) from PCM and float files, and its MIDI ports without devices.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugin_conformance.h"
#include "process_threads.h"

using namespace conformance;
using testkit::ThreadsOfThisProcess;

namespace {

// The class used for the renderer in cases that don't capture.
const CLSID kNullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

} // namespace

namespace {

// A 16-bit PCM WAV file in %TEMP% with a 440 Hz sine at half scale.
std::wstring WriteWav(const wchar_t* name, int channels, int rate, int frames) {
    // 16000 of 32767 is about half scale, and every channel gets the same sine because the value
    // doesn't depend on c.
    std::vector<int16_t> data(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(16000.0 * std::sin(2 * 3.14159265358979 * 440.0 * i / rate));
    return WriteWav16(name, channels, rate, data);
}

} // namespace

// Each case writes a 0.5 s file (22050 frames at 44100 Hz) and builds file source, WAVE parser,
// plug-in and renderer. It then checks the negotiated output and runs the graph to completion, and
// captured cases also check what arrived.
TEST_P(PluginTest, StreamsInWinesGraphFromWaveParser) {
    const PluginDescriptor& d = D();
    const int rate = 44100, frames = 22050;
    struct Case {
        const char* name;
        int channels;
        bool switchOn;
        bool capture; // our capturing renderer instead of the Null Renderer
    } cases[] = {
        {"mono, switch off", 1, false, false},        {"mono, switch on", 1, true, false},
        {"stereo, switch off", 2, false, false},      {"stereo, switch on", 2, true, false},
        {"mono, switch on, captured", 1, true, true}, {"stereo, captured", 2, false, true},
    };
    for (const Case& c : cases) {
        const std::wstring wav =
            WriteWav(c.channels == 1 ? L"zeph_mono" : L"zeph_stereo", c.channels, rate, frames);
        Graph graph;
        IBaseFilter* file = nullptr;
        ASSERT_EQ(graph.builder->AddSourceFilter(wav.c_str(), L"file", &file), S_OK) << "case " << c.name;
        IBaseFilter* parser = nullptr;
        ASSERT_EQ(CoCreateInstance(kClsidWaveParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&parser)),
                  S_OK);
        IBaseFilter* filter = CreateFilter(d);
        ASSERT_NE(filter, nullptr);
        // Set before connecting, so the output type is negotiated with the switch already in
        // place.
        SetOutputSwitch(filter, d, c.switchOn);
        IBaseFilter* renderer = nullptr;
        SinkFilter* sink = nullptr;
        if (c.capture) {
            sink = SinkFilter::Create(size_t(8) << 20);
            renderer = sink;
        } else {
            ASSERT_EQ(CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                       reinterpret_cast<void**>(&renderer)),
                      S_OK);
        }
        graph.Add(parser, L"parser");
        graph.Add(filter, L"plug-in");
        graph.Add(renderer, L"renderer");
        ASSERT_EQ(graph.Connect(file, parser), S_OK) << "case " << c.name;
        ASSERT_EQ(graph.Connect(parser, filter), S_OK) << "case " << c.name;
        ASSERT_EQ(graph.Connect(filter, renderer), S_OK) << "case " << c.name;

        // The count the descriptor's rule gives for the file's channels and the switch; for
        // example, a mono file with the switch off under the OutputSwitch rule stays at 1.
        const int channels = ExpectedOutputChannels(d, c.channels, c.switchOn);
        IPin* output = FindPinByDirection(filter, PINDIR_OUTPUT);
        AM_MEDIA_TYPE mt;
        ASSERT_EQ(output->ConnectionMediaType(&mt), S_OK);
        ASSERT_NE(WaveFormatOf(mt), nullptr);
        EXPECT_EQ(WaveFormatOf(mt)->nChannels, channels) << "case " << c.name;
        // The files are 16-bit, so each output channel takes 2 bytes of the block.
        EXPECT_EQ(WaveFormatOf(mt)->nBlockAlign, 2 * channels) << "case " << c.name;
        FreeMediaType(mt);
        output->Release();

        IMediaSeeking* seeking = nullptr;
        ASSERT_EQ(graph.builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
        LONGLONG duration = 0;
        // Checked only with the Null Renderer, where the plug-in must pass seeking through. The
        // expected duration is 22050 * 1e7 / 44100 = 5,000,000 units of 100 ns (0.5 s), within 1e5
        // (10 ms).
        if (!c.capture) {
            EXPECT_EQ(seeking->GetDuration(&duration), S_OK) << "case seeking passed through, " << c.name;
            EXPECT_NEAR(static_cast<double>(duration), frames * 1e7 / rate, 1e5) << "case " << c.name;
        }
        seeking->Release();

        ASSERT_TRUE(SUCCEEDED(graph.control->Run())) << "case " << c.name;
        long code = 0;
        // Waits up to 10 s for the stream to complete.
        EXPECT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK) << "case " << c.name;
        EXPECT_EQ(code, EC_COMPLETE) << "case " << c.name;
        StopGraph(graph.builder, graph.control);
        if (sink) {
            // Bytes divided by the 16-bit block size give frames; without a tail this must equal
            // the 22050 input frames.
            const size_t outFrames = sink->data.size() / (2 * channels);
            EXPECT_GE(outFrames, static_cast<size_t>(frames)) << "case all input arrives, " << c.name;
            if (!d.tail) {
                EXPECT_EQ(outFrames, static_cast<size_t>(frames)) << "case no tail, " << c.name;
            }
            EXPECT_EQ(sink->endOfStreamCount, 1) << "case " << c.name;
        }
        graph.builder->RemoveFilter(file);
        graph.builder->RemoveFilter(parser);
        graph.builder->RemoveFilter(filter);
        graph.builder->RemoveFilter(renderer);
        file->Release();
        parser->Release();
        // A count of zero after removal from the graph means the plug-in holds no leftover
        // references.
        EXPECT_EQ(filter->Release(), 0u) << "case " << c.name;
        renderer->Release();
        DeleteFileW(wav.c_str());
    }
}

// Wine's WAVE parser offers a float file as WAVE_FORMAT_EXTENSIBLE: the plug-in connects to it
// and plays the file as it plays the same samples pushed in the plain format.
TEST_P(PluginTest, StreamsFloatFilesFromWinesWaveParser) {
    const PluginDescriptor& d = D();
    for (WORD channels : {WORD(1), WORD(2)}) {
        const std::string name = channels == 1 ? "mono" : "stereo";
        const Format f = {WAVE_FORMAT_IEEE_FLOAT, 32, channels, 44100};
        const std::vector<BYTE> signal = Signal(f, 0.5, 440.0, 0.5, true);
        std::vector<BYTE> pushed;
        {
            PushChain chain(d, f.Type());
            ASSERT_EQ(chain.Run(), S_OK) << "case " << name;
            ASSERT_EQ(chain.PushAll(signal, f.BlockAlign()), S_OK) << "case " << name;
            pushed = chain.sink->data;
        }
        // The float signal's bytes are copied into floats, 4 bytes per sample, for the file
        // writer.
        std::vector<float> samples(signal.size() / 4);
        std::memcpy(samples.data(), signal.data(), signal.size());
        const std::wstring wav = WriteWavFloat(L"zeph_float", channels, 44100, samples);
        IBaseFilter* filter = CreateFilter(d);
        ASSERT_NE(filter, nullptr);
        const GraphRun run = RunWavThroughFilter(filter, wav);
        EXPECT_EQ(run.built, S_OK) << "case " << name;
        EXPECT_EQ(run.completion, S_OK) << "case " << name;
        EXPECT_EQ(run.eventCode, EC_COMPLETE) << "case " << name;
        EXPECT_EQ(run.endOfStreamCount, 1) << "case " << name;
        // Only the first pushed.size() bytes are compared, since the file run may deliver more; a
        // shorter run is reported as missing data.
        if (run.data.size() >= pushed.size()) {
            ExpectSameAudio(std::vector<BYTE>(run.data.begin(), run.data.begin() + pushed.size()), pushed,
                            false, "through the parser, " + name);
        } else {
            ADD_FAILURE() << "case all of the file, " << name << ": " << run.data.size() << " of "
                          << pushed.size() << " bytes";
        }
        // Zero means the file graph released every reference to the plug-in.
        EXPECT_EQ(filter->Release(), 0u) << "case " << name;
        DeleteFileW(wav.c_str());
    }
}

namespace {

// Sets MIDI automation and output on in the plug-in's own key for the life of the object and
// removes the values again.
class MidiOnInRegistry {
public:
    explicit MidiOnInRegistry(const wchar_t* pluginName) {
        // The key lives under HKEY_CURRENT_USER, one per plug-in name.
        const std::wstring path = std::wstring(L"Software\\pernitode\\") + pluginName;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                            nullptr) != ERROR_SUCCESS) {
            // A key that can't be opened leaves ok() false, and the destructor then does nothing.
            m_key = nullptr;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            DWORD type = 0, bytes = sizeof(DWORD);
            // A prior value is remembered only if it reads as a REG_DWORD; otherwise it counts as
            // absent and is deleted on destruction.
            m_had[i] = RegQueryValueExW(m_key, kValues[i], nullptr, &type, reinterpret_cast<BYTE*>(&m_old[i]),
                                        &bytes) == ERROR_SUCCESS &&
                       type == REG_DWORD;
            const DWORD on = 1;
            RegSetValueExW(m_key, kValues[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
        }
    }
    ~MidiOnInRegistry() {
        if (!m_key) return;
        for (int i = 0; i < 2; ++i) {
            // Values that existed before get their old DWORD back, and those created here are
            // removed.
            if (m_had[i])
                RegSetValueExW(m_key, kValues[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_old[i]),
                               sizeof(DWORD));
            else
                RegDeleteValueW(m_key, kValues[i]);
        }
        RegCloseKey(m_key);
    }
    bool ok() const { return m_key != nullptr; }

private:
    static constexpr const wchar_t* kValues[2] = {L"MIDI-Automation", L"MIDI-Output"};
    HKEY m_key = nullptr;
    bool m_had[2] = {};
    DWORD m_old[2] = {};
};

} // namespace

// With MIDI automation switched on and no MIDI device in the system, a hundred filters whose
// editor opened the ports leave no thread behind. Slot 14 is OpenMidiPorts in layouts A and B
// alike; layout C has neither MIDI nor that slot, and no thread appears while a filter lives.
TEST_P(PluginTest, MidiPortsLeaveNoThreadBehindWithoutDevices) {
    const PluginDescriptor& d = D();
    MidiOnInRegistry midiOn(d.name);
    ASSERT_TRUE(midiOn.ok());
    // Layout C has no port slot, so its cycle only creates and releases the filter.
    const bool portsSlot = d.layout != InterfaceLayout::C;
    int during = -1;
    auto cycle = [&] {
        IBaseFilter* filter = CreateFilter(d);
        ASSERT_NE(filter, nullptr);
        // Used as IEffectParamsB for layouts A and B alike, and called only when portsSlot holds.
        IEffectParamsB* params = nullptr; // slots 0-14 of layouts A and B
        ASSERT_EQ(filter->QueryInterface(d.paramsIid, reinterpret_cast<void**>(&params)), S_OK);
        if (portsSlot) {
            EXPECT_EQ(params->OpenMidiPorts(), S_OK);
            EXPECT_EQ(params->OpenMidiPorts(), S_OK) << "case a reopen";
        }
        // Counted while the filter is still alive, before its last Release.
        during = ThreadsOfThisProcess();
        params->Release();
        EXPECT_EQ(filter->Release(), 0u);
    };
    cycle(); // the first use may start the system's own threads; they are not the plug-in's
    const int before = ThreadsOfThisProcess();
    ASSERT_GT(before, 0);
    // An ASSERT inside the lambda returns only from the lambda, so the loop checks HasFatalFailure
    // to stop after one.
    for (int i = 0; i < 100 && !HasFatalFailure(); ++i) {
        cycle();
        if (!portsSlot) {
            // For layout C, the count taken while a filter is alive must equal the baseline.
            ASSERT_EQ(during, before) << "case layout C: no thread while a filter lives";
        }
    }
    // After 100 cycles, no thread may remain beyond the baseline taken after the warm-up cycle.
    EXPECT_EQ(ThreadsOfThisProcess(), before) << "case 100 filters with MIDI automation on";
}
