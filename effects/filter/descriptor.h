// The constants of the ZephFilter plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephFilter;
