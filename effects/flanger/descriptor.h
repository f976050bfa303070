// The constants of the ZephFlanger plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephFlanger;
