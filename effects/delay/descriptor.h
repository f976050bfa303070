// The constants of the ZephDelay plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephDelay;
