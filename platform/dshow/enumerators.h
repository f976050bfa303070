// Pin and media-type enumerators. Next fills up to `count` entries and returns S_FALSE when it
// fills fewer; Skip returns S_FALSE when it runs past the end (and stops there); Clone copies
// the position. A null array is E_POINTER; a count above 1 without a fetched pointer is
// E_INVALIDARG.
#pragma once

#include <windows.h>
#include <strmif.h>

#include "unknown.h"

class CBaseFilter;
class CBasePin;

class CEnumPins final : public CUnknown, public IEnumPins {
public:
    CEnumPins(CBaseFilter* filter, ULONG position);
    ~CEnumPins() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumPins** ppEnum) override;

private:
    CBaseFilter* m_filter; // holds a reference
    ULONG m_position;
};

class CEnumMediaTypes final : public CUnknown, public IEnumMediaTypes {
public:
    CEnumMediaTypes(CBasePin* pin, ULONG position);
    ~CEnumMediaTypes() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Each entry is a task-allocated AM_MEDIA_TYPE (DeleteMediaType frees it).
    STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumMediaTypes** ppEnum) override;

private:
    ULONG TypeCount();
    CBasePin* m_pin; // holds a reference (its filter's)
    ULONG m_position;
};
