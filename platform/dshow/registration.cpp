/*
 * Writes and removes the registry records that make this module's classes creatable and its
 * filters findable. RegisterInprocServer writes the class key under HKEY_CLASSES_ROOT directly.
 * RegisterFilterSetup converts an AMOVIESETUP_FILTER to the REGFILTER2 form and hands it to
 * IFilterMapper2 inside a COM scope of its own. The DLL entry points run both over a template
 * table: registering stops at the first failure, while unregistering goes on and reports the
 * first.
 */
#include "registration.h"

#include <uuids.h>
#include <string>
#include <vector>

#include "factory.h"

namespace {

std::wstring ClsidKeyPath(REFCLSID clsid) {
    wchar_t text[40] = {};
    // A braced class id is 38 characters plus the terminator, which fits the 40-wide buffer.
    StringFromGUID2(clsid, text, 40);
    return std::wstring(L"CLSID\\") + text;
}

HRESULT SetStringValue(HKEY key, const WCHAR* name, const WCHAR* value) {
    DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(WCHAR));
    LONG err = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes);
    return HRESULT_FROM_WIN32(err);
}

// Balances a CoInitializeEx of our own; a thread already in COM (any apartment) is left alone.
class ComScope {
public:
    ComScope() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        // S_FALSE, from a thread already in this apartment, also counts as success and is
        // balanced. RPC_E_CHANGED_MODE, from a thread in another apartment, fails and is not
        // balanced.
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }

private:
    HRESULT m_hr;
};

bool IsAbsent(HRESULT hr) {
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) ||
           hr == VFW_E_NOT_FOUND;
}

HRESULT WithFilterMapper(HRESULT (*action)(IFilterMapper2*, const AMOVIESETUP_FILTER*),
                         const AMOVIESETUP_FILTER* setup) {
    ComScope com;
    IFilterMapper2* mapper = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                  reinterpret_cast<void**>(&mapper));
    if (FAILED(hr)) return hr;
    hr = action(mapper, setup);
    mapper->Release();
    return hr;
}

HRESULT MapperRegister(IFilterMapper2* mapper, const AMOVIESETUP_FILTER* setup) {
    // names is sized once and never grows, so the pointers strName takes into its strings stay
    // valid until RegisterFilter returns.
    std::vector<REGFILTERPINS> pins(setup->nPins);
    std::vector<std::wstring> names(setup->nPins);
    for (UINT i = 0; i < setup->nPins; ++i) {
        const AMOVIESETUP_PIN& from = setup->lpPin[i];
        // A null pin name is registered as empty, and a null connecting filter as CLSID_NULL.
        names[i] = from.strName ? from.strName : L"";
        REGFILTERPINS& to = pins[i];
        to.strName = names[i].data();
        to.bRendered = from.bRendered;
        to.bOutput = from.bOutput;
        to.bZero = from.bZero;
        to.bMany = from.bMany;
        to.clsConnectsToFilter = from.clsConnectsToFilter ? from.clsConnectsToFilter : &CLSID_NULL;
        to.strConnectsToPin = from.strConnectsToPin;
        to.nMediaTypes = from.nMediaTypes;
        // Identical layout: two class-id pointers.
        static_assert(sizeof(AMOVIESETUP_MEDIATYPE) == sizeof(REGPINTYPES), "media type record layout");
        to.lpMediaType = reinterpret_cast<const REGPINTYPES*>(from.lpMediaType);
    }
    REGFILTER2 filter{};
    // Version 1 is the form whose pins are REGFILTERPINS, the records built above.
    filter.dwVersion = 1;
    filter.dwMerit = setup->dwMerit;
    filter.cPins = setup->nPins;
    filter.rgPins = pins.data();
    return mapper->RegisterFilter(*setup->clsID, setup->strName, nullptr, &CLSID_LegacyAmFilterCategory,
                                  nullptr, &filter);
}

HRESULT MapperUnregister(IFilterMapper2* mapper, const AMOVIESETUP_FILTER* setup) {
    HRESULT hr = mapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *setup->clsID);
    return IsAbsent(hr) ? S_OK : hr;
}

} // namespace

HRESULT RegisterInprocServer(REFCLSID clsid, const WCHAR* name, const WCHAR* modulePath) {
    HKEY classKey = nullptr;
    // The key is created or opened, so a second run overwrites the same values.
    LONG err = RegCreateKeyExW(HKEY_CLASSES_ROOT, ClsidKeyPath(clsid).c_str(), 0, nullptr, 0, KEY_WRITE,
                               nullptr, &classKey, nullptr);
    if (err != ERROR_SUCCESS) return HRESULT_FROM_WIN32(err);
    HRESULT hr = SetStringValue(classKey, nullptr, name);
    HKEY serverKey = nullptr;
    // Each step runs only while every earlier one succeeded. The class key's default value is the
    // name, and InprocServer32's is the module path.
    if (SUCCEEDED(hr)) {
        err = RegCreateKeyExW(classKey, L"InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr, &serverKey,
                              nullptr);
        hr = HRESULT_FROM_WIN32(err);
    }
    if (SUCCEEDED(hr)) hr = SetStringValue(serverKey, nullptr, modulePath);
    if (SUCCEEDED(hr)) hr = SetStringValue(serverKey, L"ThreadingModel", L"Both");
    if (serverKey) RegCloseKey(serverKey);
    RegCloseKey(classKey);
    return hr;
}

HRESULT UnregisterInprocServer(REFCLSID clsid) {
    LONG err = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClsidKeyPath(clsid).c_str());
    HRESULT hr = HRESULT_FROM_WIN32(err);
    // RegDeleteTreeW removes the class key with every subkey, and a missing key counts as success.
    return IsAbsent(hr) ? S_OK : hr;
}

HRESULT RegisterFilterSetup(const AMOVIESETUP_FILTER* setup) {
    if (!setup) return E_POINTER;
    return WithFilterMapper(MapperRegister, setup);
}

HRESULT UnregisterFilterSetup(const AMOVIESETUP_FILTER* setup) {
    if (!setup) return E_POINTER;
    return WithFilterMapper(MapperUnregister, setup);
}

HRESULT AMovieDllRegisterServer(const CFactoryTemplate* templates, int count, HMODULE module) {
    std::vector<WCHAR> path(MAX_PATH);
    for (;;) {
        // A return equal to the buffer size means the path was cut. Starting at MAX_PATH (260),
        // the buffer doubles to 520, 1040 and so on up to 33280; a path still cut at that size
        // gives ERROR_INSUFFICIENT_BUFFER.
        DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
        if (length < path.size()) break;
        if (path.size() >= 32768) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        path.resize(path.size() * 2);
    }
    // Every class key is written before any filter record, and a failure returns at once, leaving
    // what was written so far.
    for (int i = 0; i < count; ++i) {
        HRESULT hr = RegisterInprocServer(*templates[i].m_ClsID, templates[i].m_Name, path.data());
        if (FAILED(hr)) return hr;
    }
    for (int i = 0; i < count; ++i) {
        if (!templates[i].m_pAMovieSetup_Filter) continue;
        HRESULT hr = RegisterFilterSetup(templates[i].m_pAMovieSetup_Filter);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT AMovieDllUnregisterServer(const CFactoryTemplate* templates, int count) {
    HRESULT result = S_OK;
    // The filter records first: the mapper may look the class up while it removes them.
    for (int i = 0; i < count; ++i) {
        if (!templates[i].m_pAMovieSetup_Filter) continue;
        HRESULT hr = UnregisterFilterSetup(templates[i].m_pAMovieSetup_Filter);
        // Every entry is tried; the first failure is kept and returned after the rest.
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    for (int i = 0; i < count; ++i) {
        HRESULT hr = UnregisterInprocServer(*templates[i].m_ClsID);
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
}
