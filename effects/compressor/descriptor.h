// The constants of the ZephCompressor plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephCompressor;
