/*
 * Hands out a fixed pool of samples cut from one block of memory. SetProperties sizes the pool,
 * and only before Commit. Commit builds the samples and the free list. GetBuffer pops a free
 * sample, or blocks on an event while none is free. A sample's last Release hands it back through
 * ReleaseBuffer. Lend makes the next sample GetBuffer hands out point at the caller's memory. One
 * lock guards the free list, the committed flag, the lent pointer and the waiter count.
 */
#include "bench_allocator.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace bench {

// The owner creates and deletes samples in Commit and its destructor. A sample never deletes
// itself.
class BenchAllocator::Sample final : public IMediaSample {
public:
    Sample(BenchAllocator* owner, BYTE* data, long size)
        : m_owner(owner), m_own(data), m_data(data), m_size(size) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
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
        // At zero references the sample goes back to the owner's free list rather than being
        // freed. reset gives it one reference again when GetBuffer next hands it out.
        if (refs == 0) m_owner->ReleaseBuffer(this);
        return ULONG(refs);
    }

    STDMETHODIMP GetPointer(BYTE** buffer) override {
        *buffer = m_data;
        return S_OK;
    }
    STDMETHODIMP_(long) GetSize() override { return m_size; }
    STDMETHODIMP GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override {
        if (!m_hasTime) return VFW_E_SAMPLE_TIME_NOT_SET;
        *start = m_start;
        *stop = m_stop;
        return S_OK;
    }
    STDMETHODIMP SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override {
        // A null start clears the time, so GetTime reports it as not set. A null stop leaves the
        // old stop in place.
        m_hasTime = start != nullptr;
        if (start) m_start = *start;
        if (stop) m_stop = *stop;
        return S_OK;
    }
    STDMETHODIMP IsSyncPoint() override { return m_sync ? S_OK : S_FALSE; }
    STDMETHODIMP SetSyncPoint(BOOL sync) override {
        m_sync = sync != FALSE;
        return S_OK;
    }
    STDMETHODIMP IsPreroll() override { return S_FALSE; }
    STDMETHODIMP SetPreroll(BOOL) override { return S_OK; }
    STDMETHODIMP_(long) GetActualDataLength() override { return m_length; }
    STDMETHODIMP SetActualDataLength(long length) override {
        // The bound is the pool's buffer size, even while the sample holds lent memory.
        if (length < 0 || length > m_size) return VFW_E_BUFFER_OVERFLOW;
        m_length = length;
        return S_OK;
    }
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** type) override {
        *type = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE*) override { return S_OK; }
    STDMETHODIMP IsDiscontinuity() override { return m_discontinuity ? S_OK : S_FALSE; }
    STDMETHODIMP SetDiscontinuity(BOOL discontinuity) override {
        m_discontinuity = discontinuity != FALSE;
        return S_OK;
    }
    STDMETHODIMP GetMediaTime(LONGLONG*, LONGLONG*) override { return VFW_E_MEDIA_TIME_NOT_SET; }
    STDMETHODIMP SetMediaTime(LONGLONG*, LONGLONG*) override { return S_OK; }

    // GetBuffer calls this outside the lock on a sample it has just taken off the free list. A
    // null `lent` points the sample back at its own slice of the pool. The one reference set here
    // is the caller's.
    void reset(BYTE* lent) {
        m_data = lent ? lent : m_own;
        m_refs = 1;
        m_length = 0;
        m_hasTime = m_sync = m_discontinuity = false;
    }

private:
    BenchAllocator* m_owner;
    BYTE* m_own;
    BYTE* m_data;
    long m_size;
    volatile LONG m_refs = 0;
    long m_length = 0;
    bool m_hasTime = false, m_sync = false, m_discontinuity = false;
    REFERENCE_TIME m_start = 0, m_stop = 0;
};

BenchAllocator* BenchAllocator::Create() {
    return new (std::nothrow) BenchAllocator();
}

BenchAllocator::BenchAllocator() {
    InitializeCriticalSection(&m_lock);
    // Auto-reset event, created unsignalled: each SetEvent lets one waiting GetBuffer retry.
    m_freed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

BenchAllocator::~BenchAllocator() {
    for (Sample* s : m_samples)
        delete s;
    CloseHandle(m_freed);
    DeleteCriticalSection(&m_lock);
}

STDMETHODIMP BenchAllocator::QueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IUnknown || riid == IID_IMemAllocator) {
        *ppv = static_cast<IMemAllocator*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) BenchAllocator::AddRef() {
    return ULONG(InterlockedIncrement(&m_refs));
}

STDMETHODIMP_(ULONG) BenchAllocator::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return ULONG(refs);
}

STDMETHODIMP BenchAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
    EnterCriticalSection(&m_lock);
    HRESULT hr = S_OK;
    if (m_committed) {
        hr = VFW_E_ALREADY_COMMITTED;
    } else {
        // Keeps the largest request it was given: both pins of a connection may ask.
        m_props.cBuffers = std::max(m_props.cBuffers, std::max(1L, request->cBuffers));
        m_props.cbBuffer = std::max(m_props.cbBuffer, request->cbBuffer);
        m_props.cbAlign = 1;
        m_props.cbPrefix = 0;
        *actual = m_props;
    }
    LeaveCriticalSection(&m_lock);
    return hr;
}

STDMETHODIMP BenchAllocator::GetProperties(ALLOCATOR_PROPERTIES* props) {
    *props = m_props;
    return S_OK;
}

STDMETHODIMP BenchAllocator::Commit() {
    EnterCriticalSection(&m_lock);
    // A second Commit while committed changes nothing. A Commit after Decommit rebuilds the pool.
    // For example, 4 buffers of 512 bytes make 2048 bytes, with sample i starting at i*512.
    if (!m_committed) {
        for (Sample* s : m_samples)
            delete s;
        m_samples.clear();
        m_free.clear();
        m_memory.assign(size_t(m_props.cBuffers) * size_t(m_props.cbBuffer), 0);
        for (long i = 0; i < m_props.cBuffers; ++i) {
            m_samples.push_back(
                new Sample(this, m_memory.data() + size_t(i) * size_t(m_props.cbBuffer), m_props.cbBuffer));
            m_free.push_back(m_samples.back());
        }
        m_committed = true;
    }
    LeaveCriticalSection(&m_lock);
    return S_OK;
}

STDMETHODIMP BenchAllocator::Decommit() {
    EnterCriticalSection(&m_lock);
    m_committed = false;
    LeaveCriticalSection(&m_lock);
    // The event is set after the flag is cleared, so a blocked GetBuffer wakes, sees the allocator
    // decommitted and returns VFW_E_NOT_COMMITTED.
    SetEvent(m_freed);
    return S_OK;
}

STDMETHODIMP BenchAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) {
    for (;;) {
        EnterCriticalSection(&m_lock);
        if (!m_committed) {
            LeaveCriticalSection(&m_lock);
            *sample = nullptr;
            return VFW_E_NOT_COMMITTED;
        }
        if (!m_free.empty()) {
            Sample* s = m_free.back();
            m_free.pop_back();
            // The lent pointer is taken and cleared under the lock, so exactly one sample receives
            // it.
            BYTE* const lent = m_lent;
            m_lent = nullptr;
            LeaveCriticalSection(&m_lock);
            s->reset(lent);
            *sample = s;
            return S_OK;
        }
        // The waiter count lets ReleaseBuffer skip the event when nobody is blocked. The loop
        // re-checks after waking, because another caller may have taken the freed sample first.
        ++m_waiters;
        LeaveCriticalSection(&m_lock);
        WaitForSingleObject(m_freed, INFINITE);
        EnterCriticalSection(&m_lock);
        --m_waiters;
        LeaveCriticalSection(&m_lock);
    }
}

STDMETHODIMP BenchAllocator::ReleaseBuffer(IMediaSample* sample) {
    EnterCriticalSection(&m_lock);
    // GetBuffer pops from the same end, so the sample released most recently is handed out next.
    m_free.push_back(static_cast<Sample*>(sample));
    const bool wake = m_waiters > 0; // the event is touched only when someone waits
    LeaveCriticalSection(&m_lock);
    if (wake) SetEvent(m_freed);
    return S_OK;
}

} // namespace bench
