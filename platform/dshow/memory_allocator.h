// A media-sample allocator of our own, which input pins of this layer offer upstream in place of
// the system's: a fixed set of samples in one block of memory, handed out and taken back under a
// critical section. It touches a kernel object only for a caller that must wait for a free sample
// (under Wine the system's allocator makes server round trips on every GetBuffer and release,
// tens of microseconds a sample). IMemAllocator as documented: GetBuffer waits for a free sample
// unless AM_GBF_NOWAIT (VFW_E_TIMEOUT), Decommit wakes every waiter with VFW_E_NOT_COMMITTED,
// SetProperties refuses a bad alignment (VFW_E_BADALIGN) and works only while decommitted with
// every sample back (VFW_E_ALREADY_COMMITTED, VFW_E_BUFFERS_OUTSTANDING). A sample out holds a
// reference to the allocator. Any thread.
// A source that already holds its samples' bytes may lend the next sample its own memory
// (LendNext) instead of copying into it: the benchmark feeds the plug-ins so.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <vector>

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

private:
    class Sample;
    CMemoryAllocator();
    ~CMemoryAllocator();
    CMemoryAllocator(const CMemoryAllocator&) = delete;
    CMemoryAllocator& operator=(const CMemoryAllocator&) = delete;
    void freeSamples();

    volatile LONG m_refs = 1;
    CRITICAL_SECTION m_lock;
    HANDLE m_freed = nullptr; // auto-reset; set for waiters only
    ALLOCATOR_PROPERTIES m_props{};
    bool m_propsSet = false;
    bool m_committed = false;
    int m_waiters = 0;
    BYTE* m_memory = nullptr;
    BYTE* m_lent = nullptr;
    std::vector<Sample*> m_samples;
    std::vector<Sample*> m_free;
};
