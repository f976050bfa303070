// The constants of the ZephChorus plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephChorus;
