// What each plug-in module provides to the framework, once, in its effect folder (plugin.cpp).
// The framework's module, class factory, registration and filter call these.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "plugin_descriptor.h"

class EffectParams;

// The constants of this module's plug-in.
const PluginDescriptor& PluginConstants();

// The effect's parameter object (derived from EffectParams); called by the filter's constructor
// on the creating thread. Returns nullptr when out of memory.
EffectParams* CreateEffectParams();

// Property page 1 or 2 of the effect (class factory creation signature: controlling unknown,
// HRESULT out; returns the object's own non-delegating IUnknown, or nullptr with the failure in
// *result).
IUnknown* CreateEffectPage(int page, IUnknown* outerUnknown, HRESULT* result);
