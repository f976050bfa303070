// A WAV file playing through the filter while its pages are open: File Source (Async.) -> WAVE
// Parser -> filter -> Null Renderer, in real time on the graph's clock, from the start again at
// its end. User-interface thread; poll() from a timer keeps it looping.
#pragma once

#include <windows.h>
#include <control.h>
#include <strmif.h>

#include <string>

namespace propview {

class WavGraph {
public:
    WavGraph() = default;
    ~WavGraph() { stop(); }
    WavGraph(const WavGraph&) = delete;
    WavGraph& operator=(const WavGraph&) = delete;

    bool start(const std::wstring& wav, IBaseFilter* filter, const std::wstring& filterName,
               std::string* error);
    // Handles the graph's events: at the end of the file it plays it again.
    void poll();
    void stop();
    int loops() const { return m_loops; }

private:
    IGraphBuilder* m_graph = nullptr;
    IMediaControl* m_control = nullptr;
    IMediaEvent* m_events = nullptr;
    int m_loops = 0;
};

} // namespace propview
