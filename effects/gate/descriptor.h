// The constants of the ZephGate plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephGate;
