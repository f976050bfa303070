// The constants of the ZephPhaser plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephPhaser;
