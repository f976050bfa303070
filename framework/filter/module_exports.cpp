// The in-process server entry points of a plug-in, compiled into each plug-in DLL (exported by
// name through effect_plugin.def).
#include "effect_module.h"

// Every entry point fetches the same lazily built table, so the loader and registration see
// identical rows and counts.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    int count = 0;
    const CFactoryTemplate* templates = EffectModuleTemplates(&count);
    return DllEntryPoint(instance, reason, reserved, templates, count);
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    int count = 0;
    const CFactoryTemplate* templates = EffectModuleTemplates(&count);
    return GetClassObjectFromTemplates(templates, count, clsid, riid, ppv);
}

STDAPI DllCanUnloadNow() {
    return CanUnloadModule();
}

STDAPI DllRegisterServer() {
    int count = 0;
    const CFactoryTemplate* templates = EffectModuleTemplates(&count);
    // Registration needs the module instance so that it can record the DLL's path.
    return AMovieDllRegisterServer(templates, count, ModuleInstance());
}

STDAPI DllUnregisterServer() {
    int count = 0;
    const CFactoryTemplate* templates = EffectModuleTemplates(&count);
    return AMovieDllUnregisterServer(templates, count);
}
