// The streaming battery's rig: one plug-in filter between our push source and our capturing
// sink, connected in Wine's filter graph manager (ConnectDirect) or pin to pin, run with no
// reference clock and fed from the test's thread.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <strmif.h>
#include <string>
#include <vector>

#include "known_plugins.h"
#include "plugin_module.h"
#include "push_source.h"
#include "sink_filter.h"

namespace battery {

// The plug-ins this build makes (from the build's plug-in list), with their constants.
struct BuiltPlugin {
    std::wstring name;
    const PluginDescriptor* descriptor = nullptr;
};
std::vector<BuiltPlugin> builtPlugins();
std::string nameOf(const BuiltPlugin& plugin);

// The two program operations every IEffectParams layout has at slots 3 and 4.
struct IEffectParamsPrograms : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetProgram(void* dest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProgram(const void* source) = 0;
};

WAVEFORMATEX waveFormat(bool isFloat, int channels, DWORD rate);

// Everything the sink received, and the format it was told.
class Capture final : public zephhost::SampleConsumer {
public:
    HRESULT OnFormat(const WAVEFORMATEX& format) override;
    HRESULT OnSamples(const BYTE* data, long bytes, IMediaSample* sample) override;

    WAVEFORMATEX format{};
    std::vector<BYTE> bytes;
    long samples = 0;
    bool keep = true; // false: count only
};

class Rig {
public:
    Rig() = default;
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Creates a filter from `module` and connects source -> plug-in -> sink for input `format`
    // with source samples of `bufferBytes`. False with the reason in *why.
    bool build(zephhost::PluginModule& module, const WAVEFORMATEX& format, long bufferBytes, bool inGraph,
               std::string* why);
    bool run(std::string* why);
    // Pushes `bytes` from `data` in samples of at most `chunkBytes` (first one a discontinuity).
    HRESULT push(const void* data, size_t bytes, long chunkBytes);
    HRESULT pushOne(const void* data, long bytes, bool discontinuity);
    // End of stream, then waits for it at the sink. False on timeout.
    bool finish(DWORD timeoutMs);
    void stop();

    IBaseFilter* plugin() const { return m_plugin; }
    Capture& capture() { return m_capture; }
    // Frames the sink received (whole frames of the output format).
    size_t outputFrames() const;

private:
    bool m_inGraph = false;
    bool m_running = false;
    IGraphBuilder* m_graph = nullptr;
    IBaseFilter* m_plugin = nullptr;
    zephhost::PushSourceFilter* m_source = nullptr;
    zephhost::SinkFilter* m_sink = nullptr;
    Capture m_capture;
};

// Deterministic noise (32-bit LCG) of `frames` x `channels`, uniform in -amplitude..amplitude,
// in the sample format of `format`.
std::vector<BYTE> noise(const WAVEFORMATEX& format, size_t frames, double amplitude, uint32_t seed);
// Output samples as floats (16-bit scaled by 1/32768).
std::vector<float> samplesOf(const Capture& capture);

} // namespace battery
