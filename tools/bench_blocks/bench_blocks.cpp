// Block-routine benchmark: each built plug-in DLL, loaded straight from its file and created
// through DllGetClassObject, runs float stereo audio with factory program 0 (or the program its
// row in kBenchPrograms names: one that runs what its peers run) in a minimal graph of
// our own (push source -> plug-in -> counting sink, pins connected directly, no graph manager and
// no clock). Both hops use our own allocator (memory_allocator.h, which the plug-ins' input pins
// offer anyway, rather than the system's, whose kernel objects per sample would drown the plug-ins'
// own cost at short blocks under Wine), and the input
// is lent to the source's samples rather than copied into them, so what is timed is the plug-in's
// Receive: its sample handling, conversion and block routine, reading the input from memory as a
// peer's benchmark does. The time is
// that of pushing the input through, in blocks of 64, 512 and 4096 frames, on this thread's CPU
// clock where it can be read finely (thread_clock.h; all of it runs on this thread); the figure is
// frames per second per channel over several runs. A row "(no plug-in)" times the same source and
// sink connected directly: the benchmark's own cost per block.
//   bench_blocks [--runs N] [--seconds S] [--programs NAME] [--only NAME] [--moving] [INPUT.wav]
// --only NAME times that plug-in alone (and the row without one).
// --moving also times each plug-in at 64 and 512 frames while its Gain is ridden (gain_ride.h):
// "name<TAB>moving-<frames><TAB>median fps<TAB>lowest<TAB>highest", and the same program written as
// often unchanged, "name<TAB>written-<frames><TAB>...": what the writes cost without a move.
// --programs NAME also times every factory program of plug-in NAME at 4096 frames
// ("name<TAB>program<TAB>median fps<TAB>lowest<TAB>highest<TAB>index: program name").
// Prints first "(clock)<TAB>clock<TAB>thread CPU" (or "wall"), then one tab-separated line per
// plug-in and block size ("name<TAB>frames<TAB>median fps<TAB>lowest<TAB>highest", followed by
// "<TAB>program" for a program other than factory program 0), one for silence right after noise at
// 4096 ("name<TAB>silence<TAB>median fps<TAB>lowest<TAB>highest"), or "name<TAB>absent<TAB>reason".
#include <windows.h>
#include <objbase.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gain_ride.h"
#include "thread_clock.h"
#include "known_plugins.h"
#include "plugin_catalog.h"
#include "params/ieffect_params.h"
#include "plugin_module.h"
#include "push_source.h"
#include "sink_filter.h"
#include "wav_file.h"
#include "platform/dshow/memory_allocator.h"
#include "platform/dshow/pin_lookup.h"

using namespace zephhost;

namespace {

// Factory programs other than 0 that a plug-in is timed with, optionally with a few bytes of the
// loaded program written over (through GetProgram and SetProgram) to run what the peers run.
struct BenchProgram {
    const wchar_t* plugin;
    const wchar_t* program;
    const wchar_t* label; // the name printed with the figures
    int patchOffset = 0;  // first byte written over
    int patchCount = 0;   // 0: the factory program as it is
    uint8_t patch[4] = {};
};
const BenchProgram kBenchPrograms[] = {
    // LFO and level tracking on the frequency, as the filter's peer sweeps it.
    {L"ZephFilter", L"Wabbering Wah", L"Wabbering Wah"},
    // All four BandOn bytes (word 1) set: four sections, as the equaliser's peers run four bands.
    {L"ZephParamEQ", L"Loudness", L"Loudness, four bands on", 4, 4, {1, 1, 1, 1}},
};

const BenchProgram* benchProgram(const std::wstring& plugin) {
    for (const BenchProgram& b : kBenchPrograms)
        if (plugin == b.plugin) return &b;
    return nullptr;
}

// Writes the row's bytes over the filter's current program.
bool patchProgram(IBaseFilter* filter, REFIID paramsIid, const BenchProgram& b, std::string* why) {
    if (b.patchCount == 0) return true;
    IEffectParamsA* params = nullptr;
    HRESULT hr = filter->QueryInterface(paramsIid, reinterpret_cast<void**>(&params));
    if (FAILED(hr) || !params) {
        *why = "offers no parameter interface";
        return false;
    }
    alignas(8) uint8_t record[256] = {};
    hr = params->GetProgram(record);
    if (SUCCEEDED(hr)) {
        std::memcpy(record + b.patchOffset, b.patch, size_t(b.patchCount));
        hr = params->SetProgram(record);
    }
    params->Release();
    if (FAILED(hr)) *why = "does not take the benchmark's program";
    return SUCCEEDED(hr);
}

class Counter final : public SampleConsumer {
public:
    HRESULT OnSamples(const BYTE*, long bytes, IMediaSample*) override {
        m_bytes += bytes;
        return S_OK;
    }
    LONGLONG m_bytes = 0;
};

// One timed pass of `audio` in blocks of `blockFrames`; seconds, or a negative value with *why.
// `program`: the factory program to load first (null: the plug-in's program 0). With `after`,
// `audio` goes through first untimed and the pass of `after` that follows it on the same state is
// timed (silence right after noise: decaying states must cost no more). With `rideStep` the Gain
// is ridden by that step through the timed pass (GainRide; 0: the program written unchanged).
double timedPass(const ThreadClock& clock, PluginModule* module, const PluginDescriptor* plugin,
                 const BenchProgram* program, const std::vector<float>& audio, long blockFrames,
                 std::string* why, const std::vector<float>* after = nullptr,
                 const float* rideStep = nullptr) {
    const WAVEFORMATEX format = [] {
        WAVEFORMATEX wf{};
        wf.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        wf.nChannels = 2;
        wf.nSamplesPerSec = 44100;
        wf.wBitsPerSample = 32;
        wf.nBlockAlign = 8;
        wf.nAvgBytesPerSec = 44100 * 8;
        return wf;
    }();
    const long blockBytes = blockFrames * 8;
    Counter counter;
    CMemoryAllocator* upstream = CMemoryAllocator::Create();
    CMemoryAllocator* downstream = CMemoryAllocator::Create();
    PushSourceFilter* source = PushSourceFilter::Create(&format, blockBytes, 4, upstream);
    SinkFilter* sink = SinkFilter::Create(&counter, downstream);
    if (downstream) downstream->Release();
    IBaseFilter* filter = nullptr;
    double seconds = -1.0;
    HRESULT hr = source && sink ? S_OK : E_OUTOFMEMORY;
    if (SUCCEEDED(hr) && module) hr = module->createFilter(&filter);
    if (SUCCEEDED(hr) && filter && program) {
        std::wstring chosen;
        if (!selectFactoryProgram(filter, plugin->name, program->program, &chosen, why) ||
            !patchProgram(filter, plugin->paramsIid, *program, why)) {
            filter->Release();
            if (sink) sink->Filter()->Release();
            if (source) source->Filter()->Release();
            if (upstream) upstream->Release();
            return -1.0;
        }
    }
    IBaseFilter* const pluginFilter = filter;
    GainRide ride;
    if (SUCCEEDED(hr) && pluginFilter && rideStep &&
        !ride.begin(pluginFilter, plugin->paramsIid, *rideStep, why))
        hr = E_NOINTERFACE;
    IPin* pluginIn = pluginFilter ? FindPinByDirection(pluginFilter, PINDIR_INPUT) : nullptr;
    IPin* pluginOut = pluginFilter ? FindPinByDirection(pluginFilter, PINDIR_OUTPUT) : nullptr;
    if (SUCCEEDED(hr) && pluginFilter) {
        hr = pluginIn && pluginOut ? source->OutputPin()->Connect(pluginIn, nullptr) : E_FAIL;
        if (SUCCEEDED(hr)) hr = pluginOut->Connect(sink->InputPin(), nullptr);
    } else if (SUCCEEDED(hr)) {
        hr = source->OutputPin()->Connect(sink->InputPin(), nullptr);
    }
    if (FAILED(hr)) {
        if (why->empty()) {
            char text[64];
            wsprintfA(text, "does not connect (0x%08lX)", static_cast<unsigned long>(hr));
            *why = text;
        }
    } else {
        sink->Filter()->Run(0);
        if (pluginFilter) pluginFilter->Run(0);
        source->Filter()->Run(0);
        auto push = [&](const std::vector<float>& part, bool first) {
            const size_t frames = part.size() / 2;
            for (size_t at = 0; at < frames && SUCCEEDED(hr); at += size_t(blockFrames)) {
                const long n = long(std::min<size_t>(size_t(blockFrames), frames - at));
                if (rideStep) ride.beforeBlock(at, n);
                // The input itself goes downstream, lent to the sample: no copy.
                upstream->LendNext(reinterpret_cast<BYTE*>(const_cast<float*>(&part[2 * at])));
                IMediaSample* sample = nullptr;
                BYTE* buffer = nullptr;
                hr = source->GetEmptySample(&sample, &buffer);
                if (SUCCEEDED(hr)) {
                    hr = source->DeliverFilled(sample, n * 8, first && at == 0);
                    sample->Release();
                }
            }
            return LONGLONG(frames) * 8;
        };
        LONGLONG expected = after ? push(audio, true) : 0;
        const double start = clock.now();
        expected += after ? push(*after, false) : push(audio, true);
        const double end = clock.now();
        if (hr != S_OK)
            *why = "stream failed";
        else if (counter.m_bytes < expected)
            *why = "delivered less than its input"; // a plug-in that drops audio is not measured
        else
            seconds = end - start;
        sink->Filter()->Stop();
        if (pluginFilter) pluginFilter->Stop();
        source->Filter()->Stop();
        source->OutputPin()->Disconnect();
        sink->InputPin()->Disconnect();
        if (pluginIn) pluginIn->Disconnect();
        if (pluginOut) pluginOut->Disconnect();
    }
    if (pluginIn) pluginIn->Release();
    if (pluginOut) pluginOut->Release();
    if (pluginFilter) pluginFilter->Release();
    if (sink) sink->Filter()->Release();
    if (source) source->Filter()->Release();
    if (upstream) upstream->Release();
    return seconds;
}

// `runs` timed passes into *times, sorted; false with *why at the first that fails.
bool timeRuns(const ThreadClock& clock, PluginModule* module, const PluginDescriptor* plugin,
              const BenchProgram* program, const std::vector<float>& audio, long blockFrames,
              const std::vector<float>* after, int runs, std::vector<double>* times, std::string* why,
              const float* rideStep = nullptr) {
    times->clear();
    for (int r = 0; r < runs; ++r) {
        const double t = timedPass(clock, module, plugin, program, audio, blockFrames, why, after, rideStep);
        if (t <= 0.0) return false;
        times->push_back(t);
    }
    std::sort(times->begin(), times->end());
    return true;
}

// "median<TAB>lowest<TAB>highest" frames per second of sorted pass times.
void printRates(double frames, const std::vector<double>& times) {
    std::printf("%.0f\t%.0f\t%.0f", frames / times[times.size() / 2], frames / times.back(),
                frames / times.front());
}

std::vector<float> loadInput(const std::wstring& path, double seconds) {
    std::vector<float> audio;
    const size_t wanted = size_t(seconds * 44100);
    WavLayout layout;
    std::string error;
    FileByteSource file;
    if (!path.empty() && file.open(path.c_str(), &error) && parseWav(file, &layout, &error) &&
        layout.format.sample == SampleFormat::Float32 && layout.format.channels == 2) {
        const size_t frames = size_t(std::min<uint64_t>(layout.frames, wanted));
        audio.resize(2 * frames);
        if (file.readAt(layout.dataOffset, audio.data(), audio.size() * 4, &error)) return audio;
        std::fprintf(stderr, "bench_blocks: %s; using generated noise\n", error.c_str());
    } else if (!path.empty()) {
        std::fprintf(stderr, "bench_blocks: the input is not float stereo (%s); using generated noise\n",
                     error.c_str());
    }
    audio.assign(2 * wanted, 0.0f);
    uint32_t state = 12345;
    for (float& s : audio) {
        state = state * 1664525u + 1013904223u;
        s = 0.25f * (float(state >> 8) / float(1u << 23) - 1.0f);
    }
    return audio;
}

// The --moving rows of one plug-in: its Gain ridden, and its program written unchanged, at 64 and
// 512 frames.
void timeRides(const ThreadClock& clock, PluginModule* module, const PluginDescriptor* plugin,
               const BenchProgram* program, const std::vector<float>& audio, int runs) {
    const std::string name = narrow(plugin->name);
    for (long block : {64L, 512L}) {
        for (const float step : {GainRide::kStep, 0.0f}) {
            std::vector<double> times;
            std::string why;
            const char* what = step != 0.0f ? "moving" : "written";
            if (!timeRuns(clock, module, plugin, program, audio, block, nullptr, runs, &times, &why, &step)) {
                std::fprintf(stderr, "%s: %s-%ld not timed: %s\n", name.c_str(), what, block, why.c_str());
                continue;
            }
            std::printf("%s\t%s-%ld\t", name.c_str(), what, block);
            printRates(double(audio.size() / 2), times);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    int runs = 3;
    double seconds = 10.0;
    std::wstring input, everyProgram, only;
    bool moving = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--runs" && i + 1 < argc)
            runs = std::max(1, _wtoi(argv[++i]));
        else if (arg == L"--seconds" && i + 1 < argc)
            seconds = std::max(1.0, _wtof(argv[++i]));
        else if (arg == L"--programs" && i + 1 < argc)
            everyProgram = argv[++i];
        else if (arg == L"--only" && i + 1 < argc)
            only = argv[++i];
        else if (arg == L"--moving")
            moving = true;
        else
            input = arg;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const ThreadClock clock;
    std::printf("(clock)\tclock\t%s\n", clock.kind());
    // Not const: the plug-ins read it in place, from samples it is lent to.
    std::vector<float> audio = loadInput(input, seconds);
    const double frames = double(audio.size() / 2);
    std::vector<float> silence(audio.size(), 0.0f);

    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder = exe;
    folder.resize(folder.find_last_of(L"\\/") + 1);

    int count = 0;
    const PluginDescriptor* const* plugins = knownPlugins(&count);
    for (int p = -1; p < count; ++p) {
        const std::string name = p < 0 ? "(no plug-in)" : narrow(plugins[p]->name);
        PluginModule module;
        std::string why;
        const BenchProgram* program = p < 0 ? nullptr : benchProgram(plugins[p]->name);
        if (p >= 0 && !only.empty() && only != plugins[p]->name) continue;
        if (p >= 0) {
            const std::wstring dll = folder + plugins[p]->name + L".dll";
            if (GetFileAttributesW(dll.c_str()) == INVALID_FILE_ATTRIBUTES) {
                std::printf("%s\tabsent\tnot built\n", name.c_str());
                continue;
            }
            if (!module.load(dll, plugins[p]->filterClsid, &why)) {
                std::printf("%s\tabsent\t%s\n", name.c_str(), why.c_str());
                continue;
            }
        }
        for (long block : {64L, 512L, 4096L}) {
            std::vector<double> times;
            if (!timeRuns(clock, p < 0 ? nullptr : &module, p < 0 ? nullptr : plugins[p], program, audio,
                          block, nullptr, runs, &times, &why)) {
                std::printf("%s\tabsent\t%s\n", name.c_str(), why.c_str());
                break;
            }
            std::printf("%s\t%ld\t", name.c_str(), block);
            printRates(frames, times);
            if (program) std::printf("\t%s", narrow(program->label).c_str());
            std::printf("\n");
            std::fflush(stdout);
        }
        // Silence right after noise, in blocks of 4096.
        std::vector<double> times;
        if (timeRuns(clock, p < 0 ? nullptr : &module, p < 0 ? nullptr : plugins[p], program, audio, 4096,
                     &silence, runs, &times, &why)) {
            std::printf("%s\tsilence\t", name.c_str());
            printRates(frames, times);
            std::printf("\n");
            std::fflush(stdout);
        }
        if (p >= 0 && moving) timeRides(clock, &module, plugins[p], program, audio, runs);
        if (p >= 0 && everyProgram == plugins[p]->name) {
            std::vector<std::wstring> programNames;
            IBaseFilter* filter = nullptr;
            if (SUCCEEDED(module.createFilter(&filter)) && filter) {
                factoryProgramNames(filter, &programNames);
                filter->Release();
            }
            for (size_t k = 0; k < programNames.size(); ++k) {
                const std::wstring index = std::to_wstring(k);
                const BenchProgram each{plugins[p]->name, index.c_str(), programNames[k].c_str()};
                if (!timeRuns(clock, &module, plugins[p], &each, audio, 4096, nullptr, runs, &times, &why)) {
                    std::fprintf(stderr, "%s: program %zu not timed: %s\n", name.c_str(), k, why.c_str());
                    continue;
                }
                std::printf("%s\tprogram\t", name.c_str());
                printRates(frames, times);
                std::printf("\t%zu: %s\n", k, narrow(programNames[k]).c_str());
                std::fflush(stdout);
            }
        }
    }
    CoUninitialize();
    return 0;
}
