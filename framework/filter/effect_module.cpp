/*
 * Builds the class-factory rows and the filter registration record from the plug-in descriptor.
 * Both are built lazily, once, in one function-local static, and both exported accessors read from
 * it.
 */
#include "effect_module.h"

#include <string>

#include "effect_filter.h"
#include "plugin_entry.h"

namespace {

IUnknown* CreatePage1(IUnknown* outer, HRESULT* hr) {
    return CreateEffectPage(1, outer, hr);
}
IUnknown* CreatePage2(IUnknown* outer, HRESULT* hr) {
    return CreateEffectPage(2, outer, hr);
}

const AMOVIESETUP_MEDIATYPE kAudioAnySubtype = {&MEDIATYPE_Audio, &GUID_NULL};
// In each row, the second field is FALSE so neither pin is rendered, and the third marks only
// "Output" as an output pin.
const AMOVIESETUP_PIN kPins[] = {
    {L"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, L"Output", 1, &kAudioAnySubtype},
    {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, L"Input", 1, &kAudioAnySubtype},
};

struct ModuleTables {
    std::wstring pageName;
    std::wstring page2Name;
    AMOVIESETUP_FILTER setup;
    CFactoryTemplate templates[3];
    int count;

    ModuleTables() {
        const PluginDescriptor& plugin = PluginConstants();
        pageName = std::wstring(plugin.name) + L" Property Page";
        page2Name = std::wstring(plugin.name) + L" Property Page 2";
        // The record lists both entries of kPins, and its pointers refer to the descriptor and to
        // this same static object.
        setup = {&plugin.filterClsid, plugin.name, MERIT_UNLIKELY, 2, kPins};
        templates[0] = {plugin.name, &plugin.filterClsid, EffectFilter::CreateInstance, nullptr, &setup};
        // The c_str() pointers stay valid because the strings are members of the same static
        // object as the table.
        templates[1] = {pageName.c_str(), &plugin.pageClsid, CreatePage1, nullptr, nullptr};
        templates[2] = {page2Name.c_str(), &plugin.page2Clsid, CreatePage2, nullptr, nullptr};
        // The page-2 row is always filled; a count of 2 keeps callers from seeing it when the
        // plug-in has fewer than two pages.
        count = plugin.pageCount >= 2 ? 3 : 2;
    }
};

const ModuleTables& Tables() {
    // A function-local static is initialised on first use, once, so every caller gets the same
    // addresses.
    static const ModuleTables tables;
    return tables;
}

} // namespace

const CFactoryTemplate* EffectModuleTemplates(int* count) {
    *count = Tables().count;
    return Tables().templates;
}

const AMOVIESETUP_FILTER* EffectFilterSetup() {
    return &Tables().setup;
}
