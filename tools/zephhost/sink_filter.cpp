/*
 * Implements the sink end of the graph: a filter with one input pin that accepts only mono or
 * stereo 16-bit PCM or 32-bit float audio and hands the bytes of each received sample to a
 * SampleConsumer. PlainAudioFormat both checks a media type and reduces it to a plain
 * WAVEFORMATEX; it runs at connection, on mid-stream type changes and behind ConnectedFormat. On
 * the streaming thread the consumer gets OnFormat before the first data after each activation or
 * type change, then OnSamples per sample, then OnEndOfStream. The first failure is kept in the
 * filter's m_error, reported once as EC_ERRORABORT, and every later sample is refused.
 */
#include "sink_filter.h"

#include <new>

#include "com_ref.h"

namespace zephhost {

bool PlainAudioFormat(const AM_MEDIA_TYPE& mt, WAVEFORMATEX* plain) {
    if (mt.majortype != MEDIATYPE_Audio) return false;
    const WAVEFORMATEX* wf = WaveFormatOf(mt);
    if (!wf) return false;
    WORD tag = wf->wFormatTag;
    if (tag == WAVE_FORMAT_EXTENSIBLE) {
        // The block must hold the whole extensible record and its 22-byte extension before
        // SubFormat is read.
        if (mt.cbFormat < sizeof(WAVEFORMATEXTENSIBLE) || wf->cbSize < 22) return false;
        const GUID& sub = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(wf)->SubFormat;
        // Both GUIDs are compared with Data1 zeroed, so any tag-based wave subtype passes, and its
        // Data1 must fit a 16-bit tag; the float sub-format yields tag 3.
        GUID tail = sub;
        tail.Data1 = 0;
        GUID pcmTail = MEDIASUBTYPE_PCM;
        pcmTail.Data1 = 0;
        if (tail != pcmTail || sub.Data1 > 0xFFFF) return false;
        tag = WORD(sub.Data1);
    }
    const bool pcm16 = tag == WAVE_FORMAT_PCM && wf->wBitsPerSample == 16;
    const bool float32 = tag == WAVE_FORMAT_IEEE_FLOAT && wf->wBitsPerSample == 32;
    if (!pcm16 && !float32) return false;
    if (wf->nChannels < 1 || wf->nChannels > 2 || wf->nSamplesPerSec == 0) return false;
    // Frames must carry no padding: stereo 16-bit needs a block align of exactly 4.
    if (wf->nBlockAlign != wf->nChannels * wf->wBitsPerSample / 8) return false;
    *plain = WAVEFORMATEX{};
    plain->wFormatTag = tag;
    plain->nChannels = wf->nChannels;
    plain->nSamplesPerSec = wf->nSamplesPerSec;
    plain->wBitsPerSample = wf->wBitsPerSample;
    plain->nBlockAlign = wf->nBlockAlign;
    plain->nAvgBytesPerSec = wf->nSamplesPerSec * wf->nBlockAlign;
    return true;
}

class SinkInputPin final : public CBaseInputPin {
public:
    SinkInputPin(SinkFilter* filter, CCritSec* lock, HRESULT* hr)
        : CBaseInputPin(filter, lock, hr, L"Input"), m_sink(filter) {}

    // Application thread, filter lock.
    HRESULT CheckMediaType(const CMediaType* mt) override {
        WAVEFORMATEX plain;
        return PlainAudioFormat(*mt, &plain) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT SetMediaType(const CMediaType* mt) override {
        HRESULT hr = CBaseInputPin::SetMediaType(mt);
        // m_format changes only when the base pin took the type; the format is sent to the
        // consumer again on the next Receive either way.
        if (SUCCEEDED(hr)) PlainAudioFormat(*mt, &m_format);
        m_formatSent = false;
        return hr;
    }
    HRESULT Active() override {
        // Counters, the stored error, the format flag and the manual-reset end-of-stream event all
        // start over with each activation.
        m_sink->m_bytes = 0;
        m_sink->m_samples = 0;
        m_sink->m_error = S_OK;
        m_formatSent = false;
        ResetEvent(m_sink->m_endOfStream);
        return CBaseInputPin::Active();
    }

    // Streaming thread, no lock.
    STDMETHODIMP Receive(IMediaSample* sample) override {
        HRESULT hr = CBaseInputPin::Receive(sample);
        // The base check covers state and flushing; any result other than S_OK, including S_FALSE,
        // is passed back unchanged.
        if (hr != S_OK) return hr;
        // After the first failure every further sample gets S_FALSE without reaching the consumer,
        // telling upstream to send no more.
        if (FAILED(m_sink->m_error)) return S_FALSE;
        AM_MEDIA_TYPE* changed = nullptr;
        // A sample carrying a new media type is checked again; that type is freed with
        // DeleteMediaType before any return.
        if (sample->GetMediaType(&changed) == S_OK && changed) {
            WAVEFORMATEX plain;
            const bool accepted = PlainAudioFormat(*changed, &plain);
            DeleteMediaType(changed);
            if (!accepted) return fail(VFW_E_TYPE_NOT_ACCEPTED);
            m_format = plain;
            m_formatSent = false;
        }
        // The consumer sees the format before any data in it.
        if (!m_formatSent) {
            hr = m_sink->m_consumer->OnFormat(m_format);
            if (FAILED(hr)) return fail(hr);
            m_formatSent = true;
        }
        BYTE* data = nullptr;
        hr = sample->GetPointer(&data);
        if (FAILED(hr)) return fail(hr);
        const long bytes = sample->GetActualDataLength();
        hr = m_sink->m_consumer->OnSamples(data, bytes, sample);
        if (FAILED(hr)) return fail(hr);
        // Counted only after the consumer took the data.
        InterlockedExchangeAdd64(&m_sink->m_bytes, bytes);
        InterlockedIncrement(&m_sink->m_samples);
        return S_OK;
    }

    // Streaming thread (upstream's), no lock.
    STDMETHODIMP EndOfStream() override {
        // End of stream while flushing or stopped is ignored; otherwise the consumer finishes
        // first, then the event is set and EC_COMPLETE is sent.
        if (IsFlushing() || IsStopped()) return S_OK;
        m_sink->m_consumer->OnEndOfStream();
        SetEvent(m_sink->m_endOfStream);
        m_sink->NotifyEvent(EC_COMPLETE, S_OK, 0);
        return S_OK;
    }

    // Any thread: the given allocator, else the base pin's (the system's).
    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override {
        // Without an offered allocator, the base pin's own applies.
        if (!m_offered) return CBaseInputPin::GetAllocator(allocator);
        if (!allocator) return E_POINTER;
        // The caller receives a reference of its own.
        m_offered->AddRef();
        *allocator = m_offered.get();
        return S_OK;
    }
    void Offer(IMemAllocator* allocator) { m_offered = ComRef<IMemAllocator>::share(allocator); }

    const WAVEFORMATEX& Format() const { return m_format; }

private:
    // Only the first failure is stored and notified, so EC_ERRORABORT goes out at most once until
    // Active clears the error.
    HRESULT fail(HRESULT hr) {
        if (SUCCEEDED(m_sink->m_error)) {
            m_sink->m_error = hr;
            m_sink->NotifyEvent(EC_ERRORABORT, hr, 0);
        }
        return hr;
    }

    SinkFilter* m_sink;
    ComRef<IMemAllocator> m_offered;
    WAVEFORMATEX m_format{};
    bool m_formatSent = false;
};

SinkFilter* SinkFilter::Create(SampleConsumer* consumer, IMemAllocator* allocator) {
    HRESULT hr = S_OK;
    auto* filter = HeldFilter(new (std::nothrow) SinkFilter(consumer, &hr), hr);
    if (filter) filter->m_pin->Offer(allocator);
    return filter;
}

SinkFilter::SinkFilter(SampleConsumer* consumer, HRESULT* hr)
    : CBaseFilter(nullptr, &m_filterLock, GUID_NULL), m_consumer(consumer) {
    // Manual-reset and unsignalled at first, so after end of stream it stays set until the next
    // activation resets it.
    m_endOfStream = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A failed event creation is reported through hr.
    if (!m_endOfStream) *hr = HRESULT_FROM_WIN32(GetLastError());
    m_pin = new (std::nothrow) SinkInputPin(this, &m_filterLock, hr);
    if (!m_pin) *hr = E_OUTOFMEMORY;
}

SinkFilter::~SinkFilter() {
    delete m_pin;
    if (m_endOfStream) CloseHandle(m_endOfStream);
}

HRESULT STDMETHODCALLTYPE SinkFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // IAMFilterMiscFlags is answered here in addition to what the base filter answers.
    if (riid == IID_IAMFilterMiscFlags) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* SinkFilter::GetPin(int index) {
    return index == 0 ? m_pin : nullptr;
}

IPin* SinkFilter::InputPin() {
    return static_cast<IPin*>(m_pin);
}

bool SinkFilter::ConnectedFormat(WAVEFORMATEX* format) {
    // Taken under the filter lock, the same lock SetMediaType runs under, so connection state and
    // format are read together.
    CAutoLock lock(&m_filterLock);
    if (!m_pin->IsConnected()) return false;
    *format = m_pin->Format();
    return true;
}

} // namespace zephhost
