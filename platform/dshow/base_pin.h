// Base pin: IPin with media-type agreement and the connection protocol (Connect ->
// CheckConnect, CheckMediaType, SetMediaType, ReceiveConnection on the peer, CompleteConnect;
// undone by BreakConnect on any failure). The pin's reference count is its filter's.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>

#include "lock.h"
#include "media_type.h"
#include "unknown.h"

class CBaseFilter;

class CBasePin : public CUnknown, public IPin {
public:
    // `lock` is the filter lock. `name` is copied. *hr is left alone on success.
    CBasePin(CBaseFilter* filter, CCritSec* lock, HRESULT* hr, const WCHAR* name, PIN_DIRECTION direction);
    ~CBasePin() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    // Reference counting goes to the owning filter.
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // IPin. Connect, ReceiveConnection and Disconnect: application thread, under the filter
    // lock. ConnectedTo, ConnectionMediaType, QueryPinInfo, QueryId, QueryAccept and
    // EnumMediaTypes take no lock: a peer may call them from the streaming thread while Stop
    // holds the filter lock and waits for that thread, and connections change only while
    // stopped. EndOfStream, the flush calls and NewSegment come from the upstream side.
    STDMETHODIMP Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** pin) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
    STDMETHODIMP QueryId(LPWSTR* id) override; // a task-allocated copy of the pin name
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
    STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // ---- hooks; all on the application thread under the filter lock; may allocate; never block
    // Is `pin` a peer this pin can connect to at all? Base: opposite direction, else
    // VFW_E_INVALID_DIRECTION.
    virtual HRESULT CheckConnect(IPin* pin);
    // Undoes CheckConnect/CompleteConnect. Also called after a failed attempt.
    virtual HRESULT BreakConnect() { return S_OK; }
    // The peer has accepted the type; last step of a connection.
    virtual HRESULT CompleteConnect(IPin* receivePin) { return S_OK; }
    // S_OK when this pin accepts `mt`; anything else refuses it. Also serves QueryAccept.
    virtual HRESULT CheckMediaType(const CMediaType* mt) = 0;
    // Stores the connection type. Base: copies it into CurrentMediaType().
    virtual HRESULT SetMediaType(const CMediaType* mt);
    // Preferred type `position` (0-based): S_OK, VFW_S_NO_MORE_ITEMS past the end, or a failure.
    virtual HRESULT GetMediaType(int position, CMediaType* mt) { return E_UNEXPECTED; }

    // Filter state changes (CBaseFilter, under the filter lock). Active: Stopped -> Paused;
    // Inactive: to Stopped; Run: to Running.
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    virtual HRESULT Run(REFERENCE_TIME start) { return S_OK; }

    bool IsConnected() const { return m_connected != nullptr; }
    IPin* GetConnected() const { return m_connected; }
    const CMediaType& CurrentMediaType() const { return m_mt; }
    // The stored connection type, for a format change on the streaming thread that rewrites the
    // format block in place (no allocation; a block that must grow is replaced, the rare case of a
    // sample that carries a type in a longer block). No lock is taken.
    CMediaType& MutableMediaType() { return m_mt; }
    bool IsStopped() const;
    const WCHAR* Name() const { return m_name; }
    PIN_DIRECTION Direction() const { return m_direction; }
    CBaseFilter* Filter() const { return m_filter; }
    REFERENCE_TIME SegmentStart() const { return m_segmentStart; }
    REFERENCE_TIME SegmentStop() const { return m_segmentStop; }
    double SegmentRate() const { return m_segmentRate; }

protected:
    HRESULT AgreeMediaType(IPin* receivePin, const AM_MEDIA_TYPE* pmt);
    HRESULT TryMediaTypes(IPin* receivePin, const AM_MEDIA_TYPE* pmt, IEnumMediaTypes* types);
    HRESULT AttemptConnection(IPin* receivePin, const AM_MEDIA_TYPE* mt);
    void ReleaseConnection();

    CBaseFilter* m_filter;
    CCritSec* m_lock;
    WCHAR m_name[MAX_PIN_NAME] = {};
    PIN_DIRECTION m_direction;
    IPin* m_connected = nullptr;
    CMediaType m_mt;
    REFERENCE_TIME m_segmentStart = 0;
    REFERENCE_TIME m_segmentStop = 0x7fffffffffffffffLL;
    double m_segmentRate = 1.0;
};
