/*
 * Implements the filter side of the base layer: the Stopped/Paused/Running state machine, clock
 * and graph bookkeeping, pin lookup and events. Each state change walks the derived class's pin
 * table through GetPinCount/GetPin and calls Active, Inactive or Run only on pins that are
 * connected. Stop, Pause, Run, SetSyncSource, GetSyncSource and JoinFilterGraph take the filter
 * lock. Run goes through Pause when stopped, so pins always see Active before Run. NotifyEvent
 * reads the weak event sink that JoinFilterGraph stored.
 */
#include "base_filter.h"

#include <evcode.h>
#include <new>
#include <cwchar>

#include "base_pin.h"
#include "enumerators.h"
#include "registration.h"

CBaseFilter::CBaseFilter(IUnknown* outer, CCritSec* lock, REFCLSID clsid)
    : CUnknown(outer), m_lock(lock), m_clsid(clsid) {}

CBaseFilter::~CBaseFilter() {
    // The clock holds the one reference taken in SetSyncSource; graph and event sink hold none, so
    // nothing else is released here.
    if (m_clock) m_clock->Release();
}

HRESULT STDMETHODCALLTYPE CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    // IAMovieSetup is offered only while the derived class returns a setup record, so a filter
    // without one answers E_NOINTERFACE for it.
    if (riid == IID_IAMovieSetup && GetSetupData())
        return GetInterface(static_cast<IAMovieSetup*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Stop() {
    CAutoLock lock(m_lock);
    HRESULT result = S_OK;
    // From Stopped, no pin is deactivated again, but the state is still written and S_OK returned.
    if (m_state != State_Stopped) {
        for (int i = 0, n = GetPinCount(); i < n; ++i) {
            CBasePin* pin = GetPin(i);
            if (!pin || !pin->IsConnected()) continue;
            HRESULT hr = pin->Inactive();
            // Every connected pin is deactivated even after one fails; the first failure is the
            // one returned, and the filter still ends up Stopped.
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
    }
    m_state = State_Stopped;
    return result;
}

STDMETHODIMP CBaseFilter::Pause() {
    CAutoLock lock(m_lock);
    // Pins are activated only on the Stopped to Paused step; Running to Paused just changes the
    // state.
    if (m_state == State_Stopped) {
        for (int i = 0, n = GetPinCount(); i < n; ++i) {
            CBasePin* pin = GetPin(i);
            if (!pin || !pin->IsConnected()) continue;
            HRESULT hr = pin->Active();
            // The first failing pin ends the call and m_state stays Stopped; pins already
            // activated are not deactivated here.
            if (FAILED(hr)) return hr;
        }
    }
    m_state = State_Paused;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME start) {
    CAutoLock lock(m_lock);
    // The start time is stored before any step can fail, so StartTime reflects the last Run
    // request even when it fails.
    m_start = start;
    if (m_state == State_Stopped) {
        HRESULT hr = Pause();
        // A failed pause leaves the filter Stopped and no pin sees Run.
        if (FAILED(hr)) return hr;
    }
    if (m_state != State_Running) {
        for (int i = 0, n = GetPinCount(); i < n; ++i) {
            CBasePin* pin = GetPin(i);
            if (!pin || !pin->IsConnected()) continue;
            HRESULT hr = pin->Run(start);
            if (FAILED(hr)) return hr;
        }
    }
    m_state = State_Running;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    *state = m_state;
    return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock) {
    CAutoLock lock(m_lock);
    if (clock) clock->AddRef();
    // AddRef comes before Release so that setting the clock already held does not drop its last
    // reference in between.
    if (m_clock) m_clock->Release();
    m_clock = clock;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock) {
    if (!clock) return E_POINTER;
    CAutoLock lock(m_lock);
    *clock = m_clock;
    if (m_clock) m_clock->AddRef();
    return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** ppEnum) {
    if (!ppEnum) return E_POINTER;
    // The enumerator starts at position 0; the query below supplies the caller's reference.
    auto* e = new (std::nothrow) CEnumPins(this, 0);
    if (!e) {
        *ppEnum = nullptr;
        return E_OUTOFMEMORY;
    }
    return e->NonDelegatingQueryInterface(IID_IEnumPins, reinterpret_cast<void**>(ppEnum));
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR id, IPin** ppPin) {
    if (!ppPin) return E_POINTER;
    *ppPin = nullptr;
    if (!id) return E_POINTER;
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
        CBasePin* pin = GetPin(i);
        if (!pin) continue;
        LPWSTR pinId = nullptr;
        // Pins whose id cannot be read are skipped rather than ending the search.
        if (FAILED(pin->QueryId(&pinId)) || !pinId) continue;
        bool same = std::wcscmp(pinId, id) == 0;
        // The id copy is freed before the result is acted on, so it is released on both the match
        // and the miss path.
        CoTaskMemFree(pinId);
        // The first pin in table order with the id wins when two pins share a name.
        if (same) {
            *ppPin = pin;
            pin->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    // No lock: peers ask while streaming; the name and graph change only when joining a graph.
    std::wcsncpy(info->achName, m_name, MAX_FILTER_NAME - 1);
    // wcsncpy does not terminate a string of MAX_FILTER_NAME - 1 or more characters, so the last
    // slot is forced to zero.
    info->achName[MAX_FILTER_NAME - 1] = 0;
    info->pGraph = m_graph;
    // The caller gets its own graph reference even though the filter keeps none.
    if (m_graph) m_graph->AddRef();
    return S_OK;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    CAutoLock lock(m_lock);
    m_graph = graph;
    // The sink is cleared first so that leaving a graph (null) or joining one without
    // IMediaEventSink leaves NotifyEvent with E_NOTIMPL.
    m_eventSink = nullptr;
    if (graph) {
        IMediaEventSink* sink = nullptr;
        if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
            m_eventSink = sink;
            sink->Release(); // weak: the graph outlives its membership
        }
    }
    // Leaving a graph always clears the name; joining with a null name also leaves it empty.
    m_name[0] = 0;
    if (graph && name) {
        std::wcsncpy(m_name, name, MAX_FILTER_NAME - 1);
        m_name[MAX_FILTER_NAME - 1] = 0;
    }
    return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR* info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CBaseFilter::Register() {
    return RegisterFilterSetup(GetSetupData());
}

STDMETHODIMP CBaseFilter::Unregister() {
    return UnregisterFilterSetup(GetSetupData());
}

HRESULT CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
    // Read once into a local so the check and the call use the same pointer.
    IMediaEventSink* sink = m_eventSink;
    if (!sink) return E_NOTIMPL;
    // EC_COMPLETE carries the sending filter by convention.
    if (code == EC_COMPLETE && param2 == 0)
        param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    return sink->Notify(code, param1, param2);
}
