// A media-sample allocator for the benchmark: a fixed set of samples in one block of memory, a
// lock and an event only for a caller that must wait. The source's allocator can lend the next
// sample the caller's own memory instead (Lend), so that the benchmark's input reaches the
// plug-in without a copy, as a peer's input reaches it in its own benchmark. It stands in for the system's
// allocator in the benchmark graph, whose per-sample cost under Wine (kernel objects on every GetBuffer and
// release) would otherwise drown the plug-ins' own cost at short blocks.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>
#include <vector>

namespace bench {

class BenchAllocator final : public IMemAllocator {
public:
    // One reference.
    static BenchAllocator* Create();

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

    // The next sample GetBuffer hands out holds `data` (at least the buffer size, left unwritten
    // by the plug-in, which never writes its input) in place of its own buffer.
    void Lend(BYTE* data) { m_lent = data; }

private:
    class Sample;
    BenchAllocator();
    ~BenchAllocator();

    volatile LONG m_refs = 1;
    CRITICAL_SECTION m_lock;
    HANDLE m_freed;
    ALLOCATOR_PROPERTIES m_props{};
    bool m_committed = false;
    BYTE* m_lent = nullptr;
    int m_waiters = 0;
    std::vector<BYTE> m_memory;
    std::vector<Sample*> m_samples;
    std::vector<Sample*> m_free;
};

} // namespace bench
