// The constants of the AmbrotFlanger plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kAmbrotFlanger;
