#include "host_run.h"

#include <windows.h>
#include <control.h>
#include <uuids.h>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "com_ref.h"
#include "filter/audio_format.h"
#include "known_plugins.h"
#include "non_finite.h"
#include "output_writer.h"
#include "plugin_catalog.h"
#include "plugin_chain.h"
#include "progress_text.h"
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
// set-up), of a fmt chunk after the data, and of a data size that is not whole frames; a run
// through it checks that every frame came through.
constexpr uint64_t kParserSizeLimit = uint64_t(1) << 31;
constexpr uint64_t kWavSizeLimit = 0xFFFFFFFFull;

// A tail that has not ended this long after the input is cut there (a plug-in whose feedback
// never dies away would otherwise run forever).
constexpr double kMaxTailSeconds = 60.0;
// Seconds without a single new sample after which the graph counts as stuck.
constexpr DWORD kStallMs = 30000;

int errorLine(const std::string& text) {
    std::fprintf(stderr, "zephhost: %s\n", text.c_str());
    return 1;
}

std::string textf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return std::string(buffer, n < 0 ? 0 : std::min<size_t>(size_t(n), sizeof(buffer) - 1));
}

// Where one file's lines go: straight to stdout and stderr for a single file; kept, and printed
// whole when the file is done, for files run side by side, so that their lines do not mix.
class Report {
public:
    explicit Report(bool live) : m_live(live) {}
    bool live() const { return m_live; }
    int error(const std::string& text) {
        err("zephhost: " + text + "\n");
        return 1;
    }
    void err(const std::string& text) {
        if (m_live)
            std::fputs(text.c_str(), stderr);
        else
            m_err += text;
    }
    void out(const std::string& text) {
        if (m_live)
            std::fputs(text.c_str(), stdout);
        else
            m_out += text;
    }
    // The kept lines, printed at once.
    void print() {
        std::fputs(m_out.c_str(), stdout);
        std::fflush(stdout);
        std::fputs(m_err.c_str(), stderr);
        std::fflush(stderr);
        m_out.clear();
        m_err.clear();
    }

    // For the many-files progress line: the input's frames and how far the output has come.
    std::atomic<uint64_t> inputFrames{0};
    std::atomic<uint64_t> outputFrames{0};

private:
    const bool m_live;
    std::string m_out, m_err;
};

OutputCommit commitOf(const HostOptions& options) {
    return options.inPlace ? OutputCommit::InPlace : OutputCommit::Rename;
}

struct FileJob {
    std::wstring input, output;
    std::string inName, outName;
};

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

// One file through the chain, as a single run: its lines go to `report`.
int runFile(const HostOptions& options, const FileJob& job, const std::vector<ResolvedStep>& resolved,
            Report& report) {
    const std::wstring input = fullPath(job.input);
    const std::wstring output = fullPath(job.output);
    const std::string& inName = job.inName;
    const std::string& outName = job.outName;
    auto errorLine = [&](const std::string& text) { return report.error(text); };
    if (lstrcmpiW(input.c_str(), output.c_str()) == 0 || sameFile(input, output))
        return errorLine(outName + ": is the input file itself (the same file); choose another output");
    if (!hasWavExtension(widen(outName))) return errorLine(outName + ": " + kWavOnlyText);

    WavLayout layout;
    std::string error;
    if (!readWavLayout(input.c_str(), &layout, &error)) return errorLine(inName + ": " + error);
    if (layout.dataTruncated)
        report.err(textf("zephhost: %s: the data chunk is cut short; using the %llu frames present\n",
                         inName.c_str(), static_cast<unsigned long long>(layout.frames)));

    const bool usePlugin = options.chain[0].plugin != L"none";
    const uint32_t rate = layout.format.sampleRate;
    if (usePlugin && (rate < kMinSampleRateHz || rate > kMaxSampleRateHz))
        return errorLine(inName + ": " + std::to_string(rate) +
                         " Hz is outside the sample rates the plug-ins take (" +
                         std::to_string(kMinSampleRateHz) + ".." + std::to_string(kMaxSampleRateHz) + " Hz)");

    // Our own source reads every WAV file it parses, exactly the frames of the parse above, and
    // is the faster of the two; the system's parser is there to be chosen.
    const bool useParser = options.source == SourceChoice::Parser;
    if (useParser && layout.fileBytes >= kParserSizeLimit)
        return errorLine(inName + ": the system's WAVE parser cannot read files of 2 GiB and more; leave "
                                  "--source at auto or use --source own");

    Graph graph;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  graph.builder.outVoid());
    if (FAILED(hr)) return errorLine("cannot create the filter graph manager (" + hresultText(hr) + ")");
    graph.builder->QueryInterface(IID_IMediaControl, graph.control.outVoid());
    graph.builder->QueryInterface(IID_IMediaEvent, graph.events.outVoid());
    if (!graph.control || !graph.events)
        return errorLine("the filter graph manager lacks IMediaControl or IMediaEvent");

    // Source: File Source (Async.) -> WAVE Parser, or our own WAV source.
    ComRef<IBaseFilter> reader, parser;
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
    }

    // The plug-ins, created through the system from their registrations, with their programs.
    std::vector<PreparedStep> steps(usePlugin ? resolved.size() : 0);
    std::string pluginText = usePlugin ? "" : "no plug-in";
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string ignored;
        if (!prepareStep(options.chain[i], resolved[i], false, OutputCommit::Rename, &steps[i], &ignored,
                         &error))
            return errorLine(error);
        const std::string name = narrow(resolved[i].registered.name);
        hr = graph.builder->AddFilter(steps[i].filter.get(), resolved[i].registered.name.c_str());
        if (FAILED(hr)) return errorLine("cannot add " + name + " to the graph (" + hresultText(hr) + ")");
        pluginText += (i ? " -> " : "") + steps[i].text;
    }

    TempFileSink outFile;
    if (!outFile.open(output, &error, commitOf(options))) return errorLine(outName + ": " + error);
    WriterConsumer consumer(&outFile, layout.format.sample, !usePlugin, usePlugin);
    SinkFilter* sink = SinkFilter::Create(&consumer);
    if (!sink) return errorLine("out of memory");
    const auto sinkRef = ComRef<IBaseFilter>::attach(sink->Filter());
    hr = graph.builder->AddFilter(sink->Filter(), L"WAV writer");
    if (FAILED(hr)) return errorLine("cannot add the WAV writer to the graph (" + hresultText(hr) + ")");

    // Connections, each pin to pin: nothing is inserted between them.
    ComRef<IPin> upstream = ComRef<IPin>::share(sourceOut.get());
    std::string from = useParser ? "the system's WAVE parser" : "the WAV source";
    WavFormat offered = layout.format;
    if (!useParser) offered.sample = streamSampleOf(offered.sample);
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string name = narrow(resolved[i].registered.name);
        const auto pluginIn = ComRef<IPin>::attach(FindPinByDirection(steps[i].filter.get(), PINDIR_INPUT));
        hr = pluginIn ? graph.builder->ConnectDirect(upstream.get(), pluginIn.get(), nullptr) : E_FAIL;
        if (FAILED(hr)) {
            std::string extra;
            if (i == 0 && useParser && layout.format.sample == SampleFormat::Float32)
                extra = "; the WAVE parser offers float files only as WAVE_FORMAT_EXTENSIBLE, so leave "
                        "--source at auto";
            return errorLine(name + " refused the " + formatText(offered) + " audio offered by " + from +
                             " (" + hresultText(hr) + ")" + extra);
        }
        upstream = ComRef<IPin>::attach(FindPinByDirection(steps[i].filter.get(), PINDIR_OUTPUT));
        if (!upstream) return errorLine(name + " has no output pin");
        AM_MEDIA_TYPE connected{};
        if (SUCCEEDED(upstream->ConnectionMediaType(&connected))) {
            if (connected.pbFormat && connected.cbFormat >= sizeof(WAVEFORMATEX))
                offered = wavFormatOf(*reinterpret_cast<const WAVEFORMATEX*>(connected.pbFormat));
            if (connected.pbFormat) CoTaskMemFree(connected.pbFormat);
            if (connected.pUnk) connected.pUnk->Release();
        }
        from = name;
    }
    if (!steps.empty()) {
        hr = graph.builder->ConnectDirect(upstream.get(), sink->InputPin(), nullptr);
        if (FAILED(hr))
            return errorLine("the WAV writer cannot take " + from + "'s output (" + hresultText(hr) + ")");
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
    if (!options.quiet && report.live())
        report.err(textf("%s -> %s\n  graph: %s -> %s -> WAV writer\n", inName.c_str(), outName.c_str(),
                         sourceText.c_str(), pluginText.c_str()));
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
    report.inputFrames = layout.frames;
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
        report.outputFrames = frames;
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
        if (!options.quiet && report.live() && tick - lastPrint >= (onTerminal ? 250u : 2000u)) {
            lastPrint = tick;
            const double position =
                outFormat.nSamplesPerSec ? double(frames) / outFormat.nSamplesPerSec : 0.0;
            LARGE_INTEGER at;
            QueryPerformanceCounter(&at);
            const double spent = double(at.QuadPart - started.QuadPart) / double(frequency.QuadPart);
            const std::string line = "  " + progressText(position, inSeconds, spent);
            std::fprintf(stderr, onTerminal ? "\r%-60s" : "%s\n", line.c_str());
            std::fflush(stderr);
        }
    }
    QueryPerformanceCounter(&now);
    StopGraph(graph.builder.get(), graph.control.get());
    const double elapsed = double(now.QuadPart - started.QuadPart) / double(frequency.QuadPart);
    if (!options.quiet && report.live() && onTerminal) std::fprintf(stderr, "\r%60s\r", "");

    if (!consumer.error().empty()) return errorLine(outName + ": " + consumer.error());
    if (ownSource && !ownSource->ReadError().empty())
        return errorLine(inName + ": " + ownSource->ReadError());
    if (!failure.empty()) return errorLine(failure);
    if (tailCut)
        report.err(textf("zephhost: the plug-in's tail had not ended %.0f s after the input; cut there\n",
                         kMaxTailSeconds));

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
        report.err(textf("zephhost: %s: %llu NaN or infinite samples, the first at frame %llu; %s\n",
                         inName.c_str(), static_cast<unsigned long long>(bad.samples),
                         static_cast<unsigned long long>(bad.firstFrame),
                         usePlugin ? "the plug-in took them as 0" : "written as 0"));
    if (consumer.clipped() > 0)
        report.err(
            textf("zephhost: %s: the output clipped: %llu samples at full scale; lower the input or the "
                  "plug-in's output level\n",
                  outName.c_str(), static_cast<unsigned long long>(consumer.clipped())));
    if (!consumer.begun() && !consumer.beginWith(outFormat))
        return errorLine(outName + ": " + consumer.error());
    if (!consumer.finish(&error) || !outFile.commit(&error)) return errorLine(outName + ": " + error);

    const double outRate = consumer.format().sampleRate;
    const double peakDb = consumer.peak() > 0.0f ? 20.0 * std::log10(consumer.peak()) : -INFINITY;
    report.out(textf("%s -> %s: %s\n", inName.c_str(), outName.c_str(), pluginText.c_str()));
    report.out(textf("  frames in %llu, out %llu", static_cast<unsigned long long>(layout.frames),
                     static_cast<unsigned long long>(outFrames)));
    report.out(textf(", tail %llu (%.2f s)\n", static_cast<unsigned long long>(outFrames - layout.frames),
                     double(outFrames - layout.frames) / outRate));
    report.out(textf("  output %s, peak %.1f dBFS\n", formatText(written).c_str(), peakDb));
    report.out(textf("  %.2f s for %.2f s of audio: %.1fx real time\n", elapsed, double(outFrames) / outRate,
                     elapsed > 0.0 ? double(outFrames) / outRate / elapsed : 0.0));
    if (options.streamTime && ownSource)
        report.out(textf("  stream: %.6f s of %s time streaming the %llu input frames, less the file reads\n",
                         ownSource->StreamSeconds(), ownSource->StreamClock(),
                         static_cast<unsigned long long>(ownSource->DeliveredFrames())));
    return 0;
}

// The outputs of many files: each input's own name in the folder.
std::wstring baseName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::string shownInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

struct ManyFiles {
    const HostOptions* options;
    const std::vector<ResolvedStep>* resolved;
    std::vector<FileJob> jobs;
    std::vector<std::unique_ptr<Report>> reports;
    std::vector<int> codes;
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    CRITICAL_SECTION printing;
};

DWORD WINAPI manyFilesWorker(void* context) {
    auto* many = static_cast<ManyFiles*>(context);
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    for (;;) {
        const size_t i = many->next++;
        if (i >= many->jobs.size() || g_interrupted) break;
        Report& report = *many->reports[i];
        many->codes[i] = com ? runFile(*many->options, many->jobs[i], *many->resolved, report)
                             : report.error("COM does not start");
        EnterCriticalSection(&many->printing);
        if (!many->options->quiet && GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR)
            std::fprintf(stderr, "\r%60s\r", "");
        report.print();
        LeaveCriticalSection(&many->printing);
        ++many->finished;
    }
    if (com) CoUninitialize();
    return 0;
}

int runManyFiles(const HostOptions& options, const std::vector<ResolvedStep>& resolved) {
    const std::wstring folder = fullPath(options.outputFolder);
    const std::string folderName =
        narrow(options.outputFolderShown.empty() ? options.outputFolder : options.outputFolderShown);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!CreateDirectoryW(folder.c_str(), nullptr))
            return errorLine(folderName + ": cannot make the folder: " + systemErrorText(GetLastError()));
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return errorLine(folderName + ": not a folder (-o names the folder the outputs go to)");
    }
    ManyFiles many;
    many.options = &options;
    many.resolved = &resolved;
    // Two inputs of one name would write one output: the later ones are refused.
    size_t failed = 0;
    for (size_t i = 0; i < options.inputs.size(); ++i) {
        FileJob job;
        job.input = options.inputs[i];
        job.output = folder + L"\\" + baseName(job.input);
        job.inName = narrow(options.inputName(i));
        job.outName = shownInFolder(folderName, narrow(baseName(options.inputName(i))));
        const FileJob* earlier = nullptr;
        for (const FileJob& other : many.jobs)
            if (!earlier && lstrcmpiW(other.output.c_str(), job.output.c_str()) == 0) earlier = &other;
        if (earlier) {
            errorLine(job.inName + ": its output " + job.outName + " is also the output of " +
                      earlier->inName + "; run it on its own");
            ++failed;
            continue;
        }
        many.jobs.push_back(job);
        many.reports.push_back(std::make_unique<Report>(false));
    }
    many.codes.assign(many.jobs.size(), 1);

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t threads = std::max<size_t>(
        1, std::min<size_t>(many.jobs.size(), size_t(std::max<DWORD>(1, system.dwNumberOfProcessors))));
    InitializeCriticalSection(&many.printing);
    LARGE_INTEGER frequency, started, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    std::vector<HANDLE> workers;
    for (size_t t = 0; t < threads; ++t) {
        HANDLE h = CreateThread(nullptr, 0, manyFilesWorker, &many, 0, nullptr);
        if (h) workers.push_back(h);
    }
    if (workers.empty()) manyFilesWorker(&many);
    const bool onTerminal = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR;
    DWORD lastPrint = GetTickCount();
    while (!workers.empty() &&
           WaitForMultipleObjects(DWORD(workers.size()), workers.data(), TRUE, 250) == WAIT_TIMEOUT) {
        const DWORD tick = GetTickCount();
        if (options.quiet || tick - lastPrint < (onTerminal ? 250u : 2000u)) continue;
        lastPrint = tick;
        // The share of the input frames written so far (a file's tail counts as its last frames).
        uint64_t total = 0, done = 0;
        for (size_t i = 0; i < many.jobs.size(); ++i) {
            const uint64_t in = many.reports[i]->inputFrames, out = many.reports[i]->outputFrames;
            total += in;
            done += std::min(in, out);
        }
        QueryPerformanceCounter(&now);
        const double spent = double(now.QuadPart - started.QuadPart) / double(frequency.QuadPart);
        const size_t finished = many.finished;
        // Files not begun yet count as the average of those begun.
        const size_t begun = std::min(many.jobs.size(), size_t(many.next));
        const double share =
            begun && total ? double(done) / double(total) * double(begun) / double(many.jobs.size()) : 0.0;
        std::string line = textf("  %zu of %zu files  %3d%%", finished, many.jobs.size(), int(share * 100.0));
        if (share > 0.0 && spent >= 1.0) line += ", " + durationText(spent * (1.0 - share) / share) + " left";
        EnterCriticalSection(&many.printing);
        std::fprintf(stderr, onTerminal ? "\r%-60s" : "%s\n", line.c_str());
        std::fflush(stderr);
        LeaveCriticalSection(&many.printing);
    }
    for (HANDLE h : workers)
        CloseHandle(h);
    if (!options.quiet && onTerminal) std::fprintf(stderr, "\r%60s\r", "");
    DeleteCriticalSection(&many.printing);
    QueryPerformanceCounter(&now);
    const double elapsed = double(now.QuadPart - started.QuadPart) / double(frequency.QuadPart);

    size_t written = 0;
    for (int code : many.codes)
        (code == 0 ? written : failed)++;
    std::printf("%zu files -> %s: %zu written, %zu failed, in %.2f s\n", options.inputs.size(),
                folderName.c_str(), written, failed, elapsed);
    if (g_interrupted) return errorLine("interrupted; the files not finished were not written");
    return failed ? 1 : 0;
}

// --save-fxp without files: the chain's programs written, nothing run.
int saveOnly(const HostOptions& options, const std::vector<ResolvedStep>& resolved) {
    for (size_t i = 0; i < resolved.size(); ++i) {
        PreparedStep step;
        std::string saved, error;
        if (!prepareStep(options.chain[i], resolved[i], true, commitOf(options), &step, &saved, &error))
            return errorLine(error);
        std::printf("%s", saved.c_str());
    }
    return 0;
}

} // namespace

int runHost(const HostOptions& options) {
    ConsoleBreakHandler breakHandler;
    std::vector<ResolvedStep> resolved;
    std::string error;
    const bool usePlugin = options.chain[0].plugin != L"none";
    if (usePlugin && !resolveChain(options.chain, &resolved, &error)) return errorLine(error);
    if (options.action == HostAction::SaveOnly) return saveOnly(options, resolved);
    // The programs and values are checked, and the --save-fxp files written, once before any audio.
    if (usePlugin) {
        std::string saved;
        for (size_t i = 0; i < resolved.size(); ++i) {
            PreparedStep step;
            if (!prepareStep(options.chain[i], resolved[i], true, commitOf(options), &step, &saved, &error))
                return errorLine(error);
        }
        std::fputs(saved.c_str(), stdout);
    }
    if (options.manyFiles()) return runManyFiles(options, resolved);
    FileJob job;
    job.input = options.inputs[0];
    job.output = options.output;
    job.inName = narrow(options.inputName(0));
    job.outName = narrow(options.outputShown.empty() ? options.output : options.outputShown);
    Report report(true);
    return runFile(options, job, resolved, report);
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
