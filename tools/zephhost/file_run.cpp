#include "file_run.h"

#include <windows.h>
#include <algorithm>
#include <cmath>
#include <memory>

#include "console_break.h"
#include "file_graph.h"
#include "filter/audio_format.h"
#include "output_writer.h"
#include "plugin_catalog.h"
#include "progress_text.h"
#include "sample_codec.h"
#include "sink_filter.h"
#include "platform/dshow/graph_stop.h"

namespace zephhost {
namespace {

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

// "24-bit PCM", "64-bit float": a sample format as a refusal names it.
std::string sampleText(SampleFormat sample) {
    WavFormat format;
    format.sample = sample;
    return std::to_string(format.bytesPerSample() * 8) + (format.isFloat() ? "-bit float" : "-bit PCM");
}

class FileRun {
public:
    FileRun(const HostOptions& options, const FileJob& job, const std::vector<ResolvedStep>& resolved,
            Report& report)
        : m_options(options), m_resolved(resolved), m_report(report), m_inName(job.inName),
          m_outName(job.outName), m_input(fullPath(job.input)), m_output(fullPath(job.output)),
          m_usePlugin(options.chain[0].plugin != L"none"),
          m_useParser(options.source == SourceChoice::Parser) {}

    int run(std::vector<PreparedStep>* ready) {
        if (!check()) return 1;
        if (!build(ready) || !stream()) return 1;
        return finish();
    }

private:
    bool refuse(const std::string& text) {
        m_report.error(text);
        return false;
    }
    bool check();
    bool build(std::vector<PreparedStep>* ready);
    bool stream();
    void showProgress(uint64_t frames, const LARGE_INTEGER& started);
    int finish();
    void summary();

    const HostOptions& m_options;
    const std::vector<ResolvedStep>& m_resolved;
    Report& m_report;
    const std::string& m_inName;
    const std::string& m_outName;
    const std::wstring m_input, m_output;
    const bool m_usePlugin, m_useParser;
    WavLayout m_layout;

    // In the order of their making; released in the reverse order.
    FileGraph m_graph;
    std::vector<PreparedStep> m_steps;
    std::string m_pluginText;
    TempFileSink m_outFile;
    std::unique_ptr<WriterConsumer> m_consumer;
    SinkFilter* m_sink = nullptr;
    ComRef<IBaseFilter> m_sinkRef;
    WAVEFORMATEX m_outFormat{};
    WavFormat m_written;

    // How the stream ended.
    std::string m_failure;
    bool m_tailCut = false;
    double m_elapsed = 0.0;
    bool m_onTerminal = false;
};

// Everything that can be refused before a filter is made.
bool FileRun::check() {
    if (lstrcmpiW(m_input.c_str(), m_output.c_str()) == 0 || sameFile(m_input, m_output))
        return refuse(m_outName + ": is the input file itself (the same file); choose another output");
    if (!hasWavExtension(widen(m_outName))) return refuse(m_outName + ": " + kWavOnlyText);
    std::string error;
    if (!readWavLayout(m_input.c_str(), &m_layout, &error)) return refuse(m_inName + ": " + error);
    if (m_layout.dataTruncated)
        m_report.err(textf("zephhost: %s: the data chunk is cut short; using the %llu frames present\n",
                           m_inName.c_str(), static_cast<unsigned long long>(m_layout.frames)));
    const uint32_t rate = m_layout.format.sampleRate;
    if (m_usePlugin && (rate < kMinSampleRateHz || rate > kMaxSampleRateHz))
        return refuse(m_inName + ": " + std::to_string(rate) +
                      " Hz is outside the sample rates the plug-ins take (" +
                      std::to_string(kMinSampleRateHz) + ".." + std::to_string(kMaxSampleRateHz) + " Hz)");
    // Our own source reads every WAV file it parses, exactly the frames of the parse above, and
    // is the faster of the two; the system's parser is there to be chosen.
    if (m_useParser && m_layout.fileBytes >= kParserSizeLimit)
        return refuse(m_inName + ": the system's WAVE parser cannot read files of 2 GiB and more; leave "
                                 "--source at auto or use --source own");
    // The parser passes the file's samples on as they are, and only the host's own source widens
    // the formats the plug-ins and the writer do not take.
    if (m_useParser && !pluginsTake(m_layout.format.sample))
        return refuse(m_inName + ": the system's WAVE parser passes " + sampleText(m_layout.format.sample) +
                      " on as it is, and the plug-ins take 16-bit PCM and 32-bit float only; leave --source "
                      "at auto, whose own source converts it");
    return true;
}

bool FileRun::build(std::vector<PreparedStep>* ready) {
    std::string error;
    if (!createGraph(&m_graph, &error) ||
        !addSource(&m_graph, m_input, m_layout, m_useParser, m_inName, &error))
        return refuse(error);
    // The plug-ins, created through the system from their registrations, with their programs.
    if (ready && !ready->empty()) m_steps = std::move(*ready);
    m_steps.resize(m_usePlugin ? m_resolved.size() : 0);
    m_pluginText = m_usePlugin ? "" : "no plug-in";
    for (size_t i = 0; i < m_steps.size(); ++i) {
        std::string ignored;
        if (!m_steps[i].filter && !prepareStep(m_options.chain[i], m_resolved[i], false, OutputCommit::Rename,
                                               &m_steps[i], &ignored, &error))
            return refuse(error);
        m_pluginText += (i ? " -> " : "") + m_steps[i].text;
    }
    if (!addPlugins(&m_graph, m_steps, m_resolved, &error)) return refuse(error);

    if (!m_outFile.open(m_output, &error, commitOf(m_options))) return refuse(m_outName + ": " + error);
    m_consumer =
        std::make_unique<WriterConsumer>(&m_outFile, m_layout.format.sample, !m_usePlugin, m_usePlugin);
    m_sink = SinkFilter::Create(m_consumer.get());
    if (!m_sink) return refuse("out of memory");
    m_sinkRef = ComRef<IBaseFilter>::attach(m_sink->Filter());
    const HRESULT hr = m_graph.builder->AddFilter(m_sink->Filter(), L"WAV writer");
    if (FAILED(hr)) return refuse("cannot add the WAV writer to the graph (" + hresultText(hr) + ")");
    if (!connectChain(&m_graph, m_steps, m_resolved, m_sink->InputPin(), m_layout, m_useParser, &error))
        return refuse(error);

    m_sink->ConnectedFormat(&m_outFormat);
    m_written = m_consumer->writtenFormat(m_outFormat);
    if (WavWriter::headerBytes(m_written.sample) + m_layout.frames * uint64_t(m_written.blockAlign()) >
        kWavSizeLimit)
        return refuse(m_outName + ": " + std::to_string(m_layout.frames) + " frames of " +
                      formatText(m_written) + " would exceed the 4 GiB limit of WAV files; split the input");
    return true;
}

void FileRun::showProgress(uint64_t frames, const LARGE_INTEGER& started) {
    const double position = m_outFormat.nSamplesPerSec ? double(frames) / m_outFormat.nSamplesPerSec : 0.0;
    const std::string line = "  " + progressText(position, m_layout.seconds(), secondsSince(started));
    std::fprintf(stderr, m_onTerminal ? "\r%-60s" : "%s\n", line.c_str());
    std::fflush(stderr);
}

// Runs the graph to its end, its error, a stuck graph, a tail past its limit or Ctrl+C, with the
// progress line on the way; false when it does not start.
bool FileRun::stream() {
    const bool shown = !m_options.quiet && m_report.live();
    // A terminal gets one progress line redrawn in place; a log gets a line every two seconds.
    m_onTerminal = stderrIsTerminal();
    if (shown)
        m_report.err(textf("%s -> %s\n  graph: %s -> %s -> WAV writer\n", m_inName.c_str(), m_outName.c_str(),
                           m_graph.sourceText.c_str(), m_pluginText.c_str()));
    LARGE_INTEGER started;
    QueryPerformanceCounter(&started);
    HRESULT hr = m_graph.control->Run();
    if (FAILED(hr)) {
        StopGraph(m_graph.builder.get(), m_graph.control.get());
        return refuse("the filter graph does not run (" + hresultText(hr) + ")" +
                      (m_consumer->error().empty() ? "" : ": " + m_consumer->error()));
    }
    m_report.inputFrames = m_layout.frames;
    const uint64_t tailLimit = m_layout.frames + uint64_t(kMaxTailSeconds * m_outFormat.nSamplesPerSec);
    uint64_t lastFrames = 0;
    DWORD lastMove = GetTickCount();
    DWORD lastPrint = GetTickCount();
    for (;;) {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        hr = m_graph.events->GetEvent(&code, &p1, &p2, 100);
        if (hr == S_OK) {
            m_graph.events->FreeEventParams(code, p1, p2);
            if (code == EC_COMPLETE) break;
            if (code == EC_ERRORABORT || code == EC_USERABORT || code == EC_STREAM_ERROR_STOPPED ||
                code == EC_ERRORABORTEX) {
                m_failure = "the stream stopped with an error (" + hresultText(HRESULT(p1)) + ")";
                break;
            }
        }
        if (interrupted()) {
            m_failure = "interrupted; nothing was written";
            break;
        }
        const uint64_t frames = m_consumer->frames();
        const DWORD tick = GetTickCount();
        m_report.outputFrames = frames;
        if (m_outFormat.nSamplesPerSec && frames > tailLimit) {
            m_tailCut = true;
            break;
        }
        if (frames != lastFrames) {
            lastFrames = frames;
            lastMove = tick;
        } else if (tick - lastMove > kStallMs) {
            m_failure = "the filter graph stopped moving";
            break;
        }
        if (shown && tick - lastPrint >= (m_onTerminal ? 250u : 2000u)) {
            lastPrint = tick;
            showProgress(frames, started);
        }
    }
    m_elapsed = secondsSince(started);
    StopGraph(m_graph.builder.get(), m_graph.control.get());
    if (shown && m_onTerminal) std::fprintf(stderr, "\r%60s\r", "");
    return true;
}

// After the stream: never a success with audio missing; the warnings, the file made whole, the
// summary.
int FileRun::finish() {
    const WavFileSource* own = m_graph.ownSource;
    if (!m_consumer->error().empty()) return m_report.error(m_outName + ": " + m_consumer->error());
    if (own && !own->ReadError().empty()) return m_report.error(m_inName + ": " + own->ReadError());
    if (!m_failure.empty()) return m_report.error(m_failure);
    if (m_tailCut)
        m_report.err(textf("zephhost: the plug-in's tail had not ended %.0f s after the input; cut there\n",
                           kMaxTailSeconds));

    // Every frame the header promised must have come through. With a plug-in the output also
    // holds its tail, so the timed samples, which carry the input's times, tell how far into the
    // input the stream came. (The pack's filters pass every input sample's times on; a stream
    // with no timed sample at all brought no input, only a tail.)
    const uint64_t outFrames = m_consumer->frames();
    const uint64_t inFrames = m_layout.frames;
    uint64_t reached = outFrames;
    if (m_usePlugin)
        reached = std::min<uint64_t>(outFrames, uint64_t(std::llround(double(m_consumer->timedEnd()) *
                                                                      m_layout.format.sampleRate / 1e7)));
    if (!m_tailCut && (outFrames < inFrames || reached + 1 < inFrames))
        return m_report.error(m_inName + ": only " + std::to_string(std::min(reached, inFrames)) +
                              " of its " + std::to_string(inFrames) + " frames came through " +
                              (m_useParser ? "the system's WAVE parser" : "the graph") +
                              "; nothing was written" + (m_useParser ? " (try --source own)" : ""));
    const NonFiniteCount& bad = own ? own->NonFinite() : m_consumer->nonFinite();
    if (bad.samples > 0)
        m_report.err(textf("zephhost: %s: %llu NaN or infinite samples, the first at frame %llu; %s\n",
                           m_inName.c_str(), static_cast<unsigned long long>(bad.samples),
                           static_cast<unsigned long long>(bad.firstFrame),
                           m_usePlugin ? "the plug-in took them as 0" : "written as 0"));
    if (m_consumer->clipped() > 0)
        m_report.err(
            textf("zephhost: %s: the output clipped: %llu samples at full scale; lower the input or the "
                  "plug-in's output level\n",
                  m_outName.c_str(), static_cast<unsigned long long>(m_consumer->clipped())));
    std::string error;
    if (!m_consumer->begun() && !m_consumer->beginWith(m_outFormat))
        return m_report.error(m_outName + ": " + m_consumer->error());
    if (!m_consumer->finish(&error) || !m_outFile.commit(&error))
        return m_report.error(m_outName + ": " + error);
    summary();
    return 0;
}

void FileRun::summary() {
    const uint64_t inFrames = m_layout.frames, outFrames = m_consumer->frames();
    const double outRate = m_consumer->format().sampleRate;
    const double peakDb = m_consumer->peak() > 0.0f ? 20.0 * std::log10(m_consumer->peak()) : -INFINITY;
    m_report.out(textf("%s -> %s: %s\n", m_inName.c_str(), m_outName.c_str(), m_pluginText.c_str()));
    m_report.out(textf("  frames in %llu, out %llu", static_cast<unsigned long long>(inFrames),
                       static_cast<unsigned long long>(outFrames)));
    m_report.out(textf(", tail %llu (%.2f s)\n", static_cast<unsigned long long>(outFrames - inFrames),
                       double(outFrames - inFrames) / outRate));
    m_report.out(textf("  output %s, peak %.1f dBFS\n", formatText(m_written).c_str(), peakDb));
    m_report.out(textf("  %.2f s for %.2f s of audio: %.1fx real time\n", m_elapsed,
                       double(outFrames) / outRate,
                       m_elapsed > 0.0 ? double(outFrames) / outRate / m_elapsed : 0.0));
    const WavFileSource* own = m_graph.ownSource;
    if (m_options.streamTime && own)
        m_report.out(
            textf("  stream: %.6f s of %s time streaming the %llu input frames, less the file reads\n",
                  own->StreamSeconds(), own->StreamClock(),
                  static_cast<unsigned long long>(own->DeliveredFrames())));
}

} // namespace

std::wstring fullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n =
        GetFullPathNameW(path.c_str(), DWORD(sizeof(buffer) / sizeof(buffer[0])), buffer, nullptr);
    return n > 0 && n < sizeof(buffer) / sizeof(buffer[0]) ? std::wstring(buffer, n) : path;
}

int runFile(const HostOptions& options, const FileJob& job, const std::vector<ResolvedStep>& resolved,
            std::vector<PreparedStep>* ready, Report& report) {
    FileRun run(options, job, resolved, report);
    return run.run(ready);
}

} // namespace zephhost
