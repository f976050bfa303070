/*
 * Provides the IEnumPins and IEnumMediaTypes objects handed out by CBaseFilter::EnumPins and
 * CBasePin::EnumMediaTypes. Neither keeps a snapshot: each call reads the live pin table through
 * GetPinCount/GetPin or the pin's preferred types through GetMediaType, indexed by a stored
 * position. Each enumerator holds a reference on its filter (a pin's reference is its filter's)
 * for its whole life. Clone starts a new enumerator at the same position.
 */
#include "enumerators.h"

#include <new>

#include "base_filter.h"
#include "base_pin.h"
#include "media_type.h"

CEnumPins::CEnumPins(CBaseFilter* filter, ULONG position)
    : CUnknown(nullptr), m_filter(filter), m_position(position) {
    // The reference keeps the filter, and with it every pin the table returns, alive while the
    // enumerator exists.
    m_filter->AddRef();
}

CEnumPins::~CEnumPins() {
    m_filter->Release();
}

HRESULT STDMETHODCALLTYPE CEnumPins::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IEnumPins) return GetInterface(static_cast<IEnumPins*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
    if (!pins) return E_POINTER;
    // A fetched count may be omitted only when at most one entry is asked for.
    if (count > 1 && !fetched) return E_INVALIDARG;
    ULONG done = 0;
    const ULONG total = static_cast<ULONG>(m_filter->GetPinCount());
    while (done < count && m_position < total) {
        CBasePin* pin = m_filter->GetPin(static_cast<int>(m_position));
        ++m_position;
        // A null slot still uses up a position, so it is skipped without filling an entry.
        if (!pin) continue;
        pins[done] = pin;
        pin->AddRef();
        ++done;
    }
    if (fetched) *fetched = done;
    // A count of zero returns S_OK with nothing written.
    return done == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG count) {
    const ULONG total = static_cast<ULONG>(m_filter->GetPinCount());
    // Written so that position plus count is never computed and cannot wrap; the first test covers
    // a table that shrank below the position. With 3 pins at position 1, Skip(5) sets the position
    // to 3 and returns S_FALSE.
    if (m_position > total || count > total - m_position) {
        m_position = total;
        return S_FALSE;
    }
    m_position += count;
    return S_OK;
}

STDMETHODIMP CEnumPins::Reset() {
    m_position = 0;
    return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** ppEnum) {
    if (!ppEnum) return E_POINTER;
    auto* copy = new (std::nothrow) CEnumPins(m_filter, m_position);
    if (!copy) {
        *ppEnum = nullptr;
        return E_OUTOFMEMORY;
    }
    return copy->NonDelegatingQueryInterface(IID_IEnumPins, reinterpret_cast<void**>(ppEnum));
}

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, ULONG position)
    : CUnknown(nullptr), m_pin(pin), m_position(position) {
    m_pin->AddRef();
}

CEnumMediaTypes::~CEnumMediaTypes() {
    m_pin->Release();
}

HRESULT STDMETHODCALLTYPE CEnumMediaTypes::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IEnumMediaTypes) return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

ULONG CEnumMediaTypes::TypeCount() {
    ULONG count = 0;
    for (;;) {
        CMediaType mt;
        // Walks the hook from index 0 until it stops answering S_OK, so the count costs one
        // GetMediaType call per type plus one.
        if (m_pin->GetMediaType(static_cast<int>(count), &mt) != S_OK) return count;
        ++count;
    }
}

STDMETHODIMP CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
    if (!types) return E_POINTER;
    if (count > 1 && !fetched) return E_INVALIDARG;
    ULONG done = 0;
    HRESULT failure = S_OK;
    while (done < count) {
        CMediaType mt;
        // Any result but S_OK, VFW_S_NO_MORE_ITEMS or a failure, ends the batch as a short fill.
        if (m_pin->GetMediaType(static_cast<int>(m_position), &mt) != S_OK) break;
        AM_MEDIA_TYPE* copy = CreateMediaType(&mt);
        if (!copy) {
            failure = E_OUTOFMEMORY;
            break;
        }
        types[done++] = copy;
        ++m_position;
    }
    if (FAILED(failure)) {
        // An allocation failure undoes the whole batch: entries already copied are freed, the
        // slots nulled and the position moved back, so the call fills all or nothing.
        for (ULONG i = 0; i < done; ++i) {
            DeleteMediaType(types[i]);
            types[i] = nullptr;
        }
        m_position -= done;
        if (fetched) *fetched = 0;
        return failure;
    }
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Skip(ULONG count) {
    const ULONG total = TypeCount();
    if (m_position > total || count > total - m_position) {
        m_position = total;
        return S_FALSE;
    }
    m_position += count;
    return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Reset() {
    m_position = 0;
    return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** ppEnum) {
    if (!ppEnum) return E_POINTER;
    auto* copy = new (std::nothrow) CEnumMediaTypes(m_pin, m_position);
    if (!copy) {
        *ppEnum = nullptr;
        return E_OUTOFMEMORY;
    }
    return copy->NonDelegatingQueryInterface(IID_IEnumMediaTypes, reinterpret_cast<void**>(ppEnum));
}
