// Output pin that decides the allocator (the downstream pin's first, the system memory
// allocator as fallback, sized by DecideBufferSize), delivers samples, end of stream, flush and
// new segment, and commits the allocator while the filter is active.
#pragma once

#include "base_pin.h"

class CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(CBaseFilter* filter, CCritSec* lock, HRESULT* hr, const WCHAR* name);
    ~CBaseOutputPin() override;

    // Requires IMemInputPin on the peer (VFW_E_NO_TRANSPORT otherwise).
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    // Decides the allocator; a failure breaks the connection.
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT Active() override;   // commits the allocator
    HRESULT Inactive() override; // decommits it: a thread blocked in GetDeliveryBuffer returns

    // Output pins receive no stream events.
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
    STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }

    // Sizes `allocator` through SetProperties from `request` (the downstream pin's
    // requirements, alignment at least 1). Application thread, under the filter lock, during
    // the connection; may allocate; never blocks.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
    virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);
    virtual HRESULT InitAllocator(IMemAllocator** allocator);

    // Streaming thread; no lock; blocks in the allocator until a sample is free or the allocator
    // is decommitted (VFW_E_NOT_COMMITTED). Times may be null.
    HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                              DWORD flags);
    // Streaming thread; the downstream pin's Receive result (S_FALSE: send no more).
    HRESULT Deliver(IMediaSample* sample);
    HRESULT DeliverEndOfStream();
    // Flush and new segment: the thread that calls them on our input side.
    HRESULT DeliverBeginFlush();
    HRESULT DeliverEndFlush();
    HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    IMemAllocator* Allocator() const { return m_allocator; }
    IMemInputPin* PeerInputPin() const { return m_inputPin; }

protected:
    IMemAllocator* m_allocator = nullptr;
    IMemInputPin* m_inputPin = nullptr;
};
