// Input pin with IMemInputPin: the allocator the upstream output pin decides on, the flush
// state and the streaming checks.
#pragma once

#include "base_pin.h"

class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(CBaseFilter* filter, CCritSec* lock, HRESULT* hr, const WCHAR* name);
    ~CBaseInputPin() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMemInputPin. GetAllocator creates one by CreateAllocator when none was notified yet.
    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
    // Streaming thread. Base: CheckStreaming, then VFW_E_SAMPLE_REJECTED_EOS after the end of the
    // stream (MarkEndOfStream) until the next flush or stop; derived pins process the sample after.
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP ReceiveMultiple(IMediaSample** samples, long count, long* processed) override;
    STDMETHODIMP ReceiveCanBlock() override;

    // IPin flush: any thread; set and clear the flushing state that CheckStreaming reports. EndFlush
    // also ends the end-of-stream state.
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    HRESULT BreakConnect() override;
    // Decommits the allocator, so an upstream thread blocked in GetBuffer returns; ends the flushing,
    // runtime-error and end-of-stream states.
    HRESULT Inactive() override;

    // S_OK while samples may be processed; VFW_E_NOT_CONNECTED, VFW_E_WRONG_STATE (stopped),
    // S_FALSE (flushing) or VFW_E_RUNTIME_ERROR otherwise. Streaming thread; no lock.
    HRESULT CheckStreaming() const;
    bool IsFlushing() const { return m_flushing != 0; }
    bool IsReadOnly() const { return m_readOnly; }
    IMemAllocator* Allocator() const { return m_allocator; }
    // Marks a failure that stops streaming until the next flush or stop.
    void SetRuntimeError() { m_runtimeError = 1; }
    // Streaming thread, from a pin's EndOfStream that took the end: samples after it are refused
    // until the next flush or stop.
    void MarkEndOfStream() { InterlockedExchange(&m_endOfStream, 1); }
    bool AtEndOfStream() const { return m_endOfStream != 0; }

protected:
    // The allocator GetAllocator offers: the system's memory allocator; a pin may offer ours
    // (CreateOwnAllocator, memory_allocator.h). Under the pin's lock.
    virtual HRESULT CreateAllocator(IMemAllocator** allocator);
    static HRESULT CreateOwnAllocator(IMemAllocator** allocator);

    IMemAllocator* m_allocator = nullptr;
    bool m_readOnly = false;
    volatile LONG m_flushing = 0;
    volatile LONG m_runtimeError = 0;
    volatile LONG m_endOfStream = 0;
};
