// The constants of the ZephReverb plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephReverb;
