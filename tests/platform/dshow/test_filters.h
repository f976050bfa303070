// Test filters built on our DirectShow base layer: a push source driven by the test thread, a
// capturing renderer, and a copying transform. Shared by the base-layer and the effect-filter
// tests.
#pragma once

#include <dshow.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dshow/dshow_base.h"
#include "platform/dshow/pin_lookup.h"

namespace testkit {

// A 16-byte PCM or float WAVEFORMATEX audio type (cbFormat = sizeof(WAVEFORMATEX), cbSize 0).
CMediaType AudioType(WORD tag, WORD channels, DWORD rateHz, WORD bits);

// 32-bit float or 16-bit PCM in a WAVE_FORMAT_EXTENSIBLE block: the subtype, the container's
// bits, the valid bits, channels, mask; cbSize and the block size as a decoder would send them
// unless a case breaks them.
CMediaType ExtensibleType(const GUID& sub, WORD bits, WORD validBits, WORD channels, DWORD mask,
                          DWORD rate = 44100, WORD cbSize = 22,
                          ULONG blockBytes = sizeof(WAVEFORMATEXTENSIBLE));

struct PushOptions {
    bool hasTime = false;
    REFERENCE_TIME start = 0, stop = 0;
    bool hasMediaTime = false;
    LONGLONG mediaStart = 0, mediaStop = 0;
    bool discontinuity = false;
    bool syncPoint = false;
    const AM_MEDIA_TYPE* mediaType = nullptr; // attached to the sample when set
};

class SourceFilter;

class SourcePin final : public CBaseOutputPin {
public:
    SourcePin(SourceFilter* filter, HRESULT* hr);
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    ~SourcePin() override;
    // Samples of `privateBytes` from an allocator of the source's own (not the notified one).
    IMemAllocator* privateAllocator = nullptr;
    ALLOCATOR_PROPERTIES granted{};

private:
    SourceFilter* m_source;
    CUnknown* m_seeking = nullptr;
};

// Offers one media type; its allocator gets `bufferBytes` x `bufferCount`. Push delivers from
// the calling thread. Answers IMediaSeeking on its pin with a fixed duration; a seek moves
// nothing and is only counted. Reports `clsid` as its class when given.
class SourceFilter final : public CBaseFilter {
public:
    static SourceFilter* Create(const CMediaType& type, long bufferBytes = 8192, long bufferCount = 2,
                                const CLSID* clsid = nullptr); // ref 1
    // With `stopWaitsForSeek`, Stop returns only once a seek has reached the pin (at most 10 s),
    // as a parser whose streaming thread missed the stop's wake-up does.
    STDMETHODIMP Stop() override;
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? m_pin : nullptr; }

    // Splits nothing: the whole block goes into one sample (bytes <= bufferBytes).
    HRESULT Push(const void* data, long bytes, const PushOptions& options = {});
    HRESULT PushEndOfStream() { return m_pin->DeliverEndOfStream(); }
    SourcePin* Pin() { return m_pin; }

    CMediaType type;
    long bufferBytes;
    long bufferCount;
    long privateBytes = 0;            // > 0: Push takes samples of this size from a private allocator
    const BYTE* lastPushed = nullptr; // the buffer of the last sample Push delivered (still the allocator's)
    LONGLONG durationRefTime = 10000000; // reported through IMediaSeeking
    bool stopWaitsForSeek = false;
    volatile LONG seeks = 0;
    DWORD lastSeekFlags[2] = {};  // current, stop
    HANDLE seekedEvent = nullptr; // set by every seek

private:
    SourceFilter(const CMediaType& t, long bytes, long count, const CLSID& clsid);
    ~SourceFilter() override;
    CCritSec m_cs;
    SourcePin* m_pin = nullptr;
};

struct ReceivedSample {
    long bytes = 0;
    size_t offset = 0; // into SinkFilter::data
    HRESULT timeResult = E_FAIL;
    REFERENCE_TIME start = 0, stop = 0;
    bool hasMediaTime = false;
    bool discontinuity = false;
    bool syncPoint = false;
    bool hasMediaType = false;
    WAVEFORMATEX attachedFormat{};
};

class SinkFilter;

class SinkPin final : public CBaseInputPin {
public:
    SinkPin(SinkFilter* filter, HRESULT* hr);
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    HRESULT Inactive() override;

private:
    SinkFilter* m_sink;
};

// Captures everything it receives into storage reserved up front (its Receive does not
// allocate). Reports EC_COMPLETE at end of stream while running, as a renderer does.
class SinkFilter final : public CBaseFilter, public IAMFilterMiscFlags {
public:
    static SinkFilter* Create(size_t capacityBytes = 1 << 22); // ref 1
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? m_pin : nullptr; }
    SinkPin* Pin() { return m_pin; }

    // Accept rule (null: any audio type) and types offered by EnumMediaTypes.
    std::function<bool(const AM_MEDIA_TYPE&)> accept;
    std::vector<CMediaType> offered;
    ALLOCATOR_PROPERTIES requirements{};         // answered by GetAllocatorRequirements when cbBuffer > 0
    std::function<void(size_t index)> onReceive; // streaming thread, after recording
    std::function<void()> onEndOfStream;         // streaming thread, before recording
    bool holdSamples = false;                    // keep every received sample referenced (blocks upstream)
    bool refuseAllocator = false;                // GetAllocator fails: upstream must bring its own
    HRESULT receiveResult = S_OK;                // what Receive returns
    int queryAcceptCalls = 0;

    // Recorded stream (read by the test after streaming ended).
    std::vector<ReceivedSample> samples;
    std::vector<BYTE> data;
    int endOfStreamCount = 0;
    int beginFlushCount = 0;
    int endFlushCount = 0;
    int newSegmentCount = 0;
    REFERENCE_TIME segmentStart = 0, segmentStop = 0;
    HANDLE receivedEvent; // set on every Receive
    HANDLE endOfStreamEvent;
    std::vector<IMediaSample*> held;

    void Clear();
    void ReleaseHeld();
    // The received bytes as 16-bit or float values.
    std::vector<short> Int16Data() const;
    std::vector<float> FloatData() const;

private:
    explicit SinkFilter(size_t capacityBytes);
    ~SinkFilter() override;
    friend class SinkPin;
    CCritSec m_cs;
    SinkPin* m_pin = nullptr;
};

// Copies each input sample into one output sample; accepts any audio type and offers the input
// type; asks for `bufferBytes` x `bufferCount` from the output allocator.
class CopyTransform final : public CTransformFilter {
public:
    static CopyTransform* Create(long bufferBytes = 8192, long bufferCount = 1); // ref 1
    // Class-factory creation function: the inner unknown with reference count 0.
    static IUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);
    HRESULT CheckInputType(const CMediaType* mt) override;
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT StartStreaming() override;
    HRESULT StopStreaming() override;
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

    long bufferBytes;
    long bufferCount;
    int startCount = 0;
    int stopCount = 0;

private:
    CopyTransform(IUnknown* outer, long bytes, long count);
};

// A COM filter graph with the sync source removed; filters are added by name.
class Graph {
public:
    Graph();
    ~Graph();
    IGraphBuilder* builder = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    HRESULT Add(IBaseFilter* filter, const wchar_t* name);
    // ConnectDirect of `from`'s output pin (by index among its pins) to `to`'s first input pin.
    HRESULT Connect(IBaseFilter* from, IBaseFilter* to, const AM_MEDIA_TYPE* mt = nullptr);
    HRESULT RemoveSyncSource();
    // Takes each of `filters` out of the graph, then expects each one's last reference to go
    // with its release (the test's own, from its creation).
    void RemoveAndRelease(std::initializer_list<IBaseFilter*> filters);
};

// A REG_SZ value, or L"<absent>".
std::wstring ReadRegistryString(HKEY root, const std::wstring& path, const wchar_t* value);
// Whether the system's filter mapper lists `clsid` among the audio filters, in one of a few passes
// (programs beside this one may register filters of the category meanwhile).
bool MapperFinds(REFCLSID clsid);

} // namespace testkit
