/*
 * Provides the COM server plumbing: a class factory bound to one CFactoryTemplate, the lookup that
 * answers DllGetClassObject, the unload test, and the DllMain hook. GetClassObjectFromTemplates
 * creates a factory for the first template whose class id matches; its CreateInstance calls the
 * template's creation function and queries the new object. The module handle stored on process
 * attach is what ModuleInstance returns.
 */
#include "factory.h"

#include <new>

namespace {
HINSTANCE g_moduleInstance = nullptr;
} // namespace

CClassFactory::CClassFactory(const CFactoryTemplate* entry) : CUnknown(nullptr), m_template(entry) {}

HRESULT STDMETHODCALLTYPE CClassFactory::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IClassFactory) return GetInterface(static_cast<IClassFactory*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Checked before creation, so an aggregated request for any other interface creates nothing.
    if (outer && riid != IID_IUnknown) return E_NOINTERFACE;

    HRESULT hr = S_OK;
    IUnknown* object = m_template->m_lpfnNew(outer, &hr);
    // A null object with a success code in hr is reported as E_OUTOFMEMORY.
    if (!object) return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // The object's own IUnknown is its non-delegating unknown: these calls reach its count.
    object->AddRef();
    // The temporary reference keeps the object alive through the query; if creation reported a
    // failure or the query fails, the Release below drops the count back to 0.
    if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

STDMETHODIMP CClassFactory::LockServer(BOOL lock) {
    DllLockServer(lock != FALSE);
    return S_OK;
}

HRESULT GetClassObjectFromTemplates(const CFactoryTemplate* templates, int count, REFCLSID clsid, REFIID riid,
                                    void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    for (int i = 0; i < count; ++i) {
        if (!templates[i].IsClassID(clsid)) continue;
        // A new factory per call, bound to the first matching template in table order.
        auto* factory = new (std::nothrow) CClassFactory(&templates[i]);
        if (!factory) return E_OUTOFMEMORY;
        // The factory starts at count 0; this gives the caller its one reference.
        factory->NonDelegatingAddRef();
        *ppv = static_cast<IClassFactory*>(factory);
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadModule() {
    return DllObjectCount() == 0 && DllLockCount() == 0 ? S_OK : S_FALSE;
}

HINSTANCE ModuleInstance() {
    // Before DllEntryPoint has run, the main program's handle is returned instead.
    return g_moduleInstance ? g_moduleInstance : GetModuleHandleW(nullptr);
}

BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved, const CFactoryTemplate* templates,
                   int count) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_moduleInstance = instance;
        // Thread attach and detach notifications are turned off, so only the process reasons below
        // arrive.
        DisableThreadLibraryCalls(instance);
    }
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_PROCESS_DETACH) {
        // Init routines run in table order, with TRUE on process attach and FALSE on detach;
        // templates without one are skipped.
        for (int i = 0; i < count; ++i)
            if (templates[i].m_lpfnInit)
                templates[i].m_lpfnInit(reason == DLL_PROCESS_ATTACH, templates[i].m_ClsID);
    }
    return TRUE;
}
