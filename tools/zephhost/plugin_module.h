// A plug-in DLL loaded straight from its file, the way the tests and the benchmark reach a
// plug-in without registering it: LoadLibrary, DllGetClassObject for the filter's class id,
// IClassFactory::CreateInstance; DllCanUnloadNow and FreeLibrary at the end.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <string>

#include "com_ref.h"

namespace zephhost {

class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule() { unload(); }
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads `path` and gets the class object of `clsid`; false with a sentence otherwise.
    bool load(const std::wstring& path, const CLSID& clsid, std::string* error);
    // A new filter (one reference).
    HRESULT createFilter(IBaseFilter** filter);
    // Releases the class object, then asks the DLL whether it can be unloaded.
    HRESULT canUnloadNow();
    void unload();
    HMODULE handle() const { return m_module; }

private:
    HMODULE m_module = nullptr;
    ComRef<IClassFactory> m_factory;
};

} // namespace zephhost
