// Class factory over a table of object templates, and the module-level entry points that a COM
// in-process server builds its DllGetClassObject and DllCanUnloadNow from.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "unknown.h"

struct AMOVIESETUP_FILTER;

// Creation function of one template. Any thread (the caller of IClassFactory::CreateInstance).
// Returns the new object's own non-delegating IUnknown with reference count 0, or null with the
// failure in *hr (E_OUTOFMEMORY when the allocation fails). May allocate; never blocks.
using LPFNNewCOMObject = IUnknown* (*)(IUnknown* outer, HRESULT* hr);
// Optional per-template hook, called with TRUE when the module loads and FALSE when it unloads.
using LPFNInitRoutine = void (*)(BOOL loading, const CLSID* clsid);

struct CFactoryTemplate {
    const WCHAR* m_Name; // registered as the class's default value
    const CLSID* m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    LPFNInitRoutine m_lpfnInit;                      // may be null
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter; // filter-mapper record, null for non-filters

    bool IsClassID(REFCLSID clsid) const { return *m_ClsID == clsid; }
};

// The class object handed out by DllGetClassObject for one template.
class CClassFactory final : public IClassFactory, public CUnknown {
public:
    explicit CClassFactory(const CFactoryTemplate* entry);
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Aggregation: with an outer unknown only IID_IUnknown may be asked for (E_NOINTERFACE
    // otherwise, before anything is created).
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    const CFactoryTemplate* m_template;
};

// DllGetClassObject over `templates`: E_POINTER, E_NOINTERFACE unless riid is IUnknown or
// IClassFactory, CLASS_E_CLASSNOTAVAILABLE for a class id not in the table.
HRESULT GetClassObjectFromTemplates(const CFactoryTemplate* templates, int count, REFCLSID clsid, REFIID riid,
                                    void** ppv);
// DllCanUnloadNow: S_OK when no object is alive and no server lock is held, else S_FALSE.
HRESULT CanUnloadModule();

// The module handle, stored by DllEntryPoint (the DLL's DllMain forwards to it). Before that,
// the handle of the process's main program.
HINSTANCE ModuleInstance();
// Stores the module handle on DLL_PROCESS_ATTACH and runs every template's init routine on
// attach and detach. TRUE.
BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved, const CFactoryTemplate* templates,
                   int count);
