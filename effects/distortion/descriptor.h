// The constants of the PyrelDistortion plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kPyrelDistortion;
