// The constants of the ZephMultiTap plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephMultiTap;
