// The constants of the ZephStereo plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephStereo;
