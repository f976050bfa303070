// A media-sample allocator of our own, which input pins of this layer offer upstream in place of
// the system's: a fixed set of at most 16 samples in one block of memory (a larger request gets
// 16, as SetProperties' actual properties say), handed out and taken back by one atomic operation
// each on a word that holds the samples out, the committed state, the waiting callers and the
// references. It touches a kernel object only for a caller that must wait for a free sample
// (under Wine the system's allocator makes server round trips on every GetBuffer and release,
// tens of microseconds a sample). IMemAllocator as documented: GetBuffer waits for a free sample
// unless AM_GBF_NOWAIT (VFW_E_TIMEOUT), Decommit wakes every waiter with VFW_E_NOT_COMMITTED,
// SetProperties refuses a bad alignment (VFW_E_BADALIGN) and works only while decommitted with
// every sample back (VFW_E_ALREADY_COMMITTED, VFW_E_BUFFERS_OUTSTANDING). A sample out keeps the
// allocator alive as a reference would (AddRef and Release count it as one). Any thread.
// A source that already holds its samples' bytes may lend the next sample its own memory
// (LendNext) instead of copying into it: the benchmark feeds the plug-ins so.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <atomic>
#include <cstdint>

class CMemoryAllocator final : public IMemAllocator {
public:
    // One reference; null when out of memory.
    static CMemoryAllocator* Create();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* props) override;
    STDMETHODIMP Commit() override;
    STDMETHODIMP Decommit() override;
    STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                           DWORD flags) override;
    STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override;

    // The next sample GetBuffer hands out holds `data` (at least the buffer size; it must stay
    // valid until the sample returns) in place of its own buffer.
    void LendNext(BYTE* data);

    static constexpr int kMaxSamples = 16;

private:
    class Sample;
    CMemoryAllocator();
    ~CMemoryAllocator();
    CMemoryAllocator(const CMemoryAllocator&) = delete;
    CMemoryAllocator& operator=(const CMemoryAllocator&) = delete;
    // Under m_lock (or in the destructor), never while committed or with a sample out.
    void freeSamples();
    void setCount(int count);
    // A free sample marked out; VFW_E_NOT_COMMITTED, or VFW_E_TIMEOUT when every one is out.
    HRESULT take(Sample** sample);
    // The sample `index` back; may end the allocator (its last reference gone before).
    void returnSample(int index);

    // Bits 0..15: the samples out; bit 16: committed; bits 17..21: the sample count; bits 22..37:
    // the callers waiting for a sample; from bit 38: the references. The allocator ends when
    // neither a reference nor a sample out is left.
    std::atomic<uint64_t> m_state;
    std::atomic<BYTE*> m_lent{nullptr};
    CRITICAL_SECTION m_lock;  // properties, commit and decommit
    HANDLE m_freed = nullptr; // auto-reset; set for waiters only
    ALLOCATOR_PROPERTIES m_props{};
    bool m_propsSet = false;
    BYTE* m_memory = nullptr;
    int m_count = 0;
    Sample* m_samples[kMaxSamples] = {};
};
