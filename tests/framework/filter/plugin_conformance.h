// What the conformance cases over every built plug-in share: the plug-in under test (its DLL and
// its descriptor compiled in), the fixture, the filter made through COM and its Output switch, and
// a chain on our base layer through which the test thread pushes test signals.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "params/ieffect_params.h"
#include "plugin_descriptor.h"
#include "plugin_graph.h"
#include "test_filters.h"

namespace conformance {

using namespace testkit;

struct Plugin {
    const wchar_t* dll;
    const PluginDescriptor* descriptor;
};

class PluginTest : public ::testing::TestWithParam<Plugin> {
protected:
    const PluginDescriptor& D() const { return *GetParam().descriptor; }
};

// A new filter of the plug-in through COM, or nullptr.
IBaseFilter* CreateFilter(const PluginDescriptor& d);

// Sets the Output switch byte of the current program through IEffectParams.
void SetOutputSwitch(IBaseFilter* filter, const PluginDescriptor& d, bool on);

// The output channels of the descriptor's channel rule for `inChannels` and the Output switch `on`.
int ExpectedOutputChannels(const PluginDescriptor& d, int inChannels, bool on);

constexpr long kPushBytes = 16384;

// Source -> plug-in -> sink on our base layer in a graph without a clock; the test thread pushes
// the samples, so that every flush, end and type change falls exactly where the case puts it.
struct PushChain {
    Graph graph;
    SourceFilter* source = nullptr;
    IBaseFilter* filter = nullptr;
    SinkFilter* sink = nullptr;

    PushChain(const PluginDescriptor& d, const CMediaType& type) {
        source = SourceFilter::Create(type, kPushBytes, 2);
        filter = CreateFilter(d);
        sink = SinkFilter::Create(size_t(16) << 20);
        graph.Add(source, L"source");
        graph.Add(filter, L"plug-in");
        graph.Add(sink, L"sink");
    }
    HRESULT Run() {
        HRESULT hr = graph.Connect(source, filter);
        if (SUCCEEDED(hr)) hr = graph.Connect(filter, sink);
        if (SUCCEEDED(hr)) hr = graph.control->Run();
        return hr;
    }
    // `bytes` in samples of whole frames of at most kPushBytes; `first` goes with the first one.
    HRESULT PushAll(const std::vector<BYTE>& bytes, int blockAlign, const PushOptions& first = {}) {
        const long chunk = kPushBytes / blockAlign * blockAlign;
        for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(chunk)) {
            const long n = static_cast<long>(std::min<size_t>(chunk, bytes.size() - at));
            HRESULT hr = source->Push(bytes.data() + at, n, at == 0 ? first : PushOptions{});
            if (hr != S_OK) return hr;
        }
        return S_OK;
    }
    void Flush() {
        source->Pin()->DeliverBeginFlush();
        source->Pin()->DeliverEndFlush();
        source->Pin()->DeliverNewSegment(0, 50000000, 1.0);
    }
    WAVEFORMATEX OutputFormat() {
        WAVEFORMATEX wf{};
        IPin* output = FindPinByDirection(filter, PINDIR_OUTPUT);
        AM_MEDIA_TYPE mt;
        if (output && output->ConnectionMediaType(&mt) == S_OK) {
            if (const WAVEFORMATEX* f = WaveFormatOf(mt)) std::memcpy(&wf, f, 16);
            FreeMediaType(mt);
        }
        if (output) output->Release();
        return wf;
    }
    ~PushChain() {
        graph.control->Stop();
        graph.RemoveAndRelease({source, filter, sink});
    }
};

struct Format {
    WORD tag, bits, channels;
    DWORD rate;
    CMediaType Type() const { return AudioType(tag, channels, rate, bits); }
    int BlockAlign() const { return bits / 8 * channels; }
};
constexpr Format kPcmStereo = {WAVE_FORMAT_PCM, 16, 2, 44100};
constexpr Format kFloatStereo = {WAVE_FORMAT_IEEE_FLOAT, 32, 2, 44100};

// `seconds` of a test signal in `f`: a full-scale click on the first frame when `click`, then a
// tone of `hz` at `amplitude` (the right channel a fifth above), or silence for amplitude 0.
std::vector<BYTE> Signal(const Format& f, double seconds, double hz, double amplitude, bool click);

// The samples as doubles at full scale 1.
std::vector<double> Decode(const BYTE* bytes, size_t n, bool pcm);

// `got` equals `want` bit for bit; otherwise says where they part and by how much.
void ExpectSameAudio(const std::vector<BYTE>& got, const std::vector<BYTE>& want, bool pcm,
                     const std::string& name);

std::vector<BYTE> After(const SinkFilter* sink, size_t from);

bool SawEvent(IMediaEvent* events, long wanted);

} // namespace conformance
