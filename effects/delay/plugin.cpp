// The ZephDelay module's entry points for the framework.
#include <new>

#include "delay_page.h"
#include "delay_params.h"
#include "descriptor.h"
#include "plugin_entry.h"

const PluginDescriptor& PluginConstants() {
    return kZephDelay;
}

EffectParams* CreateEffectParams() {
    return new (std::nothrow) DelayParams();
}

IUnknown* CreateEffectPage(int page, IUnknown* outer, HRESULT* result) {
    return page == 2 ? CreatePageObject<DelayPage2>(outer, result)
                     : CreatePageObject<DelayPage>(outer, result);
}
