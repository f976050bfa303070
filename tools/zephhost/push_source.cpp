/*
 * Implements the push source: a filter owning one output pin that offers a single audio type built
 * from the given wave format, plus the methods through which the owner's thread fills and sends
 * media samples. Create builds the filter and pin, then hands the pin any owner-supplied
 * allocator. During connection the pin either negotiates through the base class or forces that
 * allocator, and records the buffer size granted. Deliver is GetEmptySample followed by
 * DeliverFilled: take a sample from the pin's allocator, put the data in it, stamp length, times
 * and flags, then pass it downstream.
 */
#include "push_source.h"

#include <cstring>
#include <new>

#include "com_ref.h"

namespace zephhost {

class PushSourcePin final : public CBaseOutputPin {
public:
    PushSourcePin(CBaseFilter* filter, CCritSec* lock, HRESULT* hr, const WAVEFORMATEX* format,
                  long bufferBytes, long bufferCount)
        : CBaseOutputPin(filter, lock, hr, L"Output"), m_bufferBytes(bufferBytes),
          m_bufferCount(bufferCount) {
        // The offered type is built only when the base pin was constructed without error; a
        // failure here reaches Create through hr.
        if (SUCCEEDED(*hr)) *hr = AudioMediaType(format, &m_offered);
    }

    // Application thread, filter lock: only the one offered type, compared in full.
    HRESULT CheckMediaType(const CMediaType* mt) override {
        // The whole media type is compared, format block included, so a proposal differing in any
        // field is refused.
        return m_offered == *mt ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT GetMediaType(int position, CMediaType* mt) override {
        if (position < 0) return E_INVALIDARG;
        // Position 0 is the only type listed.
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        return mt->Set(m_offered);
    }
    // Application thread, filter lock, during the connection.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
        // The pin's own count and size replace whatever the downstream pin proposed; alignment is
        // raised to 1 only when it was below 1.
        request->cBuffers = m_bufferCount;
        request->cbBuffer = m_bufferBytes;
        if (request->cbAlign < 1) request->cbAlign = 1;
        ALLOCATOR_PROPERTIES granted{};
        HRESULT hr = allocator->SetProperties(request, &granted);
        if (FAILED(hr)) return hr;
        // A grant smaller than asked fails the connection; a larger one is accepted and recorded,
        // and that is what BufferBytes reports.
        if (granted.cbBuffer < m_bufferBytes) return E_FAIL;
        m_granted = granted.cbBuffer;
        return S_OK;
    }

    // Application thread, filter lock, during the connection: a given allocator is used as is.
    HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override {
        // Without an allocator of its own, the base class negotiation applies.
        if (!m_own) return CBaseOutputPin::DecideAllocator(pin, allocator);
        // Any reference already in *allocator is dropped before the pin's own allocator takes its
        // place.
        if (*allocator) (*allocator)->Release(); // the one handed in is replaced
        *allocator = nullptr;
        ALLOCATOR_PROPERTIES request{};
        // The request starts zeroed, so DecideBufferSize fills in count, size and an alignment of
        // 1 from the pin's own figures.
        HRESULT hr = DecideBufferSize(m_own.get(), &request);
        // FALSE tells the input pin the samples are not read-only.
        if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(m_own.get(), FALSE);
        if (SUCCEEDED(hr)) {
            // The out pointer gets a reference of its own, besides the one m_own keeps.
            m_own->AddRef();
            *allocator = m_own.get();
        }
        return hr;
    }
    void UseAllocator(IMemAllocator* allocator) { m_own = ComRef<IMemAllocator>::share(allocator); }

    long Granted() const { return m_granted; }

private:
    ComRef<IMemAllocator> m_own;
    CMediaType m_offered;
    long m_bufferBytes;
    long m_bufferCount;
    long m_granted = 0;
};

HRESULT AudioMediaType(const WAVEFORMATEX* format, CMediaType* mt) {
    mt->Clear();
    const ULONG bytes = format->wFormatTag == WAVE_FORMAT_PCM && format->cbSize == 0
                            ? ULONG(sizeof(WAVEFORMATEX))
                            : ULONG(sizeof(WAVEFORMATEX) + format->cbSize);
    BYTE* block = mt->AllocFormatBuffer(bytes);
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(block, format, bytes);
    mt->majortype = MEDIATYPE_Audio;
    GUID subtype = MEDIASUBTYPE_PCM;
    WORD tag = format->wFormatTag;
    // An extensible record with its full 22-byte extension supplies its sub-format; otherwise the
    // tag goes into Data1 of the PCM subtype GUID, so tag 3 (IEEE float) gives the float subtype.
    if (tag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22)
        subtype = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format)->SubFormat;
    else
        subtype.Data1 = tag;
    mt->subtype = subtype;
    mt->formattype = FORMAT_WaveFormatEx;
    mt->bFixedSizeSamples = TRUE;
    mt->bTemporalCompression = FALSE;
    // One sample is one frame of nBlockAlign bytes.
    mt->lSampleSize = format->nBlockAlign;
    return S_OK;
}

PushSourceFilter* PushSourceFilter::Create(const WAVEFORMATEX* format, long bufferBytes, long bufferCount,
                                           IMemAllocator* allocator) {
    HRESULT hr = S_OK;
    auto* filter = HeldFilter(new (std::nothrow) PushSourceFilter(&hr, format, bufferBytes, bufferCount), hr);
    // filter is null when construction failed, so the pin is only touched on success.
    if (filter) filter->m_pin->UseAllocator(allocator);
    return filter;
}

PushSourceFilter::PushSourceFilter(HRESULT* hr, const WAVEFORMATEX* format, long bufferBytes,
                                   long bufferCount)
    : CBaseFilter(nullptr, &m_filterLock, GUID_NULL) {
    // The pin shares the filter's lock.
    m_pin = new (std::nothrow) PushSourcePin(this, &m_filterLock, hr, format, bufferBytes, bufferCount);
    if (!m_pin) *hr = E_OUTOFMEMORY;
}

PushSourceFilter::~PushSourceFilter() {
    delete m_pin;
}

CBasePin* PushSourceFilter::GetPin(int index) {
    return index == 0 ? m_pin : nullptr;
}

IPin* PushSourceFilter::OutputPin() {
    return static_cast<IPin*>(m_pin);
}

bool PushSourceFilter::IsOutputConnected() const {
    return m_pin->IsConnected();
}

long PushSourceFilter::BufferBytes() const {
    return m_pin->Granted();
}

HRESULT PushSourceFilter::Deliver(const void* data, long bytes, bool discontinuity,
                                  const REFERENCE_TIME* start, const REFERENCE_TIME* stop) {
    ComRef<IMediaSample> sample;
    BYTE* buffer = nullptr;
    HRESULT hr = GetEmptySample(sample.out(), &buffer);
    if (FAILED(hr)) return hr;
    // Data larger than the sample holds is refused with E_INVALIDARG and nothing is sent; with
    // zero bytes nothing is copied and data is not read.
    if (bytes > sample->GetSize()) return E_INVALIDARG;
    if (bytes > 0) std::memcpy(buffer, data, size_t(bytes));
    return DeliverFilled(sample.get(), bytes, discontinuity, start, stop);
}

HRESULT PushSourceFilter::GetEmptySample(IMediaSample** sample, BYTE** buffer) {
    *sample = nullptr;
    // Asks the connected allocator for a free sample, with no times and no flags.
    HRESULT hr = m_pin->GetDeliveryBuffer(sample, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    hr = (*sample)->GetPointer(buffer);
    // On failure the sample is released and the out pointer cleared, so the caller holds a
    // reference only on success.
    if (FAILED(hr)) {
        (*sample)->Release();
        *sample = nullptr;
    }
    return hr;
}

HRESULT PushSourceFilter::DeliverFilled(IMediaSample* sample, long bytes, bool discontinuity,
                                        const REFERENCE_TIME* start, const REFERENCE_TIME* stop) {
    // Checked here as well because in the two-step form the caller fills the buffer itself and
    // reports its own length.
    if (bytes < 0 || bytes > sample->GetSize()) return E_INVALIDARG;
    HRESULT hr = sample->SetActualDataLength(bytes);
    if (FAILED(hr)) return hr;
    // A null pointer leaves that time unset on the sample rather than setting it to zero.
    REFERENCE_TIME t0 = start ? *start : 0, t1 = stop ? *stop : 0;
    sample->SetTime(start ? &t0 : nullptr, stop ? &t1 : nullptr);
    sample->SetDiscontinuity(discontinuity ? TRUE : FALSE);
    // Every sample is marked as a sync point.
    sample->SetSyncPoint(TRUE);
    return m_pin->Deliver(sample);
}

HRESULT PushSourceFilter::DeliverEndOfStream() {
    return m_pin->DeliverEndOfStream();
}

HRESULT PushSourceFilter::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop) {
    // The segment rate is always 1.0.
    return m_pin->DeliverNewSegment(start, stop, 1.0);
}

} // namespace zephhost
