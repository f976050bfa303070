/*
 * Implements the reference counting and interface lookup shared by the module's COM objects.
 * Module-wide counters of live objects and server locks are kept for deciding whether the module
 * may unload. All counts change through interlocked operations, so any thread may call these
 * functions.
 */
#include "unknown.h"

namespace {
volatile LONG g_objectCount = 0;
volatile LONG g_lockCount = 0;
} // namespace

// Without an outer unknown the owner is this object's inner unknown, so the forwarded IUnknown
// calls land on the non-delegating methods.
CUnknown::CUnknown(IUnknown* outer) : m_owner(outer ? outer : InnerUnknown()) {
    InterlockedIncrement(&g_objectCount);
}

CUnknown::~CUnknown() {
    InterlockedDecrement(&g_objectCount);
}

HRESULT STDMETHODCALLTYPE CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown) return GetInterface(InnerUnknown(), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingAddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingRelease() {
    LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0) {
        // Guards against a second destruction when the destructor hands out and drops
        // references to this object (an aggregated part releasing its owner).
        m_refCount = 1;
        delete this;
        return 0;
    }
    return static_cast<ULONG>(count);
}

HRESULT GetInterface(IUnknown* p, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = p;
    p->AddRef();
    return S_OK;
}

LONG DllObjectCount() {
    // Read without a lock; the value may already be stale when the caller sees it.
    return g_objectCount;
}

void DllLockServer(bool lock) {
    if (lock)
        InterlockedIncrement(&g_lockCount);
    else
        InterlockedDecrement(&g_lockCount);
}

LONG DllLockCount() {
    return g_lockCount;
}
