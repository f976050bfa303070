/*
 * Gives the base input pin its IMemInputPin side: an allocator reference and three interlocked
 * flags for flushing, runtime error and end of stream. GetAllocator creates the allocator on first
 * use, or NotifyAllocator replaces it; both do so under the pin's lock. The flags are set and
 * cleared from other threads by BeginFlush, EndFlush and Inactive. CheckStreaming and Receive read
 * them on the streaming thread without a lock.
 */
#include "input_pin.h"

#include <uuids.h>

#include "base_filter.h"
#include "memory_allocator.h"

HRESULT CBaseInputPin::CreateAllocator(IMemAllocator** allocator) {
    return CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                            reinterpret_cast<void**>(allocator));
}

HRESULT CBaseInputPin::CreateOwnAllocator(IMemAllocator** allocator) {
    *allocator = CMemoryAllocator::Create();
    return *allocator ? S_OK : E_OUTOFMEMORY;
}

CBaseInputPin::CBaseInputPin(CBaseFilter* filter, CCritSec* lock, HRESULT* hr, const WCHAR* name)
    : CBasePin(filter, lock, hr, name, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
    // This releases the pin's single reference, whether it came from CreateAllocator or
    // NotifyAllocator.
    if (m_allocator) m_allocator->Release();
}

HRESULT STDMETHODCALLTYPE CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
    if (!allocator) return E_POINTER;
    CAutoLock lock(m_lock);
    if (!m_allocator) {
        HRESULT hr = CreateAllocator(&m_allocator);
        // Success with a null allocator is treated as out of memory. The member is reset so the
        // next call tries again.
        if (FAILED(hr) || !m_allocator) {
            m_allocator = nullptr;
            *allocator = nullptr;
            return FAILED(hr) ? hr : E_OUTOFMEMORY;
        }
    }
    *allocator = m_allocator;
    // The caller gets its own reference; the pin keeps the one held in m_allocator.
    m_allocator->AddRef();
    return S_OK;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
    if (!allocator) return E_POINTER;
    CAutoLock lock(m_lock);
    // The AddRef comes before the Release so that notifying the allocator the pin already holds
    // cannot drop it to zero.
    allocator->AddRef();
    if (m_allocator) m_allocator->Release();
    m_allocator = allocator;
    m_readOnly = readOnly != FALSE;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) {
    if (!props) return E_POINTER;
    return E_NOTIMPL;
}

HRESULT CBaseInputPin::CheckStreaming() const {
    // The order of the checks decides which result wins: a stopped pin that is also flushing
    // reports VFW_E_WRONG_STATE, not S_FALSE.
    if (!m_connected) return VFW_E_NOT_CONNECTED;
    if (IsStopped()) return VFW_E_WRONG_STATE;
    if (m_flushing) return S_FALSE;
    if (m_runtimeError) return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    return m_endOfStream ? VFW_E_SAMPLE_REJECTED_EOS : S_OK;
}

STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** samples, long count, long* processed) {
    if (!samples || !processed) return E_POINTER;
    HRESULT hr = S_OK;
    *processed = 0;
    // The loop stops at the first result that is not S_OK. With count 3 and S_FALSE from the
    // second sample, processed is 1 and S_FALSE is returned; a count of 0 or less gives S_OK with
    // processed 0.
    while (*processed < count) {
        hr = Receive(samples[*processed]);
        if (hr != S_OK) break;
        ++*processed;
    }
    return hr;
}

STDMETHODIMP CBaseInputPin::ReceiveCanBlock() {
    return S_OK;
}

STDMETHODIMP CBaseInputPin::BeginFlush() {
    // Only the flushing flag is set here; the end-of-stream state stays until EndFlush clears it.
    InterlockedExchange(&m_flushing, 1);
    return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush() {
    InterlockedExchange(&m_endOfStream, 0);
    InterlockedExchange(&m_flushing, 0);
    InterlockedExchange(&m_runtimeError, 0);
    return S_OK;
}

HRESULT CBaseInputPin::BreakConnect() {
    if (m_allocator) {
        // The allocator is decommitted before the pin drops its reference. The member is then
        // cleared, so a later GetAllocator creates a fresh one.
        m_allocator->Decommit();
        m_allocator->Release();
        m_allocator = nullptr;
    }
    return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
    InterlockedExchange(&m_endOfStream, 0);
    InterlockedExchange(&m_runtimeError, 0);
    InterlockedExchange(&m_flushing, 0);
    // The flags are cleared even when there is no allocator; VFW_E_NO_ALLOCATOR is still returned
    // in that case.
    if (!m_allocator) return VFW_E_NO_ALLOCATOR;
    return m_allocator->Decommit();
}
