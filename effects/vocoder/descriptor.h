// The constants of the AmbrotVocoder plug-in.
#pragma once

#include "plugin_descriptor.h"

extern const PluginDescriptor kAmbrotVocoder;
