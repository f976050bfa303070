/*
 * Opens the filter whose pages are shown, either by its registered name or from a DLL file, and
 * records its name and the class ids of its property pages. Each open first calls close(), so one
 * object holds at most one filter; an open that fails part way keeps what it got until the next
 * close(). For a DLL, every page's class factory is fetched from the DLL's own DllGetClassObject
 * and registered with COM, so that creating a page by class id in this process reaches the loaded
 * DLL; close() revokes these before the module is unloaded.
 */
#include "plugin_filter.h"

#include <ocidl.h>

#include "known_plugins.h"
#include "plugin_catalog.h"
#include "wav_file.h"

namespace propview {

namespace {

// Formats an HRESULT as eight hex digits, e.g. E_NOINTERFACE as 0x80004002; the 16 chars hold
// those 10 characters and the terminator.
std::string hresultText(HRESULT hr) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

std::wstring baseName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

} // namespace

bool PluginFilter::openRegistered(const std::wstring& name, std::string* error) {
    close();
    zephhost::RegisteredFilter registered;
    if (!zephhost::findRegisteredFilter(name, &registered, error)) return false;
    const HRESULT hr = CoCreateInstance(registered.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                        reinterpret_cast<void**>(&m_filter));
    if (FAILED(hr)) {
        *error = zephhost::narrow(registered.name) + " is registered but cannot be created (" +
                 hresultText(hr) + ")";
        return false;
    }
    m_name = registered.name;
    return collectPages(error);
}

bool PluginFilter::openDll(const std::wstring& path, const CLSID* clsid, std::string* error) {
    close();
    CLSID filterClsid{};
    m_name = baseName(path);
    // An explicit class id wins; otherwise the file's base name must match a known plug-in, whose
    // own name then replaces it.
    if (clsid) {
        filterClsid = *clsid;
    } else if (const PluginDescriptor* known = zephhost::findKnownPlugin(m_name)) {
        filterClsid = known->filterClsid;
        m_name = known->name;
    } else {
        *error = zephhost::narrow(path) + " is no plug-in of this pack; name its filter with --clsid";
        return false;
    }
    if (!m_module.load(path, filterClsid, error)) return false;
    const HRESULT hr = m_module.createFilter(&m_filter);
    if (FAILED(hr)) {
        *error = zephhost::narrow(path) + ": the filter cannot be created (" + hresultText(hr) + ")";
        return false;
    }
    if (!collectPages(error)) return false;

    // The frame creates pages by class id: hand COM this DLL's class objects for them.
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(m_module.handle(), "DllGetClassObject")));
    for (const CLSID& page : m_pages) {
        IUnknown* factory = nullptr;
        if (!get || FAILED(get(page, IID_IClassFactory, reinterpret_cast<void**>(&factory))) || !factory) {
            *error = zephhost::narrow(path) + " has no class object for one of its pages";
            return false;
        }
        DWORD cookie = 0;
        const HRESULT registered =
            CoRegisterClassObject(page, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        // COM keeps its own reference to the registered factory, so this one is dropped at once.
        factory->Release();
        if (FAILED(registered)) {
            *error = "cannot offer the page's class object to COM (" + hresultText(registered) + ")";
            return false;
        }
        m_cookies.push_back(cookie);
    }
    return true;
}

bool PluginFilter::collectPages(std::string* error) {
    m_pages.clear();
    ISpecifyPropertyPages* specify = nullptr;
    if (FAILED(m_filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify)))) {
        *error = zephhost::narrow(m_name) + " has no property pages";
        return false;
    }
    CAUUID pages{};
    const HRESULT hr = specify->GetPages(&pages);
    specify->Release();
    if (FAILED(hr)) {
        *error = zephhost::narrow(m_name) + " does not list its pages (" + hresultText(hr) + ")";
        return false;
    }
    // GetPages hands over a task-memory array; it is copied before being freed, and an empty list
    // counts as failure.
    m_pages.assign(pages.pElems, pages.pElems + pages.cElems);
    CoTaskMemFree(pages.pElems);
    if (m_pages.empty()) {
        *error = zephhost::narrow(m_name) + " lists no property pages";
        return false;
    }
    return true;
}

void PluginFilter::close() {
    // Class objects are revoked and the filter released before unload, since both run code inside
    // the module.
    for (DWORD cookie : m_cookies)
        CoRevokeClassObject(cookie);
    m_cookies.clear();
    if (m_filter) m_filter->Release();
    m_filter = nullptr;
    m_pages.clear();
    m_module.unload();
}

} // namespace propview
