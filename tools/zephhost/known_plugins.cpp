/*
 * Builds the pack's descriptor table by including built_plugins.inc twice under different
 * ZEPH_PLUGIN definitions. The first include declares each kName descriptor and the second lists
 * their addresses in the same order.
 */
#include "known_plugins.h"

#define ZEPH_PLUGIN(Name) extern const PluginDescriptor k##Name;
#include "built_plugins.inc"
#undef ZEPH_PLUGIN

namespace zephhost {
namespace {

#define ZEPH_PLUGIN(Name) &k##Name,
const PluginDescriptor* const kAll[] = {
#include "built_plugins.inc"
};
#undef ZEPH_PLUGIN

} // namespace

const PluginDescriptor* const* knownPlugins(int* count) {
    *count = int(sizeof(kAll) / sizeof(kAll[0]));
    return kAll;
}

const PluginDescriptor* findKnownPlugin(const std::wstring& name) {
    // Linear search in table order, so the first name that matches ignoring case wins.
    for (const PluginDescriptor* plugin : kAll)
        if (lstrcmpiW(plugin->name, name.c_str()) == 0) return plugin;
    return nullptr;
}

} // namespace zephhost
