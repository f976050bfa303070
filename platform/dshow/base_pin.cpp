/*
 * Implements IPin on top of hooks a derived pin overrides: CheckConnect, CheckMediaType,
 * SetMediaType, CompleteConnect and BreakConnect. Connect negotiates a type through
 * AgreeMediaType, which tries candidates from the peer's and then this pin's enumerators via
 * TryMediaTypes; AttemptConnection runs the hooks and the peer's ReceiveConnection for each.
 * ReceiveConnection is the peer side of the same steps. Every failed attempt ends with
 * ReleaseConnection and BreakConnect, so a pin that does not connect holds no peer and an empty
 * type. Reference counts are forwarded to the owning filter.
 */
#include "base_pin.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "base_filter.h"
#include "enumerators.h"

// The HRESULT pointer is not used; a null name leaves the name empty and a longer one is cut to
// MAX_PIN_NAME - 1 characters.
CBasePin::CBasePin(CBaseFilter* filter, CCritSec* lock, HRESULT*, const WCHAR* name, PIN_DIRECTION direction)
    : CUnknown(nullptr), m_filter(filter), m_lock(lock), m_direction(direction) {
    if (name) {
        std::wcsncpy(m_name, name, MAX_PIN_NAME - 1);
        m_name[MAX_PIN_NAME - 1] = 0;
    }
}

CBasePin::~CBasePin() {
    // m_connected owns one reference, taken when a connection is set up.
    if (m_connected) m_connected->Release();
}

HRESULT STDMETHODCALLTYPE CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IPin) return GetInterface(static_cast<IPin*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

ULONG STDMETHODCALLTYPE CBasePin::NonDelegatingAddRef() {
    // A reference on a pin, from an enumerator or a caller, keeps the whole filter alive, and the
    // pin is never deleted through its own count.
    return m_filter->AddRef();
}

ULONG STDMETHODCALLTYPE CBasePin::NonDelegatingRelease() {
    return m_filter->Release();
}

bool CBasePin::IsStopped() const {
    return m_filter->IsStopped();
}

HRESULT CBasePin::CheckConnect(IPin* pin) {
    PIN_DIRECTION peer;
    HRESULT hr = pin->QueryDirection(&peer);
    if (FAILED(hr)) return hr;
    // Only direction is checked; an output pin refuses another output, an input another input.
    return peer == m_direction ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType* mt) {
    return m_mt.Set(*mt);
}

void CBasePin::ReleaseConnection() {
    if (m_connected) m_connected->Release();
    m_connected = nullptr;
    m_mt.Clear();
}

STDMETHODIMP CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) {
    if (!receivePin) return E_POINTER;
    CAutoLock lock(m_lock);
    // An existing connection is reported before the state, so a connected pin answers
    // VFW_E_ALREADY_CONNECTED even while running.
    if (m_connected) return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    return AgreeMediaType(receivePin, pmt);
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const AM_MEDIA_TYPE* pmt) {
    // A fully specified type is tried as is, with no enumeration; a partial one (or none) only
    // filters the candidates below.
    if (pmt && !IsPartiallySpecified(*pmt)) return AttemptConnection(receivePin, pmt);

    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    // The receiving pin's preferred types first, then ours.
    for (int pass = 0; pass < 2; ++pass) {
        IEnumMediaTypes* types = nullptr;
        HRESULT hr = pass == 0 ? receivePin->EnumMediaTypes(&types) : EnumMediaTypes(&types);
        // A peer or pin without an enumerator just skips its pass.
        if (FAILED(hr) || !types) continue;
        hr = TryMediaTypes(receivePin, pmt, types);
        types->Release();
        if (SUCCEEDED(hr)) return hr;
        // VFW_E_NO_ACCEPTABLE_TYPES never overwrites a more specific failure; for example, if the
        // peer's pass ends with VFW_E_TYPE_NOT_ACCEPTED and ours with no acceptable types, the
        // first is returned.
        if (hr != VFW_E_NO_ACCEPTABLE_TYPES) last = hr;
    }
    return last;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const AM_MEDIA_TYPE* pmt, IEnumMediaTypes* types) {
    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    for (;;) {
        AM_MEDIA_TYPE* candidate = nullptr;
        ULONG fetched = 0;
        // Any result but S_OK with exactly one non-null item ends the list, including S_FALSE at
        // the end and enumerator errors.
        if (types->Next(1, &candidate, &fetched) != S_OK || fetched != 1 || !candidate) break;
        HRESULT hr = VFW_E_NO_ACCEPTABLE_TYPES;
        if (!pmt || MediaTypeMatchesPartial(*candidate, *pmt)) hr = AttemptConnection(receivePin, candidate);
        // The candidate can be freed right away because AttemptConnection copies it into its own
        // CMediaType.
        DeleteMediaType(candidate);
        if (SUCCEEDED(hr)) return hr;
        if (hr != VFW_E_NO_ACCEPTABLE_TYPES) last = hr;
    }
    return last;
}

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const AM_MEDIA_TYPE* mt) {
    HRESULT hr = CheckConnect(receivePin);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    CMediaType type;
    hr = type.Set(*mt);
    if (SUCCEEDED(hr)) {
        hr = CheckMediaType(&type);
        // Success codes such as S_FALSE count as refusal, so the connection proceeds only on
        // exactly S_OK.
        if (hr != S_OK && SUCCEEDED(hr)) hr = VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (hr == S_OK) {
        // The peer is stored and referenced before SetMediaType and the peer's ReceiveConnection,
        // so the hooks and the peer see this pin as connected.
        m_connected = receivePin;
        m_connected->AddRef();
        hr = SetMediaType(&type);
        if (SUCCEEDED(hr)) {
            hr = receivePin->ReceiveConnection(static_cast<IPin*>(this), &type);
            if (SUCCEEDED(hr)) {
                hr = CompleteConnect(receivePin);
                if (SUCCEEDED(hr)) return S_OK;
                // The peer accepted the connection, so it is told to drop it when CompleteConnect
                // on this side fails.
                receivePin->Disconnect();
            }
        }
    }
    // Reached on every failure; ReleaseConnection also works when no peer was stored yet and
    // clears the stored type.
    ReleaseConnection();
    BreakConnect();
    return hr;
}

STDMETHODIMP CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) {
    // Unlike Connect, a null media type is refused here because the type is fixed by the
    // connecting pin.
    if (!connector || !pmt) return E_POINTER;
    CAutoLock lock(m_lock);
    if (m_connected) return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(connector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    CMediaType type;
    hr = type.Set(*pmt);
    if (SUCCEEDED(hr)) {
        hr = CheckMediaType(&type);
        if (hr != S_OK && SUCCEEDED(hr)) hr = VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (hr == S_OK) {
        m_connected = connector;
        m_connected->AddRef();
        hr = SetMediaType(&type);
        if (SUCCEEDED(hr)) hr = CompleteConnect(connector);
        if (SUCCEEDED(hr)) return S_OK;
        // Only the path that stored a peer releases it; refused types skip straight to
        // BreakConnect.
        ReleaseConnection();
    }
    BreakConnect();
    return hr;
}

STDMETHODIMP CBasePin::Disconnect() {
    CAutoLock lock(m_lock);
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    // S_FALSE, not an error, when there is nothing to disconnect; the state check still comes
    // first.
    if (!m_connected) return S_FALSE;
    HRESULT hr = BreakConnect();
    // If BreakConnect fails, the peer and type are kept and the pin stays connected.
    if (FAILED(hr)) return hr;
    ReleaseConnection();
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** pin) {
    if (!pin) return E_POINTER;
    *pin = m_connected;
    if (!m_connected) return VFW_E_NOT_CONNECTED;
    m_connected->AddRef();
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    if (!m_connected) {
        *pmt = AM_MEDIA_TYPE{};
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(pmt, &m_mt);
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* info) {
    if (!info) return E_POINTER;
    info->pFilter = m_filter;
    // The caller receives a filter reference and must release it.
    m_filter->AddRef();
    std::wcsncpy(info->achName, m_name, MAX_PIN_NAME - 1);
    info->achName[MAX_PIN_NAME - 1] = 0;
    info->dir = m_direction;
    return S_OK;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* direction) {
    if (!direction) return E_POINTER;
    *direction = m_direction;
    return S_OK;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* id) {
    if (!id) return E_POINTER;
    // Includes the terminator; a name of two characters takes 3 * sizeof(WCHAR) bytes. The caller
    // frees it with CoTaskMemFree, as FindPin does.
    size_t bytes = (std::wcslen(m_name) + 1) * sizeof(WCHAR);
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*id) return E_OUTOFMEMORY;
    std::memcpy(*id, m_name, bytes);
    return S_OK;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    CMediaType type;
    if (FAILED(type.Set(*pmt))) return E_OUTOFMEMORY;
    // Any answer but S_OK from the hook becomes S_FALSE, so QueryAccept only ever reports accept
    // or refuse once the copy succeeds.
    return CheckMediaType(&type) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
    if (!ppEnum) return E_POINTER;
    auto* e = new (std::nothrow) CEnumMediaTypes(this, 0);
    if (!e) {
        *ppEnum = nullptr;
        return E_OUTOFMEMORY;
    }
    return e->NonDelegatingQueryInterface(IID_IEnumMediaTypes, reinterpret_cast<void**>(ppEnum));
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin**, ULONG*) {
    return E_NOTIMPL;
}

STDMETHODIMP CBasePin::EndOfStream() {
    return S_OK;
}

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    // Stored only for the Segment accessors; the defaults before any segment are start 0, the
    // largest REFERENCE_TIME as stop, and rate 1.0.
    m_segmentStart = start;
    m_segmentStop = stop;
    m_segmentRate = rate;
    return S_OK;
}
