// What the tests of a built plug-in DLL share: its filter made through its own class factory, its
// program read and written as the effect's record, 16-bit WAV files, and a run through Wine's own
// graph (File Source -> WAVE Parser -> plug-in -> capturing sink).
#pragma once

#include <windows.h>
#include <dshow.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/plugin_descriptor.h"
#include "platform/dshow/graph_stop.h"

// GetProgram and SetProgram are the first operations of IEffectParams in every layout. Declared
// outside any anonymous namespace: the compiler may not assume it has no implementation.
struct ProgramAccess : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetProgram(void* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProgram(const void* source) = 0;
};

namespace testkit {

// The file `file` next to the test program.
std::wstring BinPath(const wchar_t* file);

// A new filter (reference count 1) from DllGetClassObject of `dll` (next to the test program),
// without registration; the module stays loaded. Null on any failure.
IBaseFilter* CreatePluginFilter(const wchar_t* dll, REFCLSID filterClsid);

// The current program of `filter` as the effect's record, through IEffectParams `paramsIid`.
// The record's size is the effect's: the caller passes its own program struct.
HRESULT GetProgramBytes(IBaseFilter* filter, REFIID paramsIid, void* program);
HRESULT SetProgramBytes(IBaseFilter* filter, REFIID paramsIid, const void* program);
template <class Program> HRESULT GetProgramRecord(IBaseFilter* filter, REFIID paramsIid, Program* program) {
    return GetProgramBytes(filter, paramsIid, program);
}
template <class Program>
HRESULT SetProgramRecord(IBaseFilter* filter, REFIID paramsIid, const Program& program) {
    return SetProgramBytes(filter, paramsIid, &program);
}

// A 16-bit PCM WAV file in %TEMP% holding `data` (interleaved frames). The name is `stem` with
// this process's id, so that programs running side by side never share a file.
std::wstring WriteWav16(const wchar_t* stem, int channels, int rateHz, const std::vector<int16_t>& data);
// The same for 32-bit float (tag 3), which Wine's WAVE parser offers as WAVE_FORMAT_EXTENSIBLE.
std::wstring WriteWavFloat(const wchar_t* stem, int channels, int rateHz, const std::vector<float>& data);

// What came out of `filter` for one WAV file in Wine's graph.
struct GraphRun {
    HRESULT built = E_FAIL;       // S_OK when the graph connected and ran
    HRESULT completion = E_FAIL;  // WaitForCompletion's result
    long eventCode = 0;           // EC_COMPLETE after a clean end of stream
    int channels = 0;             // output channels of the connection
    std::vector<int16_t> samples; // interleaved 16-bit output
    std::vector<BYTE> data;       // the output as it came, in any format
    int endOfStreamCount = 0;
    // With the seek after the end: S_OK once the parser took it and its streaming thread, parked
    // since the end, woke and ended the stream once more (VFW_E_TIMEOUT if it did not wake).
    HRESULT seekAfterEnd = S_FALSE;
};

// Runs `wav` through File Source -> WAVE Parser -> `filter` -> a capturing sink, waits up to
// `timeoutMs` for the end of the stream and takes the filters out of the graph again. The caller
// keeps its reference on `filter`. With `seekAfterEnd`, the parser's output pin gets the seek that
// moves nothing, as StopGraph sends to a parser whose stop hangs, after the end and before the stop.
GraphRun RunWavThroughFilter(IBaseFilter* filter, const std::wstring& wav, DWORD timeoutMs = 10000,
                             bool seekAfterEnd = false);

// One case's run of a plug-in in Wine's graph: a new filter of `plugin` (its DLL, named after it,
// next to the test program) whose program, read from the filter, `edit` changes before it is
// written back; the run of `wav` (with the seek after the end when `seekAfterEnd`); the run's end
// checked when the graph ran (completed, one end of stream, two with the seek, the seek taken); the
// filter's last reference released and the file removed. `label` names the case in the messages;
// the caller asserts `built` before it reads the samples.
GraphRun RunPluginCaseBytes(const PluginDescriptor& plugin, const std::wstring& wav, const std::string& label,
                            void* program, void (*edit)(void* program, void* context), void* context,
                            bool seekAfterEnd);
template <class Program, class Edit>
GraphRun RunPluginCase(const PluginDescriptor& plugin, const std::wstring& wav, const std::string& label,
                       Edit edit, bool seekAfterEnd = false) {
    Program program;
    return RunPluginCaseBytes(
        plugin, wav, label, &program,
        [](void* p, void* context) { (*static_cast<Edit*>(context))(*static_cast<Program*>(p)); }, &edit,
        seekAfterEnd);
}
// The same with `program` written as it is.
template <class Program>
GraphRun RunPluginProgram(const PluginDescriptor& plugin, const std::wstring& wav, const std::string& label,
                          const Program& program) {
    return RunPluginCase<Program>(plugin, wav, label, [&](Program& p) { p = program; });
}

// Checks the interleaved 16-bit output of `run` against `expected(frame, channel)` within
// `tolerance` over its first `frames` frames (all of them when 0), and names at most five
// mismatches a channel.
template <class Expected>
void ExpectSamplesNear(const GraphRun& run, double tolerance, const std::string& label, Expected expected,
                       size_t frames = 0) {
    const size_t channels = static_cast<size_t>(run.channels);
    if (frames == 0) frames = run.samples.size() / channels;
    for (size_t ch = 0; ch < channels; ++ch) {
        int mismatches = 0;
        for (size_t n = 0; n < frames && mismatches < 5; ++n) {
            const double want = expected(n, static_cast<int>(ch));
            const int16_t got = run.samples[n * channels + ch];
            if (std::fabs(got - want) > tolerance) {
                ++mismatches;
                ADD_FAILURE() << "case " << label << " channel " << ch << " frame " << n << ": " << got
                              << ", expected " << want;
            }
        }
    }
}

} // namespace testkit
