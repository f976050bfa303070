// The ZephDelay module's entry points for the framework.
#include <new>

#include "delay_params.h"
#include "descriptor.h"
#include "plugin_entry.h"

const PluginDescriptor& PluginConstants() {
    return kZephDelay;
}

EffectParams* CreateEffectParams() {
    return new (std::nothrow) DelayParams();
}

IUnknown* CreateEffectPage(int, IUnknown*, HRESULT* result) {
    // The editor pages are not built yet.
    if (result) *result = E_NOTIMPL;
    return nullptr;
}
