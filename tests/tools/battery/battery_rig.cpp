/*
 * A source, plug-in and sink chain for streaming tests, plus helpers for plug-in lists, formats,
 * noise and sample conversion. A Rig is used in order: build, run, push or pushOne, finish, then
 * stop. The destructor stops the chain, undoes the connections and releases the references build
 * took. Filters are connected and started either through a filter graph manager or pin to pin, and
 * m_inGraph picks the branch in every step. Capture, the sink's consumer, accumulates the received
 * bytes and format, which outputFrames and samplesOf read afterwards.
 */
#include "battery_rig.h"

#include <control.h>
#include <uuids.h>
#include <cstring>

#include "wav_file.h"
#include "platform/dshow/pin_lookup.h"

namespace battery {

// Splits the comma-separated build list and skips empty entries, so "a,,b," gives a and b.
std::vector<BuiltPlugin> builtPlugins() {
    std::vector<BuiltPlugin> plugins;
    std::wstring list = ZEPH_BATTERY_PLUGINS;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L',', start);
        if (end == std::wstring::npos) end = list.size();
        const std::wstring name = list.substr(start, end - start);
        if (!name.empty()) {
            BuiltPlugin plugin;
            plugin.name = name;
            plugin.descriptor = zephhost::findKnownPlugin(name);
            plugins.push_back(plugin);
        }
        start = end + 1;
    }
    return plugins;
}

std::string nameOf(const BuiltPlugin& plugin) {
    return zephhost::narrow(plugin.name);
}

// For example, float stereo at 48000 Hz gives 32 bits, a block align of 8 and 384000 bytes per
// second.
WAVEFORMATEX waveFormat(bool isFloat, int channels, DWORD rate) {
    WAVEFORMATEX wf{};
    wf.wFormatTag = isFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    wf.nChannels = WORD(channels);
    wf.nSamplesPerSec = rate;
    wf.wBitsPerSample = isFloat ? 32 : 16;
    wf.nBlockAlign = WORD(channels * wf.wBitsPerSample / 8);
    wf.nAvgBytesPerSec = rate * wf.nBlockAlign;
    return wf;
}

HRESULT Capture::OnFormat(const WAVEFORMATEX& wf) {
    format = wf;
    return S_OK;
}

HRESULT Capture::OnSamples(const BYTE* data, long n, IMediaSample*) {
    // The sample count goes up even when keep is false, so counting-only runs still see how many
    // samples arrived.
    if (keep) bytes.insert(bytes.end(), data, data + n);
    ++samples;
    return S_OK;
}

Rig::~Rig() {
    // Stops first, so that no filter is running while its connections are undone.
    stop();
    if (m_graph) {
        // The graph holds the filters; removing them breaks the connections.
        if (m_sink) m_graph->RemoveFilter(m_sink->Filter());
        if (m_plugin) m_graph->RemoveFilter(m_plugin);
        if (m_source) m_graph->RemoveFilter(m_source->Filter());
        m_graph->Release();
    } else {
        // With no graph, both ends of each connection are disconnected by hand: the peer first,
        // then our own pin.
        IPin* pins[] = {m_source ? m_source->OutputPin() : nullptr, m_sink ? m_sink->InputPin() : nullptr};
        for (IPin* pin : pins) {
            IPin* peer = nullptr;
            if (pin && SUCCEEDED(pin->ConnectedTo(&peer))) {
                peer->Disconnect();
                peer->Release();
                pin->Disconnect();
            }
        }
    }
    // Releases the references from createFilter and Create in build. Members left null by a failed
    // build are skipped.
    if (m_sink) m_sink->Filter()->Release();
    if (m_plugin) m_plugin->Release();
    if (m_source) m_source->Filter()->Release();
}

namespace {

std::string hr(HRESULT value) {
    char text[16];
    // "0x" plus eight digits plus the terminator fits in the 16-character buffer.
    wsprintfA(text, "0x%08lX", static_cast<unsigned long>(value));
    return text;
}

} // namespace

// Every failure writes a reason through why, so why must not be null. The comma expressions store
// the reason and then return false. A partly built rig is still torn down correctly by the
// destructor.
bool Rig::build(zephhost::PluginModule& module, const WAVEFORMATEX& format, long bufferBytes, bool inGraph,
                std::string* why) {
    m_inGraph = inGraph;
    HRESULT result = module.createFilter(&m_plugin);
    if (FAILED(result)) return *why = "create " + hr(result), false;
    m_source = zephhost::PushSourceFilter::Create(&format, bufferBytes, 4);
    m_sink = zephhost::SinkFilter::Create(&m_capture);
    if (!m_source || !m_sink) return *why = "out of memory", false;
    IPin* pluginIn = FindPinByDirection(m_plugin, PINDIR_INPUT);
    IPin* pluginOut = FindPinByDirection(m_plugin, PINDIR_OUTPUT);
    // The pins returned by FindPinByDirection hold references, released here on this failure and
    // at the end on every other path.
    if (!pluginIn || !pluginOut) {
        if (pluginIn) pluginIn->Release();
        if (pluginOut) pluginOut->Release();
        return *why = "plug-in pins missing", false;
    }
    // Each step runs only while result is still a success, so why holds the reason for the first
    // failing step.
    if (inGraph) {
        result = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&m_graph));
        if (SUCCEEDED(result)) result = m_graph->AddFilter(m_source->Filter(), L"source");
        if (SUCCEEDED(result)) result = m_graph->AddFilter(m_plugin, L"plug-in");
        if (SUCCEEDED(result)) result = m_graph->AddFilter(m_sink->Filter(), L"sink");
        if (FAILED(result)) *why = "graph " + hr(result);
        if (SUCCEEDED(result)) {
            result = m_graph->ConnectDirect(m_source->OutputPin(), pluginIn, nullptr);
            if (FAILED(result)) *why = "input connection " + hr(result);
        }
        if (SUCCEEDED(result)) {
            result = m_graph->ConnectDirect(pluginOut, m_sink->InputPin(), nullptr);
            if (FAILED(result)) *why = "output connection " + hr(result);
        }
    } else {
        result = m_source->OutputPin()->Connect(pluginIn, nullptr);
        if (FAILED(result)) *why = "input connection " + hr(result);
        if (SUCCEEDED(result)) {
            result = pluginOut->Connect(m_sink->InputPin(), nullptr);
            if (FAILED(result)) *why = "output connection " + hr(result);
        }
    }
    pluginIn->Release();
    pluginOut->Release();
    // Reads the negotiated sink format only once both connections have succeeded.
    if (SUCCEEDED(result)) m_sink->ConnectedFormat(&m_capture.format);
    return SUCCEEDED(result);
}

bool Rig::run(std::string* why) {
    HRESULT result = S_OK;
    if (m_inGraph) {
        IMediaFilter* timing = nullptr;
        // Clearing the sync source leaves the graph with no reference clock, so samples are not
        // scheduled against time and pass through as fast as the test pushes them.
        if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&timing)))) {
            timing->SetSyncSource(nullptr);
            timing->Release();
        }
        IMediaControl* control = nullptr;
        result = m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        if (SUCCEEDED(result)) {
            result = control->Run();
            control->Release();
        }
    } else {
        // Downstream filters are started before upstream ones, so no filter receives a sample
        // before it runs.
        IBaseFilter* order[] = {m_sink->Filter(), m_plugin, m_source->Filter()};
        for (IBaseFilter* filter : order)
            if (SUCCEEDED(result)) result = filter->Run(0);
    }
    if (FAILED(result)) return *why = "run " + hr(result), false;
    // Set only on success, so stop and the destructor do nothing after a failed run.
    m_running = true;
    return true;
}

HRESULT Rig::pushOne(const void* data, long bytes, bool discontinuity) {
    return m_source->Deliver(data, bytes, discontinuity);
}

// Splits the data into pieces of at most chunkBytes. For example, 10000 bytes with 4096-byte
// chunks are delivered as 4096, 4096 and 1808, and only the first is flagged as a discontinuity.
// Zero bytes delivers nothing and returns S_OK. Any result other than S_OK, success codes
// included, stops the loop and is returned.
HRESULT Rig::push(const void* data, size_t bytes, long chunkBytes) {
    const auto* p = static_cast<const BYTE*>(data);
    size_t done = 0;
    bool first = true;
    while (done < bytes) {
        const long n = long(bytes - done < size_t(chunkBytes) ? bytes - done : size_t(chunkBytes));
        const HRESULT result = m_source->Deliver(p + done, n, first);
        if (result != S_OK) return result;
        first = false;
        done += size_t(n);
    }
    return S_OK;
}

bool Rig::finish(DWORD timeoutMs) {
    m_source->DeliverEndOfStream();
    // A wait timeout returns false.
    return WaitForSingleObject(m_sink->EndOfStreamEvent(), timeoutMs) == WAIT_OBJECT_0;
}

void Rig::stop() {
    if (!m_running) return;
    // Cleared before stopping, so a second call, such as the one from the destructor, does
    // nothing.
    m_running = false;
    if (m_inGraph) {
        IMediaControl* control = nullptr;
        if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)))) {
            control->Stop();
            control->Release();
        }
    } else {
        IBaseFilter* order[] = {m_sink->Filter(), m_plugin, m_source->Filter()};
        for (IBaseFilter* filter : order)
            filter->Stop();
    }
}

size_t Rig::outputFrames() const {
    // Returns 0 while no format has been received, which avoids dividing by zero. Trailing bytes
    // short of a frame are dropped, so 1001 bytes at a block align of 4 give 250 frames.
    return m_capture.format.nBlockAlign ? m_capture.bytes.size() / m_capture.format.nBlockAlign : 0;
}

std::vector<BYTE> noise(const WAVEFORMATEX& format, size_t frames, double amplitude, uint32_t seed) {
    // One value per channel per frame. The byte size comes from the format's bits per sample.
    const size_t count = frames * format.nChannels;
    std::vector<BYTE> out(count * (format.wBitsPerSample / 8));
    uint32_t state = seed;
    for (size_t i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps, so the state advances modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // state >> 8 keeps 24 bits, 0 to 2^24-1. Dividing by 2^23 and subtracting 1 maps that to
        // -1 up to just under 1, so 2^23 gives 0. The result is then scaled by amplitude.
        const double v = amplitude * (double(state >> 8) / double(1u << 23) - 1.0);
        if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
            const float f = float(v);
            std::memcpy(&out[i * 4], &f, 4);
        } else {
            // Clamped before the cast, because converting an out-of-range double to int16_t is
            // undefined. With amplitude 1.0, v = 0.99999 scales to about 32767.7 and is held at
            // 32767.
            double scaled = v * 32768.0;
            if (scaled > 32767.0) scaled = 32767.0;
            if (scaled < -32768.0) scaled = -32768.0;
            const int16_t s = int16_t(scaled);
            std::memcpy(&out[i * 2], &s, 2);
        }
    }
    return out;
}

std::vector<float> samplesOf(const Capture& capture) {
    std::vector<float> out;
    // Only the IEEE float tag is read as float. Any other tag is treated as 16-bit. A trailing
    // partial sample is ignored in either case.
    if (capture.format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        out.resize(capture.bytes.size() / 4);
        if (!out.empty()) std::memcpy(out.data(), capture.bytes.data(), out.size() * 4);
    } else {
        out.resize(capture.bytes.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) {
            int16_t s;
            std::memcpy(&s, &capture.bytes[i * 2], 2);
            // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to about 0.99997.
            out[i] = s / 32768.0f;
        }
    }
    return out;
}

} // namespace battery
