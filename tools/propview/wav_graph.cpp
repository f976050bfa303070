/*
 * Plays a WAV file through a filter in a graph of the system's file source, the WAVE parser, the
 * filter and a null renderer. start builds the graph step by step, each step running only while
 * every earlier one succeeded, so the first failure writes its sentence and the rest are skipped
 * before stop() tears down what was made. While running, poll() drains the graph's queued events
 * and at the end of the stream seeks back to zero and runs again, counting the loops. stop() halts
 * the graph, drops the control and event interfaces, and takes every filter out before releasing
 * the graph.
 */
#include "wav_graph.h"

#include <evcode.h>
#include <uuids.h>

#include <cstdio>

#include "wav_file.h"
#include "platform/dshow/graph_stop.h"
#include "platform/dshow/pin_lookup.h"

namespace propview {

namespace {

const CLSID kNullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// Joins an output pin of one filter to an input pin of the next, letting the pins agree on a media
// type; a missing pin gives E_FAIL, and the pins found are released either way.
HRESULT connect(IGraphBuilder* graph, IBaseFilter* from, IBaseFilter* to) {
    IPin* out = FindPinByDirection(from, PINDIR_OUTPUT);
    IPin* in = FindPinByDirection(to, PINDIR_INPUT);
    const HRESULT hr = out && in ? graph->ConnectDirect(out, in, nullptr) : E_FAIL;
    if (out) out->Release();
    if (in) in->Release();
    return hr;
}

std::string hresultText(HRESULT hr) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

} // namespace

bool WavGraph::start(const std::wstring& wav, IBaseFilter* filter, const std::wstring& filterName,
                     std::string* error) {
    stop();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&m_graph));
    if (FAILED(hr)) {
        *error = "cannot create the filter graph manager (" + hresultText(hr) + ")";
        return false;
    }
    IBaseFilter *source = nullptr, *parser = nullptr, *sink = nullptr;
    hr = m_graph->AddSourceFilter(wav.c_str(), L"File Source (Async.)", &source);
    if (FAILED(hr)) *error = zephhost::narrow(wav) + ": the system's file source cannot open it";
    if (SUCCEEDED(hr)) {
        hr = CoCreateInstance(kClsidWaveParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(&parser));
        if (SUCCEEDED(hr)) hr = m_graph->AddFilter(parser, L"WAVE Parser");
        if (FAILED(hr)) *error = "the system's WAVE parser is not available";
    }
    if (SUCCEEDED(hr)) {
        hr = CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(&sink));
        if (SUCCEEDED(hr)) hr = m_graph->AddFilter(sink, L"Null Renderer");
        if (FAILED(hr)) *error = "the system's Null Renderer is not available";
    }
    if (SUCCEEDED(hr)) {
        hr = m_graph->AddFilter(filter, filterName.c_str());
        if (FAILED(hr)) *error = "cannot add the plug-in to the graph";
    }
    if (SUCCEEDED(hr)) {
        hr = connect(m_graph, source, parser);
        if (FAILED(hr))
            *error = zephhost::narrow(wav) + ": the WAVE parser cannot read it (" + hresultText(hr) + ")";
    }
    if (SUCCEEDED(hr)) {
        hr = connect(m_graph, parser, filter);
        if (FAILED(hr)) *error = "the plug-in refuses the file's audio (" + hresultText(hr) + ")";
    }
    if (SUCCEEDED(hr)) {
        hr = connect(m_graph, filter, sink);
        if (FAILED(hr)) *error = "the Null Renderer refuses the plug-in's output (" + hresultText(hr) + ")";
    }
    // The graph holds its own references to added filters, so the local ones are released now, on
    // success and failure alike.
    for (IBaseFilter* f : {source, parser, sink})
        if (f) f->Release();
    if (SUCCEEDED(hr)) hr = m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
    if (SUCCEEDED(hr)) hr = m_graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_events));
    if (SUCCEEDED(hr)) {
        hr = m_control->Run();
        if (FAILED(hr)) *error = "the filter graph does not run (" + hresultText(hr) + ")";
    }
    if (FAILED(hr)) {
        // The interface queries above set no sentence of their own; this one covers them.
        if (error->empty()) *error = "the filter graph fails (" + hresultText(hr) + ")";
        stop();
        return false;
    }
    return true;
}

void WavGraph::poll() {
    if (!m_events) return;
    long code = 0;
    LONG_PTR a = 0, b = 0;
    // A timeout of 0 makes GetEvent return at once when nothing is queued, so poll never blocks
    // its caller.
    while (m_events->GetEvent(&code, &a, &b, 0) == S_OK) {
        // Parameters are freed for every event, including the ones that are skipped.
        m_events->FreeEventParams(code, a, b);
        if (code != EC_COMPLETE) continue;
        IMediaSeeking* seeking = nullptr;
        if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)))) {
            LONGLONG start = 0;
            // Only the start position moves to zero; the stop position is left as it was. Without
            // seeking there is no restart and no loop is counted.
            seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
            seeking->Release();
            m_control->Run();
            ++m_loops;
        }
    }
}

void WavGraph::stop() {
    if (m_control) StopGraph(m_graph, m_control);
    if (m_events) m_events->Release();
    if (m_control) m_control->Release();
    m_events = nullptr;
    m_control = nullptr;
    if (m_graph) {
        // Take the plug-in out so that it leaves the graph with its pins free.
        IEnumFilters* filters = nullptr;
        if (SUCCEEDED(m_graph->EnumFilters(&filters))) {
            IBaseFilter* f = nullptr;
            // Removing a filter changes the graph's list, so the enumerator is reset after each
            // removal and every pass takes whichever filter is now first, until none is left.
            while (filters->Next(1, &f, nullptr) == S_OK) {
                m_graph->RemoveFilter(f);
                f->Release();
                filters->Reset();
            }
            filters->Release();
        }
        m_graph->Release();
    }
    m_graph = nullptr;
}

} // namespace propview
