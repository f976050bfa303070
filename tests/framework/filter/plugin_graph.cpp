/*
 * Builds and drives DirectShow graphs for tests of a plug-in DLL's filter. The filter is made
 * straight from the DLL's DllGetClassObject, and its program record is read and written through
 * the ProgramAccess view of a caller-given params interface. WAV inputs are written to the temp
 * folder. RunWavThroughFilter connects file source, WAVE parser, the filter and a capturing
 * SinkFilter, runs to completion and copies out what the sink captured. RunPluginCaseBytes chains
 * these per test case: create, read the program, let the caller edit it, write it back, run, check
 * the stream's end, then release the filter and delete the WAV.
 */
#include "plugin_graph.h"

#include "test_filters.h"
#include "platform/dshow/pin_lookup.h"

namespace testkit {

namespace {} // namespace

std::wstring BinPath(const wchar_t* file) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe);
    // find_last_of returns npos when there is no separator, and npos + 1 wraps to 0, so the result
    // is then the bare file name; for "C:\t\run.exe" it is "C:\t\" + file.
    return dir.substr(0, dir.find_last_of(L"\\/") + 1) + file;
}

IBaseFilter* CreatePluginFilter(const wchar_t* dll, REFCLSID filterClsid) {
    // The module is not freed: the filter's code lives in it, so unloading it while the filter
    // exists would leave the filter's methods pointing at unmapped code.
    HMODULE module = LoadLibraryW(BinPath(dll).c_str());
    if (!module) return nullptr;
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto entry = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    // On failure this returns before the factory is touched; the module stays loaded either way.
    if (!entry || FAILED(entry(filterClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        return nullptr;
    IBaseFilter* filter = nullptr;
    // Null outer unknown: no aggregation. On failure the pointer is reset, so callers only ever
    // see null or a live filter.
    if (FAILED(factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
        filter = nullptr;
    // The factory goes whether or not creation succeeded; the filter holds its own reference.
    factory->Release();
    return filter;
}

namespace {

// The interface got for paramsIid is used as ProgramAccess, which relies on GetProgram and
// SetProgram being the first two methods after IUnknown. A failed QueryInterface's HRESULT is
// returned unchanged; otherwise the reference is released and the method's result returned.
HRESULT WithParams(IBaseFilter* filter, REFIID paramsIid, bool set, void* program) {
    ProgramAccess* params = nullptr;
    HRESULT hr = filter->QueryInterface(paramsIid, reinterpret_cast<void**>(&params));
    if (FAILED(hr)) return hr;
    hr = set ? params->SetProgram(program) : params->GetProgram(program);
    params->Release();
    return hr;
}

} // namespace

HRESULT GetProgramBytes(IBaseFilter* filter, REFIID paramsIid, void* program) {
    return WithParams(filter, paramsIid, false, program);
}

HRESULT SetProgramBytes(IBaseFilter* filter, REFIID paramsIid, const void* program) {
    // The const_cast only lets both directions share WithParams; with set true the pointer reaches
    // SetProgram, which takes const void*.
    return WithParams(filter, paramsIid, true, const_cast<void*>(program));
}

namespace {

// A WAV file of the plain format `tag` with `bits` per sample holding `dataBytes` of frames.
std::wstring WriteWav(const wchar_t* stem, uint16_t tag, uint16_t bits, int channels, int rateHz,
                      const void* data, uint32_t dataBytes) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // The process id keeps side-by-side test processes apart; within one process CREATE_ALWAYS
    // below overwrites an earlier file of the same stem.
    const std::wstring path =
        std::wstring(dir) + stem + L"_" + std::to_wstring(GetCurrentProcessId()) + L".wav";
    // Bytes per frame, e.g. 2 channels × 16 bits / 8 = 4; at 48000 Hz bytesPerSec is then 192000.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    // The RIFF size counts everything after its own 8 bytes: "WAVE" (4) + fmt chunk (8 + 16) +
    // data chunk header (8) = 36, plus the frames.
    struct Header {
        char riff[4];
        uint32_t size;
        char wave[4];
        char fmt[4];
        uint32_t fmtSize;
        uint16_t tag, channels;
        uint32_t rate, bytesPerSec;
        uint16_t blockAlign, bits;
        char dataId[4];
        uint32_t dataSize;
    } h = {{'R', 'I', 'F', 'F'},
           36 + dataBytes,
           {'W', 'A', 'V', 'E'},
           {'f', 'm', 't', ' '},
           16,
           tag,
           static_cast<uint16_t>(channels),
           static_cast<uint32_t>(rateHz),
           static_cast<uint32_t>(rateHz) * blockAlign,
           blockAlign,
           bits,
           {'d', 'a', 't', 'a'},
           dataBytes};
    // The struct is written as raw bytes, so it must have no padding and match the 44-byte
    // canonical header exactly.
    static_assert(sizeof(Header) == 44, "WAV header");
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, &h, sizeof(h), &written, nullptr);
    WriteFile(file, data, dataBytes, &written, nullptr);
    CloseHandle(file);
    return path;
}

} // namespace

std::wstring WriteWav16(const wchar_t* stem, int channels, int rateHz, const std::vector<int16_t>& data) {
    // Tag 1 is PCM; the byte count is samples × 2, e.g. 1000 stereo frames = 2000 samples = 4000
    // bytes.
    return WriteWav(stem, 1, 16, channels, rateHz, data.data(), static_cast<uint32_t>(data.size() * 2));
}

std::wstring WriteWavFloat(const wchar_t* stem, int channels, int rateHz, const std::vector<float>& data) {
    // Tag 3 is IEEE float, 4 bytes a sample.
    return WriteWav(stem, 3, 32, channels, rateHz, data.data(), static_cast<uint32_t>(data.size() * 4));
}

GraphRun RunWavThroughFilter(IBaseFilter* filter, const std::wstring& wav, DWORD timeoutMs,
                             bool seekAfterEnd) {
    GraphRun run;
    Graph graph;
    IBaseFilter* file = nullptr;
    IBaseFilter* parser = nullptr;
    SinkFilter* sink = SinkFilter::Create(size_t(8) << 20);
    // Each step runs only if the one before succeeded, so run.built keeps the first failure's
    // HRESULT while the cleanup below still runs.
    run.built = graph.builder->AddSourceFilter(wav.c_str(), L"file", &file);
    if (SUCCEEDED(run.built))
        run.built = CoCreateInstance(kClsidWaveParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(&parser));
    if (SUCCEEDED(run.built)) {
        graph.Add(parser, L"parser");
        graph.Add(filter, L"plug-in");
        graph.Add(sink, L"sink");
        run.built = graph.Connect(file, parser);
    }
    if (SUCCEEDED(run.built)) run.built = graph.Connect(parser, filter);
    if (SUCCEEDED(run.built)) run.built = graph.Connect(filter, sink);
    if (SUCCEEDED(run.built)) {
        AM_MEDIA_TYPE mt;
        // Channels come from the sink's input connection, i.e. the format the filter actually
        // negotiated; they stay 0 if no wave format is found.
        if (SUCCEEDED(sink->Pin()->ConnectionMediaType(&mt))) {
            if (const WAVEFORMATEX* wf = WaveFormatOf(mt)) run.channels = wf->nChannels;
            FreeMediaType(mt);
        }
        run.built = graph.control->Run();
    }
    if (SUCCEEDED(run.built)) {
        // Run may return S_FALSE while the graph is still changing state; normalizing lets callers
        // compare built with S_OK.
        run.built = S_OK;
        // WaitForCompletion returns E_ABORT when the timeout elapses first.
        run.completion = graph.events->WaitForCompletion(static_cast<long>(timeoutMs), &run.eventCode);
        if (seekAfterEnd) {
            IPin* out = FindPinByDirection(parser, PINDIR_OUTPUT);
            IMediaSeeking* seeking = nullptr;
            // Stays S_FALSE when no seek is asked for; E_FAIL when the parser has no output pin.
            run.seekAfterEnd =
                out ? out->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)) : E_FAIL;
            if (seeking) {
                LONGLONG current = 0, stop = 0;
                // The sink reports completion before it sets its end-of-stream event: that first
                // end's event is awaited before the reset, so the wait below sees the second end's.
                WaitForSingleObject(sink->endOfStreamEvent, timeoutMs);
                ResetEvent(sink->endOfStreamEvent);
                // NoPositioning on both ends: a seek that moves neither position.
                run.seekAfterEnd = seeking->SetPositions(&current, AM_SEEKING_NoPositioning, &stop,
                                                         AM_SEEKING_NoPositioning);
                // The woken thread finds the graph still running and ends the stream once more.
                if (run.seekAfterEnd == S_OK &&
                    WaitForSingleObject(sink->endOfStreamEvent, timeoutMs) != WAIT_OBJECT_0)
                    run.seekAfterEnd = VFW_E_TIMEOUT;
                seeking->Release();
            }
            if (out) out->Release();
        }
        // The graph is stopped before the sink's buffers are read, so streaming has ended by then.
        StopGraph(graph.builder, graph.control);
        run.samples = sink->Int16Data();
        run.data = sink->data;
        run.endOfStreamCount = sink->endOfStreamCount;
    }
    // Filters leave the graph whatever the outcome; null entries were never created. The caller's
    // filter is only removed, not released.
    for (IBaseFilter* f : {file, parser, filter, static_cast<IBaseFilter*>(sink)})
        if (f) graph.builder->RemoveFilter(f);
    if (file) file->Release();
    if (parser) parser->Release();
    sink->Release();
    return run;
}

GraphRun RunPluginCaseBytes(const PluginDescriptor& plugin, const std::wstring& wav, const std::string& label,
                            void* program, void (*edit)(void* program, void* context), void* context,
                            bool seekAfterEnd) {
    GraphRun run;
    // The DLL's name is the plug-in's name plus ".dll", looked up next to the test program.
    IBaseFilter* filter =
        CreatePluginFilter((std::wstring(plugin.name) + L".dll").c_str(), plugin.filterClsid);
    if (!filter) {
        ADD_FAILURE() << "case " << label << ": no filter from the plug-in's DLL";
    } else if (GetProgramBytes(filter, plugin.paramsIid, program) != S_OK) {
        ADD_FAILURE() << "case " << label << ": GetProgram failed";
    } else {
        // The edit works on the program read from the filter, so fields it leaves alone keep the
        // filter's values.
        edit(program, context);
        const HRESULT set = SetProgramBytes(filter, plugin.paramsIid, program);
        EXPECT_EQ(set, S_OK) << "case " << label << ": SetProgram";
        // If SetProgram failed, run keeps built = E_FAIL and the checks below are skipped.
        if (set == S_OK) run = RunWavThroughFilter(filter, wav, 10000, seekAfterEnd);
        if (run.built == S_OK) {
            // Without the seek, seekAfterEnd keeps GraphRun's default S_FALSE; with it, the seek
            // must be taken and a second end of stream must follow.
            EXPECT_EQ(run.seekAfterEnd, seekAfterEnd ? S_OK : S_FALSE) << "case " << label;
            EXPECT_EQ(run.completion, S_OK) << "case " << label;
            EXPECT_EQ(run.endOfStreamCount, seekAfterEnd ? 2 : 1) << "case " << label;
        }
    }
    if (filter) {
        // Zero means the case's filter holds no reference after the graph removed it.
        EXPECT_EQ(filter->Release(), 0u) << "case " << label;
    }
    // The WAV is deleted in every outcome, even when no filter was made.
    DeleteFileW(wav.c_str());
    return run;
}

} // namespace testkit
