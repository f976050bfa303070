/*
 * Wraps one directly loaded plug-in DLL: load keeps the module handle and its class factory,
 * createFilter draws filters from that factory, and unload drops the factory before freeing the
 * library.
 */
#include "plugin_module.h"

#include "wav_file.h"

namespace zephhost {

bool PluginModule::load(const std::wstring& path, const CLSID& clsid, std::string* error) {
    // A second load first releases the previous factory and module.
    unload();
    m_module = LoadLibraryW(path.c_str());
    if (!m_module) {
        *error = narrow(path) + ": " + systemErrorText(GetLastError());
        return false;
    }
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObject")));
    if (!get) {
        *error = narrow(path) + ": no DllGetClassObject";
        return false;
    }
    const HRESULT hr = get(clsid, IID_IClassFactory, m_factory.outVoid());
    // A success code with a null factory still counts as failure; the library stays loaded until
    // unload or the destructor.
    if (FAILED(hr) || !m_factory) {
        m_factory.reset();
        *error = narrow(path) + ": DllGetClassObject failed";
        return false;
    }
    return true;
}

HRESULT PluginModule::createFilter(IBaseFilter** filter) {
    *filter = nullptr;
    if (!m_factory) return E_UNEXPECTED;
    return m_factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter));
}

HRESULT PluginModule::canUnloadNow() {
    // The class object is dropped before the DLL is asked; the library stays loaded until unload.
    m_factory.reset();
    if (!m_module) return S_OK;
    using CanUnload = HRESULT(WINAPI*)();
    auto can =
        reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(m_module, "DllCanUnloadNow")));
    // E_NOTIMPL when the DLL exports no DllCanUnloadNow.
    return can ? can() : E_NOTIMPL;
}

void PluginModule::unload() {
    m_factory.reset();
    if (m_module) {
        FreeLibrary(m_module);
        m_module = nullptr;
    }
}

} // namespace zephhost
