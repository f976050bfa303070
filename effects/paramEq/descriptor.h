// The constants of the ZephParamEQ plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kZephParamEQ;
