#include "host_run.h"

#include <windows.h>
#include <control.h>
#include <uuids.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "com_ref.h"
#include "filter/audio_format.h"
#include "known_plugins.h"
#include "non_finite.h"
#include "output_writer.h"
#include "plugin_catalog.h"
#include "sample_codec.h"
#include "sink_filter.h"
#include "wav_file.h"
#include "wav_source.h"
#include "platform/dshow/graph_stop.h"
#include "platform/dshow/pin_lookup.h"

namespace zephhost {
namespace {

// Set by Ctrl+C: the run stops, deletes its temporary file and exits non-zero.
volatile LONG g_interrupted = 0;

BOOL WINAPI onConsoleBreak(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    InterlockedExchange(&g_interrupted, 1);
    return TRUE;
}

// Ctrl+C (and a wrapper's SIGINT, which Wine turns into it) for as long as a run lasts.
struct ConsoleBreakHandler {
    ConsoleBreakHandler() { SetConsoleCtrlHandler(onConsoleBreak, TRUE); }
    ~ConsoleBreakHandler() { SetConsoleCtrlHandler(onConsoleBreak, FALSE); }
    ConsoleBreakHandler(const ConsoleBreakHandler&) = delete;
    ConsoleBreakHandler& operator=(const ConsoleBreakHandler&) = delete;
};

// The system's WAVE parser loses audio of files of 2 GiB and more (or hangs in the graph's
// set-up), of a fmt chunk after the data, and of a data size that is not whole frames.
constexpr uint64_t kParserSizeLimit = uint64_t(1) << 31;
constexpr uint64_t kWavSizeLimit = 0xFFFFFFFFull;

const char* parserMishandles(const WavLayout& layout) {
    if (layout.fileBytes >= kParserSizeLimit) return "files of 2 GiB and more";
    if (layout.formatAfterData) return "a fmt chunk after the data";
    if (layout.partialFrame()) return "a data size that is not whole frames";
    if (layout.dataTruncated) return "a data chunk cut short";
    return nullptr;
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

std::wstring fullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n =
        GetFullPathNameW(path.c_str(), DWORD(sizeof(buffer) / sizeof(buffer[0])), buffer, nullptr);
    return n > 0 && n < sizeof(buffer) / sizeof(buffer[0]) ? std::wstring(buffer, n) : path;
}

struct Graph {
    ComRef<IGraphBuilder> builder;
    ComRef<IMediaControl> control;
    ComRef<IMediaEvent> events;
};

} // namespace

int runHost(const HostOptions& options) {
    ConsoleBreakHandler breakHandler;
    const std::wstring input = fullPath(options.input);
    const std::wstring output = fullPath(options.output);
    const std::string inName = narrow(options.inputShown.empty() ? options.input : options.inputShown);
    const std::string outName = narrow(options.outputShown.empty() ? options.output : options.outputShown);
    if (lstrcmpiW(input.c_str(), output.c_str()) == 0 || sameFile(input, output))
        return errorLine(outName + ": is the input file itself (the same file); choose another output");
    if (!hasWavExtension(options.outputShown.empty() ? options.output : options.outputShown))
        return errorLine(outName + ": " + kWavOnlyText);

    WavLayout layout;
    std::string error;
    if (!readWavLayout(input.c_str(), &layout, &error)) return errorLine(inName + ": " + error);
    if (layout.dataTruncated)
        std::fprintf(stderr, "zephhost: %s: the data chunk is cut short; using the %llu frames present\n",
                     inName.c_str(), static_cast<unsigned long long>(layout.frames));

    const bool usePlugin = options.plugin != L"none";
    const uint32_t rate = layout.format.sampleRate;
    if (usePlugin && (rate < kMinSampleRateHz || rate > kMaxSampleRateHz))
        return errorLine(inName + ": " + std::to_string(rate) +
                         " Hz is outside the sample rates the plug-ins take (" +
                         std::to_string(kMinSampleRateHz) + ".." + std::to_string(kMaxSampleRateHz) + " Hz)");
    RegisteredFilter registered;
    if (usePlugin && !findRegisteredFilter(options.plugin, &registered, &error)) return errorLine(error);

    // The system's parser reads plain 16-bit files it can walk; float, extensible and every file
    // it mishandles go through our own source, which offers the plain format and reads exactly
    // the frames of the parse above.
    const char* parserTrouble = parserMishandles(layout);
    bool useParser =
        layout.format.sample == SampleFormat::Pcm16 && !layout.format.extensible && !parserTrouble;
    if (options.source == SourceChoice::Parser) {
        if (layout.fileBytes >= kParserSizeLimit)
            return errorLine(inName + ": the system's WAVE parser cannot read files of 2 GiB and more; leave "
                                      "--source at auto or use --source own");
        useParser = true;
    }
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
    ComRef<IBaseFilter> reader, parser, plugin;
    ComRef<IPin> sourceOut;
    WavFileSource* ownSource = nullptr;
    ComRef<IBaseFilter> ownSourceRef;
    std::string sourceText;
    if (useParser) {
        hr = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reader.outVoid());
        if (SUCCEEDED(hr)) hr = graph.builder->AddFilter(reader.get(), L"File Source (Async.)");
        ComRef<IFileSourceFilter> file;
        if (SUCCEEDED(hr)) hr = reader->QueryInterface(IID_IFileSourceFilter, file.outVoid());
        if (SUCCEEDED(hr)) hr = file->Load(input.c_str(), nullptr);
        if (FAILED(hr))
            return errorLine(inName + ": the system's file source cannot open it (" + hresultText(hr) + ")");
        hr = CoCreateInstance(kClsidWaveParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              parser.outVoid());
        if (SUCCEEDED(hr)) hr = graph.builder->AddFilter(parser.get(), L"WAVE Parser");
        if (FAILED(hr))
            return errorLine("the system's WAVE parser is not available (" + hresultText(hr) + ")");
        const auto readerOut = ComRef<IPin>::attach(FindPinByDirection(reader.get(), PINDIR_OUTPUT));
        const auto parserIn = ComRef<IPin>::attach(FindPinByDirection(parser.get(), PINDIR_INPUT));
        hr = readerOut && parserIn ? graph.builder->ConnectDirect(readerOut.get(), parserIn.get(), nullptr)
                                   : E_FAIL;
        if (FAILED(hr))
            return errorLine(inName + ": the system's WAVE parser cannot read it (" + hresultText(hr) + ")");
        sourceOut = ComRef<IPin>::attach(FindPinByDirection(parser.get(), PINDIR_OUTPUT));
        if (!sourceOut) return errorLine(inName + ": the system's WAVE parser found no audio stream");
        sourceText = "File Source (Async.) -> WAVE Parser";
    } else {
        ownSource = WavFileSource::Create(input, layout, &error);
        if (!ownSource) return errorLine(inName + ": " + error);
        ownSourceRef = ComRef<IBaseFilter>::attach(ownSource->Filter());
        hr = graph.builder->AddFilter(ownSource->Filter(), L"WAV source");
        if (FAILED(hr)) return errorLine("cannot add the WAV source to the graph (" + hresultText(hr) + ")");
        sourceOut = ComRef<IPin>::share(ownSource->OutputPin());
        sourceText = "WAV source";
        if (parserTrouble && options.source == SourceChoice::Auto &&
            layout.format.sample == SampleFormat::Pcm16)
            sourceText += std::string(" (the system's parser mishandles ") + parserTrouble + ")";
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
            const std::string fxpName = narrow(options.fxpShown.empty() ? options.fxpPath : options.fxpShown);
            if (!loadProgramFile(plugin.get(), registered.name, options.fxpPath, fxpName,
                                 descriptor ? &known : nullptr, &error))
                return errorLine(error);
            programText = "program from " + fxpName;
        } else if (options.programGiven) {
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
    if (!outFile.open(output, &error, options.inPlace ? OutputCommit::InPlace : OutputCommit::Rename))
        return errorLine(outName + ": " + error);
    WriterConsumer consumer(&outFile, layout.format.sample, !usePlugin, usePlugin);
    SinkFilter* sink = SinkFilter::Create(&consumer);
    if (!sink) return errorLine("out of memory");
    const auto sinkRef = ComRef<IBaseFilter>::attach(sink->Filter());
    hr = graph.builder->AddFilter(sink->Filter(), L"WAV writer");
    if (FAILED(hr)) return errorLine("cannot add the WAV writer to the graph (" + hresultText(hr) + ")");

    // Connections, each pin to pin: nothing is inserted between them.
    if (usePlugin) {
        const auto pluginIn = ComRef<IPin>::attach(FindPinByDirection(plugin.get(), PINDIR_INPUT));
        hr = pluginIn ? graph.builder->ConnectDirect(sourceOut.get(), pluginIn.get(), nullptr) : E_FAIL;
        if (FAILED(hr)) {
            const std::string from = useParser ? "the system's WAVE parser" : "the WAV source";
            std::string extra;
            if (useParser && layout.format.sample == SampleFormat::Float32)
                extra = "; the WAVE parser offers float files only as WAVE_FORMAT_EXTENSIBLE, so leave "
                        "--source at auto";
            WavFormat offered = layout.format;
            if (!useParser) offered.sample = streamSampleOf(offered.sample);
            return errorLine(narrow(registered.name) + " refused the " + formatText(offered) +
                             " audio offered by " + from + " (" + hresultText(hr) + ")" + extra);
        }
        const auto pluginOut = ComRef<IPin>::attach(FindPinByDirection(plugin.get(), PINDIR_OUTPUT));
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
    const WavFormat written = consumer.writtenFormat(outFormat);
    if (WavWriter::headerBytes(written.sample) + layout.frames * uint64_t(written.blockAlign()) >
        kWavSizeLimit)
        return errorLine(outName + ": " + std::to_string(layout.frames) + " frames of " +
                         formatText(written) + " would exceed the 4 GiB limit of WAV files; split the input");

    // Run with no reference clock: as fast as the filters go.
    {
        ComRef<IMediaFilter> timing;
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
    hr = graph.control->Run();
    if (FAILED(hr)) {
        StopGraph(graph.builder.get(), graph.control.get());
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
    StopGraph(graph.builder.get(), graph.control.get());
    const double elapsed = double(now.QuadPart - started.QuadPart) / double(frequency.QuadPart);
    if (!options.quiet && onTerminal) std::fprintf(stderr, "\r%60s\r", "");

    if (!consumer.error().empty()) return errorLine(outName + ": " + consumer.error());
    if (ownSource && !ownSource->ReadError().empty())
        return errorLine(inName + ": " + ownSource->ReadError());
    if (!failure.empty()) return errorLine(failure);
    if (tailCut)
        std::fprintf(stderr, "zephhost: the plug-in's tail had not ended %.0f s after the input; cut there\n",
                     kMaxTailSeconds);

    // Never a success with audio missing: every frame the header promised must have come
    // through. With a plug-in the output also holds its tail, so the timed samples, which carry
    // the input's times, tell how far into the input the stream came.
    const uint64_t outFrames = consumer.frames();
    // (The pack's filters pass every input sample's times on; a stream with no timed sample at
    // all brought no input, only a tail.)
    uint64_t reached = outFrames;
    if (usePlugin)
        reached =
            std::min<uint64_t>(outFrames, uint64_t(std::llround(double(consumer.timedEnd()) * rate / 1e7)));
    if (!tailCut && (outFrames < layout.frames || reached + 1 < layout.frames))
        return errorLine(inName + ": only " + std::to_string(std::min(reached, layout.frames)) + " of its " +
                         std::to_string(layout.frames) + " frames came through " +
                         (useParser ? "the system's WAVE parser" : "the graph") + "; nothing was written" +
                         (useParser ? " (try --source own)" : ""));
    const NonFiniteCount& bad = ownSource ? ownSource->NonFinite() : consumer.nonFinite();
    if (bad.samples > 0)
        std::fprintf(stderr, "zephhost: %s: %llu NaN or infinite samples, the first at frame %llu; %s\n",
                     inName.c_str(), static_cast<unsigned long long>(bad.samples),
                     static_cast<unsigned long long>(bad.firstFrame),
                     usePlugin ? "the plug-in took them as 0" : "written as 0");
    if (consumer.clipped() > 0)
        std::fprintf(stderr,
                     "zephhost: %s: the output clipped: %llu samples at full scale; lower the input or the "
                     "plug-in's output level\n",
                     outName.c_str(), static_cast<unsigned long long>(consumer.clipped()));
    if (!consumer.begun() && !consumer.beginWith(outFormat))
        return errorLine(outName + ": " + consumer.error());
    if (!consumer.finish(&error) || !outFile.commit(&error)) return errorLine(outName + ": " + error);

    const double outRate = consumer.format().sampleRate;
    const double peakDb = consumer.peak() > 0.0f ? 20.0 * std::log10(consumer.peak()) : -INFINITY;
    std::printf("%s -> %s: %s\n", inName.c_str(), outName.c_str(), pluginText.c_str());
    std::printf("  frames in %llu, out %llu", static_cast<unsigned long long>(layout.frames),
                static_cast<unsigned long long>(outFrames));
    std::printf(", tail %llu (%.2f s)\n", static_cast<unsigned long long>(outFrames - layout.frames),
                double(outFrames - layout.frames) / outRate);
    std::printf("  output %s, peak %.1f dBFS\n", formatText(written).c_str(), peakDb);
    std::printf("  %.2f s for %.2f s of audio: %.1fx real time\n", elapsed, double(outFrames) / outRate,
                elapsed > 0.0 ? double(outFrames) / outRate / elapsed : 0.0);
    if (options.streamTime && ownSource)
        std::printf("  stream: %.6f s of %s time streaming the %llu input frames, less the file reads\n",
                    ownSource->StreamSeconds(), ownSource->StreamClock(),
                    static_cast<unsigned long long>(ownSource->DeliveredFrames()));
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
        ComRef<IBaseFilter> instance;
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
