#include "memory_allocator.h"

#include <malloc.h>
#include <vfwmsgs.h>

#include <new>
#include <cstdint>

#include "media_type.h"

class CMemoryAllocator::Sample final : public IMediaSample {
public:
    Sample(CMemoryAllocator* owner, int index, BYTE* data, long size)
        : m_owner(owner), m_index(index), m_own(data), m_data(data), m_size(size) {}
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
        // The caller's reference the only one: no other thread may touch the count, so it needs
        // no atomic operation (nearly every sample is released so).
        LONG refs;
        if (m_refs == 1) {
            m_refs = refs = 0;
        } else {
            refs = InterlockedDecrement(&m_refs);
        }
        if (refs == 0) {
            // Back to the allocator with nothing of this use left on it; its return may end the
            // allocator (the samples out keep it alive), so nothing of this sample is read after.
            DeleteMediaType(m_type);
            m_type = nullptr;
            m_hasStart = m_hasStop = m_hasMediaTime = false;
            m_sync = m_preroll = m_discontinuity = false;
            m_owner->returnSample(m_index);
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

    int index() const { return m_index; }

    // Handed out: one reference, the whole buffer as its data length, in its own memory or in
    // `lent`.
    void handOut(BYTE* lent) {
        m_data = lent ? lent : m_own;
        m_refs = 1;
        m_length = m_size;
    }

private:
    CMemoryAllocator* m_owner;
    int m_index;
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

namespace {

constexpr uint64_t kTakenBits = 0xffffull;
constexpr uint64_t kCommitted = 1ull << 16;
constexpr int kCountShift = 17;
constexpr uint64_t kCountBits = 0x1full << kCountShift;
constexpr int kWaiterShift = 22;
constexpr uint64_t kWaiter = 1ull << kWaiterShift;
constexpr uint64_t kWaiterBits = 0xffffull << kWaiterShift;
constexpr int kRefShift = 38;
constexpr uint64_t kRef = 1ull << kRefShift;
static_assert(CMemoryAllocator::kMaxSamples <= 16, "a bit each in the taken bits");

int CountOf(uint64_t state) {
    return static_cast<int>((state & kCountBits) >> kCountShift);
}

// The samples in, of those there are.
uint64_t FreeOf(uint64_t state) {
    return ~state & ((1ull << CountOf(state)) - 1);
}

// No reference, no waiter and no sample out: the allocator is done.
bool Ended(uint64_t state) {
    return (state & ~(kCommitted | kCountBits)) == 0;
}

// References, each sample out counting as one (COM's counts are for diagnostics only).
ULONG RefsOf(uint64_t state) {
    return ULONG(state >> kRefShift) + ULONG(__builtin_popcountll(state & kTakenBits));
}

} // namespace

CMemoryAllocator* CMemoryAllocator::Create() {
    auto* allocator = new (std::nothrow) CMemoryAllocator();
    if (allocator && !allocator->m_freed) {
        delete allocator;
        return nullptr;
    }
    return allocator;
}

CMemoryAllocator::CMemoryAllocator() : m_state(kRef) {
    InitializeCriticalSection(&m_lock);
    m_freed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CMemoryAllocator::~CMemoryAllocator() {
    freeSamples();
    if (m_freed) CloseHandle(m_freed);
    DeleteCriticalSection(&m_lock);
}

void CMemoryAllocator::setCount(int count) {
    uint64_t s = m_state.load(std::memory_order_relaxed);
    while (!m_state.compare_exchange_weak(s, (s & ~kCountBits) | (uint64_t(count) << kCountShift),
                                          std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
}

void CMemoryAllocator::freeSamples() {
    for (int i = 0; i < m_count; ++i)
        delete m_samples[i];
    m_count = 0;
    setCount(0);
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
    return RefsOf(m_state.fetch_add(kRef, std::memory_order_relaxed) + kRef);
}

STDMETHODIMP_(ULONG) CMemoryAllocator::Release() {
    const uint64_t state = m_state.fetch_sub(kRef, std::memory_order_acq_rel) - kRef;
    if (Ended(state)) delete this;
    return RefsOf(state);
}

STDMETHODIMP CMemoryAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
    if (!request || !actual) return E_POINTER;
    const long align = request->cbAlign;
    if (align <= 0 || (align & (align - 1)) != 0) return VFW_E_BADALIGN;
    if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0) return E_INVALIDARG;
    EnterCriticalSection(&m_lock);
    HRESULT hr = S_OK;
    const uint64_t state = m_state.load(std::memory_order_acquire);
    if (state & kCommitted) {
        hr = VFW_E_ALREADY_COMMITTED;
    } else if (state & kTakenBits) {
        hr = VFW_E_BUFFERS_OUTSTANDING;
    } else {
        // Not committed, so no sample can be taken while the old ones go.
        freeSamples(); // made again, to the new properties, by the next Commit
        m_props = *request;
        if (m_props.cBuffers == 0) m_props.cBuffers = 1;
        if (m_props.cBuffers > kMaxSamples) m_props.cBuffers = kMaxSamples;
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
    } else if (!(m_state.load(std::memory_order_relaxed) & kCommitted) && m_count == 0) {
        // Each buffer starts on the alignment, its prefix just before it.
        const size_t align = size_t(m_props.cbAlign);
        const size_t prefix = (size_t(m_props.cbPrefix) + align - 1) / align * align;
        const size_t stride = (prefix + size_t(m_props.cbBuffer) + align - 1) / align * align;
        const size_t total = stride * size_t(m_props.cBuffers);
        m_memory = static_cast<BYTE*>(_aligned_malloc(total > 0 ? total : 1, align < 16 ? 16 : align));
        if (!m_memory) hr = E_OUTOFMEMORY;
        for (int i = 0; SUCCEEDED(hr) && i < m_props.cBuffers; ++i) {
            Sample* s =
                new (std::nothrow) Sample(this, i, m_memory + size_t(i) * stride + prefix, m_props.cbBuffer);
            if (!s)
                hr = E_OUTOFMEMORY;
            else
                m_samples[m_count++] = s;
        }
        if (SUCCEEDED(hr))
            setCount(m_count);
        else
            freeSamples();
    }
    // The samples are made before any GetBuffer can see the allocator committed.
    if (SUCCEEDED(hr)) m_state.fetch_or(kCommitted, std::memory_order_release);
    LeaveCriticalSection(&m_lock);
    return hr;
}

STDMETHODIMP CMemoryAllocator::Decommit() {
    EnterCriticalSection(&m_lock);
    const bool wake = (m_state.fetch_and(~kCommitted, std::memory_order_seq_cst) & kWaiterBits) != 0;
    LeaveCriticalSection(&m_lock);
    if (wake) SetEvent(m_freed); // each waiter passes it on to the next
    return S_OK;
}

HRESULT CMemoryAllocator::take(Sample** sample) {
    uint64_t state = m_state.load(std::memory_order_seq_cst);
    for (;;) {
        if (!(state & kCommitted)) return VFW_E_NOT_COMMITTED;
        const uint64_t free = FreeOf(state);
        if (!free) return VFW_E_TIMEOUT;
        const int index = __builtin_ctzll(free);
        if (m_state.compare_exchange_weak(state, state | (1ull << index), std::memory_order_seq_cst,
                                          std::memory_order_acquire)) {
            *sample = m_samples[index];
            return S_OK;
        }
    }
}

STDMETHODIMP CMemoryAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*,
                                         DWORD flags) {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    Sample* taken = nullptr;
    HRESULT hr;
    bool waiting = false, waited = false;
    for (;;) {
        hr = take(&taken);
        if (hr != VFW_E_TIMEOUT || (flags & AM_GBF_NOWAIT)) break;
        if (!waiting) {
            // Announced before the next look, so that a return or a decommit after that look
            // sees the waiter and sets the event.
            m_state.fetch_add(kWaiter, std::memory_order_seq_cst);
            waiting = true;
            continue;
        }
        WaitForSingleObject(m_freed, INFINITE);
        waited = true;
    }
    if (hr == S_OK) {
        BYTE* lent = m_lent.load(std::memory_order_relaxed) ? m_lent.exchange(nullptr) : nullptr;
        taken->handOut(lent);
        *sample = taken;
    }
    if (waiting) {
        const uint64_t state = m_state.fetch_sub(kWaiter, std::memory_order_seq_cst) - kWaiter;
        // A waiter woken by a decommit or a return passes the wake on while others still wait
        // and there is something for them to see.
        if (waited && (state & kWaiterBits) && (!(state & kCommitted) || FreeOf(state))) SetEvent(m_freed);
    }
    return hr;
}

void CMemoryAllocator::LendNext(BYTE* data) {
    m_lent.store(data, std::memory_order_relaxed);
}

void CMemoryAllocator::returnSample(int index) {
    const uint64_t bit = 1ull << index;
    uint64_t state = m_state.load(std::memory_order_relaxed);
    // Nobody waiting: the sample is in by one operation, after which nothing of the allocator is
    // touched (the last reference may go at any moment) unless this return ended it.
    while (!(state & kWaiterBits)) {
        if (m_state.compare_exchange_weak(state, state & ~bit, std::memory_order_acq_rel,
                                          std::memory_order_relaxed)) {
            if (Ended(state & ~bit)) delete this;
            return;
        }
    }
    // A waiter to wake: a reference of its own keeps the allocator until the wake is given.
    m_state.fetch_add(kRef, std::memory_order_relaxed);
    m_state.fetch_and(~bit, std::memory_order_seq_cst);
    SetEvent(m_freed);
    Release();
}

STDMETHODIMP CMemoryAllocator::ReleaseBuffer(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    returnSample(static_cast<Sample*>(sample)->index());
    return S_OK;
}
