// The module entry of one effect plug-in (plugin_entry.h) in one line of its plugin.cpp:
//
//   ZEPH_PLUGIN_MODULE(kZephDelay, DelayParams, DelayPage, DelayPage2)  // two pages
//   ZEPH_PLUGIN_MODULE(kZephChorus, ChorusParams, ChorusPage)           // one page
//
// The parameter class is default-constructible and derives from EffectParams; the page classes
// take the controlling unknown (CreatePageObject).
#pragma once

#include <new>

#include "page/effect_page.h"
#include "plugin_entry.h"

namespace plugin_module {

// Page 1 or 2 of a two-page plug-in: page 2 is the second class, any other number the first.
template <class Page1, class Page2 = void> struct Pages {
    static IUnknown* Create(int page, IUnknown* outer, HRESULT* result) {
        return page == 2 ? CreatePageObject<Page2>(outer, result) : CreatePageObject<Page1>(outer, result);
    }
};

// A one-page plug-in has no page 2; the class factory never asks for it.
template <class Page1> struct Pages<Page1, void> {
    static IUnknown* Create(int page, IUnknown* outer, HRESULT* result) {
        if (page == 2) {
            if (result) *result = E_UNEXPECTED;
            return nullptr;
        }
        return CreatePageObject<Page1>(outer, result);
    }
};

} // namespace plugin_module

#define ZEPH_PLUGIN_MODULE(descriptor, Params, ...)                                                          \
    const PluginDescriptor& PluginConstants() {                                                              \
        return descriptor;                                                                                   \
    }                                                                                                        \
    EffectParams* CreateEffectParams() {                                                                     \
        return new (std::nothrow) Params();                                                                  \
    }                                                                                                        \
    IUnknown* CreateEffectPage(int page, IUnknown* outer, HRESULT* result) {                                 \
        return plugin_module::Pages<__VA_ARGS__>::Create(page, outer, result);                               \
    }
