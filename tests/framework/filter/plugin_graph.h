// What the tests of a built plug-in DLL share: its filter made through its own class factory, its
// program read and written as the effect's record, 16-bit WAV files, and a run through Wine's own
// graph (File Source -> WAVE Parser -> plug-in -> capturing sink).
#pragma once

#include <windows.h>
#include <dshow.h>

#include <cstdint>
#include <string>
#include <vector>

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

} // namespace testkit
