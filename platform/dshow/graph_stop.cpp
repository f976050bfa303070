/*
 * Stops a filter graph while a helper thread keeps issuing seeks that do not move the position on
 * the connected output pins of each WAVE parser, so that a stop which would otherwise never return
 * gets woken. ParserOutputSeeking collects the IMediaSeeking references before the stop begins.
 * StopGraph hands them to NudgeUntilStopped through a Nudger on its own stack, calls Stop, then
 * sets the event and waits for the thread to end. Only after that does it release the references
 * and read the count.
 */
#include "graph_stop.h"

#include <vector>

const CLSID kClsidWaveParser = {0xD51BD5A1, 0x7548, 0x11CF, {0xA5, 0x20, 0x00, 0x80, 0xC7, 0x7E, 0xF5, 0x8A}};

namespace {

// The seeking of every connected output pin of the graph's WAVE parsers, each with a reference.
std::vector<IMediaSeeking*> ParserOutputSeeking(IFilterGraph* graph) {
    std::vector<IMediaSeeking*> found;
    IEnumFilters* filters = nullptr;
    // A null graph or a failed enumeration gives an empty list, so StopGraph starts no thread.
    if (!graph || FAILED(graph->EnumFilters(&filters)) || !filters) return found;
    IBaseFilter* filter = nullptr;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        CLSID clsid{};
        IEnumPins* pins = nullptr;
        if (SUCCEEDED(filter->GetClassID(&clsid)) && IsEqualCLSID(clsid, kClsidWaveParser) &&
            SUCCEEDED(filter->EnumPins(&pins)) && pins) {
            IPin* pin = nullptr;
            while (pins->Next(1, &pin, nullptr) == S_OK) {
                PIN_DIRECTION direction;
                IPin* peer = nullptr;
                IMediaSeeking* seeking = nullptr;
                // A pin is kept only when it is an output pin, is connected (S_OK, not S_FALSE),
                // and exposes IMediaSeeking; the reference from QueryInterface is the one
                // StopGraph later releases.
                if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
                    pin->ConnectedTo(&peer) == S_OK &&
                    SUCCEEDED(pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking))))
                    found.push_back(seeking);
                if (peer) peer->Release();
                pin->Release();
            }
            pins->Release();
        }
        filter->Release();
    }
    filters->Release();
    return found;
}

struct Nudger {
    std::vector<IMediaSeeking*> seeking;
    HANDLE stopped = nullptr;
    DWORD intervalMs = 0;
    LONG sent = 0;
};

DWORD WINAPI NudgeUntilStopped(void* context) {
    auto* nudger = static_cast<Nudger*>(context);
    // The wait both paces the seeks and ends the loop: WAIT_TIMEOUT means Stop has not returned
    // yet. With intervalMs 1000 and a Stop that blocks for 2.5 s, each pin gets two seeks.
    while (WaitForSingleObject(nudger->stopped, nudger->intervalMs) == WAIT_TIMEOUT) {
        for (IMediaSeeking* seeking : nudger->seeking) {
            LONGLONG current = 0, stop = 0;
            // Both flags are AM_SEEKING_NoPositioning, so the two zero values are never applied as
            // positions.
            seeking->SetPositions(&current, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_NoPositioning);
            // This counts every call, whatever SetPositions returned.
            InterlockedIncrement(&nudger->sent);
        }
    }
    return 0;
}

} // namespace

HRESULT StopGraph(IFilterGraph* graph, IMediaControl* control, int* nudges, DWORD nudgeMs) {
    if (nudges) *nudges = 0;
    if (!control) return E_POINTER;
    Nudger nudger;
    nudger.seeking = ParserOutputSeeking(graph);
    nudger.intervalMs = nudgeMs;
    HANDLE thread = nullptr;
    if (!nudger.seeking.empty()) {
        // If the event cannot be created, no thread starts and Stop runs with no seeks.
        nudger.stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (nudger.stopped) thread = CreateThread(nullptr, 0, NudgeUntilStopped, &nudger, 0, nullptr);
    }
    const HRESULT hr = control->Stop();
    if (thread) {
        SetEvent(nudger.stopped);
        // The thread reads the Nudger on this stack and the seeking references, so it must end
        // before either goes away.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    if (nudger.stopped) CloseHandle(nudger.stopped);
    for (IMediaSeeking* seeking : nudger.seeking)
        seeking->Release();
    if (nudges) *nudges = int(nudger.sent);
    return hr;
}
