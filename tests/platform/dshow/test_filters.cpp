/*
 * Builds small DirectShow filters for tests and a graph wrapper to host them. A test creates
 * SourceFilter, CopyTransform and SinkFilter with reference count 1, adds them to a Graph,
 * connects them and runs the graph. It then calls SourceFilter::Push on its own thread, so each
 * sample travels through the pins into SinkPin::Receive. Receive records it into storage that
 * SinkFilter reserved up front, guarded by the sink's critical section. Events and counters let
 * the test wait for and check receipt, end of stream, flushes, segments and seeks. Helpers build
 * audio media types, read registry strings and query the system filter mapper.
 */
#include "test_filters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace testkit {

namespace {
// Every test program that uses the kit runs with COM initialised on its main thread.
class ComEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    void TearDown() override { CoUninitialize(); }
};
::testing::Environment* const g_comEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// Default class ids reported by the three filters; SourceFilter::Create can override its own.
const CLSID kSourceClsid = {0x5a1b0001, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
const CLSID kSinkClsid = {0x5a1b0002, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
const CLSID kTransformClsid = {0x5a1b0003, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};

// IMediaSeeking of the test source: a fixed duration in media time; the rest not implemented.
class SourceSeeking final : public CUnknown, public IMediaSeeking {
public:
    SourceSeeking(IUnknown* owner, SourceFilter* source) : CUnknown(owner), m_source(source) {}
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        // Only IMediaSeeking is answered here; every other interface goes to CUnknown.
        if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    // Reports only duration support; most other position calls return E_NOTIMPL.
    STDMETHODIMP GetCapabilities(DWORD* c) override {
        *c = AM_SEEKING_CanGetDuration;
        return S_OK;
    }
    STDMETHODIMP CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP IsFormatSupported(const GUID* f) override {
        return *f == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
    }
    STDMETHODIMP QueryPreferredFormat(GUID* f) override {
        *f = TIME_FORMAT_MEDIA_TIME;
        return S_OK;
    }
    STDMETHODIMP GetTimeFormat(GUID* f) override {
        *f = TIME_FORMAT_MEDIA_TIME;
        return S_OK;
    }
    STDMETHODIMP IsUsingTimeFormat(const GUID* f) override {
        return *f == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
    }
    STDMETHODIMP SetTimeFormat(const GUID* f) override {
        // Only media time can be set; any other format is refused with E_INVALIDARG rather than
        // S_FALSE.
        return *f == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
    }
    STDMETHODIMP GetDuration(LONGLONG* d) override {
        *d = m_source->durationRefTime;
        return S_OK;
    }
    STDMETHODIMP GetStopPosition(LONGLONG* s) override {
        *s = m_source->durationRefTime;
        return S_OK;
    }
    STDMETHODIMP GetCurrentPosition(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override {
        return E_NOTIMPL;
    }
    // Position values are ignored; the flags, the counter and the auto-reset seekedEvent are what
    // SourceFilter::Stop and the tests observe.
    STDMETHODIMP SetPositions(LONGLONG*, DWORD currentFlags, LONGLONG*, DWORD stopFlags) override {
        m_source->lastSeekFlags[0] = currentFlags;
        m_source->lastSeekFlags[1] = stopFlags;
        InterlockedIncrement(&m_source->seeks);
        SetEvent(m_source->seekedEvent);
        return S_OK;
    }
    STDMETHODIMP GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetRate(double) override { return E_NOTIMPL; }
    // A fixed rate of 1.0 is reported, while SetRate is not implemented.
    STDMETHODIMP GetRate(double* r) override {
        *r = 1.0;
        return S_OK;
    }
    STDMETHODIMP GetPreroll(LONGLONG*) override { return E_NOTIMPL; }

private:
    SourceFilter* m_source;
};
} // namespace

// For example, 2 channels of 16 bits at 44100 Hz give a block align and sample size of 4 and
// 176400 bytes per second.
CMediaType AudioType(WORD tag, WORD channels, DWORD rateHz, WORD bits) {
    CMediaType mt;
    mt.majortype = MEDIATYPE_Audio;
    // Any tag other than IEEE float is labelled PCM.
    mt.subtype = tag == WAVE_FORMAT_IEEE_FLOAT ? MEDIASUBTYPE_IEEE_FLOAT : MEDIASUBTYPE_PCM;
    mt.formattype = FORMAT_WaveFormatEx;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = channels * bits / 8;
    auto* wf = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    wf->wFormatTag = tag;
    wf->nChannels = channels;
    wf->nSamplesPerSec = rateHz;
    wf->wBitsPerSample = bits;
    wf->nBlockAlign = static_cast<WORD>(channels * bits / 8);
    wf->nAvgBytesPerSec = rateHz * wf->nBlockAlign;
    wf->cbSize = 0;
    return mt;
}

CMediaType ExtensibleType(const GUID& sub, WORD bits, WORD validBits, WORD channels, DWORD mask, DWORD rate,
                          WORD cbSize, ULONG blockBytes) {
    CMediaType mt;
    mt.majortype = MEDIATYPE_Audio;
    mt.subtype = sub;
    mt.formattype = FORMAT_WaveFormatEx;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = channels * bits / 8;
    // The buffer is at least a full WAVEFORMATEXTENSIBLE so the writes below stay in bounds, while
    // cbFormat reports blockBytes. A smaller blockBytes thus describes a truncated block without
    // writing past the allocation.
    BYTE* block = mt.AllocFormatBuffer(std::max<ULONG>(blockBytes, sizeof(WAVEFORMATEXTENSIBLE)));
    mt.cbFormat = blockBytes;
    auto* ext = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(block);
    ext->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    ext->Format.nChannels = channels;
    ext->Format.nSamplesPerSec = rate;
    ext->Format.wBitsPerSample = bits;
    ext->Format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    ext->Format.nAvgBytesPerSec = rate * ext->Format.nBlockAlign;
    ext->Format.cbSize = cbSize;
    ext->Samples.wValidBitsPerSample = validBits;
    ext->dwChannelMask = mask;
    ext->SubFormat = sub;
    return mt;
}

// ---- source ---------------------------------------------------------------------------------

SourcePin::SourcePin(SourceFilter* filter, HRESULT* hr)
    : CBaseOutputPin(filter, filter->FilterLock(), hr, L"Out"), m_source(filter) {}

SourcePin::~SourcePin() {
    // The seeking object is created lazily and lives until the pin is destroyed.
    delete m_seeking;
}

HRESULT STDMETHODCALLTYPE SourcePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IMediaSeeking) {
        // Created on first request with the pin's owner as outer unknown, so its reference
        // counting goes through that owner.
        if (!m_seeking) m_seeking = new SourceSeeking(GetOwner(), m_source);
        return m_seeking->NonDelegatingQueryInterface(riid, ppv);
    }
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT SourcePin::CheckMediaType(const CMediaType* mt) {
    // Only the exact type the source was built with is accepted.
    return m_source->type == *mt ? S_OK : S_FALSE;
}

HRESULT SourcePin::GetMediaType(int position, CMediaType* mt) {
    if (position < 0) return E_INVALIDARG;
    // Exactly one type is offered, at position 0.
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    return mt->Set(m_source->type);
}

HRESULT SourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    request->cbBuffer = m_source->bufferBytes;
    request->cBuffers = m_source->bufferCount;
    // A requested alignment of 0 or less is raised to 1 before the request goes to the allocator.
    if (request->cbAlign < 1) request->cbAlign = 1;
    // What the allocator grants is kept in the public member granted for tests to inspect.
    return allocator->SetProperties(request, &granted);
}

HRESULT SourcePin::Active() {
    HRESULT hr = CBaseOutputPin::Active();
    // The private allocator is set up only when privateBytes is positive, and only after the base
    // class has activated the pin.
    if (FAILED(hr) || m_source->privateBytes <= 0) return hr;
    hr = InitAllocator(&privateAllocator);
    if (FAILED(hr)) return hr;
    // Two buffers of privateBytes each, alignment 1, no prefix; Push then takes samples from here
    // instead of the negotiated allocator.
    ALLOCATOR_PROPERTIES want{2, m_source->privateBytes, 1, 0}, got{};
    hr = privateAllocator->SetProperties(&want, &got);
    if (SUCCEEDED(hr)) hr = privateAllocator->Commit();
    return hr;
}

HRESULT SourcePin::Inactive() {
    // The private allocator is decommitted and released before the base class deactivates the pin.
    if (privateAllocator) {
        privateAllocator->Decommit();
        privateAllocator->Release();
        privateAllocator = nullptr;
    }
    return CBaseOutputPin::Inactive();
}

SourceFilter::SourceFilter(const CMediaType& t, long bytes, long count, const CLSID& clsid)
    : CBaseFilter(nullptr, &m_cs, clsid), type(t), bufferBytes(bytes), bufferCount(count) {
    HRESULT hr = S_OK;
    m_pin = new SourcePin(this, &hr);
    seekedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

SourceFilter::~SourceFilter() {
    delete m_pin;
    CloseHandle(seekedEvent);
}

SourceFilter* SourceFilter::Create(const CMediaType& type, long bufferBytes, long bufferCount,
                                   const CLSID* clsid) {
    auto* f = new SourceFilter(type, bufferBytes, bufferCount, clsid ? *clsid : kSourceClsid);
    // The returned pointer holds the caller's single reference.
    f->NonDelegatingAddRef();
    return f;
}

STDMETHODIMP SourceFilter::Stop() {
    // seekedEvent is auto-reset, so one seek that arrived earlier and was not yet waited on lets
    // Stop pass at once. Without any seek, Stop blocks for up to 10 seconds.
    if (stopWaitsForSeek && !IsStopped()) WaitForSingleObject(seekedEvent, 10000);
    return CBaseFilter::Stop();
}

HRESULT SourceFilter::Push(const void* data, long bytes, const PushOptions& options) {
    IMediaSample* sample = nullptr;
    HRESULT hr = m_pin->privateAllocator ? m_pin->privateAllocator->GetBuffer(&sample, nullptr, nullptr, 0)
                                         : m_pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* dest = nullptr;
    sample->GetPointer(&dest);
    // Oversized blocks are truncated, not split: pushing 10000 bytes into an 8192-byte buffer
    // delivers 8192.
    if (bytes > sample->GetSize()) bytes = sample->GetSize();
    std::memcpy(dest, data, static_cast<size_t>(bytes));
    lastPushed = dest;
    sample->SetActualDataLength(bytes);
    REFERENCE_TIME start = options.start, stop = options.stop;
    // Without hasTime, null pointers are passed, so the sample carries no time.
    sample->SetTime(options.hasTime ? &start : nullptr, options.hasTime ? &stop : nullptr);
    LONGLONG ms = options.mediaStart, me = options.mediaStop;
    sample->SetMediaTime(options.hasMediaTime ? &ms : nullptr, options.hasMediaTime ? &me : nullptr);
    sample->SetDiscontinuity(options.discontinuity);
    sample->SetSyncPoint(options.syncPoint);
    // SetMediaType takes a non-const pointer, hence the cast.
    if (options.mediaType) sample->SetMediaType(const_cast<AM_MEDIA_TYPE*>(options.mediaType));
    hr = m_pin->Deliver(sample);
    // Push's own reference goes after delivery; a sink holding samples keeps its own.
    sample->Release();
    return hr;
}

// ---- sink -----------------------------------------------------------------------------------

SinkPin::SinkPin(SinkFilter* filter, HRESULT* hr)
    : CBaseInputPin(filter, filter->FilterLock(), hr, L"In"), m_sink(filter) {}

HRESULT SinkPin::CheckMediaType(const CMediaType* mt) {
    // A test-supplied accept rule takes precedence; otherwise any audio major type is accepted.
    if (m_sink->accept) return m_sink->accept(*mt) ? S_OK : S_FALSE;
    return mt->majortype == MEDIATYPE_Audio ? S_OK : S_FALSE;
}

HRESULT SinkPin::GetMediaType(int position, CMediaType* mt) {
    if (position < 0) return E_INVALIDARG;
    // Positions past the end of offered end the enumeration.
    if (static_cast<size_t>(position) >= m_sink->offered.size()) return VFW_S_NO_MORE_ITEMS;
    return mt->Set(m_sink->offered[static_cast<size_t>(position)]);
}

STDMETHODIMP SinkPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) {
    if (!props) return E_POINTER;
    // Without a positive cbBuffer in requirements, E_NOTIMPL leaves the choice of buffers to
    // upstream.
    if (m_sink->requirements.cbBuffer <= 0) return E_NOTIMPL;
    *props = m_sink->requirements;
    return S_OK;
}

STDMETHODIMP SinkPin::GetAllocator(IMemAllocator** allocator) {
    if (m_sink->refuseAllocator) {
        if (allocator) *allocator = nullptr;
        // Refusing here makes upstream supply its own allocator during negotiation.
        return VFW_E_NO_ALLOCATOR;
    }
    return CBaseInputPin::GetAllocator(allocator);
}

STDMETHODIMP SinkPin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
    // Every call is counted, including ones with a null type.
    ++m_sink->queryAcceptCalls;
    if (!pmt) return E_POINTER;
    if (m_sink->accept) return m_sink->accept(*pmt) ? S_OK : S_FALSE;
    return pmt->majortype == MEDIATYPE_Audio ? S_OK : S_FALSE;
}

STDMETHODIMP SinkPin::Receive(IMediaSample* sample) {
    HRESULT hr = CBaseInputPin::Receive(sample);
    // Anything other than S_OK from the base class, including S_FALSE, returns before the sample
    // is recorded.
    if (hr != S_OK) return hr;
    {
        CAutoLock lock(&m_sink->m_cs);
        ReceivedSample r;
        r.bytes = sample->GetActualDataLength();
        // The offset is taken before the bytes are appended, so it marks where this sample's data
        // starts.
        r.offset = m_sink->data.size();
        // The GetTime result is kept as is, so a test can tell a full time, a start-only time and
        // no time apart.
        r.timeResult = sample->GetTime(&r.start, &r.stop);
        LONGLONG a, b;
        r.hasMediaTime = sample->GetMediaTime(&a, &b) == S_OK;
        r.discontinuity = sample->IsDiscontinuity() == S_OK;
        r.syncPoint = sample->IsSyncPoint() == S_OK;
        AM_MEDIA_TYPE* attached = nullptr;
        if (sample->GetMediaType(&attached) == S_OK && attached) {
            r.hasMediaType = true;
            // Only the first 16 bytes, up to cbSize, are copied, so attachedFormat's cbSize stays
            // 0.
            if (const WAVEFORMATEX* wf = WaveFormatOf(*attached)) std::memcpy(&r.attachedFormat, wf, 16);
            DeleteMediaType(attached);
        }
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        // Bytes are appended only if they fit in the reserved capacity, so data never reallocates.
        // A sample that does not fit still gets a record, but none of its bytes are stored.
        if (m_sink->data.size() + static_cast<size_t>(r.bytes) <= m_sink->data.capacity())
            m_sink->data.insert(m_sink->data.end(), p, p + r.bytes);
        // Records are likewise capped at the reserved 65536, and held samples at 256.
        if (m_sink->samples.size() < m_sink->samples.capacity()) m_sink->samples.push_back(r);
        if (m_sink->holdSamples && m_sink->held.size() < m_sink->held.capacity()) {
            // The extra reference keeps the buffer out of its allocator until ReleaseHeld, so
            // upstream blocks once all of its buffers are held.
            sample->AddRef();
            m_sink->held.push_back(sample);
        }
    }
    // The callback runs outside the lock with the index of the last stored record.
    if (m_sink->onReceive) m_sink->onReceive(m_sink->samples.size() - 1);
    SetEvent(m_sink->receivedEvent);
    // receiveResult lets a test make upstream see S_FALSE or an error from delivery.
    return m_sink->receiveResult;
}

STDMETHODIMP SinkPin::EndOfStream() {
    // The callback runs before the count rises, so it sees the previous count.
    if (m_sink->onEndOfStream) m_sink->onEndOfStream();
    {
        CAutoLock lock(&m_sink->m_cs);
        ++m_sink->endOfStreamCount;
    }
    // EC_COMPLETE is sent only while running, as a renderer does; the manual-reset event stays set
    // until Clear.
    if (m_sink->State() == State_Running) m_sink->NotifyEvent(EC_COMPLETE, S_OK, 0);
    SetEvent(m_sink->endOfStreamEvent);
    return S_OK;
}

STDMETHODIMP SinkPin::BeginFlush() {
    // The base class updates its flushing state first; then the call is counted under the lock.
    CBaseInputPin::BeginFlush();
    CAutoLock lock(&m_sink->m_cs);
    ++m_sink->beginFlushCount;
    return S_OK;
}

STDMETHODIMP SinkPin::EndFlush() {
    CBaseInputPin::EndFlush();
    CAutoLock lock(&m_sink->m_cs);
    ++m_sink->endFlushCount;
    return S_OK;
}

STDMETHODIMP SinkPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    // The segment bounds are recorded; the rate is left to the base class.
    CBaseInputPin::NewSegment(start, stop, rate);
    CAutoLock lock(&m_sink->m_cs);
    ++m_sink->newSegmentCount;
    m_sink->segmentStart = start;
    m_sink->segmentStop = stop;
    return S_OK;
}

HRESULT SinkPin::Inactive() {
    return CBaseInputPin::Inactive();
}

SinkFilter::SinkFilter(size_t capacityBytes) : CBaseFilter(nullptr, &m_cs, kSinkClsid) {
    HRESULT hr = S_OK;
    // The hr filled in by the pin's constructor is not checked.
    m_pin = new SinkPin(this, &hr);
    // Reserving here is what lets Receive store data without allocating, since its capacity checks
    // go by these reservations.
    data.reserve(capacityBytes);
    samples.reserve(65536);
    held.reserve(256);
    receivedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // endOfStreamEvent is manual-reset and receivedEvent auto-reset, so end of stream stays
    // signalled for every waiter.
    endOfStreamEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

SinkFilter::~SinkFilter() {
    // Held samples are released before the pin goes, returning their buffers to their allocators.
    ReleaseHeld();
    delete m_pin;
    CloseHandle(receivedEvent);
    CloseHandle(endOfStreamEvent);
}

SinkFilter* SinkFilter::Create(size_t capacityBytes) {
    auto* f = new SinkFilter(capacityBytes);
    f->NonDelegatingAddRef();
    return f;
}

HRESULT STDMETHODCALLTYPE SinkFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    // IAMFilterMiscFlags is answered so the graph treats this filter as a renderer.
    if (riid == IID_IAMFilterMiscFlags) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

void SinkFilter::Clear() {
    CAutoLock lock(&m_cs);
    // vector::clear keeps capacity, so the reservations Receive relies on survive; held samples
    // and queryAcceptCalls are not reset here.
    samples.clear();
    data.clear();
    endOfStreamCount = beginFlushCount = endFlushCount = newSegmentCount = 0;
    ResetEvent(endOfStreamEvent);
}

void SinkFilter::ReleaseHeld() {
    std::vector<IMediaSample*> release;
    {
        CAutoLock lock(&m_cs);
        // Swapping under the lock and releasing afterwards means no sample's Release runs while
        // the sink's lock is held.
        release.swap(held);
        // The swapped-in vector has no capacity, so it is reserved again for Receive's capacity
        // check.
        held.reserve(256);
    }
    for (IMediaSample* s : release)
        s->Release();
}

std::vector<short> SinkFilter::Int16Data() const {
    // A trailing odd byte is dropped: 7 bytes give 3 values. memcpy avoids reading the byte buffer
    // through a misaligned pointer.
    std::vector<short> v(data.size() / 2);
    if (!v.empty()) std::memcpy(v.data(), data.data(), v.size() * 2);
    return v;
}

std::vector<float> SinkFilter::FloatData() const {
    // Whole floats only: 10 bytes give 2 values.
    std::vector<float> v(data.size() / 4);
    if (!v.empty()) std::memcpy(v.data(), data.data(), v.size() * 4);
    return v;
}

// ---- transform ------------------------------------------------------------------------------

CopyTransform::CopyTransform(IUnknown* outer, long bytes, long count)
    : CTransformFilter(outer, kTransformClsid), bufferBytes(bytes), bufferCount(count) {}

CopyTransform* CopyTransform::Create(long bufferBytes, long bufferCount) {
    auto* f = new CopyTransform(nullptr, bufferBytes, bufferCount);
    f->NonDelegatingAddRef();
    return f;
}

IUnknown* CopyTransform::CreateInstance(IUnknown* outer, HRESULT* hr) {
    // Class-factory creation uses a fixed 8192 x 1 buffer request and reports E_OUTOFMEMORY
    // instead of throwing.
    auto* f = new (std::nothrow) CopyTransform(outer, 8192, 1);
    if (!f) {
        *hr = E_OUTOFMEMORY;
        return nullptr;
    }
    // The inner unknown is returned with reference count 0, as the class factory expects.
    return f->InnerUnknown();
}

HRESULT CopyTransform::CheckInputType(const CMediaType* mt) {
    return mt->majortype == MEDIATYPE_Audio ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CopyTransform::CheckTransform(const CMediaType* in, const CMediaType* out) {
    // Only an output type identical to the input type passes, so the copy never converts.
    return *in == *out ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CopyTransform::GetMediaType(int position, CMediaType* mt) {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    // The single offered output type is the input pin's current type.
    return mt->Set(m_pInput->CurrentMediaType());
}

HRESULT CopyTransform::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    request->cbBuffer = bufferBytes;
    request->cBuffers = bufferCount;
    ALLOCATOR_PROPERTIES granted{};
    // The granted values are not kept here.
    return allocator->SetProperties(request, &granted);
}

HRESULT CopyTransform::StartStreaming() {
    // Counters let tests check that streaming start and stop are paired with graph state changes.
    ++startCount;
    return S_OK;
}

HRESULT CopyTransform::StopStreaming() {
    ++stopCount;
    return S_OK;
}

HRESULT CopyTransform::Transform(IMediaSample* in, IMediaSample* out) {
    BYTE *src = nullptr, *dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    long bytes = in->GetActualDataLength();
    // The copy is truncated to the output buffer size when the input is longer.
    if (bytes > out->GetSize()) bytes = out->GetSize();
    std::memcpy(dst, src, static_cast<size_t>(bytes));
    return out->SetActualDataLength(bytes);
}

// ---- graph ----------------------------------------------------------------------------------

Graph::Graph() {
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(&builder));
    if (builder) {
        builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        builder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        // Without a sync source, the graph runs with no reference clock.
        RemoveSyncSource();
    }
}

Graph::~Graph() {
    if (control) {
        // The graph is stopped before the interfaces are released.
        control->Stop();
        control->Release();
    }
    if (events) events->Release();
    if (builder) builder->Release();
}

HRESULT Graph::Add(IBaseFilter* filter, const wchar_t* name) {
    return builder->AddFilter(filter, name);
}

HRESULT Graph::Connect(IBaseFilter* from, IBaseFilter* to, const AM_MEDIA_TYPE* mt) {
    IPin* out = FindPinByDirection(from, PINDIR_OUTPUT);
    IPin* in = FindPinByDirection(to, PINDIR_INPUT);
    // E_FAIL when either filter lacks a pin of the needed direction; the found pins are released
    // either way.
    HRESULT hr = out && in ? builder->ConnectDirect(out, in, mt) : E_FAIL;
    if (out) out->Release();
    if (in) in->Release();
    return hr;
}

void Graph::RemoveAndRelease(std::initializer_list<IBaseFilter*> filters) {
    for (IBaseFilter* filter : filters)
        builder->RemoveFilter(filter);
    for (IBaseFilter* filter : filters)
        EXPECT_EQ(filter->Release(), 0u);
}

HRESULT Graph::RemoveSyncSource() {
    IMediaFilter* mf = nullptr;
    HRESULT hr = builder->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&mf));
    if (FAILED(hr)) return hr;
    hr = mf->SetSyncSource(nullptr);
    mf->Release();
    return hr;
}

std::wstring ReadRegistryString(HKEY root, const std::wstring& path, const wchar_t* value) {
    wchar_t buffer[1024] = {};
    // The size passed in is in bytes, not characters.
    DWORD bytes = sizeof(buffer);
    if (RegGetValueW(root, path.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS)
        return L"<absent>";
    return buffer;
}

namespace {

bool OneMapperPassFinds(REFCLSID clsid) {
    IFilterMapper2* mapper = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                reinterpret_cast<void**>(&mapper))))
        return false;
    // Audio major type with GUID_NULL as subtype matches filters with an audio input pin of any
    // subtype.
    GUID types[2] = {MEDIATYPE_Audio, GUID_NULL};
    IEnumMoniker* found = nullptr;
    bool seen = false;
    // The request asks for an exact match at any merit and does not require an output pin.
    if (SUCCEEDED(mapper->EnumMatchingFilters(&found, 0, TRUE, 0, TRUE, 1, types, nullptr, nullptr, FALSE,
                                              FALSE, 0, nullptr, nullptr, nullptr)) &&
        found) {
        IMoniker* moniker = nullptr;
        // The loop ends at the first match or when the enumerator runs out.
        while (!seen && found->Next(1, &moniker, nullptr) == S_OK) {
            IPropertyBag* bag = nullptr;
            if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                                 reinterpret_cast<void**>(&bag)))) {
                VARIANT v;
                VariantInit(&v);
                CLSID c;
                // A moniker matches when its CLSID property is a string that parses to the wanted
                // class id.
                if (SUCCEEDED(bag->Read(L"CLSID", &v, nullptr)) && v.vt == VT_BSTR &&
                    SUCCEEDED(CLSIDFromString(v.bstrVal, &c)) && c == clsid)
                    seen = true;
                VariantClear(&v);
                bag->Release();
            }
            moniker->Release();
        }
        found->Release();
    }
    mapper->Release();
    return seen;
}

} // namespace

bool MapperFinds(REFCLSID clsid) {
    // The mapper walks the category's registry keys by index, so a filter that another program
    // registers or removes meanwhile can shift a present key past one pass; only a miss is
    // uncertain, and a filter that is there shows in one of a few passes.
    for (int pass = 0; pass < 8; ++pass) {
        if (OneMapperPassFinds(clsid)) return true;
        Sleep(25);
    }
    return false;
}

} // namespace testkit
