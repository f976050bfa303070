/*
 * Connects an output pin to a peer that takes samples through IMemInputPin, settles which
 * allocator carries the samples, commits it while streaming, and forwards samples and stream
 * events downstream. CheckConnect takes the peer's IMemInputPin, CompleteConnect runs
 * DecideAllocator with it, and BreakConnect decommits and drops both. Samples travel through
 * GetDeliveryBuffer and then Deliver, over m_allocator and m_inputPin. End of stream, flush and
 * new segment go to the connected IPin instead.
 */
#include "output_pin.h"

#include <uuids.h>

#include "base_filter.h"

CBaseOutputPin::CBaseOutputPin(CBaseFilter* filter, CCritSec* lock, HRESULT* hr, const WCHAR* name)
    : CBasePin(filter, lock, hr, name, PINDIR_OUTPUT) {}

CBaseOutputPin::~CBaseOutputPin() {
    if (m_allocator) m_allocator->Release();
    if (m_inputPin) m_inputPin->Release();
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr)) return hr;
    // A repeated connect attempt drops the reference taken by the previous one before asking
    // again.
    if (m_inputPin) m_inputPin->Release();
    m_inputPin = nullptr;
    hr = pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_inputPin));
    if (FAILED(hr)) {
        m_inputPin = nullptr;
        return VFW_E_NO_TRANSPORT;
    }
    return S_OK;
}

HRESULT CBaseOutputPin::BreakConnect() {
    if (m_allocator) {
        // Decommit comes before release, so a thread blocked in GetBuffer on this allocator
        // returns instead of waiting on it.
        m_allocator->Decommit();
        m_allocator->Release();
        m_allocator = nullptr;
    }
    if (m_inputPin) m_inputPin->Release();
    m_inputPin = nullptr;
    return S_OK;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*) {
    if (!m_inputPin) return VFW_E_NO_TRANSPORT;
    return DecideAllocator(m_inputPin, &m_allocator);
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** allocator) {
    return CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                            reinterpret_cast<void**>(allocator));
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
    if (*allocator) (*allocator)->Release();
    *allocator = nullptr;

    ALLOCATOR_PROPERTIES requirements{};
    pin->GetAllocatorRequirements(&requirements); // optional; zeros when not answered
    // A pin that does not answer leaves every field zero, and an alignment of 0 becomes 1 so that
    // SetProperties is never asked for a zero alignment.
    if (requirements.cbAlign < 1) requirements.cbAlign = 1;

    // The downstream pin's own allocator is tried first. Any failure there, in sizing or in
    // NotifyAllocator, falls through to one of our own, and only the second attempt's error is
    // returned.
    HRESULT hr = pin->GetAllocator(allocator);
    if (SUCCEEDED(hr) && *allocator) {
        ALLOCATOR_PROPERTIES request = requirements;
        hr = DecideBufferSize(*allocator, &request);
        // FALSE: the samples are not read-only for the receiver.
        if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(*allocator, FALSE);
        if (SUCCEEDED(hr)) return S_OK;
    }
    if (*allocator) (*allocator)->Release();
    *allocator = nullptr;

    hr = InitAllocator(allocator);
    if (SUCCEEDED(hr)) {
        ALLOCATOR_PROPERTIES request = requirements;
        hr = DecideBufferSize(*allocator, &request);
        if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(*allocator, FALSE);
        if (SUCCEEDED(hr)) return S_OK;
    }
    if (*allocator) (*allocator)->Release();
    *allocator = nullptr;
    return hr;
}

HRESULT CBaseOutputPin::Active() {
    if (!m_allocator) return VFW_E_NO_ALLOCATOR;
    return m_allocator->Commit();
}

HRESULT CBaseOutputPin::Inactive() {
    if (!m_allocator) return VFW_E_NO_ALLOCATOR;
    return m_allocator->Decommit();
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                          DWORD flags) {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    if (!m_allocator) return VFW_E_NO_ALLOCATOR;
    return m_allocator->GetBuffer(sample, start, stop, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
    if (!m_inputPin) return VFW_E_NOT_CONNECTED;
    return m_inputPin->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
    if (!m_connected) return VFW_E_NOT_CONNECTED;
    return m_connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
    if (!m_connected) return VFW_E_NOT_CONNECTED;
    return m_connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
    if (!m_connected) return VFW_E_NOT_CONNECTED;
    return m_connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    if (!m_connected) return VFW_E_NOT_CONNECTED;
    return m_connected->NewSegment(start, stop, rate);
}
