// The filter whose pages propview shows: a registered filter created through the system, or a
// plug-in DLL loaded from its file. For a DLL, the class objects of the filter's pages are
// registered with COM for this process, so that the property frame can create them by class id.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <string>
#include <vector>

#include "plugin_module.h"

namespace propview {

class PluginFilter {
public:
    PluginFilter() = default;
    ~PluginFilter() { close(); }
    PluginFilter(const PluginFilter&) = delete;
    PluginFilter& operator=(const PluginFilter&) = delete;

    bool openRegistered(const std::wstring& name, std::string* error);
    // clsid null: the pack's plug-in named like the file.
    bool openDll(const std::wstring& path, const CLSID* clsid, std::string* error);
    void close();

    IBaseFilter* filter() const { return m_filter; }
    const std::wstring& name() const { return m_name; }
    // The filter's property pages (ISpecifyPropertyPages), in its order.
    const std::vector<CLSID>& pages() const { return m_pages; }

private:
    bool collectPages(std::string* error);

    zephhost::PluginModule m_module;
    IBaseFilter* m_filter = nullptr;
    std::wstring m_name;
    std::vector<CLSID> m_pages;
    std::vector<DWORD> m_cookies; // class objects registered for a DLL's pages
};

} // namespace propview
