// The pack's plug-ins as the host and its tests know them: each built effect's own constants
// (name, class ids, program-file id, program length, channel rule, tail).
#pragma once

#include <string>

#include "plugin_descriptor.h"

namespace zephhost {

// All of them, in the pack's order (ZEPH_PLUGINS); `count` receives their number.
const PluginDescriptor* const* knownPlugins(int* count);
// The plug-in of that name (case-insensitive), or null.
const PluginDescriptor* findKnownPlugin(const std::wstring& name);

} // namespace zephhost
