#include "memory_allocator.h"

#include <malloc.h>
#include <vfwmsgs.h>

#include <new>

#include "media_type.h"

class CMemoryAllocator::Sample final : public IMediaSample {
public:
    Sample(CMemoryAllocator* owner, BYTE* data, long size)
        : m_owner(owner), m_own(data), m_data(data), m_size(size) {}
    ~Sample() { DeleteMediaType(m_type); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMediaSample) {
            *ppv = static_cast<IMediaSample*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) {
            // Back to the allocator with nothing of this use left on it; the reference the
            // sample held on its allocator goes last (it may be the last one).
            DeleteMediaType(m_type);
            m_type = nullptr;
            m_hasStart = m_hasStop = m_hasMediaTime = false;
            m_sync = m_preroll = m_discontinuity = false;
            CMemoryAllocator* owner = m_owner;
            owner->ReleaseBuffer(this);
            owner->Release();
        }
        return ULONG(refs);
    }

    STDMETHODIMP GetPointer(BYTE** buffer) override {
        if (!buffer) return E_POINTER;
        *buffer = m_data;
        return S_OK;
    }
    STDMETHODIMP_(long) GetSize() override { return m_size; }
    STDMETHODIMP GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override {
        if (!start || !stop) return E_POINTER;
        if (!m_hasStart) return VFW_E_SAMPLE_TIME_NOT_SET;
        *start = m_start;
        if (!m_hasStop) {
            *stop = m_start + 1;
            return VFW_S_NO_STOP_TIME;
        }
        *stop = m_stop;
        return S_OK;
    }
    STDMETHODIMP SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override {
        m_hasStart = start != nullptr;
        m_hasStop = start && stop;
        if (start) m_start = *start;
        if (m_hasStop) m_stop = *stop;
        return S_OK;
    }
    STDMETHODIMP IsSyncPoint() override { return m_sync ? S_OK : S_FALSE; }
    STDMETHODIMP SetSyncPoint(BOOL sync) override {
        m_sync = sync != FALSE;
        return S_OK;
    }
    STDMETHODIMP IsPreroll() override { return m_preroll ? S_OK : S_FALSE; }
    STDMETHODIMP SetPreroll(BOOL preroll) override {
        m_preroll = preroll != FALSE;
        return S_OK;
    }
    STDMETHODIMP_(long) GetActualDataLength() override { return m_length; }
    STDMETHODIMP SetActualDataLength(long length) override {
        if (length < 0 || length > m_size) return VFW_E_BUFFER_OVERFLOW;
        m_length = length;
        return S_OK;
    }
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** type) override {
        if (!type) return E_POINTER;
        *type = nullptr;
        if (!m_type) return S_FALSE;
        *type = CreateMediaType(m_type);
        return *type ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* type) override {
        AM_MEDIA_TYPE* copy = nullptr;
        if (type) {
            copy = CreateMediaType(type);
            if (!copy) return E_OUTOFMEMORY;
        }
        DeleteMediaType(m_type);
        m_type = copy;
        return S_OK;
    }
    STDMETHODIMP IsDiscontinuity() override { return m_discontinuity ? S_OK : S_FALSE; }
    STDMETHODIMP SetDiscontinuity(BOOL discontinuity) override {
        m_discontinuity = discontinuity != FALSE;
        return S_OK;
    }
    STDMETHODIMP GetMediaTime(LONGLONG* start, LONGLONG* stop) override {
        if (!start || !stop) return E_POINTER;
        if (!m_hasMediaTime) return VFW_E_MEDIA_TIME_NOT_SET;
        *start = m_mediaStart;
        *stop = m_mediaStop;
        return S_OK;
    }
    STDMETHODIMP SetMediaTime(LONGLONG* start, LONGLONG* stop) override {
        m_hasMediaTime = start && stop;
        if (m_hasMediaTime) {
            m_mediaStart = *start;
            m_mediaStop = *stop;
        }
        return S_OK;
    }

    // Handed out: one reference, the whole buffer as its data length, in its own memory or in
    // `lent`.
    void handOut(BYTE* lent) {
        m_data = lent ? lent : m_own;
        m_refs = 1;
        m_length = m_size;
    }

private:
    CMemoryAllocator* m_owner;
    BYTE* m_own;
    BYTE* m_data;
    long m_size;
    volatile LONG m_refs = 0;
    long m_length = 0;
    AM_MEDIA_TYPE* m_type = nullptr;
    bool m_hasStart = false, m_hasStop = false, m_hasMediaTime = false;
    bool m_sync = false, m_preroll = false, m_discontinuity = false;
    REFERENCE_TIME m_start = 0, m_stop = 0;
    LONGLONG m_mediaStart = 0, m_mediaStop = 0;
};

CMemoryAllocator* CMemoryAllocator::Create() {
    auto* allocator = new (std::nothrow) CMemoryAllocator();
    if (allocator && !allocator->m_freed) {
        delete allocator;
        return nullptr;
    }
    return allocator;
}

CMemoryAllocator::CMemoryAllocator() {
    InitializeCriticalSection(&m_lock);
    m_freed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CMemoryAllocator::~CMemoryAllocator() {
    freeSamples();
    if (m_freed) CloseHandle(m_freed);
    DeleteCriticalSection(&m_lock);
}

void CMemoryAllocator::freeSamples() {
    for (Sample* s : m_samples)
        delete s;
    m_samples.clear();
    m_free.clear();
    if (m_memory) _aligned_free(m_memory);
    m_memory = nullptr;
}

STDMETHODIMP CMemoryAllocator::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMemAllocator) {
        *ppv = static_cast<IMemAllocator*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMemoryAllocator::AddRef() {
    return ULONG(InterlockedIncrement(&m_refs));
}

STDMETHODIMP_(ULONG) CMemoryAllocator::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return ULONG(refs);
}

STDMETHODIMP CMemoryAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
    if (!request || !actual) return E_POINTER;
    const long align = request->cbAlign;
    if (align <= 0 || (align & (align - 1)) != 0) return VFW_E_BADALIGN;
    if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0) return E_INVALIDARG;
    EnterCriticalSection(&m_lock);
    HRESULT hr = S_OK;
    if (m_committed) {
        hr = VFW_E_ALREADY_COMMITTED;
    } else if (m_free.size() != m_samples.size()) {
        hr = VFW_E_BUFFERS_OUTSTANDING;
    } else {
        freeSamples(); // made again, to the new properties, by the next Commit
        m_props = *request;
        if (m_props.cBuffers == 0) m_props.cBuffers = 1;
        m_propsSet = true;
        *actual = m_props;
    }
    LeaveCriticalSection(&m_lock);
    return hr;
}

STDMETHODIMP CMemoryAllocator::GetProperties(ALLOCATOR_PROPERTIES* props) {
    if (!props) return E_POINTER;
    EnterCriticalSection(&m_lock);
    *props = m_props;
    LeaveCriticalSection(&m_lock);
    return S_OK;
}

STDMETHODIMP CMemoryAllocator::Commit() {
    EnterCriticalSection(&m_lock);
    HRESULT hr = S_OK;
    if (!m_propsSet) {
        hr = VFW_E_SIZENOTSET;
    } else if (!m_committed && m_samples.empty()) {
        // Each buffer starts on the alignment, its prefix just before it.
        const size_t align = size_t(m_props.cbAlign);
        const size_t prefix = (size_t(m_props.cbPrefix) + align - 1) / align * align;
        const size_t stride = (prefix + size_t(m_props.cbBuffer) + align - 1) / align * align;
        const size_t total = stride * size_t(m_props.cBuffers);
        m_memory = static_cast<BYTE*>(_aligned_malloc(total > 0 ? total : 1, align < 16 ? 16 : align));
        if (!m_memory) hr = E_OUTOFMEMORY;
        for (long i = 0; SUCCEEDED(hr) && i < m_props.cBuffers; ++i) {
            Sample* s =
                new (std::nothrow) Sample(this, m_memory + size_t(i) * stride + prefix, m_props.cbBuffer);
            if (!s)
                hr = E_OUTOFMEMORY;
            else
                m_samples.push_back(s);
        }
        if (SUCCEEDED(hr)) {
            m_free.reserve(m_samples.size());
            m_free = m_samples;
        } else {
            freeSamples();
        }
    }
    if (SUCCEEDED(hr)) m_committed = true;
    LeaveCriticalSection(&m_lock);
    return hr;
}

STDMETHODIMP CMemoryAllocator::Decommit() {
    EnterCriticalSection(&m_lock);
    m_committed = false;
    const bool wake = m_waiters > 0;
    LeaveCriticalSection(&m_lock);
    if (wake) SetEvent(m_freed); // each waiter passes it on to the next
    return S_OK;
}

STDMETHODIMP CMemoryAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*,
                                         DWORD flags) {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    EnterCriticalSection(&m_lock);
    HRESULT hr = S_OK;
    bool waited = false;
    for (;;) {
        if (!m_committed) {
            hr = VFW_E_NOT_COMMITTED;
            break;
        }
        if (!m_free.empty()) {
            Sample* s = m_free.back();
            m_free.pop_back();
            s->handOut(m_lent);
            m_lent = nullptr;
            AddRef(); // the sample's reference, given back when it returns
            *sample = s;
            break;
        }
        if (flags & AM_GBF_NOWAIT) {
            hr = VFW_E_TIMEOUT;
            break;
        }
        ++m_waiters;
        LeaveCriticalSection(&m_lock);
        WaitForSingleObject(m_freed, INFINITE);
        EnterCriticalSection(&m_lock);
        --m_waiters;
        waited = true;
    }
    // A waiter woken by a decommit or a return passes the wake on while others still wait and
    // there is something for them to see.
    const bool pass = waited && m_waiters > 0 && (!m_committed || !m_free.empty());
    LeaveCriticalSection(&m_lock);
    if (pass) SetEvent(m_freed);
    return hr;
}

void CMemoryAllocator::LendNext(BYTE* data) {
    EnterCriticalSection(&m_lock);
    m_lent = data;
    LeaveCriticalSection(&m_lock);
}

STDMETHODIMP CMemoryAllocator::ReleaseBuffer(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    EnterCriticalSection(&m_lock);
    m_free.push_back(static_cast<Sample*>(sample));
    const bool wake = m_waiters > 0; // the event is touched only when someone waits
    LeaveCriticalSection(&m_lock);
    if (wake) SetEvent(m_freed);
    return S_OK;
}
