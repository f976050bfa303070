// Base filter: IBaseFilter with the Stopped/Paused/Running state machine, the reference clock,
// graph membership, pin enumeration and lookup, and self-registration from a setup record.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>

#include "lock.h"
#include "unknown.h"

class CBasePin;
struct AMOVIESETUP_FILTER;

class CBaseFilter : public CUnknown, public IBaseFilter, public IAMovieSetup {
public:
    // `lock` is the filter lock (owned by the derived class); it guards state, clock, graph
    // and the connection state of every pin.
    CBaseFilter(IUnknown* outer, CCritSec* lock, REFCLSID clsid);
    ~CBaseFilter() override;

    DECLARE_IUNKNOWN
    // IBaseFilter, IMediaFilter, IPersist; IAMovieSetup only when GetSetupData has a record.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IPersist
    STDMETHODIMP GetClassID(CLSID* clsid) override;

    // IMediaFilter. Application thread; each takes the filter lock. Stop deactivates every pin
    // and Pause (from Stopped) activates them; Run pauses first when stopped.
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;

    // IBaseFilter
    STDMETHODIMP EnumPins(IEnumPins** ppEnum) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** ppPin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    // The graph is kept without a reference (it owns the filter).
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;

    // IAMovieSetup: registers / removes GetSetupData's record with the filter mapper.
    STDMETHODIMP Register() override;
    STDMETHODIMP Unregister() override;

    // Pin table. Any thread, under the filter lock or not; may create pins on first use
    // (allocates); never blocks. GetPin returns null outside 0..GetPinCount()-1. The pins are
    // owned by the filter and live as long as it does.
    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int index) = 0;
    // The filter-mapper record, or null. Any thread; no lock; no allocation.
    virtual const AMOVIESETUP_FILTER* GetSetupData() { return nullptr; }

    // Sends an event to the graph's event sink (when in a graph). Any thread.
    HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

    CCritSec* FilterLock() const { return m_lock; }
    FILTER_STATE State() const { return m_state; }
    bool IsStopped() const { return m_state == State_Stopped; }
    IFilterGraph* Graph() const { return m_graph; }
    REFERENCE_TIME StartTime() const { return m_start; }

protected:
    CCritSec* m_lock;
    volatile FILTER_STATE m_state = State_Stopped;
    IReferenceClock* m_clock = nullptr;
    REFERENCE_TIME m_start = 0;
    CLSID m_clsid;
    IFilterGraph* m_graph = nullptr;
    IMediaEventSink* m_eventSink = nullptr; // weak, like m_graph
    WCHAR m_name[MAX_FILTER_NAME] = {};
};
