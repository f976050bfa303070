// Transform filter: one input pin, one output pin, a filter lock and a receive lock, and the
// hooks a transform fills. Locks: the filter lock (m_csFilter) guards state and connections and
// is taken by the application thread; the receive lock (m_csReceive) is held by the streaming
// thread for every Receive and EndOfStream and by Stop while it ends streaming. Stop first
// deactivates both pins (decommitting the allocators, so a streaming thread blocked in
// GetDeliveryBuffer returns), then takes the receive lock, then calls StopStreaming.
#pragma once

#include "base_filter.h"
#include "input_pin.h"
#include "output_pin.h"

class CTransformFilter;
class CPosPassThru;

class CTransformInputPin : public CBaseInputPin {
public:
    CTransformInputPin(CTransformFilter* filter, HRESULT* hr, const WCHAR* name);

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    // CheckInputType, then (output connected) CheckTransform against the output's type.
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT SetMediaType(const CMediaType* mt) override;

    // Streaming thread: take the receive lock, check streaming (a sample after the end of the
    // stream is refused, VFW_E_SAMPLE_REJECTED_EOS), then the filter's hook. EndOfStream marks the
    // end before the filter's hook.
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP EndOfStream() override;
    // Application thread. BeginFlush marks flushing, then the filter's BeginFlush (which passes
    // it downstream, unblocking the streaming thread). EndFlush waits for the streaming thread
    // to leave Receive/EndOfStream, then, under the receive lock, calls the filter's
    // FlushStreamState and clears flushing, and then calls the filter's EndFlush.
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

protected:
    CTransformFilter* m_transform;
};

class CTransformOutputPin : public CBaseOutputPin {
public:
    // Construct after the filter's input pin (its seeking pass-through keeps that pin).
    CTransformOutputPin(CTransformFilter* filter, HRESULT* hr, const WCHAR* name);
    ~CTransformOutputPin() override;

    // Adds IMediaSeeking, passed through to the pin upstream of the input.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // E_UNEXPECTED while the input is not connected.
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT CheckMediaType(const CMediaType* mt) override; // CheckTransform(input type, mt)
    HRESULT SetMediaType(const CMediaType* mt) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override; // the filter's GetMediaType
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

protected:
    CTransformFilter* m_transform;
    CPosPassThru* m_position = nullptr;
};

class CTransformFilter : public CBaseFilter {
public:
    CTransformFilter(IUnknown* outer, REFCLSID clsid);
    ~CTransformFilter() override;

    int GetPinCount() override { return 2; }
    // Creates both pins on first use (CTransformInputPin "Input", CTransformOutputPin
    // "Output"); a pin whose construction reports a failure is deleted. 0 input, 1 output.
    CBasePin* GetPin(int index) override;

    // Stop: see the file comment. Pause from Stopped: StartStreaming (under the receive lock)
    // when both pins are connected; with the input unconnected, end of stream is passed on once.
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;

    // ---- connection hooks: application thread, filter lock held; may allocate; never block.
    // S_OK when the input pin accepts `mt` (the output pin may be connected or not).
    virtual HRESULT CheckInputType(const CMediaType* mt) = 0;
    // S_OK when output type `out` fits input type `in`.
    virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) = 0;
    // Output type `position`: S_OK, VFW_S_NO_MORE_ITEMS, E_INVALIDARG (negative), E_UNEXPECTED.
    virtual HRESULT GetMediaType(int position, CMediaType* mt) = 0;
    // Sizes the output allocator; see CBaseOutputPin::DecideBufferSize.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
    // The pin's connection type was just stored.
    virtual HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) { return S_OK; }
    virtual HRESULT CheckConnect(PIN_DIRECTION direction, IPin* pin) { return S_OK; }
    virtual HRESULT BreakConnect(PIN_DIRECTION direction) { return S_OK; }
    virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receivePin) { return S_OK; }

    // ---- streaming hooks
    // Application thread, filter lock and receive lock held; the only place besides
    // construction that may allocate stream resources. A failure keeps the filter stopped and
    // is followed by StopStreaming, which frees what was obtained.
    virtual HRESULT StartStreaming() { return S_OK; }
    // Application thread, filter lock and receive lock held, pins already inactive; frees
    // what StartStreaming allocated.
    virtual HRESULT StopStreaming() { return S_OK; }
    // Streaming thread, receive lock held; must not allocate; may block only in
    // GetDeliveryBuffer and Deliver. Base: one output sample per input sample through Transform.
    virtual HRESULT Receive(IMediaSample* sample);
    // Streaming thread, receive lock held. Base: E_UNEXPECTED.
    virtual HRESULT Transform(IMediaSample* in, IMediaSample* out) { return E_UNEXPECTED; }
    // Streaming thread, receive lock held, after CheckStreaming. Base: passes it downstream.
    virtual HRESULT EndOfStream();
    // Application thread (the one flushing upstream), no lock of ours held by the caller;
    // must not allocate; never blocks. Base: pass the call downstream.
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);
    // Application thread inside the input pin's EndFlush, filter lock and receive lock held, the
    // streaming thread outside Receive and EndOfStream; before the pin takes samples again.
    // Whatever the stream carried before the flush is to be forgotten here or before the next
    // sample. Must not allocate or block. Base: nothing.
    virtual void FlushStreamState() {}

    // Copies times, media times, sync point, preroll and discontinuity of `in` onto `out`.
    static HRESULT CopySampleProperties(IMediaSample* in, IMediaSample* out);

    CTransformInputPin* InputPin() const { return m_pInput; }
    CTransformOutputPin* OutputPin() const { return m_pOutput; }

    CCritSec m_csFilter;
    CCritSec m_csReceive;

protected:
    CTransformInputPin* m_pInput = nullptr;
    CTransformOutputPin* m_pOutput = nullptr;
    bool m_bEOSDelivered = false;
};
