// A renderer of ours with one input pin ("Input") that takes 16-bit PCM or 32-bit float audio,
// mono or stereo, plain or WAVE_FORMAT_EXTENSIBLE, and hands every sample to a consumer: the
// host's WAV writer, the tests' capture, the benchmark's counter. End of stream signals the
// consumer, an event and the graph (EC_COMPLETE); a consumer failure stops the stream and is
// reported to the graph as EC_ERRORABORT.
#pragma once

#include <windows.h>
#include <mmreg.h>

#include "platform/dshow/dshow_base.h"

namespace zephhost {

// Called on the streaming thread with no lock of ours held; may block (file writes) but never
// calls back into the graph.
class SampleConsumer {
public:
    virtual ~SampleConsumer() = default;
    // The plain format of what follows (cbSize 0): at the first sample, and again when a sample
    // carries a new media type. A failure refuses the stream.
    virtual HRESULT OnFormat(const WAVEFORMATEX& format) { return S_OK; }
    // `bytes` may be zero or, from a misbehaving upstream, not a whole number of frames.
    virtual HRESULT OnSamples(const BYTE* data, long bytes, IMediaSample* sample) = 0;
    virtual void OnEndOfStream() {}
};

class SinkInputPin;

class SinkFilter : public CBaseFilter, public IAMFilterMiscFlags {
public:
    DECLARE_IUNKNOWN
    // Adds IAMFilterMiscFlags: the graph manager counts the filter as a renderer and waits for
    // its EC_COMPLETE.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

    // `consumer` must outlive the filter. `allocator`, when given (the benchmark's), is the one
    // the input pin offers upstream. Returns the filter with one reference, or null.
    static SinkFilter* Create(SampleConsumer* consumer, IMemAllocator* allocator = nullptr);

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override;
    IPin* InputPin();
    IBaseFilter* Filter() { return static_cast<IBaseFilter*>(this); }

    // The connection's format as plain WAVEFORMATEX; false while unconnected.
    bool ConnectedFormat(WAVEFORMATEX* format);
    // Signalled by end of stream, reset when the filter leaves Stopped.
    HANDLE EndOfStreamEvent() const { return m_endOfStream; }
    // Bytes and samples received since the filter last left Stopped (any thread).
    LONGLONG BytesReceived() const { return m_bytes; }
    LONG SamplesReceived() const { return m_samples; }
    // The first failure a consumer returned, or S_OK.
    HRESULT StreamError() const { return m_error; }

private:
    friend class SinkInputPin;
    explicit SinkFilter(SampleConsumer* consumer, HRESULT* hr);
    ~SinkFilter() override;

    CCritSec m_filterLock;
    SinkInputPin* m_pin = nullptr;
    SampleConsumer* m_consumer;
    HANDLE m_endOfStream = nullptr;
    volatile LONGLONG m_bytes = 0;
    volatile LONG m_samples = 0;
    volatile HRESULT m_error = S_OK;
};

// The plain (cbSize 0) form of an accepted audio type: 16-bit PCM or 32-bit float, 1 or 2
// channels, consistent block align; false for anything else.
bool PlainAudioFormat(const AM_MEDIA_TYPE& mt, WAVEFORMATEX* plain);

} // namespace zephhost
