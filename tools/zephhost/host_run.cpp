#include "host_run.h"

#include <windows.h>
#include <control.h>
#include <uuids.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "known_plugins.h"
#include "plugin_catalog.h"
#include "sink_filter.h"
#include "wav_file.h"
#include "wav_source.h"
#include "platform/dshow/pin_lookup.h"

namespace zephhost {
namespace {

// {D51BD5A1-7548-11CF-A520-0080C77EF58A}
const CLSID kClsidWaveParser = {0xD51BD5A1, 0x7548, 0x11CF, {0xA5, 0x20, 0x00, 0x80, 0xC7, 0x7E, 0xF5, 0x8A}};
// Set by Ctrl+C: the run stops, deletes its temporary file and exits non-zero.
volatile LONG g_interrupted = 0;

BOOL WINAPI onConsoleBreak(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    InterlockedExchange(&g_interrupted, 1);
    return TRUE;
}

// A tail that has not ended this long after the input is cut there (a plug-in whose feedback
// never dies away would otherwise run forever).
constexpr double kMaxTailSeconds = 60.0;
// Seconds without a single new sample after which the graph counts as stuck.
constexpr DWORD kStallMs = 30000;

int errorLine(const std::string& text) {
    std::fprintf(stderr, "zephhost: %s\n", text.c_str());
    return 1;
}

std::string hresultText(HRESULT hr) {
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
    return code;
}

std::string formatText(const WAVEFORMATEX& wf) {
    char text[96];
    std::snprintf(text, sizeof(text), "%s %s %lu Hz",
                  wf.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ? "32-bit float" : "16-bit",
                  wf.nChannels == 1 ? "mono" : "stereo", static_cast<unsigned long>(wf.nSamplesPerSec));
    return text;
}

template <typename T> class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T** out() {
        reset();
        return &m_p;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

std::wstring fullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n =
        GetFullPathNameW(path.c_str(), DWORD(sizeof(buffer) / sizeof(buffer[0])), buffer, nullptr);
    return n > 0 && n < sizeof(buffer) / sizeof(buffer[0]) ? std::wstring(buffer, n) : path;
}

// Writes what reaches the sink into the output WAV and keeps the numbers of the summary.
// Streaming thread; the counters are read by the main thread for the progress line.
class WriterConsumer final : public SampleConsumer {
public:
    explicit WriterConsumer(TempFileSink* file) : m_file(file) {}

    HRESULT OnFormat(const WAVEFORMATEX& wf) override {
        WavFormat format;
        format.sample = wf.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ? SampleFormat::Float32 : SampleFormat::Pcm16;
        format.channels = wf.nChannels;
        format.sampleRate = wf.nSamplesPerSec;
        if (m_begun) {
            if (format.sample == m_format.sample && format.channels == m_format.channels &&
                format.sampleRate == m_format.sampleRate)
                return S_OK;
            return failWith("the plug-in changed its output format during the stream (" + formatText(wf) +
                            ")");
        }
        m_format = format;
        if (!m_writer.begin(m_file, format, &m_error)) return E_FAIL;
        m_begun = true;
        return S_OK;
    }

    HRESULT OnSamples(const BYTE* data, long bytes, IMediaSample*) override {
        const long frameBytes = m_format.blockAlign();
        if (bytes % frameBytes != 0)
            return failWith("a sample of " + std::to_string(bytes) + " bytes is not whole frames");
        float peak = m_peak;
        if (m_format.sample == SampleFormat::Pcm16) {
            const auto* s = reinterpret_cast<const int16_t*>(data);
            for (long i = 0; i < bytes / 2; ++i)
                peak = std::max(peak, std::fabs(s[i] / 32768.0f));
        } else {
            const auto* s = reinterpret_cast<const float*>(data);
            for (long i = 0; i < bytes / 4; ++i) {
                const float v = std::fabs(s[i]);
                if (!(v <= 3.4e38f)) return failWith("the plug-in produced a non-finite sample");
                peak = std::max(peak, v);
            }
        }
        if (!m_writer.writeFrames(data, size_t(bytes), &m_error))
            return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
        m_peak = peak;
        m_frames += uint64_t(bytes / frameBytes);
        return S_OK;
    }

    bool begun() const { return m_begun; }
    const WavFormat& format() const { return m_format; }
    uint64_t frames() const { return m_frames; }
    float peak() const { return m_peak; }
    const std::string& error() const { return m_error; }
    bool finish(std::string* error) { return m_writer.finish(error); }
    // The format when no sample arrived at all (an empty input).
    bool beginWith(const WAVEFORMATEX& wf) { return SUCCEEDED(OnFormat(wf)); }

private:
    HRESULT failWith(const std::string& text) {
        m_error = text;
        return E_FAIL;
    }

    TempFileSink* m_file;
    WavWriter m_writer;
    WavFormat m_format;
    bool m_begun = false;
    std::atomic<uint64_t> m_frames{0};
    float m_peak = 0.0f;
    std::string m_error;
};

struct Graph {
    Ref<IGraphBuilder> builder;
    Ref<IMediaControl> control;
    Ref<IMediaEvent> events;
};

} // namespace

int runHost(const HostOptions& options) {
    const std::wstring input = fullPath(options.input);
    const std::wstring output = fullPath(options.output);
    const std::string inName = narrow(options.input);
    const std::string outName = narrow(options.output);
    if (lstrcmpiW(input.c_str(), output.c_str()) == 0)
        return errorLine(outName + ": the output would overwrite the input");

    WavLayout layout;
    std::string error;
    if (!readWavLayout(input.c_str(), &layout, &error)) return errorLine(inName + ": " + error);
    if (layout.dataTruncated)
        std::fprintf(stderr, "zephhost: %s: the data chunk is cut short; using the %llu frames present\n",
                     inName.c_str(), static_cast<unsigned long long>(layout.frames));

    const bool usePlugin = options.plugin != L"none";
    RegisteredFilter registered;
    if (usePlugin && !findRegisteredFilter(options.plugin, &registered, &error)) return errorLine(error);

    // The system's parser reads plain 16-bit files; float, extensible and cut-short files go
    // through our own source, which offers the plain format and stops at the last whole frame.
    bool useParser =
        layout.format.sample == SampleFormat::Pcm16 && !layout.format.extensible && !layout.dataTruncated;
    if (options.source == SourceChoice::Parser) useParser = true;
    if (options.source == SourceChoice::Own) useParser = false;

    Graph graph;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  graph.builder.outVoid());
    if (FAILED(hr)) return errorLine("cannot create the filter graph manager (" + hresultText(hr) + ")");
    graph.builder->QueryInterface(IID_IMediaControl, graph.control.outVoid());
    graph.builder->QueryInterface(IID_IMediaEvent, graph.events.outVoid());
    if (!graph.control || !graph.events)
        return errorLine("the filter graph manager lacks IMediaControl or IMediaEvent");

    // Source: File Source (Async.) -> WAVE Parser, or our own WAV source.
    Ref<IBaseFilter> reader, parser, plugin;
    Ref<IPin> sourceOut;
    WavFileSource* ownSource = nullptr;
    Ref<IBaseFilter> ownSourceRef;
    std::string sourceText;
    if (useParser) {
        hr = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reader.outVoid());
        if (SUCCEEDED(hr)) hr = graph.builder->AddFilter(reader.get(), L"File Source (Async.)");
        Ref<IFileSourceFilter> file;
        if (SUCCEEDED(hr)) hr = reader->QueryInterface(IID_IFileSourceFilter, file.outVoid());
        if (SUCCEEDED(hr)) hr = file->Load(input.c_str(), nullptr);
        if (FAILED(hr))
            return errorLine(inName + ": the system's file source cannot open it (" + hresultText(hr) + ")");
        hr = CoCreateInstance(kClsidWaveParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              parser.outVoid());
        if (SUCCEEDED(hr)) hr = graph.builder->AddFilter(parser.get(), L"WAVE Parser");
        if (FAILED(hr))
            return errorLine("the system's WAVE parser is not available (" + hresultText(hr) + ")");
        Ref<IPin> readerOut(FindPinByDirection(reader.get(), PINDIR_OUTPUT)),
            parserIn(FindPinByDirection(parser.get(), PINDIR_INPUT));
        hr = readerOut && parserIn ? graph.builder->ConnectDirect(readerOut.get(), parserIn.get(), nullptr)
                                   : E_FAIL;
        if (FAILED(hr))
            return errorLine(inName + ": the system's WAVE parser cannot read it (" + hresultText(hr) + ")");
        *sourceOut.out() = FindPinByDirection(parser.get(), PINDIR_OUTPUT);
        if (!sourceOut) return errorLine(inName + ": the system's WAVE parser found no audio stream");
        sourceText = "File Source (Async.) -> WAVE Parser";
    } else {
        ownSource = WavFileSource::Create(input, layout, &error);
        if (!ownSource) return errorLine(inName + ": " + error);
        *ownSourceRef.out() = ownSource->Filter();
        hr = graph.builder->AddFilter(ownSource->Filter(), L"WAV source");
        if (FAILED(hr)) return errorLine("cannot add the WAV source to the graph (" + hresultText(hr) + ")");
        ownSource->OutputPin()->AddRef();
        *sourceOut.out() = ownSource->OutputPin();
        sourceText = "WAV source";
    }

    // The plug-in, created through the system from its registration, with its program.
    std::wstring programName;
    std::string programText;
    if (usePlugin) {
        hr = CoCreateInstance(registered.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              plugin.outVoid());
        if (FAILED(hr))
            return errorLine(narrow(registered.name) + " is registered but cannot be created (" +
                             hresultText(hr) + ")");
        if (!options.fxpPath.empty()) {
            const PluginDescriptor* descriptor = findKnownPlugin(registered.name);
            ProgramFileTarget known;
            if (descriptor) {
                known.pluginId = descriptor->programId;
                known.programBytes = descriptor->programBytes();
                known.paramsIid = descriptor->paramsIid;
            }
            if (!loadProgramFile(plugin.get(), registered.name, options.fxpPath,
                                 descriptor ? &known : nullptr, &error))
                return errorLine(error);
            programText = "program from " + narrow(options.fxpPath);
        } else if (!options.program.empty()) {
            if (!selectFactoryProgram(plugin.get(), registered.name, options.program, &programName, &error))
                return errorLine(error);
            programText = "program \"" + narrow(programName) + "\"";
        } else {
            programText = "its default program";
        }
        hr = graph.builder->AddFilter(plugin.get(), registered.name.c_str());
        if (FAILED(hr))
            return errorLine("cannot add " + narrow(registered.name) + " to the graph (" + hresultText(hr) +
                             ")");
    }

    TempFileSink outFile;
    if (!outFile.open(output, &error)) return errorLine(outName + ": " + error);
    WriterConsumer consumer(&outFile);
    SinkFilter* sink = SinkFilter::Create(&consumer);
    if (!sink) return errorLine("out of memory");
    Ref<IBaseFilter> sinkRef(sink->Filter());
    hr = graph.builder->AddFilter(sink->Filter(), L"WAV writer");
    if (FAILED(hr)) return errorLine("cannot add the WAV writer to the graph (" + hresultText(hr) + ")");

    // Connections, each pin to pin: nothing is inserted between them.
    if (usePlugin) {
        Ref<IPin> pluginIn(FindPinByDirection(plugin.get(), PINDIR_INPUT));
        hr = pluginIn ? graph.builder->ConnectDirect(sourceOut.get(), pluginIn.get(), nullptr) : E_FAIL;
        if (FAILED(hr)) {
            const std::string from = useParser ? "the system's WAVE parser" : "the WAV source";
            std::string extra;
            if (useParser && layout.format.sample == SampleFormat::Float32)
                extra = "; the WAVE parser offers float files only as WAVE_FORMAT_EXTENSIBLE, so leave "
                        "--source at auto";
            return errorLine(narrow(registered.name) + " refused the " +
                             formatText(layout.format.waveFormat()) + " audio offered by " + from + " (" +
                             hresultText(hr) + ")" + extra);
        }
        Ref<IPin> pluginOut(FindPinByDirection(plugin.get(), PINDIR_OUTPUT));
        hr = pluginOut ? graph.builder->ConnectDirect(pluginOut.get(), sink->InputPin(), nullptr) : E_FAIL;
        if (FAILED(hr))
            return errorLine("the WAV writer cannot take " + narrow(registered.name) + "'s output (" +
                             hresultText(hr) + ")");
    } else {
        hr = graph.builder->ConnectDirect(sourceOut.get(), sink->InputPin(), nullptr);
        if (FAILED(hr)) {
            std::string extra;
            if (useParser && layout.format.sample == SampleFormat::Float32)
                extra = " (the WAVE parser offers float files only as WAVE_FORMAT_EXTENSIBLE; leave --source "
                        "at auto)";
            return errorLine("the WAV writer cannot take the source's audio (" + hresultText(hr) + ")" +
                             extra);
        }
    }
    WAVEFORMATEX outFormat{};
    sink->ConnectedFormat(&outFormat);

    // Run with no reference clock: as fast as the filters go.
    {
        Ref<IMediaFilter> timing;
        if (SUCCEEDED(graph.builder->QueryInterface(IID_IMediaFilter, timing.outVoid())))
            timing->SetSyncSource(nullptr);
    }
    const std::string pluginText =
        usePlugin ? narrow(registered.name) + " (" + programText + ")" : "no plug-in";
    if (!options.quiet)
        std::fprintf(stderr, "%s -> %s\n  graph: %s -> %s -> WAV writer\n", inName.c_str(), outName.c_str(),
                     sourceText.c_str(), pluginText.c_str());
    LARGE_INTEGER frequency, started, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    SetConsoleCtrlHandler(onConsoleBreak, TRUE);
    hr = graph.control->Run();
    if (FAILED(hr)) {
        graph.control->Stop();
        return errorLine("the filter graph does not run (" + hresultText(hr) + ")" +
                         (consumer.error().empty() ? "" : ": " + consumer.error()));
    }
    const double inSeconds = layout.seconds();
    std::string failure;
    bool tailCut = false;
    uint64_t lastFrames = 0;
    DWORD lastMove = GetTickCount();
    DWORD lastPrint = GetTickCount();
    // A terminal gets one progress line redrawn in place; a log gets a line every two seconds.
    const bool onTerminal = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR;
    for (;;) {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        hr = graph.events->GetEvent(&code, &p1, &p2, 100);
        if (hr == S_OK) {
            graph.events->FreeEventParams(code, p1, p2);
            if (code == EC_COMPLETE) break;
            if (code == EC_ERRORABORT || code == EC_USERABORT || code == EC_STREAM_ERROR_STOPPED ||
                code == EC_ERRORABORTEX) {
                failure = "the stream stopped with an error (" + hresultText(HRESULT(p1)) + ")";
                break;
            }
        }
        if (g_interrupted) {
            failure = "interrupted; nothing was written";
            break;
        }
        const uint64_t frames = consumer.frames();
        const DWORD tick = GetTickCount();
        if (outFormat.nSamplesPerSec &&
            frames > layout.frames + uint64_t(kMaxTailSeconds * outFormat.nSamplesPerSec)) {
            tailCut = true;
            break;
        }
        if (frames != lastFrames) {
            lastFrames = frames;
            lastMove = tick;
        } else if (tick - lastMove > kStallMs) {
            failure = "the filter graph stopped moving";
            break;
        }
        if (!options.quiet && tick - lastPrint >= (onTerminal ? 250u : 2000u)) {
            lastPrint = tick;
            const double position =
                outFormat.nSamplesPerSec ? double(frames) / outFormat.nSamplesPerSec : 0.0;
            std::fprintf(stderr, onTerminal ? "\r  %7.1f s / %.1f s%s" : "  %7.1f s / %.1f s%s\n", position,
                         inSeconds, position > inSeconds ? " (tail)" : "       ");
            std::fflush(stderr);
        }
    }
    QueryPerformanceCounter(&now);
    graph.control->Stop();
    SetConsoleCtrlHandler(onConsoleBreak, FALSE);
    const double elapsed = double(now.QuadPart - started.QuadPart) / double(frequency.QuadPart);
    if (!options.quiet && onTerminal) std::fprintf(stderr, "\r%60s\r", "");

    if (!consumer.error().empty()) return errorLine(outName + ": " + consumer.error());
    if (ownSource && !ownSource->ReadError().empty())
        return errorLine(inName + ": " + ownSource->ReadError());
    if (!failure.empty()) return errorLine(failure);
    if (tailCut)
        std::fprintf(stderr, "zephhost: the plug-in's tail had not ended %.0f s after the input; cut there\n",
                     kMaxTailSeconds);
    if (!consumer.begun() && !consumer.beginWith(outFormat))
        return errorLine(outName + ": " + consumer.error());
    if (!consumer.finish(&error) || !outFile.commit(&error)) return errorLine(outName + ": " + error);

    const uint64_t outFrames = consumer.frames();
    const double rate = consumer.format().sampleRate;
    const double peakDb = consumer.peak() > 0.0f ? 20.0 * std::log10(consumer.peak()) : -INFINITY;
    std::printf("%s -> %s: %s\n", inName.c_str(), outName.c_str(), pluginText.c_str());
    std::printf("  frames in %llu, out %llu", static_cast<unsigned long long>(layout.frames),
                static_cast<unsigned long long>(outFrames));
    if (outFrames >= layout.frames)
        std::printf(", tail %llu (%.2f s)\n", static_cast<unsigned long long>(outFrames - layout.frames),
                    double(outFrames - layout.frames) / rate);
    else
        std::printf(", %llu short\n", static_cast<unsigned long long>(layout.frames - outFrames));
    std::printf("  output %s, peak %.1f dBFS\n", formatText(outFormat).c_str(), peakDb);
    std::printf("  %.2f s for %.2f s of audio: %.1fx real time\n", elapsed, double(outFrames) / rate,
                elapsed > 0.0 ? double(outFrames) / rate / elapsed : 0.0);
    return 0;
}

int listPlugins() {
    std::vector<RegisteredFilter> filters;
    const HRESULT hr = registeredFilters(&filters);
    if (FAILED(hr)) return errorLine("cannot enumerate the registered filters (" + hresultText(hr) + ")");
    int shown = 0;
    for (const RegisteredFilter& filter : filters) {
        if (!isPackClassId(filter.clsid)) continue;
        ++shown;
        std::printf("%s\n", narrow(filter.name).c_str());
        Ref<IBaseFilter> instance;
        if (FAILED(CoCreateInstance(filter.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    instance.outVoid()))) {
            std::printf("  (registered, but cannot be created)\n");
            continue;
        }
        std::vector<std::wstring> names;
        if (FAILED(factoryProgramNames(instance.get(), &names))) {
            std::printf("  (no factory-program list)\n");
            continue;
        }
        for (size_t i = 0; i < names.size(); ++i)
            std::printf("  %2u  %s\n", unsigned(i), narrow(names[i]).c_str());
    }
    if (shown == 0) std::printf("no plug-ins of this pack are registered (scripts/run.sh registers them)\n");
    return 0;
}

} // namespace zephhost
